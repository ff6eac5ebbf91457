// TConfigMenu: the settings screen's panel table, parts sheet, settings and handlers.
#include "shell/menus/TConfigMenu.h"

#include "base/memory/TMemMan.h"
#include "graphics/panels/PanelGeometry.h"
#include "graphics/panels/TXeRGBBtn.h"
#include "graphics/panels/TXeRGBNum.h"
#include "graphics/panels/TXeRGBParts.h"
#include "shell/GameGlobals.h"
#include "shell/config/TUserConfig.h"
#include "shell/helpers/PictureLoading.h"
#include "shell/helpers/PicturePart.h"
#include "shell/menus/ShellServices.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

// The sound played when an option button is clicked; the standard-settings and exit buttons play
// kStandardSound.
constexpr const char* kOptionSound = "SysSeClick03";
constexpr const char* kStandardSound = "SysSeClick06";

// The parts sheet: x, y, width and height of the first pattern, and the number of patterns.
constexpr TXePartsData kPartsData[] = {
    {0, 0, 69, 28, 4},    {69, 0, 69, 28, 4},   {138, 0, 69, 28, 4},   {207, 0, 69, 28, 4},
    {276, 0, 69, 28, 4},  {345, 0, 69, 28, 4},  {414, 0, 69, 28, 4},   {483, 0, 69, 28, 4},
    {0, 112, 69, 28, 4},  {69, 112, 69, 28, 4}, {138, 112, 69, 28, 4}, {207, 112, 69, 28, 4},
    {276, 112, 69, 28, 4}, {345, 112, 69, 28, 4}, {414, 112, 69, 28, 4},
    {483, 112, 8, 10, 10}, // the ten digits
    {491, 112, 9, 15, 4},  // slider knob
    {500, 112, 11, 12, 4}, // left arrow
    {511, 112, 11, 12, 4}, // right arrow
    {-1, 0, 0, 0, 0},
};
// Indices into kPartsData: row 15 is the strip of ten digits, 16 the slider knob, and 17 and 18
// the left and right arrows.
constexpr int kDigits = 15;
constexpr int kKnob = 16;
constexpr int kArrowL = 17;
constexpr int kArrowR = 18;

// Slider geometry: 117 pixels wide, the 9-pixel knob travels 108 of them; the mouse point is taken
// 4 pixels left, at the knob's middle.
constexpr int kSliderWidth = 117;
// The knob's 9 by 15 matches its pattern in kPartsData. The travel of 108 is the slider's 117 less
// the knob's 9, so a knob at 108 ends flush with the track's right edge.
constexpr int kKnobWidth = 9;
constexpr int kKnobHeight = 15;
constexpr int kKnobTravel = 108;
constexpr int kKnobGrip = 4;
// kPercentMax tops volumes, percentages and the text speed. kTimeMax and kTimeStep are the auto
// wait's top and its arrow step. kFullLevel is the sample's draw level at zero transparency.
constexpr int kPercentMax = 100;
constexpr int kTimeMax = 5000;
constexpr int kTimeStep = 100;
constexpr int kFullLevel = 128;
// Number panels: three digits, four for the auto wait (eight pixels each).
constexpr int kDigitWidth = 8;
// Each digit is 8 by 10, the size of one pattern of the digit strip.
constexpr int kDigitHeight = 10;
constexpr int kNumberColumns = 3;
constexpr int kTimeColumns = 4;
// Every button strip of the sheet stacks four patterns: normal, focus, selected and pressed.
constexpr ButtonLook kButton{1, 1, 1, 1, 0};
// The message-window sample sits right of the text-speed and message-window rows, in the gap
// between the two columns of settings.
constexpr int kSampleX = 312;
constexpr int kSampleY = 290;
// Its size until the picture gives it one.
constexpr int kSampleWidth = 84;
constexpr int kSampleHeight = 60;

