// The adventure screen's set-up and its failures, a script that never yields, and the sounds a
// load restores.
#include "scenario/adventure/AvgTestSupport.h"

#include "platform/classes/Exception.h"
#include "scenario/records/TGameState.h"
#include "scenario/script/ScriptFile.h"
#include "scenario/script/TScriptEngine.h"
#include "shell/GameExceptions.h"
#include "shell/helpers/GameErrorBox.h"
#include "shell/helpers/MissingFiles.h"
#include "support/ScopedState.h"

#include <algorithm>
#include <filesystem>
#include <string>

using namespace AvgTest;

namespace {

// A box's text with its line breaks as spaces, and the length of its longest line.
std::string Joined(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::size_t LongestLine(const std::string& text)
{
    std::size_t longest = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

class TAvgUnitLifecycle : public AvgFixture {
protected:
    void Make()
    {
        unit_ = std::make_unique<TAvgUnit>(
            TAvgUnit::Context{records_, system_, readMes_, config_, scripts_, host_, random_, movie_});
    }
};

// Without its scene table the screen cannot be set up: the error names the table and where it was
// looked for, and what was made is released. A snow picture the stage can do without does not stop
// it.
TEST_F(TAvgUnitLifecycle, AFailedSetUpRaisesAndReleasesWhatWasMade)
{
    const std::size_t registered = registry_.Records().size();
    WriteScene("clickwait");
    std::filesystem::remove(folder_.Native() / "Scripts" / "Scene.tbl");
    Make();
    try {
        unit_->Initialize(&pictures_.Files());
        ADD_FAILURE() << "no scene table, no error";
    } catch (const EGameErr& error) {
        EXPECT_TRUE(error.FileFault().starts_with("the scene table \"Scene.tbl\" is missing from \""))
            << error.FileFault();
        EXPECT_TRUE(error.FileFault().ends_with("Scripts\"")) << error.FileFault();
    }
    EXPECT_FALSE(unit_->Initialized());
    EXPECT_EQ(unit_->AvgPanel(), nullptr);
    EXPECT_EQ(registry_.Records().size(), registered) << "what was made is released";

    WriteScene("clickwait");
    pictures_.Write("Snow.bmp", {'B', 'M'});
    Make();
    EXPECT_TRUE(unit_->Initialize(&pictures_.Files())) << "a broken snow picture";
    EXPECT_TRUE(unit_->Initialized());
}

// A scene that is not in the table, or whose script is garbage, cannot start: the player is told in
// a Game Error box which scene, or which script file in which folder and what is wrong with it, and
// the screen hands the ended scenario back. The box's lines stay narrower than the screen.
TEST_F(TAvgUnitLifecycle, ASceneThatCannotStartIsTold)
{
    const std::string scripts = FileSource(&scripts_);
    const struct {
        const char* how;
        const char* scene;
        std::string text; // the box's, its lines joined
    } cases[] = {
        {"unknown scene", "nosuch",
         "The scene \"nosuch\" cannot start: the scene table \"Scene.tbl\" in \"" + scripts + "\" does not have it."},
        {"garbage script", "s",
         "The scene \"s\" cannot start: the script \"scr00001.dvo\" in \"" + scripts +
             "\" is damaged (it is shorter than a script's header of 64 bytes)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        WriteScene("clickwait");
        if (std::string(c.scene) == "s")
            WriteText("Scripts/" + std::string(ScriptFile::FileName(1).c_str()), "not a script");
        Start(false);
        const TestSupport::CapturedApplication application;
        unit_->StartScenario(c.scene);
        ASSERT_EQ(application.boxes.size(), 1u);
        EXPECT_EQ(application.boxes[0].caption, "Game Error");
        EXPECT_EQ(Joined(application.boxes[0].text), c.text);
        EXPECT_LE(LongestLine(application.boxes[0].text), kBoxLineWidth);
        Frames(2);
        EXPECT_FALSE(unit_->IsRunning());
    }
}

// A saved game or a song's return whose script was damaged since cannot go on: the player is told
// which file failed and how, and the screen hands the ended scenario back. A script that had
// halted before is no failure.
TEST_F(TAvgUnitLifecycle, AStoryWhoseScriptWentBadIsToldWhenItResumes)
{
    const std::string scripts = FileSource(&scripts_);
    const std::string file = std::string(ScriptFile::FileName(1).c_str());
    for (const bool load : {false, true}) {
        SCOPED_TRACE(load ? "a loaded game" : "a resumed one");
        WriteScene("clickwait");
        Start();
        ASSERT_GE(FramesUntil([&] { return Wait() == WaitState::Click; }), 0);
        WriteText("Scripts/" + file, "not a script");
        Make();
        ASSERT_TRUE(unit_->Initialize(&pictures_.Files()));
        const TestSupport::CapturedApplication application;
        if (load)
            unit_->LoadResume();
        else
            unit_->Resume();
        ASSERT_EQ(application.boxes.size(), 1u);
        const std::string fault = "the script \"scr00001.dvo\" in \"" + scripts +
                                  "\" is damaged (it is shorter than a script's header of 64 bytes)";
        EXPECT_EQ(Joined(application.boxes[0].text),
                  "The story cannot go on: " + (load ? "its scene \"s\" cannot start again: " + fault : fault) + ".");
        Frames(2);
        EXPECT_FALSE(unit_->IsRunning());
    }
    WriteScene("push 1");
    Start();
    ASSERT_FALSE(unit_->IsRunning());
    const TestSupport::CapturedApplication application;
    unit_->Resume();
    EXPECT_TRUE(application.boxes.empty()) << "a script that ended as written";
}

// A script that fails ends the scenario as one that ends does, and keeps for the player's box
// which script failed, where and why: once, after the page before it was read. A script that
// ends as written keeps nothing.
TEST_F(TAvgUnitLifecycle, AScriptThatFailsKeepsWhyForThePlayer)
{
    WriteScene("message \"before\"\nclickwait\npush 1\njmp 5000");
    Start();
    ASSERT_GE(FramesUntil([&] { return Wait() == WaitState::Click; }), 0);
    EXPECT_EQ(unit_->TakeFailure(), "");
    unit_->OnEvent(1);
    ASSERT_GE(FramesUntil([&] { return !unit_->IsRunning(); }), 0);
    EXPECT_EQ(host_.results, std::vector<int>{TAvgUnit::kResultHalted});
    // After the message (a push and the instruction), the click wait and the push.
    const std::uint32_t jump = unit_->Engine().LabelEntry(*unit_->Engine().FindLabel("main")) + 8 + 2 + 6;
    const std::string scripts = (folder_.Native() / "Scripts").string();
    EXPECT_EQ(std::string(unit_->TakeFailure().c_str()),
              "The script \"scr00001.dvo\" in \"" + scripts + "\" failed at offset " + std::to_string(jump) +
                  ":\nthe jump leads to " + std::to_string(jump + 5000) + ", outside the code.\nThe story ends here.");
    EXPECT_EQ(unit_->TakeFailure(), "") << "taken once";

    WriteScene("push 1");
    Start();
    EXPECT_FALSE(unit_->IsRunning());
    EXPECT_EQ(unit_->TakeFailure(), "");
}

TEST_F(TAvgUnitLifecycle, AScriptThatNeverYieldsGivesTheFrameBack)
{
    WriteScene("wait 10\n@spin: jmp @spin");
    Start();
    ASSERT_EQ(Wait(), WaitState::Timed);
    Frames(2);
    ASSERT_EQ(Wait(), WaitState::Run);
    // Each frame runs the engine's bound of instructions and returns.
    Frames(2);
    EXPECT_EQ(Wait(), WaitState::Run);
    EXPECT_TRUE(unit_->IsRunning());
    EXPECT_TRUE(host_.results.empty());
}

TEST_F(TAvgUnitLifecycle, ALoadRestoresMusicAmbientAndLevels)
{
    WriteScene("bgmlevel 40\nbgm 3 0\nambient 2 0\nse 1\nclickwait\nbgmstop 0\nambientstop 0\nclickwait");
    Start();
    ASSERT_EQ(Wait(), WaitState::Click);
    EXPECT_TRUE(Playing("bgm3"));
    EXPECT_TRUE(Playing("se2"));
    const TGameState saved = Record();
    unit_->OnEvent(1);
    ASSERT_GE(FramesUntil([&] { return Wait() == WaitState::Click; }), 1);
    Frames(100); // the fades out end
    EXPECT_FALSE(Playing("bgm3"));
    EXPECT_FALSE(Playing("se2"));

    unit_.reset();
    Record() = saved;
    Start(false);
    unit_->LoadResume();
    EXPECT_EQ(Wait(), WaitState::Click) << "saved in a click wait";
    EXPECT_TRUE(Playing("bgm3")) << "the track plays again";
    EXPECT_TRUE(Playing("se2")) << "and so does the ambient sound";
    EXPECT_EQ(device_.Made("se1"), 1) << "a sound effect is not restored";
}

} // namespace
