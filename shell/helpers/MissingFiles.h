// MissingFiles: the one line on stderr that names a game file the game asked for and could not
// use (a picture, sound or movie that is not there, a parts sheet too small for its table), so
// that a player or a game's maker can tell what is missing. Each file is named once per run,
// however often it is asked for: a screen that asks every frame does not flood the output.
//
// Threads: any; the files already named are kept under a lock.
#pragma once

#include <string>
#include <string_view>

// "tvqe: the <kind> "<name>" is missing", the first time only for this kind and name.
void ReportMissingFile(std::string_view kind, std::string_view name);
// "tvqe: <text>", the first time only for this key (the file's own name with what went wrong).
void ReportFileFault(std::string_view key, const std::string& text);