// One index per row of kLayout, in the same order. These index both kLayout and FPanels; cNone
// marks a panel a row or group does not have.
enum : int {
    cPanel,
    cSysBtnNormalSet,
    cBGMVBtnL, cBGMVSlider, cBGMVNum, cBGMVBtnR,
    cVoiceVBtnL, cVoiceVSlider, cVoiceVNum, cVoiceVBtnR,
    cSEVBtnL, cSEVSlider, cSEVNum, cSEVBtnR,
    cRearVBtnL, cRearVSlider, cRearVNum, cRearVBtnR,
    cDispFullBtn, cDispWindowBtn,
    cFpsNoSyncBtn, cFpsFullBtn, cFps30Btn,
    cAdvBtnNormalSet,
    cSpeedBtnL, cSpeedSlider, cSpeedBtnR,
    cMesBoxBtnL, cMesBoxSlider, cMesBoxNum, cMesBoxBtnR, cMesBoxSample,
    cASkipBtnL, cASkipSlider, cASkipNum, cASkipBtnR,
    cEffectNormal, cEffectSimple,
    cPlaceON, cPlaceOFF,
    cMusicBtnNormalSet,
    cMainVBtnL, cMainVSlider, cMainVNum, cMainVBtnR,
    cKeyVBtnL, cKeyVSlider, cKeyVNum, cKeyVBtnR,
    cAutoAdvON, cAutoAdvOFF,
    cAutoFreeON, cAutoFreeOFF,
    cRankEasy, cRankNormal, cRankHard,
    cWordNormal, cWordHiQuality, cWordOFF,
    cAnimeON, cAnimeOFF,
    cTimingSound, cTimingTimer,
    cBtnExit,
    cNone = -1,
};

// A panel of the table and the part of the sheet it shows (kNoPart: none).
constexpr int kNoPart = -1;
// `part` is an index into kPartsData, or kNoPart for panels that load their own picture.
struct TConfigRow {
    PanelRow panel;
    int part;
};

// Every button is 69 by 28, the size of one button pattern, a child of ConfigPanel with the look
// kButton. Only PlaceON and PlaceOFF pass `visible` as false.
constexpr TConfigRow Button(const char* name, int part, int x, int y, bool visible = true)
{
    return {{name, PanelKind::Button, "ConfigPanel", x, y, 69, 28, nullptr, 1, kButton, true, visible}, part};
}
constexpr TConfigRow Arrow(const char* name, int part, int x, int y)
{
    // Arrows are 11 by 12, the size of an arrow pattern.
    return {{name, PanelKind::Button, "ConfigPanel", x, y, 11, 12, nullptr, 1, kButton}, part};
}
constexpr TConfigRow Slider(const char* name, int x, int y)
{
    // A slider spans the whole 117-pixel track at the knob's height and takes the knob as its
    // part; it has no picture of its own.
    return {{name, PanelKind::Panel, "ConfigPanel", x, y, kSliderWidth, kKnobHeight, nullptr, 4}, kKnob};
}
constexpr TConfigRow Number(const char* name, int x, int y, int columns = kNumberColumns)
{
    // The width follows the digit count, e.g. 3 columns give 24 pixels and the auto wait's 4 give
    // 32.
    return {{name, PanelKind::Number, "ConfigPanel", x, y, kDigitWidth * columns, kDigitHeight, nullptr}, kDigits};
}

