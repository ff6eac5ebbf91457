// MissingFiles: one line on stderr for each game file that was asked for and could not be used.
#include "shell/helpers/MissingFiles.h"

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
    if (FirstTime(std::string(key)))
        std::fprintf(stderr, "tvqe: %s\n", text.c_str());
}
