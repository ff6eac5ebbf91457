// MissingFiles: one line on stderr for each game file that was asked for and could not be used.
#include "shell/helpers/MissingFiles.h"

#include "base/packs/TFileMan.h"
#include "base/packs/TXePack.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

namespace {

// Records the key; true the first time it is seen.
bool FirstTime(std::string key)
{
    // One set shared by every thread for the whole run and never emptied, so a key reaches stderr
    // once per run at most.
    static std::mutex lock;
    static std::set<std::string> named;
    const std::lock_guard hold(lock);
    return named.insert(std::move(key)).second;
}

// The top of this thread's chain of watches: the constructor pushes onto it, the destructor pops
// it, and outer_ links each watch to the one it replaced.
thread_local FileFaultWatch* innermostWatch = nullptr;

std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    quoted.append(text).append("\"");
    return quoted;
}

std::string Named(std::string_view kind, std::string_view name)
{
    std::string text = "the ";
    text.append(kind).append(" ").append(Quoted(name));
    return text;
}

// Whether the manager is bound to a folder that is there, which then stands in for a pack that did
// not open.
bool StandsIn(const TFileMan* files)
{
    // An empty directory name counts as present without asking the file system.
    return files->Bound() && !files->ChkIsPack() &&
           (files->Directory().empty() || FileSystem::IsDirectory(files->Directory()));
}

} // namespace

void ReportFileFault(std::string_view key, const std::string& text)
{
    // The watch is noted on every report, even for a key already told, and only stderr is limited
    // to the first time.
    if (FileFaultWatch* watch = FileFaultWatch::Current())
        watch->Note(text);
    if (FirstTime(std::string(key)))
        std::fprintf(stderr, "tvqe: %s\n", text.c_str());
}

void TellFileFaultElsewhere(std::string_view key)
{
    // Marks the key as seen, so a later ReportFileFault with the same key still notes the watch
    // but prints nothing.
    FirstTime(std::string(key));
}

AnsiString FileSource(const TFileMan* files)
{
    if (files == nullptr)
        return {};
    // Backslashes become slashes, so "Song\TV07\song.pak" is shown as "Song/TV07/song.pak".
    AnsiString source = files->ChkIsPack() ? files->Pack()->PackName() : files->Directory();
    std::replace(source.begin(), source.end(), '\\', '/');
    return source;
}

std::string PackFaultText(const TFileMan* files)
{
    if (files == nullptr || files->FailedPack().empty())
        return {};
    AnsiString pack = files->FailedPack();
    std::replace(pack.begin(), pack.end(), '\\', '/');
    return "the pack " + Quoted(pack) + " " + files->PackFault();
}

std::string UnopenedFileText(std::string_view kind, std::string_view name, const TFileMan* files)
{
    const AnsiString source = FileSource(files);
    // The file is not listed: the text depends on whether the pack failed and, if it did, whether
    // a folder stands in for it.
    if (files == nullptr || !files->FileIsExist(AnsiString(name))) {
        const std::string pack = PackFaultText(files);
        if (pack.empty())
            return Named(kind, name) + " is missing from " + Quoted(source);
        if (!StandsIn(files))
            return Named(kind, name) + " cannot be read: " + pack;
        return Named(kind, name) + " is missing from " + Quoted(source) + ", and " + pack;
    }
    // The file is listed but did not open: for a pack entry that means it does not unpack, and for
    // a folder's file it means it could not be read.
    if (files->ChkIsPack())
        return DamagedFileText(kind, name, files, "its packed data does not unpack");
    return Named(kind, name) + " in " + Quoted(source) + " cannot be read";
}

std::string DamagedFileText(std::string_view kind, std::string_view name, const TFileMan* files, std::string_view why)
{
    std::string text = Named(kind, name) + " in " + Quoted(FileSource(files)) + " is damaged (";
    text.append(why).append(")");
    return text;
}

void ReportUnopenedFile(std::string_view kind, std::string_view name, const TFileMan* files)
{
    const std::string text = UnopenedFileText(kind, name, files);
    // Every file of a pack that did not open would tell the same fault: the pack is told once.
    const std::string pack = PackFaultText(files);
    // The key is the pack's text when the pack failed and no folder stands in, so every file of
    // that pack shares one key and one stderr line. Otherwise the key is the file's own text.
    ReportFileFault(!pack.empty() && !StandsIn(files) ? pack : text, text);
}

void ReportDamagedFile(std::string_view kind, std::string_view name, const TFileMan* files, std::string_view why)
{
    const std::string text = DamagedFileText(kind, name, files, why);
    // The whole text is the key, so the same file is told again when the reason differs.
    ReportFileFault(text, text);
}

FileFaultWatch::FileFaultWatch() : outer_(innermostWatch)
{
    innermostWatch = this;
}

FileFaultWatch::~FileFaultWatch()
{
    // Watches must end in reverse order of their creation, which stack objects ensure. The outer
    // watch then takes the inner one's last fault.
    innermostWatch = outer_;
    if (outer_ != nullptr && !last_.empty())
        outer_->Note(last_);
}

FileFaultWatch* FileFaultWatch::Current()
{
    return innermostWatch;
}
