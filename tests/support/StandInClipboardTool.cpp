// StandInClipboardTool: a clipboard tool of the test's own, first on PATH.
#include "support/StandInClipboardTool.h"

#include "support/Tools.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

namespace TestSupport {

namespace {

std::filesystem::path Bin(const std::filesystem::path& folder) { return folder / "bin"; }

std::string SearchPath(const std::filesystem::path& folder)
{
    const char* path = std::getenv("PATH");
    // The bin folder goes ahead of the inherited PATH, so looking up the tool's name finds the
    // script first; with PATH unset, "/usr/bin:/bin" keeps sh, cat and sleep reachable. For
    // example, folder /tmp/t with PATH /usr/bin gives "/tmp/t/bin:/usr/bin".
    return Bin(folder).string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

// What the script does once it has noted its process and arguments.
std::string Steps(StandInClipboardTool::Behaviour behaviour, const std::string& notes)
{
    using Behaviour = StandInClipboardTool::Behaviour;
    // cat ends only when the writer closes the script's standard input, and the input note then
    // holds every byte it read.
    const std::string read = "cat > " + Quoted(notes + "/input") + "\n";
    const std::string forever = "sleep 100000";
    switch (behaviour) {
    case Behaviour::Takes:
        return read;
    case Behaviour::Fails:
        return read + "exit 1\n";
    case Behaviour::StaysAfterReading:
        // exec replaces the shell with sleep, so the pid noted by "echo $$" stays the one that
        // keeps running.
        return read + "exec " + forever + "\n";
    case Behaviour::LeavesAChildAfterReading:
        // The background sleep's pid ($!) is appended to the pids note as well, so Running and the
        // destructor see the child too; wait keeps the shell alive beside it.
        return read + forever + " &\necho $! >> " + Quoted(notes + "/pids") + "\nwait\n";
    case Behaviour::NeverReads:
        return "exec " + forever + "\n";
    }
    return {};
}

// Whether the process runs: it exists and has not ended ("Z", a zombie, waits only to be reaped).
bool Runs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string line{std::istreambuf_iterator<char>(stat), std::istreambuf_iterator<char>()};
    // A stat line reads like "123 (name) S ...": the state letter sits two characters after the
    // last ')'. A process that is gone gives an unreadable file, an empty line, npos and false.
    const std::size_t name = line.rfind(')'); // the command's name may hold spaces and brackets
    return name != std::string::npos && name + 2 < line.size() && line[name + 2] != 'Z' && line[name + 2] != 'X';
}

} // namespace

StandInClipboardTool::StandInClipboardTool(const std::filesystem::path& folder, Behaviour behaviour,
                                           const std::string& tool)
    : folder_(folder), path_("PATH", SearchPath(folder)), display_("DISPLAY", ":99"),
      wayland_("WAYLAND_DISPLAY", tool == "wl-copy" ? std::optional<std::string>("wayland-0") : std::nullopt)
{
    std::filesystem::create_directories(Bin(folder));
    const std::string notes = folder.string();
    const auto script = Bin(folder) / tool;
    // The pid is appended with >> so every start is kept, but the arguments are written with >, so
    // only the last start's remain.
    std::ofstream(script) << "#!/bin/sh\necho $$ >> " << Quoted(notes + "/pids") << "\necho \"$@\" > "
                          << Quoted(notes + "/args") << "\n"
                          << Steps(behaviour, notes);
    // owner_all replaces the permission bits with read, write and execute for the owner, so the
    // script can be run.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

StandInClipboardTool::~StandInClipboardTool()
{
    // SIGKILL cannot be caught, so a sleeping script or child ends at once; the environment guards
    // are restored only after this body, when the members are destroyed.
    for (const pid_t pid : Running())
        kill(pid, SIGKILL);
}

std::string StandInClipboardTool::Arguments() const { return Note("args"); }

std::vector<std::uint8_t> StandInClipboardTool::Input() const
{
    const std::string input = Note("input");
    return {input.begin(), input.end()};
}

std::vector<pid_t> StandInClipboardTool::Running() const
{
    std::istringstream pids(Note("pids"));
    std::vector<pid_t> running;
    // Reading stops at end of file or at the first token that is not a number; a missing note
    // gives no pids.
    for (pid_t pid = 0; pids >> pid;)
        if (Runs(pid))
            running.push_back(pid);
    return running;
}

std::string StandInClipboardTool::Note(const char* name) const
{
    // A missing note leaves the stream failed, and the iterator pair then reads nothing, giving an
    // empty string.
    std::ifstream file(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace TestSupport
