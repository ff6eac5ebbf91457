// FileDescriptor: a POSIX file descriptor owned for a scope, closed when it goes.
#pragma once

#include <unistd.h>

class FileDescriptor {
public:
    // -1 holds none.
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    // Closes it now; the object then holds none.
    void Reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};
