// TMemIniFile: a settings file held as one record in memory, read in one pass and written back in
// one piece.
//
// The file's rules are TIniFile's (IniFile.h): "[section]" lines followed by "key=value" lines,
// sections and keys matched without regard to the case of basic Latin letters with the first match
// counting, names and values trimmed of spaces and tabs, one pair of quotes taken off a value,
// ";" comments, CR LF or LF line ends. A write replaces a key in place, puts a new key after the
// last line of its section and a new section at the end; every other line stays as it stands.
//
// Construction reads the whole file once (a file that cannot be read reads as empty and is never
// written over). Reads and writes then touch only memory; UpdateFile writes the record back, when
// it changed, through one temporary file in the same folder, one fsync and one rename, so a failed
// or interrupted write never destroys the old file. Update does the whole read-modify-write under
// the process-wide settings-file lock, so that updates of one file from two threads never lose
// each other's keys.
//
// Threads: an object belongs to one thread; Update and RemoveStaleTemporaries from any thread.
#pragma once

#include "platform/classes/AnsiString.h"

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class TMemIniFile {
public:
    explicit TMemIniFile(AnsiString fileName);

    const AnsiString& FileName() const { return FFileName; }

    // The key's value; `fallback` when the file, the section or the key is missing.
    AnsiString ReadString(std::string_view section, std::string_view ident, std::string_view fallback) const;
    void WriteString(std::string_view section, std::string_view ident, std::string_view value);
    // A decimal value; `fallback` when missing or not a number.
    int ReadInteger(std::string_view section, std::string_view ident, int fallback) const;
    void WriteInteger(std::string_view section, std::string_view ident, int value);
    // Any non-zero number is true; written as "1" or "0".
    bool ReadBool(std::string_view section, std::string_view ident, bool fallback) const;
    void WriteBool(std::string_view section, std::string_view ident, bool value);

    // Writes the record back when a write changed it (creating the file when missing); true when
    // the file holds the record afterwards. Never raises. A failure puts the system's error number
    // (errno) in `error` when given: why the file could not be read, or why its write failed.
    bool UpdateFile(int* error = nullptr);

    // Reads `fileName`, lets `change` write its keys and writes the result back, all under the
    // settings-file lock; UpdateFile's result and error.
    static bool Update(const AnsiString& fileName, const std::function<void(TMemIniFile&)>& change, int* error = nullptr);
    // Removes the temporary files ("<name>.XXXXXX") that writes of `fileName` cut short by the
    // end of their process left beside it. For the file's one user, at its start.
    static void RemoveStaleTemporaries(const AnsiString& fileName);

private:
    struct Section {
        std::size_t header;    // the "[section]" line
        std::size_t afterLast; // after the section's last non-blank line
    };

    void Index() const;
    // The key's line, or lines_.size().
    std::size_t FindKey(std::string_view section, std::string_view ident) const;
    const Section* FindSection(std::string_view section) const;

    AnsiString FFileName;
    bool readable_ = true; // false when the file exists but could not be read
    int readError_ = 0;    // why it could not be read (errno)
    bool changed_ = false;
    std::vector<std::string> lines_;
    // The first section of each lower-cased name, and the first key line of each section header
    // and lower-cased key ("<header line>\n<key>"); made again after a write added lines.
    mutable bool indexed_ = false;
    mutable std::unordered_map<std::string, Section> sections_;
    mutable std::unordered_map<std::string, std::size_t> keys_;
};
