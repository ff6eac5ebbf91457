// Fuzzes the animated-picture definition reader and the stage that draws it: the input is a
// character's definition "chr001.ini" beside a generated sheet. The reader must leave every image
// inside the sheet, every duration positive and every entry's rectangle inside the sheet through a
// run of its animation; then the stage loads the character into all three slots, lets it talk and
// blink, and draws the scene onto an off-screen bitmap for a number of frames.
#include "GameFolderFuzz.h"

#include "base/packs/TFileMan.h"
#include "base/util/TRandom.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "graphics/panels/TXeRGBPanel.h"
#include "scenario/records/TSystemState.h"
#include "scenario/stage/AnimDefinition.h"
#include "scenario/stage/TStageUnit.h"
#include "shell/config/TUserConfig.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

constexpr int kSheet = 256;
constexpr int kFrames = 24;

bool InSheet(const TXeRect& r)
{
    return r.IsRectEmpty() || (r.left >= 0 && r.top >= 0 && r.right <= kSheet && r.bottom <= kSheet);
}

void CheckReader(std::string_view text)
{
    TStringList lines;
    lines.SetText(text);
    TCharStat block;
    ParseAnimDefinition(block, lines, kSheet, kSheet, "chr001.ini");
    for (const TImgRect& img : block.Img)
        if (img.Width < 0 || img.Height < 0 || !InSheet(XeRect(img.PosX, img.PosY, img.PosX + img.Width, img.PosY + img.Height)))
            __builtin_trap();
    for (const auto& anim : block.Anim)
        for (const TAnimFrame& frame : anim)
            if (frame.Duration < 1)
                __builtin_trap();
    for (int entry = 0; entry < kEntryCount; ++entry) {
        StartEntry(block, entry);
        for (int update = 0; update < 64; ++update) {
            if (!InSheet(EntrySourceRect(block, entry)))
                __builtin_trap();
            StepEntry(block, entry);
        }
    }
}

// The stage over a scratch game folder: a background, the sheet, and the snow the stage needs.
struct Stage {
    TRandom random;
    TUserConfig config;
    TSystemState system;
    TFileMan data{nullptr};
    std::unique_ptr<TStageUnit> stage;
    TXeRGBBits screen{nullptr};

    Stage()
    {
        fuzzfolder::Enter({"EvBG_Pak", "EvCG_Pak", "Data"});
        fuzzfolder::Write("Data/Snow.bmp", fuzzfolder::Bmp(44, 14));
        fuzzfolder::Write("EvBG_Pak/bg005.png", fuzzfolder::Png(64, 48));
        fuzzfolder::Write("EvCG_Pak/chr001.png", fuzzfolder::Png(kSheet, kSheet));
        data.InitDir("Data");
        stage = std::make_unique<TStageUnit>(nullptr, random, config, system);
        screen.SetBitDepth(bd32);
        screen.Resize(640, 480);
        if (!screen.Create())
            std::abort();
        stage->Initialize(&data);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckReader(text);
    static Stage s;
    fuzzfolder::Write("EvCG_Pak/chr001.ini", text);
    // The stage reloads a slot only when its request changes: through an empty stage.
    s.stage->SetBackground(5);
    s.stage->SetCharacters(-1, -1, -1, 0);
    s.stage->ShowStage(0);
    s.stage->SetCharacters(1, 1, 1, 0);
    s.stage->ShowStage(0);
    for (int slot = 0; slot < 3; ++slot)
        s.stage->SetTalking(slot, slot != 1);
    for (int frame = 0; frame < kFrames; ++frame)
        s.stage->Update(1, false);
    s.stage->BGPanel()->Draw(&s.screen, 0, 0, 0, 0, 640, 480);
    return 0;
}