// Sizes are the controls' final ones: the sliders and numbers are wider than their parts.
constexpr TConfigRow kLayout[] = {
    {{"ConfigPanel", PanelKind::Panel, nullptr, 0, 0, 640, 480, "CfgBack.png"}, kNoPart},
    Button("SysBtnNormalSet", 13, 250, 53),
    Arrow("BGMVBtnL", kArrowL, 135, 80), Slider("BGMVSlider", 147, 79), Number("BGMVNum", 278, 81),
    Arrow("BGMVBtnR", kArrowR, 265, 80),
    Arrow("VoiceVBtnL", kArrowL, 135, 97), Slider("VoiceVSlider", 147, 96), Number("VoiceVNum", 278, 98),
    Arrow("VoiceVBtnR", kArrowR, 265, 97),
    Arrow("SEVBtnL", kArrowL, 135, 114), Slider("SEVSlider", 147, 113), Number("SEVNum", 278, 115),
    Arrow("SEVBtnR", kArrowR, 265, 114),
    Arrow("RearVBtnL", kArrowL, 135, 131), Slider("RearVSlider", 147, 130), Number("RearVNum", 278, 132),
    Arrow("RearVBtnR", kArrowR, 265, 131),
    Button("DispFullBtn", 0, 143, 160), Button("DispWindowBtn", 1, 214, 160),
    Button("FpsNoSyncBtn", 2, 112, 188), Button("FpsFullBtn", 0, 179, 188), Button("Fps30Btn", 3, 247, 188),
    Button("AdvBtnNormalSet", 13, 250, 264),
    Arrow("SpeedBtnL", kArrowL, 135, 291), Slider("SpeedSlider", 147, 290), Arrow("SpeedBtnR", kArrowR, 265, 291),
    Arrow("MesBoxBtnL", kArrowL, 135, 347), Slider("MesBoxSlider", 147, 346), Number("MesBoxNum", 278, 348),
    Arrow("MesBoxBtnR", kArrowR, 265, 347),
    {{"MesBoxSample", PanelKind::Panel, "ConfigPanel", kSampleX, kSampleY, kSampleWidth, kSampleHeight, "CfgMesBox.bmp", 1, {}, false},
     kNoPart},
    Arrow("ASkipBtnL", kArrowL, 135, 378), Slider("ASkipSlider", 147, 377),
    Number("ASkipNum", 278, 379, kTimeColumns), Arrow("ASkipBtnR", kArrowR, 265, 378),
    Button("EffectNormal", 4, 146, 407), Button("EffectSimple", 5, 219, 407),
    Button("PlaceON", 6, 146, 434, false), Button("PlaceOFF", 7, 219, 434, false),
    Button("MusicBtnNormalSet", 13, 569, 53),
    Arrow("MainVBtnL", kArrowL, 455, 88), Slider("MainVSlider", 467, 87), Number("MainVNum", 598, 89),
    Arrow("MainVBtnR", kArrowR, 585, 88),
    Arrow("KeyVBtnL", kArrowL, 455, 106), Slider("KeyVSlider", 467, 105), Number("KeyVNum", 598, 107),
    Arrow("KeyVBtnR", kArrowR, 585, 106),
    Button("AutoAdvON", 6, 472, 141), Button("AutoAdvOFF", 7, 545, 141),
    Button("AutoFreeON", 6, 472, 170), Button("AutoFreeOFF", 7, 545, 170),
    Button("RankEasy", 8, 406, 228), Button("RankNormal", 4, 480, 228), Button("RankHard", 9, 552, 228),
    Button("WordNormal", 4, 406, 287), Button("WordHiQuality", 10, 480, 287), Button("WordOFF", 7, 552, 287),
    Button("AnimeON", 6, 452, 344), Button("AnimeOFF", 7, 525, 344),
    Button("TimingSound", 11, 452, 372), Button("TimingTimer", 12, 525, 372),
    Button("BtnExit", 14, 572, 436),
};
// The table must hold exactly one row per enum index, so rows must be added or moved together with
// the enum.
static_assert(std::size(kLayout) == cBtnExit + 1);

// The rows the layout builder takes.
constexpr std::array<PanelRow, std::size(kLayout)> PanelRows()
{
    // Copies just the PanelRow half of each row, at compile time, into the contiguous table that
    // the layout and PanelTable hand out.
    std::array<PanelRow, std::size(kLayout)> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = kLayout[i].panel;
    return rows;
}
// Evaluated once at compile time; its element order is the enum order, which the constructor
// relies on when filling FPanels.
constexpr std::array<PanelRow, std::size(kLayout)> kPanelRows = PanelRows();

// How a slider row maps its value: volumes and percentages, the text speed (shown as 100 - value,
// its arrows reversed) and the auto wait in milliseconds.
enum TSliderKind : std::uint8_t { skPercent, skSpeed, skTime };

// One setting and the value a standard button gives it.
struct TSettingValue {
    TConfigSetting setting;
    std::int32_t value;
};

// The standard settings, applied in this order.
constexpr TSettingValue kSysStandard[] = {
    {csVoiceVolume, 100}, {csBGMVolume, 70}, {csSEVolume, 100}, {csRearVolume, 90}, {csFPSMode, 2}};
// A text speed of 100 shows as 0 on the speed slider, since that slider shows 100 minus the stored
// value, so this standard puts the knob at the left end.
constexpr TSettingValue kAdvStandard[] = {
    {csUserTextSpeed, 100}, {csMesBoxTrans, 25}, {csAutoSkipWait, 2000}, {csSimpleDisplay, 0}, {csShowPlaceName, 0}};
constexpr TSettingValue kMusicStandard[] = {{csVolumeMainPlay, 100}, {csVolumeKeyboard, 100}, {csAvgAutoMode, 0},
                                            {csMusicAutoMode, 0},    {csMusicRankMode, 0},    {csMusicWordMode, 1},
                                            {csMusicAnime, 1},       {csMusicTimingMode, 1}};
