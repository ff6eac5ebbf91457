// TMemIniFile: a settings file held as one record in memory.
#include "platform/classes/MemIniFile.h"

#include "platform/fs/FileSystem.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Taken only by Update, around one whole read-modify-write.
std::mutex fileLock; // makes each read-modify-write of a settings file whole

// The letters mkstemp puts in place of "XXXXXX".
constexpr std::size_t kTemporarySuffix = 6;

std::string_view Trim(std::string_view s)
{
    // An all-blank or empty input gives an empty view; otherwise "  a b\t" gives "a b".
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string_view Unquote(std::string_view value)
{
    // Both ends must carry the same quote character: "\"x\"" gives x, "'x\"" stays as it is, and
    // "\"\"" gives an empty value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The name as matched: trimmed, basic Latin letters in lower case.
std::string Folded(std::string_view name)
{
    // Only A to Z are lowered; every other byte, including those of multi-byte text, is left as it
    // is.
    std::string folded(Trim(name));
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// A section line's name; nullopt for a line that starts a section without closing its name (it
// still ends the section before it).
std::optional<std::string_view> SectionName(std::string_view trimmed)
{
    const auto close = trimmed.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    // The caller's line already starts with '['. Text after ']' is ignored, so "[Video] x" gives
    // "Video"; Folded trims the name later.
    return trimmed.substr(1, close - 1);
}

// The key and value parts of a "key=value" line; nullopt for a comment or a line without "=".
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line)
{
    // A comment is recognised after trimming. The key part keeps its spaces here, since Folded
    // trims it when matching, and ReadString trims the value.
    if (Trim(line).starts_with(';'))
        return std::nullopt;
    const auto equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return std::pair{line.substr(0, equals), line.substr(equals + 1)};
}

std::string KeyOf(std::size_t header, std::string_view ident)
{
    return std::to_string(header) + '\n' + Folded(ident);
}

// Keeps the first failure's errno in `error`; whether `done` succeeded.
bool Check(bool done, int& error)
{
    // A call that reports failure without setting errno becomes EIO. Only the first failure is
    // kept, so later cleanup errors never hide the cause.
    if (!done && error == 0)
        error = errno != 0 ? errno : EIO;
    return done;
}

// Writes `lines` with CR LF to a temporary file beside `path`, then renames it over `path`. The
// errno of the first step that failed; 0 when the file was written.
int WriteLines(const std::filesystem::path& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    std::string temp = path.string() + ".XXXXXX";
    // mkstemp fills in the trailing XXXXXX in place, which is why the name is passed as writable
    // data.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return errno;
    int error = 0;
    bool written = true;
    for (std::size_t done = 0; written && done < text.size();) {
        // errno is cleared so a write that returns 0 without setting it becomes EIO in Check. A
        // zero return also ends the loop instead of spinning.
        errno = 0;
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        written = Check(n > 0, error);
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    struct stat old {};
    // The new file takes the old file's permission bits, or 0644 when there was no old file, in
    // place of the 0600 mkstemp gives.
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644;
    // fchmod and fsync run even after a failed write, because `written` is tested last; a failed
    // fchmod skips fsync.
    written = Check(::fchmod(fd, mode) == 0, error) && Check(::fsync(fd) == 0, error) && written;
    // The descriptor is always closed, whatever failed before.
    written = Check(::close(fd) == 0, error) && written;
    // The rename, which replaces the old file in one step, happens only when every step before it
    // succeeded.
    written = written && Check(std::rename(temp.c_str(), path.c_str()) == 0, error);
    if (!written)
        ::unlink(temp.c_str());
    FileSystem::NoteChanged(path);
    return error;
}

} // namespace

TMemIniFile::TMemIniFile(AnsiString fileName) : FFileName(std::move(fileName))
{
    const std::filesystem::path path = FileSystem::NativePath(FFileName);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        // A missing file reads as empty and may be created later. A failure of exists itself, such
        // as an unreadable folder, marks the file unreadable.
        readable_ = !error;
        readError_ = error.value();
        return;
    }
    // A folder in the file's place cannot be read (the stream would raise reading it).
    if (!std::filesystem::is_regular_file(path, error)) {
        readable_ = false;
        readError_ = error ? error.value() : std::filesystem::is_directory(path, error) ? EISDIR : EINVAL;
        return;
    }
    // Cleared so a read failure that sets no errno is reported as EIO.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        readable_ = false;
        readError_ = errno != 0 ? errno : EIO;
        return;
    }
    // A final "\n" adds no empty line, "a\r\nb" gives "a" and "b", and an empty file gives no
    // lines.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines_.emplace_back(line);
        start = end + 1;
    }
}

