// The message-box helper tvqe-box as the game starts it, without an X display: it answers "not
// shown" to a request (a Wayland-only session), ends without an answer on a damaged or missing
// request, and, started any other way than with its two pipes, says how it is meant to be started
// and ends with status 2.
#include "platform/host/BoxProtocol.h"
#include "platform/system/FileDescriptor.h"
#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// `fd` moved above the descriptors a child is given, so that giving one never overwrites another.
int AboveTheChilds(int fd)
{
    const int above = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return above;
}

// A pipe's two ends.
struct Pipe {
    Pipe()
    {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        read = std::make_unique<FileDescriptor>(AboveTheChilds(ends[0]));
        write = std::make_unique<FileDescriptor>(AboveTheChilds(ends[1]));
    }
    std::unique_ptr<FileDescriptor> read;
    std::unique_ptr<FileDescriptor> write;
};

class BoxHelper : public ::testing::Test {
protected:
    // Starts the helper with `three` and `four` (-1: closed) as its descriptors 3 and 4, stderr in
    // a file, and the test's environment without a display.
    void Start(int three, int four)
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (std::strncmp(*entry, "DISPLAY=", 8) != 0 && std::strncmp(*entry, "WAYLAND_DISPLAY=", 16) != 0)
                environment.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, Stderr().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (const auto& [fd, target] : {std::pair{three, 3}, std::pair{four, 4}}) {
            if (fd >= 0)
                posix_spawn_file_actions_adddup2(&actions, fd, target);
            else
                posix_spawn_file_actions_addclose(&actions, target);
        }
        std::string name = "tvqe-box";
        char* argv[] = {name.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid_, XE_BOX_PROGRAM, &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // How the helper ended (waitpid's status).
    int Status()
    {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return status;
    }

    fs::path Stderr() const { return folder_.Path() / "stderr.txt"; }
    std::string StderrText() const
    {
        std::ifstream in(Stderr());
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void TearDown() override
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Status();
        }
    }

    TestSupport::TempFolder folder_;
    pid_t pid_ = -1;
};

host::BoxRequest Question()
{
    return {.icon = host::BoxIcon::Information,
            .caption = "Varunel Quindle",
            .text = "是否结束游戏？",
            .buttons = {{1, "确定", true, false}, {2, "取消", false, true}},
            .window = 0};
}

TEST_F(BoxHelper, WithoutAnXDisplayItAnswersNotShown)
{
    Pipe request, answer;
    ASSERT_NO_FATAL_FAILURE(Start(request.read->Get(), answer.write->Get()));
    request.read->Reset();
    answer.write->Reset();
    ASSERT_TRUE(host::WriteAll(request.write->Get(), host::EncodeBoxRequest(Question())));
    const std::optional<host::BoxAnswer> got = host::ReadBoxAnswer(answer.read->Get());
    ASSERT_TRUE(got.has_value()) << StderrText();
    EXPECT_FALSE(got->shown);
    const int status = Status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(StderrText(), "");
}

// A request it cannot take, or none before the game closes the pipe: no box and no answer, so the
// game reads the pipe's end and falls back on its own.
TEST_F(BoxHelper, ADamagedOrMissingRequestEndsItWithoutAnAnswer)
{
    const std::string whole = host::EncodeBoxRequest(Question());
    for (const std::string& sent : {whole.substr(0, whole.size() / 2), std::string("\xFF\xFF\xFF\x7F", 4), std::string()}) {
        Pipe request, answer;
        ASSERT_NO_FATAL_FAILURE(Start(request.read->Get(), answer.write->Get()));
        request.read->Reset();
        answer.write->Reset();
        ASSERT_TRUE(host::WriteAll(request.write->Get(), sent));
        request.write->Reset();
        EXPECT_FALSE(host::ReadBoxAnswer(answer.read->Get()).has_value()) << sent.size() << " bytes sent";
        const int status = Status();
        EXPECT_TRUE(WIFEXITED(status)) << status;
    }
}

TEST_F(BoxHelper, StartedWithoutItsPipesItSaysHowAndEndsWithStatus2)
{
    const FileDescriptor nothing(AboveTheChilds(::open("/dev/null", O_RDWR | O_CLOEXEC)));
    Pipe pipe;
    const struct {
        const char* what;
        int three;
        int four;
    } cases[] = {
        {"from a shell: nothing on 3 and 4", -1, -1},
        {"files on 3 and 4", nothing.Get(), nothing.Get()},
        {"a pipe on 3, a file on 4", pipe.read->Get(), nothing.Get()},
        {"a file on 3, a pipe on 4", nothing.Get(), pipe.write->Get()},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start(c.three, c.four));
        const int status = Status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.what << ": status " << status;
        const std::string told = StderrText();
        EXPECT_EQ(told.rfind("tvqe-box: ", 0), 0u) << c.what << ": " << told;
        EXPECT_EQ(told.find('\n'), told.size() - 1) << c.what << ": one line, not " << told;
    }
}

} // namespace