// Indexed by StandardClick's `which`, in the same order as kStandardButtons: system, adventure,
// music.
constexpr std::span<const TSettingValue> kStandards[] = {kSysStandard, kAdvStandard, kMusicStandard};
constexpr int kStandardButtons[] = {cSysBtnNormalSet, cAdvBtnNormalSet, cMusicBtnNormalSet};

// The largest value a slider shows: 5000 for the auto wait, 100 for every other kind.
int ShownMax(TSliderKind kind) { return kind == skTime ? kTimeMax : kPercentMax; }

// The value a slider shows for a setting's value.
int Shown(TSliderKind kind, std::int32_t value) { return kind == skSpeed ? kPercentMax - value : value; }

// The setting's value for a mouse point x in the slider.
std::int32_t FromSlider(TSliderKind kind, int x)
{
    // The mouse x moves left by the grip so the knob's middle follows the pointer, then is clamped
    // to the travel. For example, x = 58 gives p = 54, and x = 2 gives 0.
    const int p = std::clamp(x - kKnobGrip, 0, kKnobTravel);
    // Integer scaling truncates. p = 54 gives 50 for a percentage and 54 × 5000 / 108 = 2500 for
    // the auto wait.
    const int shown = p * ShownMax(kind) / kKnobTravel;
    // Shown is its own inverse, so it turns the shown value back into the stored one. For the
    // speed slider, x = 31 gives p = 27, shown 25 and stored 75.
    return Shown(kind, shown);
}

// An arrow's step from value v, or v itself where the arrow does not act.
std::int32_t Step(TSliderKind kind, std::int32_t v, bool right)
{
    // Every branch stops at the range ends and leaves a value already past the end it moves toward
    // unchanged.
    switch (kind) {
    // The speed is stored reversed, so the right arrow lowers the stored value (raising the shown
    // one) down to 0, and the left raises it up to 100.
    case skSpeed:
        if (right)
            return v >= 1 ? v - 1 : v;
        return v < kPercentMax ? v + 1 : v;
    // The right arrow rounds up to the next multiple of 100 and the left rounds down to the
    // previous one. For example, 2050 goes to 2100 or 2000, while 2000 goes to 2100 or 1900. 4999
    // goes right to 5000, and nothing at or above 5000 moves right.
    case skTime:
        if (right)
            return v < kTimeMax ? (v + kTimeStep) / kTimeStep * kTimeStep : v;
        return v > 0 ? (v - 1) / kTimeStep * kTimeStep : v;
    // Percentages move by 1 within 0 to 100.
    default:
        if (right)
            return v < kPercentMax ? v + 1 : v;
        return v > 0 ? v - 1 : v;
    }
}

} // namespace

// One row of the screen: the setting, how its slider maps it, and the panel indices of its two
// arrows, its slider and its number.
struct TConfigSliderRow {
    TSliderKind kind;
    TConfigSetting setting;
    int left;
    int slider;
    int number; // cNone: the row shows no number
    int right;
};

// One group of mutually exclusive buttons and the value each stands for.
struct TConfigOptionGroup {
    TConfigSetting setting;
    // `values` lines up with `buttons`; entries past the first cNone are never read.
    std::array<int, 3> buttons; // cNone past the group's end
    std::array<std::int32_t, 3> values;
};

