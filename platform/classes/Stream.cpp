// TStream and its kin: the byte streams every file, pack entry and decoded buffer travels as.
#include "platform/classes/Stream.h"

#include "platform/classes/Exception.h"
#include "platform/classes/Format.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::int64_t TStream::GetSize()
{
    // The size comes from seeking to the end, after which the old position is restored. For a file
    // stream a failed seek returns -1.
    const std::int64_t position = Seek(0, soCurrent);
    const std::int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int count)
{
    // A zero count never calls Read; any shorter read raises EReadError.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    // A zero count copies the whole source from its start, whatever its position was.
    if (count == 0) {
        source.SetPosition(0);
        count = source.GetSize();
    }
    // The buffer holds at most 0xF000 bytes, so a count of 100000 copies as 61440 and then 38560
    // bytes.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, 0xF000)));
    std::int64_t left = count;
    while (left > 0) {
        const int chunk = static_cast<int>(std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
        // A source shorter than `count` raises EReadError after the chunks before it were already
        // written.
        source.ReadBuffer(buffer.data(), chunk);
        WriteBuffer(buffer.data(), chunk);
        left -= chunk;
    }
    return count;
}

TFileStream::TFileStream(const AnsiString& fileName, unsigned mode) : fileName_(fileName)
{
    const std::filesystem::path native = FileSystem::NativePath(fileName);
    if (mode == fmCreate || mode == fmCreateExclusive) {
        // fmCreate truncates an existing file; fmCreateExclusive fails on one (O_EXCL). The 0666
        // is narrowed by the process umask.
        fd_ = ::open(native.c_str(), O_RDWR | O_CREAT | (mode == fmCreate ? O_TRUNC : O_EXCL) | O_CLOEXEC, 0666);
        if (fd_ < 0) {
            const int error = errno;
            throw EFCreateError(Format("Cannot create file \"%s\". %s", fileName.c_str(), std::strerror(error)), error);
        }
        FileSystem::NoteChanged(native);
        return;
    }
    static constexpr int accessFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    // The low two bits choose read, write or read-write; 3 is rejected. Higher mode bits play no
    // part in the open.
    const unsigned access = mode & 3;
    if (access > 2)
        throw EFOpenError(Format("Cannot open file \"%s\". Invalid mode", fileName.c_str()));
    fd_ = ::open(native.c_str(), accessFlags[access] | O_CLOEXEC);
    // A folder opens for reading too, and only its reads fail: it is no file to open.
    struct stat status {};
    if (fd_ >= 0 && fstat(fd_, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        // Set so the error message below names the directory case.
        errno = EISDIR;
    }
    if (fd_ < 0) {
        const int error = errno;
        throw EFOpenError(Format("Cannot open file \"%s\". %s", fileName.c_str(), std::strerror(error)), error);
    }
}

TFileStream::~TFileStream()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int TFileStream::Read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    int done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd_, out + done, static_cast<std::size_t>(count - done));
        // An interrupted read is retried, and a failure is kept in error_. End of file or a
        // failure stops the loop and returns the bytes read so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error_ = errno;
        if (n <= 0)
            break;
        done += static_cast<int>(n);
    }
    return done;
}

int TFileStream::Write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    const auto* in = static_cast<const char*>(buffer);
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, in + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error_ = errno;
        if (n <= 0)
            break;
        done += static_cast<int>(n);
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    static constexpr int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // `origin` indexes SEEK_SET, SEEK_CUR and SEEK_END in that order.
    const off_t result = ::lseek(fd_, static_cast<off_t>(offset), whence[origin]);
    return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

void TFileStream::SetSize(std::int64_t size)
{
    if (size < 0)
        throw EStreamError(Format("Cannot change the size of \"%s\"", fileName_.c_str()));
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        const int error = errno;
        throw EStreamError(Format("Cannot change the size of \"%s\". %s", fileName_.c_str(), std::strerror(error)), error);
    }
    // A position past the new end moves to the end; growing the file leaves the position where it
    // is.
    if (GetPosition() > size)
        Seek(size, soBeginning);
}

bool TFileStream::FlushToDisk()
{
    if (::fsync(fd_) == 0)
        return true;
    error_ = errno;
    return false;
}

// Non-blocking: false at once when another open file holds the lock.
bool TFileStream::TryLockExclusive() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }

bool TFileStream::StillNamed() const
{
    struct stat open {}, named {};
    // True only while the name still leads to the open file, the same device and inode. After a
    // delete or a rename over the name it is false.
    return ::fstat(fd_, &open) == 0 && ::stat(FileSystem::NativePath(fileName_).c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int TMemoryStream::Read(void* buffer, int count)
{
    const std::int64_t size = GetSize();
    // A read at or past the end, where Seek may leave the position, returns 0.
    if (count <= 0 || position_ >= size)
        return 0;
    const int n = static_cast<int>(std::min<std::int64_t>(count, size - position_));
    std::memcpy(buffer, data_.data() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

int TMemoryStream::Write(const void* buffer, int count)
{
    if (count <= 0)
        return 0;
    // Writing past the end grows the data and zero-fills any gap: size 10, position 20 and 4 bytes
    // give size 24 with bytes 10 to 19 zero.
    const std::int64_t end = position_ + count;
    if (end > GetSize()) {
        // Grow geometrically so that a run of small writes stays linear.
        if (static_cast<std::size_t>(end) > data_.capacity())
            data_.reserve(std::max(static_cast<std::size_t>(end), data_.capacity() * 2));
        SetSize(end);
    }
    std::memcpy(data_.data() + position_, buffer, static_cast<std::size_t>(count));
    position_ = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : GetSize();
    // The position never goes below 0, but it may go past the end.
    position_ = std::max<std::int64_t>(0, base + offset);
    return position_;
}

void TMemoryStream::SetSize(std::int64_t size)
{
    try {
        // A negative size becomes 0. The position is left as it is even when it now lies past the
        // end.
        data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory");
    } catch (const std::length_error&) {
        throw EOutOfMemory("Out of memory");
    }
}

void TMemoryStream::Clear()
{
    data_.clear();
    data_.shrink_to_fit();
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    source.SetPosition(0);
    const std::int64_t size = source.GetSize();
    // The limit is int's because ReadBuffer takes an int count.
    if (size > std::numeric_limits<int>::max())
        throw EReadError("Stream read error");
    SetSize(size);
    position_ = 0;
    source.ReadBuffer(data_.data(), static_cast<int>(size));
}

void TMemoryStream::LoadFromFile(const AnsiString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& destination)
{
    std::size_t done = 0;
    while (done < data_.size()) {
        // Written in pieces of at most 1 GiB because WriteBuffer takes an int count.
        const int chunk = static_cast<int>(std::min<std::size_t>(data_.size() - done, 1u << 30));
        destination.WriteBuffer(data_.data() + done, chunk);
        done += static_cast<std::size_t>(chunk);
    }
}

void TMemoryStream::SaveToFile(const AnsiString& fileName)
{
    // fmCreate truncates an existing file before the data is written.
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}
