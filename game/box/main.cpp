// The message-box helper tvqe-box: shows one box for the game that started it.
//
// The game starts it beside its own executable with the request's pipe on descriptor 3 and the
// answer's on descriptor 4 (platform/host/BoxProcess.h); started any other way it says how it is
// meant to be started and ends with status 2. It shows the box, writes the answer (not shown when
// it has no X display) and ends; it ends at once, without an answer, when the request's pipe ends
// (the game took the box away or ended) and when the thread of the game that started it ends.
#include "platform/host/BoxProtocol.h"
#include "platform/host/x11/XBox.h"
#include "platform/system/LeakChecking.h"

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/stat.h>

// fontconfig's configuration parser loses one block while reading the system's configuration
// files, as in the game (platform/font/FontMatch.cpp); leak checking in sanitised builds ignores it.
#ifdef XE_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace {

constexpr int kRequestFd = 3;
constexpr int kAnswerFd = 4;

bool IsPipe(int fd)
{
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

} // namespace

int main()
{
    if (!IsPipe(kRequestFd) || !IsPipe(kAnswerFd)) {
        std::fputs("tvqe-box: shows the game's message boxes; the game starts it, with the request's pipe on "
                   "descriptor 3 and the answer's on 4\n",
                   stderr);
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A game that is gone when the answer comes must not end the helper through a signal.
    std::signal(SIGPIPE, SIG_IGN);
    const std::optional<host::BoxRequest> request = host::ReadBoxRequest(kRequestFd);
    if (!request)
        return 1;
    host::WriteAll(kAnswerFd, host::EncodeBoxAnswer(host::ShowXBox(*request, kRequestFd)));
    return 0;
}