namespace {

// WireSlider's handlers keep references to these rows, which their static storage keeps alive for
// as long as the menu.
constexpr TConfigSliderRow kSliderRows[] = {
    {skPercent, csBGMVolume, cBGMVBtnL, cBGMVSlider, cBGMVNum, cBGMVBtnR},
    {skPercent, csVoiceVolume, cVoiceVBtnL, cVoiceVSlider, cVoiceVNum, cVoiceVBtnR},
    {skPercent, csSEVolume, cSEVBtnL, cSEVSlider, cSEVNum, cSEVBtnR},
    {skPercent, csRearVolume, cRearVBtnL, cRearVSlider, cRearVNum, cRearVBtnR},
    {skSpeed, csUserTextSpeed, cSpeedBtnL, cSpeedSlider, cNone, cSpeedBtnR},
    {skPercent, csMesBoxTrans, cMesBoxBtnL, cMesBoxSlider, cMesBoxNum, cMesBoxBtnR},
    {skTime, csAutoSkipWait, cASkipBtnL, cASkipSlider, cASkipNum, cASkipBtnR},
    {skPercent, csVolumeMainPlay, cMainVBtnL, cMainVSlider, cMainVNum, cMainVBtnR},
    {skPercent, csVolumeKeyboard, cKeyVBtnL, cKeyVSlider, cKeyVNum, cKeyVBtnR},
};

// Each button stores its value, e.g. the FPS buttons store 3, 2 and 1. ShowOptions selects the
// button whose value equals the setting, so a stored value outside the group leaves no button
// selected.
constexpr TConfigOptionGroup kOptionGroups[] = {
    {csFPSMode, {cFpsNoSyncBtn, cFpsFullBtn, cFps30Btn}, {3, 2, 1}},
    {csSimpleDisplay, {cEffectNormal, cEffectSimple, cNone}, {0, 1, 0}},
    {csShowPlaceName, {cPlaceON, cPlaceOFF, cNone}, {1, 0, 0}},
    {csAvgAutoMode, {cAutoAdvON, cAutoAdvOFF, cNone}, {1, 0, 0}},
    {csMusicAutoMode, {cAutoFreeON, cAutoFreeOFF, cNone}, {1, 0, 0}},
    {csMusicRankMode, {cRankEasy, cRankNormal, cRankHard}, {2, 0, 1}},
    {csMusicWordMode, {cWordNormal, cWordHiQuality, cWordOFF}, {1, 2, 0}},
    {csMusicAnime, {cAnimeON, cAnimeOFF, cNone}, {1, 0, 0}},
    {csMusicTimingMode, {cTimingSound, cTimingTimer, cNone}, {1, 0, 0}},
};

} // namespace

// The parts sheet's table, shared with the loader in Initialize.
std::span<const TXePartsData> TConfigMenu::PartsTable() { return kPartsData; }

// The panel rows the layout was built from, in enum order.
std::span<const PanelRow> TConfigMenu::PanelTable() { return kPanelRows; }

// The layout creates one panel per row, and its create and release callbacks route to PanelCreate
// and PanelRelease, which load and free each panel's own picture.
TConfigMenu::TConfigMenu(TComponent* owner, ShellServices& services, TUserConfig& config)
    : TComponent(owner), FServices(services), FConfig(config),
      FLayout(this, kPanelRows, [this](TObject* sender) { PanelCreate(static_cast<TXeRGBPanel*>(sender)); },
              [this](TObject* sender) { PanelRelease(static_cast<TXeRGBPanel*>(sender)); })
{
    // FPanels must follow kPanelRows' order, since every enum index is used to look up into it.
    for (std::size_t i = 0; i < kPanelRows.size(); ++i)
        FPanels.push_back(FLayout.Row(i));
    // The sample takes its picture's size.
    FPanels[cMesBoxSample]->SetAutoSize(true);
    // Wiring needs FPanels filled, so it runs last.
    WireEvents();
}

// Only a successful Initialize sets FCreated; a failed one has already called Finalize itself.
TConfigMenu::~TConfigMenu()
{
    if (FCreated)
        Finalize();
}

// Connects every panel event to its handler; each handler rereads the settings through Get and
// rewrites them through Set.
void TConfigMenu::WireEvents()
{
    // The panel's animation event reselects the display buttons, which is how a window-mode switch
    // requested by DisplayClick comes to show.
    ConfigPanel()->OnAnime = [this](TObject*) { ShowDisplayButtons(); };
    FPanels[cMesBoxSample]->OnDraw = [this](TObject*, TXeRGBBits* dest, int x, int y, int sx, int sy, int dx, int dy) {
        return MesBoxSampleDraw(dest, x, y, sx, sy, dx, dy);
    };
    for (const TConfigSliderRow& row : kSliderRows)
        WireSlider(row);
    for (const TConfigOptionGroup& group : kOptionGroups)
        WireOptions(group);
    FPanels[cDispFullBtn]->OnClick = [this](TObject*) { DisplayClick(false); };
    FPanels[cDispWindowBtn]->OnClick = [this](TObject*) { DisplayClick(true); };
    // `i` is captured by value and indexes kStandards in StandardClick.
    for (int i = 0; i < static_cast<int>(std::size(kStandardButtons)); ++i)
        FPanels[kStandardButtons[i]]->OnClick = [this, i](TObject*) { StandardClick(i); };
    FPanels[cBtnExit]->OnClick = [this](TObject*) { BtnExitClick(); };
}

