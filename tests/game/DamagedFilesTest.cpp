// The whole game headless on copies of the sample game with one kind of file damaged: pictures it
// can do without are named on stderr while the game plays on, and a file it cannot do without ends
// it with a Game Error that names the file and its pack.
#include "game/thread/TGameThread.h"

#include "base/packs/TXePack.h"
#include "platform/fs/FileSystem.h"
#include "tests/game/GameWindowFixture.h"
#include "tests/game/SampleGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using host::WindowEvent;

class DamagedFilesTest : public GameTest::GameWindowFixture {
protected:
    void SetUp() override
    {
        // The whole game draws from the logic and the wait thread at once; a log of every call of
        // both is not what this test reads.
        video.settings.keepLog = false;
        ASSERT_TRUE(GameTest::CopySampleGame(folder.Path()));
    }

    // The data pack unpacked into the folder "Game_Pak", as a game's maker keeps it while working.
    void UnpackData() const
    {
        TXePack pack(nullptr);
        ASSERT_TRUE(pack.OpenPack(FileSystem::FromNative(folder.Path() / "Game.pak")));
        fs::create_directory(folder.Path() / "Game_Pak");
        char name[XePackFullNameSize];
        for (int i = 0; i < pack.GetFileNum(); ++i) {
            ASSERT_TRUE(pack.GetFileName(i, name));
            if (name[0] == '\0')
                continue;
            ASSERT_TRUE(pack.GetFile(FileSystem::FromNative(folder.Path() / "Game_Pak" / name).c_str(), name)) << name;
        }
        pack.ClosePack();
        fs::remove(folder.Path() / "Game.pak");
    }

    // The file cut to half its length.
    static void CutInHalf(const fs::path& file)
    {
        fs::resize_file(file, fs::file_size(file) / 2);
        FileSystem::NoteChanged(file);
    }

    // The game's pack `name` cut in half; what is wrong with it, as the player is told.
    std::string PackCutInHalf(const char* name) const
    {
        CutInHalf(folder.Path() / name);
        TXePack probe(nullptr);
        EXPECT_FALSE(probe.OpenPack(FileSystem::FromNative(folder.Path() / name)));
        return "the pack \"" + std::string(name) + "\" " + probe.LoadFault();
    }

    // The title after its opening call, then New Game.
    bool StartNewGame()
    {
        Open(TGameThread::Start);
        if (!RunUntil([this] { return State() == fsMenu; }))
            return false;
        Click(320, 240);
        if (!RunUntil([this] { return State() != fsMenu; }) || !RunUntil([this] { return State() == fsMenu; }))
            return false;
        Click(70, 34); // BtnStart
        return true;
    }

    // New Game, and the story read on its own back to the title, with stderr kept in `said`; false
    // when the title did not come back.
    bool ReadTheStory(std::string& said)
    {
        std::ofstream(folder.Path() / "Tvqe.ini") << "[Game]\r\nExitConfirm=OFF\r\nAvgAutoMode=Auto\r\n";
        testing::internal::CaptureStderr();
        const bool read = StartNewGame() && ReadStoryToTheTitle();
        said = testing::internal::GetCapturedStderr();
        return read;
    }

    // The text of the one box shown, on one line (a box breaks its text into lines at spaces).
    std::string OnlyBox() const
    {
        EXPECT_EQ(questions.size(), 1u);
        std::string box = questions.empty() ? std::string() : questions.back();
        std::replace(box.begin(), box.end(), '\n', ' ');
        return box;
    }

    // New Game, played until the game ends; what its Game Error told.
    std::string FailureAtNewGame()
    {
        if (!StartNewGame() || !RunToEnd()) {
            ADD_FAILURE() << "the game did not end after New Game";
            return {};
        }
        return window->Form()->GameFailure();
    }
};

// The title's wipe mask, the snow and the cursor cut in half in the data folder: each is named
// once with its folder, the title wipes as the plain cross-fade, the scenario runs without snow,
// and the game ends normally when the window is closed.
TEST_F(DamagedFilesTest, PicturesItCanDoWithoutAreNamedAndTheGamePlaysOn)
{
    UnpackData();
    for (const char* name : {"FadeMask16_Noise.bmp", "Snow.bmp", "Cursor.png"})
        CutInHalf(folder.Path() / "Game_Pak" / name);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(StartNewGame());
    const bool adventure = RunUntil([this] { return State() == fsAdventure; });
    Queue(WindowEvent::Kind::CloseRequest);
    const bool ended = RunToEnd();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(adventure) << "the scenario runs: " << said;
    ASSERT_TRUE(ended);
    EXPECT_EQ(window->Form()->GameFailure(), "");
    for (const char* line :
         {"tvqe: the transition mask \"FadeMask16_Noise.bmp\" in \"Game_Pak\" is damaged (not an 8-bit BMP picture it can "
          "read)\n",
          "tvqe: the picture \"Snow.bmp\" in \"Game_Pak\" is damaged (not a BMP picture it can read)\n",
          "tvqe: the picture \"Cursor.png\" in \"Game_Pak\" is damaged (not a PNG picture it can read)\n"}) {
        const std::size_t at = said.find(line);
        EXPECT_NE(at, std::string::npos) << line << "in:\n" << said;
        EXPECT_EQ(said.find(line, at + 1), std::string::npos) << "once: " << line;
    }
}

