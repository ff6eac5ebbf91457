// RenameWatch: counts the files renamed into a folder under one name.
#include "support/RenameWatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

namespace TestSupport {

RenameWatch::RenameWatch(const std::filesystem::path& folder, std::string name)
    : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK)), name_(std::move(name))
{
    EXPECT_GE(fd_, 0);
    EXPECT_GE(inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO), 0);
}

RenameWatch::~RenameWatch()
{
    if (fd_ >= 0)
        close(fd_);
}

int RenameWatch::Take()
{
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        // With no events left, read fails with EAGAIN under IN_NONBLOCK, which ends the count, as
        // any error does.
        if (n <= 0)
            return count;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Events without a name carry len 0 and are skipped.
            if (event->len > 0 && name_ == event->name)
                ++count;
            // Each record is the fixed header followed by `len` bytes of null-padded name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace TestSupport