void TConfigMenu::WireSlider(const TConfigSliderRow& row)
{
    FPanels[row.left]->OnClick = [this, &row](TObject*) { ArrowClick(row, false); };
    FPanels[row.right]->OnClick = [this, &row](TObject*) { ArrowClick(row, true); };
    TXeRGBPanel* slider = FPanels[row.slider];
    // Pressing sets the value at once; moving sets it again only while the left button is held, so
    // dragging moves the knob.
    slider->OnMouseDown = [this, &row](TObject*, TMouseButton, TShiftState, int x, int) { SliderMouse(row, x); };
    slider->OnMouseMove = [this, &row](TObject*, TShiftState shift, int x, int) {
        if ((shift & ssLeft) != 0)
            SliderMouse(row, x);
    };
    // The slider's drawing is replaced by SliderDraw, which draws only the knob.
    slider->OnDraw = [this, &row](TObject*, TXeRGBBits* dest, int x, int y, int sx, int sy, int dx, int dy) {
        return SliderDraw(row, dest, x, y, sx, sy, dx, dy);
    };
}

void TConfigMenu::WireOptions(const TConfigOptionGroup& group)
{
    // Stops at the first cNone, so two-button groups wire only two buttons.
    for (std::size_t i = 0; i < group.buttons.size() && group.buttons[i] != cNone; ++i) {
        // Each button's lambda keeps its own value; the group is taken by reference from the
        // static table.
        const std::int32_t value = group.values[i];
        FPanels[static_cast<std::size_t>(group.buttons[i])]->OnClick = [this, &group, value](TObject*) {
            OptionClick(group, value);
        };
    }
}

// Steps in order: remember the file manager (PanelCreate loads from it during AllCreate), load the
// parts sheet, place the parts, create the panels, set the digit counts, then show the current
// settings. A failed load undoes everything and returns false; an exception undoes everything and
// propagates.
bool TConfigMenu::Initialize(TFileMan* files)
{
    try {
        FFiles = files;
        if (!LoadPartsImage(&FParts, TConfigMenu::kPartsSheet, kPartsData, files)) {
            Finalize();
            return false;
        }
        PlaceParts();
        ConfigPanel()->AllCreate();
        // Four digits for the auto wait and three for the rest, matching the widths the table gave
        // them.
        for (const TConfigSliderRow& row : kSliderRows)
            if (row.number != cNone)
                PanelAt<TXeRGBNum>(row.number)->SetColumn(row.kind == skTime ? kTimeColumns : kNumberColumns);
        Refresh();
        // Set only once every step has succeeded, so the destructor finalizes only a fully created
        // menu.
        FCreated = true;
        return true;
    } catch (...) {
        Finalize();
        throw;
    }
}

// Every control takes its part's picture and place; the table's size then wins, since the sliders
// and numbers are wider than their parts. Sliders draw only their knob, through their draw event.
void TConfigMenu::PlaceParts()
{
    // Gives every row with a part its pattern, place and table size.
    for (std::size_t i = 0; i < std::size(kLayout); ++i) {
        const TConfigRow& row = kLayout[i];
        // Skips the back panel and the sample, which load their own pictures in PanelCreate.
        if (row.part == kNoPart)
            continue;
        TXeRGBPanel* panel = FPanels[i];
        SetupPartsPanel(panel, FParts, TPartsPlacement{row.part, row.panel.x, row.panel.y});
        // The size is set after SetupPartsPanel so the table's size replaces the part's.
        panel->SetSizeX(row.panel.width);
        panel->SetSizeY(row.panel.height);
        if (row.part == kKnob)
            panel->SetMaskMode(mmNone);
    }
}

// Runs after a failed Initialize as well as from the destructor. Clearing FParts means the sheet
// is deleted at most once, and clearing FCreated keeps the destructor from running this again.
void TConfigMenu::Finalize()
{
    ConfigPanel()->AllRelease();
    if (FParts != nullptr && MemMan != nullptr)
        MemMan->Delete(FParts);
    FParts = nullptr;
    FCreated = false;
}

// Loads the picture named by the panel's text, through the file manager kept by Initialize.
void TConfigMenu::PanelCreate(TXeRGBPanel* panel)
{
    LoadPanelImage(panel, panel->GetText(), FFiles);
    // The sample draws its picture itself, at the message window's level.
    if (panel == FPanels[cMesBoxSample])
        panel->SetMaskMode(mmNone);
}

void TConfigMenu::PanelRelease(TXeRGBPanel* panel) { FreePanelImage(panel); }

