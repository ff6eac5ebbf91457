// SnapshotWriter: puts the form's snapshots in place on a thread of its own. Each picture is
// encoded as PNG and written to the next free "Snap%03d.png" of the program's folder, or handed to
// the clipboard (and to the next free file when no clipboard tool takes it), in the order the
// pictures were taken.
//
// A snapshot is taken inside a frame (the song screen) or in the window's key path; the encoding
// and the clipboard tool take tens to hundreds of milliseconds, which neither may wait for. The
// file number is found as each picture is written, so the numbers follow the order of the presses
// however many pictures wait; when all 999 numbers are taken the picture is dropped, neither
// written nor handed to the clipboard.
//
// Bounds: a clipboard tool that does not answer within its limit is ended and its picture goes to
// a file; the pictures waiting are few (each holds a whole screen), and a press while they are
// full is dropped (told once for a run of such presses, as a held key repeats). Every picture that
// does not arrive where it was meant to, and every file that could not be written, is told on
// stderr with the reason; a failure (an exception of the encoder, of the clipboard or of memory)
// costs its own picture and nothing else.
//
// Threads: Write from any thread (the UI thread's hot keys, the logic thread's song screen); the
// pictures are written on the writer's thread, which the first Write starts. LoseClipboard from any
// thread, and WaitBeforeEnd and WaitIdle from any thread but the writer's. Finish and the
// destructor from the owner's thread once no other thread writes any more. lock_ guards the queue,
// the busy and stopping flags, the finish's deadline, the count of dropped presses and the thread's
// handle; it is held only for those fields (and a line on stderr), never while another lock is
// waited for or the window system is reached, so a thread that stood still anywhere outside this
// class holds none of the writer's locks.
//
// Ending: Finish writes every picture still queued, then joins the thread, so a snapshot taken as
// the game ends arrives whole rather than being lost; but it gives the clipboard tools only its own
// limit in all, after which the pictures still waiting go straight to files. Each file is written
// under a temporary name and renamed into place, so even a process killed mid-write leaves no part
// of a file under a snapshot's name.
//
// Ending without the window system: the game's other threads may stand still for good, and the
// process ends a few seconds later whatever runs. LoseClipboard ends the clipboard tool under way
// (the clipboard went with the window system) so that its picture and every one waiting go to
// files, and WaitBeforeEnd waits for them a bounded time; neither joins the writer's thread.
#pragma once

#include "platform/classes/AnsiString.h"
#include "platform/system/ClipboardSink.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class TMemoryStream;
class TXeRGBBits;

class SnapshotWriter {
public:
    // Encodes a picture (PNG); null when it cannot. Writer's thread.
    using Encoder = std::function<std::unique_ptr<TMemoryStream>(const TXeRGBBits& picture)>;

    struct Options {
        // How long a clipboard tool may take to read a picture and end.
        std::chrono::milliseconds toolLimit;
        // How long Finish lets the clipboard tools take in all. It waits about the longer of the
        // two, and for the files of the pictures still queued.
        std::chrono::milliseconds finishLimit;
        // How many pictures may wait behind the one being put in place (about 0.9 MB each).
        std::size_t capacity;
        // The encoder; empty for the PNG encoder.
        Encoder encode;
    };
    // The game's: two seconds for a tool and for the finish, eight pictures waiting.
    static Options DefaultOptions();

    // `folder` in the game's form, ending in "\".
    explicit SnapshotWriter(AnsiString folder);
    SnapshotWriter(AnsiString folder, Options options);
    // Finishes.
    ~SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Queues a created 24-bit picture for the clipboard (true) or a file, and returns at once;
    // false, told on stderr, when the picture is dropped (the queue is full, or no thread could be
    // made).
    bool Write(std::unique_ptr<TXeRGBBits> picture, bool toClipboard);
    // Waits until every picture queued so far is written or handed on; false after the time-out.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // Writes what is queued, within the finish's limit as above, then ends the thread (a later
    // Write starts another).
    void Finish();
    // The clipboard can no longer be reached, for good: ends the clipboard tool of the picture
    // being handed over, with all it started, and from now on every picture meant for the
    // clipboard, the one that was with the tool first, goes to a file instead, told on stderr.
    // Returns at once; the writer's thread puts the pictures in place.
    void LoseClipboard();
    // As the process is about to end: waits at most `timeout` until every picture queued so far is
    // in place, then tells on stderr how many are not (the process's end loses them).
    void WaitBeforeEnd(std::chrono::milliseconds timeout);

private:
    using Clock = std::chrono::steady_clock;

    struct Job {
        std::unique_ptr<TXeRGBBits> picture;
        bool toClipboard = false;
    };

    void Run();
    // Puts the picture in place, telling stderr of any failure of its own. Writer's thread;
    // `finishBy` is the finish's deadline once Finish has been called.
    void Put(const Job& job, std::optional<Clock::time_point> finishBy);
    // Hands the encoded picture to the clipboard and, when no tool takes it, to the file `name`.
    void PutOnClipboard(const AnsiString& name, TMemoryStream& png, std::optional<Clock::time_point> finishBy);

    const AnsiString folder_;
    const Options options_;
    std::mutex lock_;
    std::condition_variable changed_; // a picture came, one was put in place, or stopping was asked
    std::deque<Job> queue_;
    bool busy_ = false;        // the writer's thread is putting a picture in place
    bool stopping_ = false;    // Finish waits for the queue to empty and the thread to end
    std::size_t dropped_ = 0;  // presses dropped since a picture was last queued
    Clock::time_point finishBy_{}; // how long Finish gives the clipboard tools
    std::thread thread_;
    ClipboardCloser clipboard_; // closed by LoseClipboard; its own lock
};