void TMemIniFile::Index() const
{
    // The index is built on first use and again only after WriteString inserted lines.
    if (indexed_)
        return;
    sections_.clear();
    keys_.clear();
    Section* current = nullptr; // the section whose lines these are, when it is the first of its name
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const std::string_view trimmed = Trim(lines_[i]);
        if (trimmed.starts_with('[')) {
            // Every '[' line ends the section before it. A repeated section name, or a header
            // without ']', leaves `current` null, so its keys are never found: the first match
            // counts.
            current = nullptr;
            if (const auto name = SectionName(trimmed))
                if (auto [place, added] = sections_.try_emplace(Folded(*name), Section{i, i + 1}); added)
                    current = &place->second;
            continue;
        }
        if (current == nullptr)
            continue;
        // Blank lines do not move afterLast, so a new key goes before a section's trailing blank
        // lines.
        if (!trimmed.empty())
            current->afterLast = i + 1;
        if (const auto pair = KeyValue(lines_[i]))
            keys_.try_emplace(KeyOf(current->header, pair->first), i);
    }
    indexed_ = true;
}

const TMemIniFile::Section* TMemIniFile::FindSection(std::string_view section) const
{
    Index();
    const auto found = sections_.find(Folded(section));
    return found == sections_.end() ? nullptr : &found->second;
}

std::size_t TMemIniFile::FindKey(std::string_view section, std::string_view ident) const
{
    const Section* place = FindSection(section);
    // lines_.size() stands for "not found", for a missing section as much as for a missing key.
    if (place == nullptr)
        return lines_.size();
    const auto found = keys_.find(KeyOf(place->header, ident));
    return found == keys_.end() ? lines_.size() : found->second;
}

AnsiString TMemIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view fallback) const
{
    const std::size_t line = FindKey(section, ident);
    if (line == lines_.size())
        return AnsiString(fallback);
    // The indexed line is known to be a key line, so KeyValue cannot be empty here: "Name = 'Bob'
    // " gives Bob.
    return AnsiString(Unquote(Trim(KeyValue(lines_[line])->second)));
}

void TMemIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value)
{
    // The new line is written as given, neither trimmed nor lowered.
    std::string line = std::string(ident) + "=" + std::string(value);
    // The record counts as changed even when the value written equals the old one.
    changed_ = true;
    if (const std::size_t key = FindKey(section, ident); key != lines_.size()) {
        // A replacement in place shifts no line, so the index stays valid.
        lines_[key] = std::move(line);
        return;
    }
    if (const Section* place = FindSection(section)) {
        // Inserting moves every later line down one, which is why the index is dropped below.
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(place->afterLast), std::move(line));
    } else {
        // Appended piece by piece: GCC 12 misreads "[" + std::string as overlapping copies (-Wrestrict).
        std::string header(1, '[');
        header.append(section).push_back(']');
        lines_.push_back(std::move(header));
        lines_.push_back(std::move(line));
    }
    indexed_ = false;
}

int TMemIniFile::ReadInteger(std::string_view section, std::string_view ident, int fallback) const
{
    return StrToIntDef(ReadString(section, ident, ""), fallback);
}

void TMemIniFile::WriteInteger(std::string_view section, std::string_view ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TMemIniFile::ReadBool(std::string_view section, std::string_view ident, bool fallback) const
{
    return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

void TMemIniFile::WriteBool(std::string_view section, std::string_view ident, bool value)
{
    WriteString(section, ident, value ? "1" : "0");
}

bool TMemIniFile::UpdateFile(int* error)
{
    // An unreadable file fails with its read error and is never written over. A readable file that
    // no write changed succeeds without touching the disk, even when it does not exist.
    int failure = readable_ ? 0 : readError_;
    if (readable_ && changed_)
        failure = WriteLines(FileSystem::NativePath(FFileName), lines_);
    if (failure != 0 || !readable_) {
        if (error != nullptr)
            *error = failure;
        return false;
    }
    changed_ = false;
    return true;
}

bool TMemIniFile::Update(const AnsiString& fileName, const std::function<void(TMemIniFile&)>& change, int* error)
{
    // The lock covers both the read in the constructor and the write in UpdateFile.
    const std::lock_guard guard(fileLock);
    TMemIniFile ini(fileName);
    change(ini);
    return ini.UpdateFile(error);
}

void TMemIniFile::RemoveStaleTemporaries(const AnsiString& fileName)
{
    const std::filesystem::path path = FileSystem::NativePath(fileName);
    const std::string prefix = path.filename().string() + ".";
    std::error_code error;
    // A folder that cannot be listed, or an error partway through the listing, just ends the
    // search.
    for (std::filesystem::directory_iterator entry(path.parent_path(), error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() != prefix.size() + kTemporarySuffix || !name.starts_with(prefix))
            continue;
        bool temporary = true;
        for (const char c : std::string_view(name).substr(prefix.size()))
            temporary = temporary && std::isalnum(static_cast<unsigned char>(c)) != 0;
        std::error_code ignored;
        // Only regular files are removed, and errors in removing them are ignored.
        if (temporary && entry->is_regular_file(ignored))
            std::filesystem::remove(entry->path(), ignored);
    }
    FileSystem::NoteChanged(path);
}