// Volumes and the FPS mode come from the services, every other setting from the user config; a
// setting outside the switch reads as 0.
std::int32_t TConfigMenu::Get(TConfigSetting setting) const
{
    switch (setting) {
    case csBGMVolume: return FServices.Volume(vkBGM);
    case csVoiceVolume: return FServices.Volume(vkVoice);
    case csSEVolume: return FServices.Volume(vkSE);
    case csRearVolume: return FServices.Volume(vkRear);
    case csFPSMode: return FServices.FPSMode();
    case csUserTextSpeed: return FConfig.UserTextSpeed;
    case csMesBoxTrans: return FConfig.MesBoxTrans;
    case csAutoSkipWait: return FConfig.AutoSkipWait;
    case csSimpleDisplay: return FConfig.SimpleDisplay;
    case csShowPlaceName: return FConfig.ShowPlaceName;
    case csVolumeMainPlay: return FConfig.VolumeMainPlay;
    case csVolumeKeyboard: return FConfig.VolumeKeyboard;
    case csAvgAutoMode: return FConfig.AvgAutoMode;
    case csMusicAutoMode: return FConfig.MusicAutoMode;
    case csMusicRankMode: return FConfig.MusicRankMode;
    case csMusicWordMode: return FConfig.MusicWordMode;
    case csMusicAnime: return FConfig.MusicAnime;
    case csMusicTimingMode: return FConfig.MusicTimingMode;
    }
    return 0;
}

// Modes and on/off settings keep only the value's low byte, while volumes, speed, transparency and
// wait are stored whole. Nothing here clamps; Step and FromSlider keep slider values in range.
void TConfigMenu::Set(TConfigSetting setting, std::int32_t value)
{
    const auto flag = static_cast<std::uint8_t>(value);
    switch (setting) {
    case csBGMVolume: FServices.SetVolume(vkBGM, value); break;
    case csVoiceVolume: FServices.SetVolume(vkVoice, value); break;
    case csSEVolume: FServices.SetVolume(vkSE, value); break;
    case csRearVolume: FServices.SetVolume(vkRear, value); break;
    case csFPSMode: FServices.SetFPSMode(flag); break;
    case csUserTextSpeed: FConfig.UserTextSpeed = value; break;
    case csMesBoxTrans: FConfig.MesBoxTrans = value; break;
    case csAutoSkipWait: FConfig.AutoSkipWait = value; break;
    case csSimpleDisplay: FConfig.SimpleDisplay = flag; break;
    case csShowPlaceName: FConfig.ShowPlaceName = flag; break;
    case csVolumeMainPlay: FConfig.VolumeMainPlay = value; break;
    case csVolumeKeyboard: FConfig.VolumeKeyboard = value; break;
    case csAvgAutoMode: FConfig.AvgAutoMode = flag; break;
    case csMusicAutoMode: FConfig.MusicAutoMode = flag; break;
    case csMusicRankMode: FConfig.MusicRankMode = flag; break;
    case csMusicWordMode: FConfig.MusicWordMode = flag; break;
    case csMusicAnime: FConfig.MusicAnime = flag; break;
    case csMusicTimingMode: FConfig.MusicTimingMode = flag; break;
    }
}

// Rereads every setting, e.g. after a standard button replaced several at once.
void TConfigMenu::Refresh()
{
    for (const TConfigSliderRow& row : kSliderRows)
        ShowRow(row);
    for (const TConfigOptionGroup& group : kOptionGroups)
        ShowOptions(group);
    ShowDisplayButtons();
}

// The slider keeps the value it shows in its Tag; its draw event places the knob from there.
void TConfigMenu::ShowRow(const TConfigSliderRow& row)
{
    // The number shows the stored value; only the speed row's shown value differs, and it has no
    // number.
    const std::int32_t value = Get(row.setting);
    TXeRGBPanel* slider = FPanels[row.slider];
    // For the speed row the Tag holds 100 minus the value, so the knob sits where the reversed
    // scale puts it.
    slider->Tag = Shown(row.kind, value);
    slider->SetModify();
    if (row.number != cNone)
        PanelAt<TXeRGBNum>(row.number)->SetNumber(value);
    // The sample's draw level comes from MesBoxTrans, so it is marked modified whenever that row
    // changes.
    if (row.setting == csMesBoxTrans)
        FPanels[cMesBoxSample]->SetModify();
}

