/*
 * Runs the game's main program on the sample game, one frame at a time. PrepareFolder sets the
 * manual audio back end as the default output and copies the sample game. SetUp publishes the form
 * as the global game form and turns on its sound device. MakeGameThread builds a thread whose
 * screen maker records the screens it makes. TearDown clears the globals, drops the form and only
 * then removes the audio back end.
 */
#include "tests/game/thread/SampleGameThreadFixture.h"

#include "sound/TDSound.h"
#include "tests/game/SampleGame.h"

namespace GameTest {

void SampleGameThreadFixture::PrepareFolder()
{
    audioBack->settings.keepOutput = false; // nobody listens; kept, a whole story's sound would pile up
    audio::SetDefaultBackEnd(audioBack);
    ASSERT_TRUE(CopySampleGame(folder.Path()));
}

void SampleGameThreadFixture::SetUp()
{
    ThreadFixture::SetUp();
    GameForm = form.get();
    form->SoundDevice()->SetEnabled(true);
    ASSERT_TRUE(form->SoundDevice()->Enabled());
}

void SampleGameThreadFixture::TearDown()
{
    GameForm = nullptr;
    ThreadFixture::TearDown();
    // The form is dropped before the default back end is cleared, so its sound device is gone
    // before its output is.
    form.reset();
    audio::SetDefaultBackEnd(nullptr);
}

std::unique_ptr<GameThread> SampleGameThreadFixture::MakeGameThread()
{
    auto thread = std::make_unique<GameThread>(
        *form,
        [this](TGameForm& f, GameRecords& records) {
            auto made = std::make_unique<FormScreenMaker>(f, records);
            // The thread owns the maker; this pointer stays null until the thread makes its
            // screens.
            screens = made.get();
            return made;
        },
        log);
    MainThread = thread.get();
    return thread;
}

void SampleGameThreadFixture::Click(int x, int y)
{
    // The pointer is moved to the point first, so the press and release land where the form
    // already sees the cursor.
    form->FormMouseMove(nullptr, 0, x, y);
    form->FormMouseDown(nullptr, mbLeft, 0, x, y);
    form->FormMouseUp(nullptr, mbLeft, 0, x, y);
}

} // namespace GameTest