// A data pack cut in half, with no folder in its place, ends the game as it starts with a Game
// Error that names the pack and what is wrong with it; the files asked for before that do not
// tell it again on stderr, nor blame a folder the game looked in.
TEST_F(DamagedFilesTest, ADataPackCutInHalfIsToldOnceByItsGameError)
{
    const std::string fault = PackCutInHalf("Game.pak");
    testing::internal::CaptureStderr();
    Open(TGameThread::Start);
    const bool ended = RunToEnd();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    const std::string failure = window->Form()->GameFailure();
    EXPECT_TRUE(failure.ends_with(" could not be set up: " + fault)) << failure;
    EXPECT_EQ(said.find("Game.pak"), std::string::npos) << said;
    EXPECT_EQ(said.find("Game_Pak"), std::string::npos) << said;
}

// A script pack cut in half ends the game at New Game, naming the pack and what is wrong with it
// instead of a folder the game looked in.
TEST_F(DamagedFilesTest, AScriptPackCutInHalfEndsTheGameNamingIt)
{
    const std::string fault = PackCutInHalf("Script.pak");
    EXPECT_EQ(FailureAtNewGame(), "the game stopped: the scene table \"Scene.tbl\" cannot be read: " + fault);
}

// A folder at the script pack's name, with no "Script_Pak" beside it, is that pack that cannot be
// read, not a folder "Script_Pak" that lacks the scene table.
TEST_F(DamagedFilesTest, AFolderAtTheScriptPacksNameEndsTheGameNamingThePack)
{
    fs::remove(folder.Path() / "Script.pak");
    fs::create_directory(folder.Path() / "Script.pak");
    FileSystem::NoteChanged(folder.Path() / "Script.pak");
    EXPECT_EQ(FailureAtNewGame(),
              "the game stopped: the scene table \"Scene.tbl\" cannot be read: the pack \"Script.pak\" cannot be read "
              "(Is a directory)");
}

// The voice pack and the song's key-sound pack cut in half: the story plays on through its song's
// failed branch back to the title; stderr names the voice pack once with its fault, and the song's
// Game Error names the key-sound pack with its fault.
TEST_F(DamagedFilesTest, VoiceAndSongPacksCutInHalfAreNamedAsThosePacks)
{
    const std::string voiceFault = PackCutInHalf("Voice/ev00000.pak");
    const std::string keyFault = PackCutInHalf("Song/TV07/key.pak");
    std::string said;
    ASSERT_TRUE(ReadTheStory(said)) << said;
    const std::string voiceLine = "tvqe: the voice \"0000000001.ogg\" cannot be read: " + voiceFault + "\n";
    const std::size_t at = said.find(voiceLine);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("ev00000.pak", at + voiceLine.size()), std::string::npos) << "once: " << said;
    const std::string box = OnlyBox();
    EXPECT_NE(box.find("the song's key sounds cannot be read: " + keyFault), std::string::npos) << box;
}

// The song's data pack damaged three ways: the story plays on through its song's failed branch back
// to the title; the song's Game Error names the pack with its fault, and stderr names it once.
class DamagedSongPackTest : public DamagedFilesTest, public testing::WithParamInterface<const char*> {
protected:
    // Damages the pack as the parameter says.
    void Damage(const fs::path& pack) const
    {
        const std::string how = GetParam();
        if (how == "cut in half")
            CutInHalf(pack);
        else if (how == "emptied")
            fs::resize_file(pack, 0);
        else
            std::ofstream(pack, std::ios::binary) << std::string(4000, '\x5A');
        FileSystem::NoteChanged(pack);
    }
};

TEST_P(DamagedSongPackTest, IsNamedInTheSongsBoxAndOnceOnStderr)
{
    const fs::path pack = folder.Path() / "Song/TV07/song.pak";
    Damage(pack);
    TXePack probe(nullptr);
    ASSERT_FALSE(probe.OpenPack(FileSystem::FromNative(pack)));
    const std::string fault = "the song's files cannot be read: the pack \"Song/TV07/song.pak\" " + probe.LoadFault();
    std::string said;
    ASSERT_TRUE(ReadTheStory(said)) << said;
    const std::string box = OnlyBox();
    EXPECT_NE(box.find(fault), std::string::npos) << box;
    const std::size_t at = said.find("tvqe: " + fault + "\n");
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("song.pak", at + fault.size()), std::string::npos) << "once: " << said;
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedSongPackTest, testing::Values("cut in half", "emptied", "other bytes"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::erase(name, ' ');
                             return name;
                         });

// A scene table that does not read ends the game at New Game; the Game Error names the table and
// the script pack it came from, not the data pack.
TEST_F(DamagedFilesTest, ADamagedSceneTableEndsTheGameNamingItAndItsPack)
{
    const fs::path garbage = folder.Path() / "garbage.tbl";
    std::ofstream(garbage, std::ios::binary) << "not a scene table at all";
    {
        TXePack pack(nullptr);
        pack.SetReadOnly(false);
        ASSERT_TRUE(pack.LoadPack(FileSystem::FromNative(folder.Path() / "Script.pak").c_str()));
        ASSERT_TRUE(pack.DelFile("Scene.tbl"));
        ASSERT_TRUE(pack.AddFile("Scene.tbl", FileSystem::FromNative(garbage).c_str(), 0, false));
        ASSERT_TRUE(pack.EndPack());
    }
    FileSystem::NoteChanged(folder.Path() / "Script.pak");
    EXPECT_EQ(FailureAtNewGame(),
              "the game stopped: the scene table \"Scene.tbl\" in \"Script.pak\" is damaged (not a scene table it can "
              "read)");
}

} // namespace
