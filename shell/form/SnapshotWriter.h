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
// Threads: Write from any thread (the UI thread's hot keys, the logic thread's song screen); the
// pictures are written on the writer's thread, which the first Write starts. WaitIdle from any
// thread but the writer's. Finish and the destructor from the owner's thread once no other thread
// writes any more. lock_ guards the queue, the busy and stopping flags and the thread's handle.
//
// Ending: Finish writes every picture still queued, then joins the thread, so a snapshot taken as
// the game ends arrives whole rather than being lost. Each file is written under a temporary name
// and renamed into place, so even a process killed mid-write leaves no part of a file under a
// snapshot's name.
#pragma once

#include "platform/classes/AnsiString.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class TXeRGBBits;

class SnapshotWriter {
public:
    // `folder` in the game's form, ending in "\".
    explicit SnapshotWriter(AnsiString folder);
    // Finishes.
    ~SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Queues a created 24-bit picture for the clipboard (true) or a file, and returns at once.
    void Write(std::unique_ptr<TXeRGBBits> picture, bool toClipboard);
    // Waits until every picture queued so far is written or handed on; false after the time-out.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // Writes what is queued, then ends the thread (a later Write starts another).
    void Finish();

private:
    struct Job {
        std::unique_ptr<TXeRGBBits> picture;
        bool toClipboard = false;
    };

    void Run();
    // Encodes the picture and puts it where it goes. Writer's thread.
    void Put(const Job& job) const;

    const AnsiString folder_;
    std::mutex lock_;
    std::condition_variable changed_; // a picture came, one was put in place, or stopping was asked
    std::deque<Job> queue_;
    bool busy_ = false;     // the writer's thread is putting a picture in place
    bool stopping_ = false; // Finish waits for the queue to empty and the thread to end
    std::thread thread_;
};
