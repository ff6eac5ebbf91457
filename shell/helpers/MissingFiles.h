// MissingFiles: the one line on stderr that names a game file the game asked for and could not
// use (a picture, sound or movie that is not there, cannot be read or does not decode, a parts
// sheet too small for its table), so that a player or a game's maker can tell what is wrong and
// where: in which pack or folder, or which pack could not be read and why. Each file is named once
// per run, however often it is asked for, and the files of a pack that could not be read once for
// that pack: a screen that asks every frame does not flood the output.
//
// A FileFaultWatch keeps the last of these faults while it lives, so that a screen that could not
// be set up, or a Game Error, can name the file that stopped it.
//
// Threads: any; the files already named are kept under a lock, each thread has its own watches.
#pragma once

#include "platform/classes/AnsiString.h"

#include <string>
#include <string_view>

class TFileMan;

// "tvqe: <text>", the first time only for this key (the file's own name with what went wrong).
void ReportFileFault(std::string_view key, const std::string& text);
// The fault under `key` is told another way (a Game Error box): ReportFileFault notes it in the
// watches but keeps it off stderr.
void TellFileFaultElsewhere(std::string_view key);

// Where the manager's files come from, as the player finds them: the pack file or the folder, with
// "/" between folders ("Game.pak", "Song/TV07/song.pak", "Game_Pak"); "" when it is not bound.
AnsiString FileSource(const TFileMan* files);
// The pack the manager found and could not read: "the pack "<pack>" is damaged (<why>)" or "...
// cannot be read (<why>)"; "" when there is none.
std::string PackFaultText(const TFileMan* files);
// A file the manager did not open: "the <kind> "<name>" is missing from "<source>"", or, when the
// manager lists it, "... in "<source>" cannot be read" (a folder's file it may not read) or
// "... is damaged (its packed data does not unpack)" (a pack's entry). When the manager's pack did
// not open, that pack is named with its fault: "the <kind> "<name>" cannot be read: the pack ..."
// when no folder stands in for it, else "... is missing from "<folder>", and the pack ...".
std::string UnopenedFileText(std::string_view kind, std::string_view name, const TFileMan* files);
// A file that opened and cannot be used: "the <kind> "<name>" in "<source>" is damaged (<why>)".
std::string DamagedFileText(std::string_view kind, std::string_view name, const TFileMan* files, std::string_view why);
// The two texts above told on stderr, once per file and fault; the files of a pack that did not
// open, with no folder in its place, once per pack.
void ReportUnopenedFile(std::string_view kind, std::string_view name, const TFileMan* files);
void ReportDamagedFile(std::string_view kind, std::string_view name, const TFileMan* files, std::string_view why);

// Keeps the last file fault reported on this thread while it lives, told before or not; an inner
// watch hands its fault on to the one around it when it ends.
class FileFaultWatch {
public:
    FileFaultWatch();
    ~FileFaultWatch();
    FileFaultWatch(const FileFaultWatch&) = delete;
    FileFaultWatch& operator=(const FileFaultWatch&) = delete;

    // The innermost watch of this thread, or null.
    static FileFaultWatch* Current();
    // The text of the last fault (without "tvqe: "); "" when there was none.
    const std::string& Last() const { return last_; }
    void Note(const std::string& text) { last_ = text; }

private:
    FileFaultWatch* outer_;
    std::string last_;
};
