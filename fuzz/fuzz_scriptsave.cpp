// Fuzzes what a script can do to the records it saves: the input is a u32 length n, a "Scene.tbl" of
// n bytes and a whole "scr00001.dvo". Scene "s" runs on a screen that does nothing, the harness
// answering the choices the script stops for, with the save slot written and read back at every
// automatic save the script asks for and at the end, and the system save at the end. A save that
// reports success must read back to the same records; while the script runs, its records must stay
// ones the slot's reader takes (a halted script may leave its pc anywhere, which is not saved).
#include "base/packs/TFileMan.h"
#include "platform/classes/Exception.h"
#include "scenario/records/TGameState.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "scenario/saves/SaveSlot.h"
#include "scenario/saves/SystemSave.h"
#include "scenario/script/TScriptEngine.h"
#include "NullScriptScreen.h"

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>

namespace {

constexpr int RunLimit = 64;
constexpr int StepsPerRun = 4000;
constexpr int SavesLimit = 2;

void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::filesystem::path Folder()
{
    const auto folder = std::filesystem::temp_directory_path() / ("fuzz_scriptsave." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// Writes and reads back the slot: a write that succeeds must give back the same records.
void CheckSlot(const TScenarioRecords& records)
{
    const auto file = EncodeSaveSlot(records.current, records.snapshot, {});
    if (file.empty())
        return;
    auto loaded = std::make_unique<TScenarioRecords>();
    std::size_t extraLength = 1;
    if (!DecodeSaveSlot(file, &loaded->current, &loaded->snapshot, extraLength, {}) || extraLength != 0 ||
        !std::ranges::equal(loaded->current.Bytes(), records.current.Bytes()) ||
        !std::ranges::equal(loaded->snapshot.Bytes(), records.snapshot.Bytes()))
        __builtin_trap();
}

// A running script's records are always ones the slot takes.
void CheckRunning(const TScenarioRecords& records)
{
    if (!records.current.IsSane() || !records.snapshot.IsSane() || EncodeSaveSlot(records.current, records.snapshot, {}).empty())
        __builtin_trap();
    CheckSlot(records);
}

void CheckSystem(const TSystemState& system, const TReadMesTable& readMes)
{
    const auto file = EncodeSystemSave(system, readMes);
    if (file.empty())
        return;
    auto loaded = std::make_unique<TSystemState>();
    TReadMesTable loadedMap;
    if (!DecodeSystemSave(file, *loaded, loadedMap) || !std::ranges::equal(loaded->Bytes(), system.Bytes()) ||
        !std::ranges::equal(loadedMap.GetBuffer(), readMes.GetBuffer()))
        __builtin_trap();
}

// Checks the slot at each automatic save the script asks for, a few times per input.
class SavingScreen : public NullScriptScreen {
public:
    explicit SavingScreen(const TScenarioRecords& records) : records_(records) {}
    void WriteAutoSave() override
    {
        if (saves_++ < SavesLimit)
            CheckRunning(records_);
    }

private:
    const TScenarioRecords& records_;
    int saves_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path folder = Folder();
    std::uint32_t tableSize = 0;
    if (size < sizeof tableSize)
        return 0;
    std::memcpy(&tableSize, data, sizeof tableSize);
    const std::span<const std::uint8_t> input(data + sizeof tableSize, size - sizeof tableSize);
    if (tableSize > input.size())
        return 0;
    WriteFile(folder / "Scene.tbl", input.first(tableSize));
    WriteFile(folder / "scr00001.dvo", input.subspan(tableSize));
    TFileMan files(nullptr);
    if (!files.InitDir(folder.string().c_str()))
        __builtin_trap();

    auto records = std::make_unique<TScenarioRecords>();
    auto system = std::make_unique<TSystemState>();
    TReadMesTable readMes;
    SavingScreen screen(*records);
    TScriptEngine engine({files, files, records->current, records->snapshot, *system, readMes, screen});
    try {
        engine.LoadSceneTable();
    } catch (const Exception&) {
        return 0;
    }
    if (!engine.StartScene("s"))
        return 0;
    TGameState& state = records->current;
    for (int run = 0; run < RunLimit && !state.GetHalt(); ++run) {
        if (state.GetStop())
            engine.SetChoice(run & 3);
        engine.Run(StepsPerRun);
    }
    if (!state.GetHalt())
        CheckRunning(*records);
    else
        CheckSlot(*records);
    CheckSystem(*system, readMes);
    return 0;
}
