// TMovieUnit: the adventure's movie player: opens "Movie\" + a file name, decodes it on the
// platform's movie service, shows each picture in its own 640 x 480 surface as MoviePanel's image
// (surface mode, the game's) or through the form's movie-draw hook, plays the sound as a stream at
// the music volume, and reports the end to the logic thread. A click on the movie skips it.
//
// Clock: the movie time of the sound now heard while the sound plays; the host's millisecond clock
// when the movie has no sound, and once its sound has been heard to its end or the device stopped
// playing it, going on from the last time heard. It never goes back, so pictures that outlast the
// sound keep their times. It stands at the start time until the first step, which plays the sound:
// the first picture is shown from then on for its own length, however long the movie waited to be
// stepped.
//
// Life cycle: closed -> Play -> open -> Start/StartAt -> running -> Finish (end, error, click) ->
// open, not running -> Close. After the display was made again (the window and full-screen
// switch), the next step closes a running movie at its time and opens it again there on the new
// surface, or finishes it when that fails.
//
// Threads: the logic thread calls everything (in its frames: the step and the panel tree's input
// replay; in game code: the rest), except DisplayChanged. The display switch calls that on the UI
// thread while it holds the form's frame, state and display locks, so no frame and no game code
// runs meanwhile; it touches only the movie surface and MoviePanel's image (the display destroys
// its surfaces when it goes) and records the switch for the logic thread's next step. The player,
// the sound and the clock are the logic thread's alone, and the UI thread never waits for a
// movie's first picture. The movie service's worker and the sound's refill thread run inside the
// platform and sound layers.
#pragma once

#include "graphics/panels/TXeRGBPanel.h"
#include "platform/classes/AnsiString.h"
#include "platform/classes/Component.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class MovieHost;
class MovieSound;
class TFileMan;
class TXeRGBBits;
namespace movie {
class MoviePlayer;
struct Frame;
} // namespace movie

class TMovieUnit : public TComponent {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;
    // The folder movies are read from, before the name given to Play.
    static constexpr const char* kMovieFolder = "Movie\\";

    explicit TMovieUnit(TComponent* owner);
    ~TMovieUnit() override;

    // Makes MoviePanel; in surface mode the movie surface becomes its image, otherwise the
    // movie-draw hook is installed; registers the display listener. `resultCode` is handed to the
    // logic thread when a movie finishes, unless it is negative. The host must outlive Finalize.
    bool Initialize(MovieHost& host, TFileMan* files, bool surfaceMode, int resultCode);
    // Closes an open movie and undoes Initialize.
    void Finalize();

    // Opens "Movie\" + fileName; false (with everything released) when it cannot be played.
    bool Play(const AnsiString& fileName);
    // Starts an open movie at 0 or at `timeMs` (a negative time starts at 0) and shows its first
    // picture; a movie without one finishes here. Its clock and its sound start with the first
    // step: a movie started while its panel is not yet stepped (under the fade into the adventure)
    // begins once it is, from its first picture.
    void Start() { StartAt(0); }
    void StartAt(std::int64_t timeMs);
    // One frame step while running: starts the clock at the first, shows the picture due and
    // finishes at the movie's end.
    void Update();
    // Ends the presentation (the end, or a skip); hands the result code to the logic thread.
    void Finish();
    // Plays the silence buffer and releases the movie.
    void Close();

    // The display listener (UI thread, inside the display switch): false before the display goes,
    // true once it is back.
    void DisplayChanged(bool restored);
    // A mouse button on the movie skips it while it runs.
    void MoviePanelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);

    bool Created() const { return created_; }
    bool IsOpen() const { return open_; }
    bool Running() const { return running_; }
    // The display was made again and the movie waits for its next step to be opened again.
    bool Interrupted() const { return displaySwitched_; }
    // Movie time the last display switch opened the movie again at; -1 before any.
    std::int64_t SavedTime() const { return savedTime_; }
    const AnsiString& FileName() const { return fileName_; }
    TXeRGBPanel* MoviePanel() const { return panel_.get(); }
    TXeRGBBits* MovieSurface() const { return surface_; }
    // Movie time now, in ms.
    std::int64_t ClockMs();
    // Bytes of the movie's sound decoded and not yet handed to the sound device.
    std::size_t QueuedSoundBytes() const;
    // Pictures decoded and waiting for their time.
    std::size_t QueuedPictures() const;

private:
    bool MakeSurface();
    void DeleteSurface();
    // Acts on a display switch recorded since the last step (logic thread).
    void ReopenAfterDisplaySwitch();
    // The first step: the clock runs from the start time and the sound plays.
    void StartClock();
    // Once the sound has stopped playing, the movie goes on without it.
    void DropSilencedSound();
    void ShowFrame(const movie::Frame& frame);
    // The movie has shown its last picture and its sound has been heard.
    bool Ended(std::int64_t clockMs);
    void DrawHook(TXeRGBBits* backSurface);

    MovieHost* host_ = nullptr;
    bool created_ = false;
    TFileMan* files_ = nullptr;
    bool surfaceMode_ = true;
    int resultCode_ = -1;
    bool open_ = false;
    AnsiString fileName_;
    std::unique_ptr<movie::MoviePlayer> player_;
    std::unique_ptr<MovieSound> sound_;
    TXeRGBBits* surface_ = nullptr;          // surface mode: MoviePanel's image, made by the host
    std::unique_ptr<TXeRGBBits> frameBits_;  // hook mode: the last picture for the hook to draw
    std::unique_ptr<TXeRGBPanel> panel_;
    // Set by the display listener, taken by the logic thread's next step.
    std::atomic<bool> displaySwitched_{false};
    std::int64_t savedTime_ = -1;
    bool running_ = false;
    bool clockRunning_ = false; // a step ran since Start
    // The clock: where the movie started, and the last movie time read from the sound with the
    // host's tick it was read at (the wall clock goes on from there).
    std::int64_t startMs_ = 0;
    std::int64_t anchorMs_ = 0;
    std::uint32_t anchorTick_ = 0;
};
