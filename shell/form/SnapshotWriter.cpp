// SnapshotWriter: the snapshots' queue and the thread that encodes them and puts them in a file or
// on the clipboard.
#include "shell/form/SnapshotWriter.h"

#include "base/packs/TXeSafeFile.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "graphics/pictures/PngPicture.h"
#include "platform/classes/Format.h"
#include "platform/classes/Stream.h"
#include "platform/fs/FileSystem.h"
#include "platform/system/ClipboardSink.h"

#include <cstdio>
#include <span>
#include <system_error>

namespace {

constexpr int kSnapshotFiles = 999; // "Snap000.png" to "Snap998.png"
constexpr std::chrono::milliseconds kToolLimit{2000}; // xclip and wl-copy need milliseconds

// The first "Snap%03d.png" of the folder that does not exist; empty when all do.
AnsiString NextSnapshotName(const AnsiString& folder)
{
    for (int n = 0; n < kSnapshotFiles; ++n) {
        const AnsiString name = folder + Format("Snap%03d.png", n);
        if (!FileSystem::Exists(name))
            return name;
    }
    return {};
}

// The bitmap as a PNG picture in memory; null when it cannot be encoded.
std::unique_ptr<TMemoryStream> EncodePng(const TXeRGBBits& bits)
{
    auto png = std::make_unique<TMemoryStream>();
    if (!SavePng(png.get(), bits.Bits(), bits.Width(), bits.Height(), pf24_888))
        return nullptr;
    return png;
}

// Writes the picture under its name through a temporary file, so a failed write leaves no part
// of a file behind; false when the folder cannot be written.
bool WriteSnapshotFile(const AnsiString& name, TMemoryStream& png)
{
    try {
        TXeSafeFile file(name);
        file.Stream().WriteBuffer(png.Memory(), static_cast<int>(png.GetSize()));
        file.Commit();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

SnapshotWriter::SnapshotWriter(AnsiString folder) : folder_(std::move(folder)) {}

SnapshotWriter::~SnapshotWriter()
{
    Finish();
}

void SnapshotWriter::Write(std::unique_ptr<TXeRGBBits> picture, bool toClipboard)
{
    {
        std::lock_guard lock(lock_);
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&SnapshotWriter::Run, this);
            } catch (const std::system_error&) {
                std::fprintf(stderr, "tvqe: no thread could be made for the snapshot; it is dropped\n");
                return;
            }
        }
        queue_.push_back({std::move(picture), toClipboard});
    }
    changed_.notify_all();
}

bool SnapshotWriter::WaitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; });
}

void SnapshotWriter::Finish()
{
    std::thread thread;
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
        thread = std::move(thread_);
    }
    changed_.notify_all();
    if (thread.joinable())
        thread.join();
    std::lock_guard lock(lock_);
    stopping_ = false;
}

void SnapshotWriter::Run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(lock_);
            changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            if (queue_.empty())
                return; // stopping, and every picture is in place
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
        }
        Put(job);
        job.picture.reset();
        {
            std::lock_guard lock(lock_);
            busy_ = false;
        }
        changed_.notify_all();
    }
}

void SnapshotWriter::Put(const Job& job) const
{
    const AnsiString name = NextSnapshotName(folder_);
    if (name.empty())
        return;
    const auto png = EncodePng(*job.picture);
    if (png == nullptr)
        return;
    if (!job.toClipboard) {
        WriteSnapshotFile(name, *png);
        return;
    }
    const std::span<const std::uint8_t> bytes(png->Memory(), static_cast<std::size_t>(png->GetSize()));
    if (CopyPngToClipboard(bytes, kToolLimit) == ClipboardCopy::Taken)
        return;
    // No clipboard tool took it (none installed, no desktop, none that answered): the snapshot
    // still arrives, as a file.
    if (WriteSnapshotFile(name, *png))
        std::fprintf(stderr, "tvqe: no clipboard tool took the snapshot; it is in \"%s\"\n",
                     FileSystem::NativePath(name).c_str());
    else
        std::fprintf(stderr, "tvqe: no clipboard tool took the snapshot, and \"%s\" could not be written\n",
                     FileSystem::NativePath(name).c_str());
}
