// Fuzzes a whole scenario on the adventure screen, headless: the input is a set of files, each
// after a line "--- <name>": the scene table "Scene.tbl", compiled scripts "scr<5 digits>.dvo" and
// character definitions "chr<3 digits>.ini" (beside the sample game's sheets). The sample game's
// data pack gives the screen its pictures. The scene "GameStart" is started as a new game and the
// screen runs a bounded number of frames, clicked now and then, while its panels are drawn onto an
// off-screen bitmap.
#include "GameFolderFuzz.h"

#include "base/packs/TFileMan.h"
#include "base/packs/TXePack.h"
#include "base/util/TRandom.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "graphics/panels/TXeRGBPanel.h"
#include "platform/classes/Application.h"
#include "platform/fs/FileSystem.h"
#include "scenario/adventure/AvgHost.h"
#include "scenario/adventure/TAvgUnit.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SaveSlot.h"
#include "shell/config/TUserConfig.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFrames = 400;
constexpr int kClickEvery = 12;
constexpr int kDrawEvery = 50;

class QuietHost final : public AvgHost {
public:
    void PlaySystemSE(const AnsiString&, TFileMan*) override {}
    void SetMousePos(int, int) override {}
    GameSoundChannels* Sound() override { return nullptr; }
    void SetThreadResult(int) override {}
    void AttachPanel(TXeRGBPanel*) override {}
    void DetachPanel(TXeRGBPanel*) override {}
    void SetCursorKind(int) override {}
    void ResetFrameCounters() override {}
    AnsiString SaveFolder() const override { return "Saves\\"; }
    TGameForm* Form() override { return nullptr; }
    void SaveConfig(const TUserConfig&) override {}
    void RefreshHover() override {}
};

// Copies the sample game's packs into the scratch folder, the character pack opened into a folder
// so that the input's definitions can lie beside its sheets.
void CopySampleGame()
{
    const std::filesystem::path sample = XE_SAMPLE_GAME;
    for (const char* pack : {"Game.pak", "EvBG.pak", "EvSE.pak"})
        std::filesystem::copy_file(sample / pack, pack);
    TXePack characters(nullptr);
    if (!characters.OpenPack(FileSystem::FromNative(sample / "EvCG.pak")))
        std::abort();
    for (int i = 0; i < characters.GetFileNum(); ++i) {
        char name[XePackFullNameSize];
        if (characters.GetFileName(i, name) && name[0] != 0)
            characters.GetFile(("EvCG_Pak\\" + std::string(name)).c_str(), name);
    }
}

// Where an input file goes, or "" for a name the target does not take.
std::string PlaceOf(const std::string& name)
{
    static const std::regex script("scr[0-9]{5}\\.dvo"), definition("chr[0-9]{3}\\.ini");
    if (name == "Scene.tbl" || std::regex_match(name, script))
        return "Scripts/" + name;
    if (std::regex_match(name, definition))
        return "EvCG_Pak/" + name;
    return "";
}

// Writes the input's files, removing the last input's.
void WriteFiles(std::string_view input)
{
    static std::vector<std::string> written;
    for (const std::string& path : written)
        std::filesystem::remove(path);
    written.clear();
    std::size_t at = input.starts_with("--- ") ? 0 : input.find("\n--- ");
    while (at != std::string_view::npos) {
        input.remove_prefix(at + (input[at] == '\n' ? 5 : 4));
        const std::size_t eol = input.find('\n');
        const std::string name(input.substr(0, eol));
        input = eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1);
        at = input.find("\n--- ");
        const std::string place = PlaceOf(name);
        if (!place.empty()) {
            fuzzfolder::Write(place, input.substr(0, at));
            written.push_back(place);
        }
    }
}

struct Adventure {
    TScenarioRecords records;
    TSystemState system;
    TReadMesTable readMes;
    TUserConfig config;
    TFileMan scripts{nullptr};
    TFileMan data{nullptr};
    QuietHost host;
    TRandom random;
    TXeRGBBits screen{nullptr};

    Adventure()
    {
        // A scene that cannot start is told in a message box; the fuzzer needs no answer.
        Application().OnMessageBox = [](const std::string&, const std::string&, int) { return idOK; };
        fuzzfolder::Enter({"EvCG_Pak", "Scripts", "Saves", "BGM", "Voice"});
        CopySampleGame();
        if (!data.InitPack("Game.pak"))
            std::abort();
        scripts.InitDir("Scripts");
        screen.SetBitDepth(bd32);
        screen.Resize(640, 480);
        if (!screen.Create())
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Adventure a;
    WriteFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    a.records = TScenarioRecords();
    a.system = TSystemState();
    // A fresh screen for every input, so that none leans on what the last one left.
    TAvgUnit unit(TAvgUnit::Context{a.records, a.system, a.readMes, a.config, a.scripts, a.host, a.random});
    try {
        // A scene table that does not load refuses the screen with an exception, as the game
        // expects; nothing more to run then.
        if (!unit.Initialize(&a.data))
            return 0;
    } catch (const std::exception&) {
        return 0;
    }
    unit.StartScenario("GameStart");
    for (int frame = 0; frame < kFrames && unit.IsRunning(); ++frame) {
        unit.Update(1);
        if (frame % kClickEvery == kClickEvery - 1)
            unit.OnEvent(1);
        if (frame % kDrawEvery == 0)
            unit.AvgPanel()->Draw(&a.screen, 0, 0, 0, 0, 640, 480);
    }
    unit.Finalize();
    return 0;
}
