// The game's main program on its real screens and the sample game, run frame by frame on the
// test's thread: the sample game copied into the program folder, the manual audio back end as the
// sound device's output, and a left click through the form's input handlers.
#pragma once

#include "game/thread/FormScreenMaker.h"
#include "platform/audio/headless/ManualAudio.h"
#include "tests/game/thread/ThreadFixture.h"

#include <memory>

namespace GameTest {

class SampleGameThreadFixture : public ThreadFixture {
protected:
    // Copies the sample game into the folder with the manual audio back end in place; a test that
    // adds its own files (settings, for one) does so after calling this.
    void PrepareFolder() override;
    void SetUp() override;
    void TearDown() override;

    // The main program's thread on the game's real screens, published as the running logic thread.
    std::unique_ptr<GameThread> MakeGameThread();

    // A left click through the form's input handlers, as the UI thread would give it.
    void Click(int x, int y);

    std::shared_ptr<audio::ManualAudio> audioBack = std::make_shared<audio::ManualAudio>();
    // The screens of the running thread, once it has made them.
    FormScreenMaker* screens = nullptr;
};

} // namespace GameTest
