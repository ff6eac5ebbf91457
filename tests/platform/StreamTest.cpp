// Streams: memory and file streams, short transfers, copying.
#include "platform/classes/Stream.h"

#include "platform/classes/Exception.h"
#include "platform/fs/FileSystem.h"

#include "support/Tools.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

TEST(TMemoryStream, WriteSeekReadAndGrow)
{
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    EXPECT_EQ(stream.GetSize(), 6);
    EXPECT_EQ(stream.GetPosition(), 6);
    // On the 6-byte stream, seeking 2 back from the end puts the position at 4, so the next two
    // bytes read are "ef" and the position ends at the end again.
    stream.Seek(-2, soEnd);
    char two[2];
    stream.ReadBuffer(two, 2);
    EXPECT_EQ(std::string(two, 2), "ef");
    // At the end, Read reports a short transfer by returning the count, here 0, while ReadBuffer
    // treats any shortfall as an error and throws.
    EXPECT_EQ(stream.Read(two, 2), 0) << "nothing after the end";
    EXPECT_THROW(stream.ReadBuffer(two, 1), EReadError);

    // Position 10 lies four bytes past the size of 6. Writing one byte there grows the stream to
    // 11 and leaves bytes 6 to 9 zero-filled.
    stream.SetPosition(10);
    stream.WriteBuffer("z", 1);
    EXPECT_EQ(stream.GetSize(), 11);
    EXPECT_EQ(stream.Memory()[7], 0) << "a gap reads as zero";
    stream.SetSize(3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stream.Memory()), 3), "abc");
    // Seek clamps a target before the start to 0 and returns the resulting position.
    EXPECT_EQ(stream.Seek(-5, soBeginning), 0) << "no position before the start";
}

TEST(TMemoryStream, CopyFromCopiesAllOrPart)
{
    TMemoryStream source;
    source.WriteBuffer("0123456789", 10);
    TMemoryStream whole;
    // A count of 0 copies the whole source from its start. The write left the source's position at
    // its end, yet all 10 bytes arrive.
    EXPECT_EQ(whole.CopyFrom(source, 0), 10);
    EXPECT_EQ(whole.GetSize(), 10);
    source.SetPosition(4);
    TMemoryStream part;
    // A nonzero count copies from the source's current position. From position 4, three bytes give
    // "456" and leave the position at 7.
    part.CopyFrom(source, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(part.Memory()), 3), "456");
    // Only 3 bytes remain after position 7, so asking for 10 throws instead of copying a short
    // run.
    EXPECT_THROW(part.CopyFrom(source, 10), EReadError);
}

TEST(TFileStream, CreateWriteReopenAndRead)
{
    const TestSupport::TempFolder folder;
    const std::filesystem::path native = folder.Path() / "stream.bin";
    const AnsiString name = FileSystem::FromNative(native);
    {
        // fmCreate makes the file, and the scope closes it before it is reopened with other modes.
        TFileStream file(name, fmCreate);
        file.WriteBuffer("payload", 7);
        EXPECT_EQ(file.GetSize(), 7);
    }
    {
        TFileStream file(name, fmOpenRead | fmShareDenyWrite);
        char text[7];
        file.ReadBuffer(text, 7);
        EXPECT_EQ(std::string(text, 7), "payload");
        // On a stream opened for reading, Write returns 0 instead of throwing.
        EXPECT_EQ(file.Write("x", 1), 0) << "opened for reading only";
    }
    {
        TFileStream file(name, fmOpenReadWrite);
        // SetSize on a file stream truncates the file on disk, which LoadFromFile then reads back
        // as 3 bytes.
        file.SetSize(3);
        EXPECT_EQ(file.GetSize(), 3);
    }
    TMemoryStream memory;
    memory.LoadFromFile(name);
    EXPECT_EQ(memory.GetSize(), 3);
    std::filesystem::remove(native);
    EXPECT_THROW(TFileStream(name, fmOpenRead), EFOpenError) << "a removed file cannot be opened";
    // A path whose folders do not exist fails in creation, so the error is EFCreateError, not
    // EFOpenError.
    EXPECT_THROW(TFileStream("\\no\\such\\folder\\x", fmCreate), EFCreateError);
}

} // namespace

// A file stream's failures carry the system's reason: a file that does not open (a folder among
// them) or cannot be made says why in its exception, and a write or read the system refuses in LastError.
TEST(TFileStream, FailuresCarryTheSystemsReason)
{
    const TestSupport::TempFolder folder;
    const AnsiString missing = FileSystem::FromNative(folder.Path() / "missing.bin");
    try {
        TFileStream file(missing, fmOpenRead);
        ADD_FAILURE() << "a missing file opened";
    } catch (const EFOpenError& error) {
        // The exception's Error field holds the errno value of the failed open.
        EXPECT_EQ(error.Error, ENOENT);
    }
    try {
        TFileStream file(FileSystem::FromNative(folder.Path()), fmOpenRead);
        ADD_FAILURE() << "a folder opened as a file";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Error, EISDIR);
    }
    try {
        TFileStream file(FileSystem::FromNative(folder.Path() / "no" / "file.bin"), fmCreate);
        ADD_FAILURE() << "a file was made in a missing folder";
    } catch (const EFCreateError& error) {
        EXPECT_EQ(error.Error, ENOENT);
    }
    const AnsiString name = FileSystem::FromNative(folder.Path() / "stream.bin");
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // it is opened again below.
    TFileStream(name, fmCreate).WriteBuffer("payload", 7);
    TFileStream reading(name, fmOpenRead);
    // A freshly opened stream reports no error.
    EXPECT_EQ(reading.LastError(), 0);
    EXPECT_EQ(reading.Write("x", 1), 0);
    EXPECT_EQ(reading.LastError(), EBADF) << "opened for reading only";
    TFileStream file(name, fmOpenReadWrite);
    char text[7];
    EXPECT_EQ(file.Read(text, 7), 7);
    EXPECT_EQ(file.Read(text, 7), 0) << "the end";
    // Reading at the end returns 0 but leaves LastError at 0, so callers can tell the end of the
    // file from a refused read.
    EXPECT_EQ(file.LastError(), 0) << "the end of a file is no failure";
}