void TConfigMenu::ShowOptions(const TConfigOptionGroup& group)
{
    const std::int32_t value = Get(group.setting);
    for (std::size_t i = 0; i < group.buttons.size() && group.buttons[i] != cNone; ++i)
        PanelAt<TXeRGBBtn>(group.buttons[i])->SetSelected(group.values[i] == value);
}

void TConfigMenu::ShowDisplayButtons()
{
    // The services' current mode, which lags a requested switch until that request is carried out.
    const bool window = FServices.WindowMode();
    PanelAt<TXeRGBBtn>(cDispFullBtn)->SetSelected(!window);
    PanelAt<TXeRGBBtn>(cDispWindowBtn)->SetSelected(window);
}

// The value is written only when the step changes it, but the row is always reshown. Arrows play
// no sound.
void TConfigMenu::ArrowClick(const TConfigSliderRow& row, bool right)
{
    const std::int32_t value = Get(row.setting);
    const std::int32_t next = Step(row.kind, value, right);
    if (next != value)
        Set(row.setting, next);
    ShowRow(row);
}

// Every press and drag move writes the setting, even when the value is unchanged.
void TConfigMenu::SliderMouse(const TConfigSliderRow& row, int x)
{
    Set(row.setting, FromSlider(row.kind, x));
    ShowRow(row);
}

// The knob: the first pattern of the slider's picture, placed by the shown value, which is clamped
// to the track so that a stored value out of range still draws inside it.
bool TConfigMenu::SliderDraw(const TConfigSliderRow& row, TXeRGBBits* dest, int x, int y, int sx, int sy, int dx, int dy)
{
    // Knob placement: e.g. a Tag of 50 puts it at 50 × 108 / 100 = 54, an auto-wait Tag of 2500 at
    // 2500 × 108 / 5000 = 54, and a Tag of 150 at the clamped end, 108.
    const TXeRGBPanel* slider = FPanels[row.slider];
    const int max = ShownMax(row.kind);
    const int knobX = std::clamp(slider->Tag, 0, max) * kKnobTravel / max;
    DrawPicturePart({dest, x, y, sx, sy, dx, dy}, slider->Image(), slider->Alpha(), RectAt(knobX, 0, kKnobWidth, kKnobHeight));
    return true;
}

// The sample shows the message-window picture as the message window will be drawn.
bool TConfigMenu::MesBoxSampleDraw(TXeRGBBits* dest, int x, int y, int sx, int sy, int dx, int dy)
{
    // The draw level falls as transparency rises: 25 gives 75 × 128 / 100 = 96, 0 gives the full
    // 128 and 100 gives 0. Values past either end are clamped.
    const TXeRGBPanel* sample = FPanels[cMesBoxSample];
    const int level = std::clamp((kPercentMax - FConfig.MesBoxTrans) * kFullLevel / kPercentMax, 0, kFullLevel);
    // Draws nothing if the picture failed to load, yet still reports the panel as drawn.
    if (TXeRGBBits* picture = sample->Image())
        DrawPicturePart({dest, x, y, sx, sy, dx, dy}, picture, nullptr, RectAt(0, 0, picture->Width(), picture->Height()), level);
    return true;
}

// Writes the button's value and reselects the group, so exactly the button just clicked shows
// selected.
void TConfigMenu::OptionClick(const TConfigOptionGroup& group, std::int32_t value)
{
    FServices.PlaySystemSE(kOptionSound);
    Set(group.setting, value);
    ShowOptions(group);
}

// A request only for a change: the switch itself happens on the UI thread, and the next frame's
// animation step shows the new mode.
void TConfigMenu::DisplayClick(bool toWindow)
{
    // Clicking the mode already in force does nothing.
    if (FServices.WindowMode() != toWindow)
        FServices.RequestWindowMode(toWindow);
}

// Applies the section's standard values in table order, then redraws every control, not only those
// the section touched.
void TConfigMenu::StandardClick(int which)
{
    FServices.PlaySystemSE(kStandardSound);
    for (const TSettingValue& s : kStandards[which])
        Set(s.setting, s.value);
    Refresh();
}

// The handler is called through a copy, so that copy stays valid even if the handler replaces
// FOnClose; with no handler set, nothing closes.
void TConfigMenu::BtnExitClick()
{
    FServices.PlaySystemSE(kStandardSound);
    const TCloseEvent onClose = FOnClose;
    if (onClose)
        onClose(kClosed);
}
