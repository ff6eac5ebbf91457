// SnapshotWriter: the snapshots' queue and the thread that encodes them and puts them in a file or
// on the clipboard.
#include "shell/form/SnapshotWriter.h"

#include "base/packs/TXeSafeFile.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "graphics/pictures/PngPicture.h"
#include "platform/classes/Format.h"
#include "platform/classes/Stream.h"
#include "platform/fs/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <span>
#include <string>
#include <system_error>

namespace {

constexpr int kSnapshotFiles = 999; // "Snap000.png" to "Snap998.png"
constexpr std::chrono::milliseconds kToolLimit{2000};   // xclip and wl-copy need milliseconds
constexpr std::chrono::milliseconds kFinishLimit{2000}; // what the game's exit waits at most
constexpr std::size_t kCapacity = 8;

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
// of a file behind; why it could not be written, nullopt when it was.
std::optional<std::string> WriteSnapshotFile(const AnsiString& name, TMemoryStream& png)
{
    try {
        TXeSafeFile file(name);
        file.Stream().WriteBuffer(png.Memory(), static_cast<int>(png.GetSize()));
        if (!file.Commit())
            return std::strerror(file.CommitError());
        return std::nullopt;
    } catch (const EFCreateError&) {
        return "no file can be made in its folder";
    } catch (const EStreamError&) {
        return "the disk took only part of it";
    }
}

std::string Shown(const AnsiString& name)
{
    return FileSystem::NativePath(name).string();
}

// The line for a picture that went to the file `name` instead of the clipboard, `cause` telling why.
void TellFileInstead(const std::string& cause, const AnsiString& name, const std::optional<std::string>& failure)
{
    if (failure)
        std::fprintf(stderr, "tvqe: %s, and \"%s\" could not be written: %s\n", cause.c_str(), Shown(name).c_str(),
                     failure->c_str());
    else
        std::fprintf(stderr, "tvqe: %s; it is in \"%s\"\n", cause.c_str(), Shown(name).c_str());
}

} // namespace

SnapshotWriter::Options SnapshotWriter::DefaultOptions()
{
    return {kToolLimit, kFinishLimit, kCapacity, {}};
}

SnapshotWriter::SnapshotWriter(AnsiString folder) : SnapshotWriter(std::move(folder), DefaultOptions()) {}

SnapshotWriter::SnapshotWriter(AnsiString folder, Options options)
    : folder_(std::move(folder)), options_(std::move(options))
{
}

SnapshotWriter::~SnapshotWriter()
{
    Finish();
}

bool SnapshotWriter::Write(std::unique_ptr<TXeRGBBits> picture, bool toClipboard)
{
    {
        std::lock_guard lock(lock_);
        // A held key repeats: one line when presses begin to be dropped, one when they are taken again.
        if (queue_.size() >= options_.capacity) {
            if (dropped_++ == 0)
                std::fprintf(stderr,
                             "tvqe: %zu snapshots are waiting to be written; presses are dropped until one is\n",
                             queue_.size());
            return false;
        }
        if (dropped_ > 0) {
            std::fprintf(stderr, "tvqe: %zu snapshot presses were dropped\n", dropped_);
            dropped_ = 0;
        }
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread(&SnapshotWriter::Run, this);
            } catch (const std::system_error&) {
                std::fprintf(stderr, "tvqe: no thread could be made for the snapshot; it is dropped\n");
                return false;
            }
        }
        queue_.push_back({std::move(picture), toClipboard});
    }
    changed_.notify_all();
    return true;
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
        finishBy_ = Clock::now() + options_.finishLimit;
        thread = std::move(thread_);
    }
    changed_.notify_all();
    if (thread.joinable())
        thread.join();
    std::lock_guard lock(lock_);
    stopping_ = false;
}

void SnapshotWriter::LoseClipboard()
{
    clipboard_.Close();
}

void SnapshotWriter::WaitBeforeEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(lock_);
    if (changed_.wait_for(lock, timeout, [this] { return queue_.empty() && !busy_; }))
        return;
    std::fprintf(stderr, "tvqe: the game ends before %zu snapshots could be put in place; they are lost\n",
                 queue_.size() + (busy_ ? 1 : 0));
}

void SnapshotWriter::Run()
{
    for (;;) {
        Job job;
        std::optional<Clock::time_point> finishBy;
        {
            std::unique_lock lock(lock_);
            changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
            if (queue_.empty())
                return; // stopping, and every picture is in place
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            if (stopping_)
                finishBy = finishBy_;
        }
        // One picture's failure is told and costs that picture alone.
        try {
            Put(job, finishBy);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "tvqe: a snapshot was lost: %s\n", error.what());
        } catch (...) {
            std::fprintf(stderr, "tvqe: a snapshot was lost to an unknown error\n");
        }
        job.picture.reset();
        {
            std::lock_guard lock(lock_);
            busy_ = false;
        }
        changed_.notify_all();
    }
}

void SnapshotWriter::Put(const Job& job, std::optional<Clock::time_point> finishBy)
{
    const AnsiString name = NextSnapshotName(folder_);
    if (name.empty())
        return;
    const auto png = options_.encode ? options_.encode(*job.picture) : EncodePng(*job.picture);
    if (png == nullptr) {
        std::fprintf(stderr, "tvqe: a snapshot could not be encoded; it is dropped\n");
        return;
    }
    if (job.toClipboard) {
        PutOnClipboard(name, *png, finishBy);
        return;
    }
    if (const auto failure = WriteSnapshotFile(name, *png))
        std::fprintf(stderr, "tvqe: the snapshot \"%s\" could not be written: %s\n", Shown(name).c_str(),
                     failure->c_str());
}

void SnapshotWriter::PutOnClipboard(const AnsiString& name, TMemoryStream& png,
                                    std::optional<Clock::time_point> finishBy)
{
    std::chrono::milliseconds limit = options_.toolLimit;
    if (finishBy)
        limit = std::min(limit, std::chrono::ceil<std::chrono::milliseconds>(*finishBy - Clock::now()));
    // No clipboard tool took it (none installed, no desktop, none that answered, no clipboard or no
    // time left as the game ends): the snapshot still arrives, as a file.
    std::string cause;
    if (clipboard_.Closed()) {
        cause = "the clipboard can no longer be reached";
    } else if (limit <= std::chrono::milliseconds::zero()) {
        cause = "the game ended before a clipboard tool could take the snapshot";
    } else {
        const std::span<const std::uint8_t> bytes(png.Memory(), static_cast<std::size_t>(png.GetSize()));
        switch (CopyPngToClipboard(bytes, limit, &clipboard_)) {
        case ClipboardCopy::Taken:
            return;
        case ClipboardCopy::Refused:
            cause = "no clipboard tool took the snapshot";
            break;
        case ClipboardCopy::TimedOut:
            cause = Format("the clipboard tool did not take the snapshot within %lld ms and was ended",
                           static_cast<long long>(limit.count()));
            break;
        case ClipboardCopy::Closed:
            cause = "the clipboard can no longer be reached, and the clipboard tool was ended before it took the "
                    "snapshot";
            break;
        }
    }
    TellFileInstead(cause, name, WriteSnapshotFile(name, png));
}
