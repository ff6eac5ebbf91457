// MissingFiles: one line on stderr for each game file that was asked for and could not be used.
#include "shell/helpers/MissingFiles.h"

#include "base/packs/TFileMan.h"
#include "base/packs/TXePack.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

namespace {

// Records the key; true the first time it is seen.
bool FirstTime(std::string key)
{
    static std::mutex lock;
    static std::set<std::string> named;
    const std::lock_guard hold(lock);
    return named.insert(std::move(key)).second;
}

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

} // namespace

void ReportMissingFile(std::string_view kind, std::string_view name)
{
    std::string text = "the ";
    text.append(kind).append(" \"").append(name).append("\" is missing");
    std::string key(kind);
    key.append(":").append(name);
    ReportFileFault(key, text);
}

void ReportFileFault(std::string_view key, const std::string& text)
{
    if (FileFaultWatch* watch = FileFaultWatch::Current())
        watch->Note(text);
    if (FirstTime(std::string(key)))
        std::fprintf(stderr, "tvqe: %s\n", text.c_str());
}

AnsiString FileSource(const TFileMan* files)
{
    if (files == nullptr)
        return {};
    AnsiString source = files->ChkIsPack() ? files->Pack()->PackName() : files->Directory();
    std::replace(source.begin(), source.end(), '\\', '/');
    return source;
}

std::string UnopenedFileText(std::string_view kind, std::string_view name, const TFileMan* files)
{
    const AnsiString source = FileSource(files);
    if (files == nullptr || !files->FileIsExist(AnsiString(name)))
        return Named(kind, name) + " is missing from " + Quoted(source);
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
    ReportFileFault(text, text);
}

void ReportDamagedFile(std::string_view kind, std::string_view name, const TFileMan* files, std::string_view why)
{
    const std::string text = DamagedFileText(kind, name, files, why);
    ReportFileFault(text, text);
}

FileFaultWatch::FileFaultWatch() : outer_(innermostWatch)
{
    innermostWatch = this;
}

FileFaultWatch::~FileFaultWatch()
{
    innermostWatch = outer_;
    if (outer_ != nullptr && !last_.empty())
        outer_->Note(last_);
}

FileFaultWatch* FileFaultWatch::Current()
{
    return innermostWatch;
}
