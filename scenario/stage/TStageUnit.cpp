// TStageUnit: the panel tree of the stage, its life cycle and settings, the frame step and the
// redrawing of the stage picture, and clicks.
#include "scenario/stage/TStageUnit.h"

#include "base/packs/TFileMan.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "shell/GameExceptions.h"
#include "shell/config/TUserConfig.h"
#include "shell/helpers/PictureLoading.h"

#include <algorithm>

namespace {

constexpr int kStageW = 640;
constexpr int kStageH = 480;
// The mask panels are never shown; they cover the top and bottom halves.
constexpr int kMaskH = kStageH / 2;
// The small picture a flake's square is composed in: the largest flake with two pixels each side.
constexpr int kFlakeWorkW = 32;
constexpr int kFlakeWorkH = 16;

struct TPanelLayout {
    int parent; // a panel id, or -1 for a tree of its own
    int y, w, h;
    TMaskMode mode;
    bool visible;
};

} // namespace

void TStageUnit::BuildPanels()
{
    // Character panels take their size from the character; weather and mask panels start hidden.
    const TPanelLayout layout[pnCount] = {
        /* pnStage */ {-1, 0, kStageW, kStageH, mmNormal, true},
        /* pnBG */ {-1, 0, kStageW, kStageH, mmNormal, true},
        /* pnWeatherBack */ {pnBG, 0, kStageW, kStageH, mmNone, false},
        /* pnMaskTop */ {pnBG, 0, kStageW, kMaskH, mmNormal, false},
        /* pnMaskBtm */ {pnBG, kMaskH, kStageW, kMaskH, mmNormal, false},
        /* pnOutCharRight */ {pnBG, 0, 0, 0, mmNone, false},
        /* pnOutCharLeft */ {pnBG, 0, 0, 0, mmNone, false},
        /* pnOutCharCenter */ {pnBG, 0, 0, 0, mmNone, false},
        /* pnCharRight */ {pnBG, 0, 0, 0, mmNone, false},
        /* pnCharLeft */ {pnBG, 0, 0, 0, mmNone, false},
        /* pnCharCenter */ {pnBG, 0, 0, 0, mmNone, false},
        /* pnWeatherFront */ {pnBG, 0, kStageW, kStageH, mmNone, false},
        /* pnBG2 */ {-1, 0, kStageW, kStageH, mmNormal, true},
        /* pnWeatherBack2 */ {pnBG2, 0, kStageW, kStageH, mmNone, false},
        /* pnMaskTop2 */ {pnBG2, 0, kStageW, kMaskH, mmNormal, false},
        /* pnMaskBtm2 */ {pnBG2, kMaskH, kStageW, kMaskH, mmNormal, false},
        /* pnCharRight2 */ {pnBG2, 0, 0, 0, mmNone, false},
        /* pnCharLeft2 */ {pnBG2, 0, 0, 0, mmNone, false},
        /* pnCharCenter2 */ {pnBG2, 0, 0, 0, mmNone, false},
        /* pnWeatherFront2 */ {pnBG2, 0, kStageW, kStageH, mmNone, false},
    };
    for (int id = 0; id < pnCount; ++id) {
        const TPanelLayout& l = layout[id];
        auto panel = std::make_unique<TXeRGBPanel>(nullptr);
        panel->SetAutoSize(false);
        panel->SetOffsetY(l.y);
        panel->SetSizeX(l.w);
        panel->SetSizeY(l.h);
        panel->SetMaskMode(l.mode);
        panel->SetVisible(l.visible);
        if (l.parent >= 0)
            panel->SetParent(Panel(l.parent));
        panels_[static_cast<std::size_t>(id)] = std::move(panel);
    }
    Panel(pnStage)->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int, int) {
        StageMouseDown(button);
    };
    AssignDrawEvents();
}

TStageUnit::TStageUnit(TComponent* owner, TRandom& random, const TUserConfig& config, TSystemState& system)
    : TComponent(owner), random_(random), config_(config), system_(system)
{
    BuildPanels();
}

TStageUnit::~TStageUnit()
{
    if (FInitialized)
        Finalize();
}

TXeRGBPanel* TStageUnit::CharPanel(int row, int slot) const
{
    static constexpr TPanelId table[3][3] = {{pnCharLeft, pnCharCenter, pnCharRight},
                                             {pnOutCharLeft, pnOutCharCenter, pnOutCharRight},
                                             {pnCharLeft2, pnCharCenter2, pnCharRight2}};
    return Panel(table[row][slot]);
}

TXeRGBPanel* TStageUnit::WeatherPanel(bool front, bool secondScene) const
{
    if (secondScene)
        return Panel(front ? pnWeatherFront2 : pnWeatherBack2);
    return Panel(front ? pnWeatherFront : pnWeatherBack);
}

bool TStageUnit::Initialize(TFileMan* dataFiles)
{
    FDataFiles = dataFiles;
    FBGFiles = MakeRegistered<TFileMan>();
    FCharFiles = MakeRegistered<TFileMan>();
    if (!FBGFiles || !FCharFiles) {
        Finalize();
        return false;
    }
    if (!FBGFiles.get()->InitPack("EvBG.pak"))
        FBGFiles.get()->InitDir("EvBG_Pak");
    if (!FCharFiles.get()->InitPack("EvCG.pak"))
        FCharFiles.get()->InitDir("EvCG_Pak");
    Panel(pnBG)->AllCreate();
    Panel(pnBG2)->AllCreate();
    Panel(pnStage)->AllCreate();
    if (!RecreatePanelImage(Panel(pnStage), mmNormal)) {
        Finalize();
        return false;
    }
    try {
        BGStatCreate(0, 1);
    } catch (...) {
        Finalize();
        throw;
    }
    // Without its picture (named on stderr) snow does not fall; the stage plays on.
    LoadImageFile(&FSnow, nullptr, "Snow.bmp", FDataFiles);
    FTransition.Reset();
    FState = stIdle;
    FInitialized = true;
    return true;
}

void TStageUnit::Finalize()
{
    EndTransition();
    ReleaseEffectData();
    for (int block : {0, 1})
        BGStatRelease(block);
    for (int set = 0; set < 3; ++set)
        ReleaseCharacterSet(set);
    if (FSnow != nullptr && MemMan != nullptr)
        MemMan->Delete(FSnow);
    if (Panel(pnStage)->Image() != nullptr)
        FreePanelImage(Panel(pnStage));
    FUnderSnow = RegistryHold<TXeRGBBits>(nullptr);
    FFlakeWork.reset();
    FDrawnSnowValid = FUnderSnowValid = false;
    for (int id : {pnStage, pnBG, pnBG2})
        Panel(id)->AllRelease();
    FBGFiles = RegistryHold<TFileMan>(nullptr);
    FCharFiles = RegistryHold<TFileMan>(nullptr);
    FState = stNone;
    FInitialized = false;
}

void TStageUnit::Attach(TXeRGBPanel* parent) { Panel(pnStage)->SetParent(parent); }

void TStageUnit::Detach() { Panel(pnStage)->SetParent(nullptr); }

void TStageUnit::Reset()
{
    EndRunningChange();
    FScene2BG = 0;
    Panel(pnBG)->SetVisible(true);
    BGStatRelease(1);
    if (FBG[0].Picture != nullptr)
        FBG[0].Picture->Cls();
    FLastBG = FCurBG = FReqBG = kBlackPicture;
    FCurSuffix = kPlainPicture;
    FScene2Char = {};
    for (int row = 0; row < 3; ++row)
        for (int slot = 0; slot < 3; ++slot) {
            CharPanel(row, slot)->SetVisible(false);
            CharStatRelease(row, slot);
        }
    FCurChar.fill(kNoCharacter);
    FReqChar.fill(kNoCharacter);
    FArrangement = 0;
    FTimeBand = FStageMode = FTone = 0;
    FWeatherLevel = 4;
    for (bool front : {false, true})
        for (bool second : {false, true})
            WeatherPanel(front, second)->SetVisible(false);
    FBG[0].WeatherKind = kWeatherNone;
    FBG[0].WeatherLevel = 4;
    FState = stIdle;
    RedrawAll();
}

void TStageUnit::SetWeatherLevel(int level)
{
    if (level >= 0 && level < 5)
        FWeatherLevel = level;
}

void TStageUnit::SetCharacters(int left, int center, int right, int arrangement)
{
    FReqChar = {left, center, right};
    FArrangement = arrangement;
}

bool TStageUnit::Update(int frames, bool skip)
{
    if (frames == 0)
        return IsChanging();
    const bool flakes = FlakesRedrawable() && MakeUnderSnow();
    TWeatherChange snow;
    if (config_.SimpleDisplay == 0)
        snow = StepAnimations(frames);
    FlagWeather(0, snow, !flakes);
    bool whole = false;
    switch (FState) {
    case stTransition:
        if (FTransition.IsDone() || skip) {
            EndStageTransition();
        } else {
            if (!FSimpleSnap) {
                RenderScene(Panel(pnBG), FTo);
                // Kinds 7 to 12 keep their trails in the from-picture: it is theirs to change.
                if (FTransKind < 7 || FTransKind > 12)
                    RenderScene(Panel(pnBG2), FFrom);
            }
            FTransition.Advance(frames);
        }
        whole = true;
        break;
    case stMotion:
        FMotionStep = skip ? 8 : FMotionStep + 1;
        if (FMotionStep >= 8)
            FState = stIdle;
        UpdateCharacterPanels();
        whole = FState == stIdle;
        break;
    case stEffect:
        if (FEffectKind == kEffectFlash) {
            UpdateFlash(frames, skip);
            whole = true;
        } else {
            UpdateShake(skip);
        }
        break;
    default: break;
    }
    // Snow that moves with the stage picture not known to hold it where FDrawnSnow says changes the
    // whole weather layers, and redrawing the whole stage makes the picture known again.
    const bool snowMoved = FBG[0].WeatherKind == kWeatherSnow && (snow.back || snow.front);
    if (whole || (snowMoved && !flakes))
        RedrawAll();
    else if (snowMoved)
        RedrawFlakes();
    else
        RedrawModified();
    return IsChanging();
}

void TStageUnit::RenderScene(TXeRGBPanel* scene, TXeRGBBits* into)
{
    if (into != nullptr)
        scene->Draw(into);
}

void TStageUnit::RedrawAll()
{
    TXeRGBPanel* stage = Panel(pnStage);
    TXeRGBBits* picture = stage->Image();
    if (picture == nullptr)
        return;
    const bool transition = FState == stTransition || (FState == stEffect && FEffectKind == kEffectFlash);
    FUnderSnowValid = false;
    FPatched.SetRectEmpty();
    if (transition && !FTransition.IsDone()) {
        FTransition.Draw(picture, nullptr);
        FDrawnSnowValid = false;
    } else {
        Panel(pnBG)->Draw(picture);
        FDrawnSnow = ParticlePlaces(FBG[0]);
        FDrawnSnowValid = true;
    }
    stage->SetModify();
}

void TStageUnit::RedrawModified()
{
    TXeRGBPanel* stage = Panel(pnStage);
    TXeRGBBits* picture = stage->Image();
    TXeRGBPanel* scene = Panel(pnBG);
    if (picture == nullptr || !scene->GetModified())
        return;
    TXeRectSet dirty;
    scene->GetModifiedRectSet(dirty);
    scene->Update(picture);
    for (const TXeRect& r : dirty) {
        stage->SetModifyRect(r);
        // What changed while idle changes the picture under the snow in the same rows.
        if (FUnderSnowValid && FState == stIdle)
            ComposeUnderSnowRows(r.top, r.bottom);
    }
    FPatched.UnionRectSet(dirty);
    if (FState != stIdle)
        FUnderSnowValid = false;
}

// The idle stage's picture shows the scene with the snow where FDrawnSnow says, so a snow step
// needs only the places its flakes left and reached redrawn, not the whole weather layers. The
// scene is then the background, the flakes behind, the characters and the flakes in front: the
// masks are never shown and the outgoing characters draw only in a motion.
bool TStageUnit::FlakesRedrawable() const
{
    const TBGStat& b = FBG[0];
    const TXeRGBPanel* scene = Panel(pnBG);
    return FState == stIdle && FDrawnSnowValid && b.WeatherKind == kWeatherSnow && Panel(pnStage)->Image() != nullptr &&
           b.Picture != nullptr && b.Picture->Created() && scene->Created() && scene->Visible() &&
           Panel(pnWeatherBack)->Visible() && Panel(pnWeatherFront)->Visible();
}

// The picture under the snow and the small picture squares are composed in: made once; the
// former composed afresh when it is not known to be the scene's. False when they cannot be made.
bool TStageUnit::MakeUnderSnow()
{
    if (!FUnderSnow) {
        try {
            FUnderSnow = RegistryHold<TXeRGBBits>(CreateScreenBits());
        } catch (const EGameErr&) {
            return false; // the whole stage is redrawn instead
        }
    }
    if (!FFlakeWork) {
        auto work = std::make_unique<TXeRGBBits>(nullptr);
        work->SetBitDepth(FUnderSnow.get()->BitDepth());
        work->Resize(kFlakeWorkW, kFlakeWorkH);
        if (!work->Create())
            return false;
        FFlakeWork = std::move(work);
    }
    if (!FUnderSnowValid) {
        ComposeUnderSnowRows(0, kStageH);
        FUnderSnowValid = true;
    }
    return true;
}

// The background and the characters in whole rows of the picture under the snow: the scene without
// its weather, the characters' rows drawn whole as a whole redraw draws them.
void TStageUnit::ComposeUnderSnowRows(int top, int bottom)
{
    TXeRGBBits* under = FUnderSnow.get();
    DrawBackground(0, under, 0, top, 0, top, kStageW, bottom - top);
    DrawCharactersIn(under, XeRect(0, top, kStageW, bottom));
}

// The shown characters' part of r, in the order of their panels.
void TStageUnit::DrawCharactersIn(TXeRGBBits* dest, const TXeRect& r)
{
    for (int slot : {2, 0, 1}) {
        const TXeRGBPanel* panel = CharPanel(0, slot);
        if (!panel->Created() || !panel->Visible())
            continue;
        const int px = panel->OffsetX(), py = panel->OffsetY();
        TXeRect part;
        if (part.IntersectRect(r, XeRect(px, py, px + panel->SizeX(), py + panel->SizeY())))
            DrawCharacter(0, slot, dest, part.left, part.top, part.left - px, part.top - py, part.right - part.left,
                          part.bottom - part.top);
    }
}

// Every flake's old and new places, what BGPanel flagged and what was redrawn from its flags since
// the last step take the picture under the snow back. A flake behind that overlaps a character has
// its square composed afresh (the background, those flakes, the characters); then the other flakes
// behind, which lie where no character draws, and every flake in front are added to what is there:
// each flake once, each layer in the order of a whole redraw. The places' bounds are flagged on
// StagePanel.
void TStageUnit::RedrawFlakes()
{
    TXeRGBPanel* stage = Panel(pnStage);
    TXeRGBBits* picture = stage->Image();
    TXeRGBPanel* scene = Panel(pnBG);
    const TBGStat& b = FBG[0];
    const TXeRect screen = XeRect(0, 0, kStageW, kStageH);
    FSnowRects.clear();
    SnowPlacesRects(FDrawnSnow, b, FSnowRects);
    if (scene->GetModified()) {
        TXeRectSet dirty;
        scene->GetModifiedRectSet(dirty);
        for (const TXeRect& r : dirty)
            ComposeUnderSnowRows(r.top, r.bottom);
        FPatched.UnionRectSet(dirty);
        scene->ClrModifyToChild();
    }
    FSnowRects.insert(FSnowRects.end(), FPatched.begin(), FPatched.end());
    FPatched.SetRectEmpty();
    TXeRect bounds;
    for (const TXeRect& r : FSnowRects) {
        picture->ClipDraw(r.left, r.top, FUnderSnow.get(), r.left, r.top, r.right - r.left, r.bottom - r.top);
        bounds.UnionRect(bounds, r);
    }
    std::array<TXeRect, 3> characters{};
    for (int slot = 0; slot < 3; ++slot) {
        const TXeRGBPanel* panel = CharPanel(0, slot);
        if (panel->Created() && panel->Visible())
            characters[static_cast<std::size_t>(slot)] = XeRect(panel->OffsetX(), panel->OffsetY(),
                                                                panel->OffsetX() + panel->SizeX(), panel->OffsetY() + panel->SizeY());
    }
    FBehindCharacters.clear();
    std::array<bool, kSnowFrontFirst> overCharacters{};
    for (int i = 0; i < kSnowFrontFirst; ++i) {
        const TXeRect square = SnowFlakeSquare(b, i);
        overCharacters[static_cast<std::size_t>(i)] = std::any_of(
            characters.begin(), characters.end(), [&square](const TXeRect& c) { return !Overlap(square, c).IsRectEmpty(); });
        if (overCharacters[static_cast<std::size_t>(i)])
            FBehindCharacters.push_back({i, square});
    }
    for (const TPlacedFlake& flake : FBehindCharacters) {
        const TXeRect square = Overlap(flake.square, screen);
        if (!square.IsRectEmpty())
            ComposeOverFlake(square);
    }
    // After the squares composed afresh, which these may overlap where no character draws.
    for (int i = 0; i < kSnowFrontFirst; ++i)
        if (!overCharacters[static_cast<std::size_t>(i)])
            DrawSnowFlake(b, i, picture, screen, 0, 0, FSnow);
    for (int i = kSnowFrontFirst; i < kParticleCount; ++i)
        DrawSnowFlake(b, i, picture, screen, 0, 0, FSnow);
    if (!bounds.IsRectEmpty())
        stage->SetModifyRect(bounds);
    FDrawnSnow = ParticlePlaces(b);
}

// The square (on the stage) of a flake behind the characters, composed in the small picture with
// room beside it for the characters' rows and copied into the stage picture.
void TStageUnit::ComposeOverFlake(const TXeRect& square)
{
    const TXeRect wide = Overlap(XeRect(square.left - 2, square.top, square.right + 2, square.bottom),
                                 XeRect(0, 0, kStageW, kStageH));
    TXeRGBBits* work = FFlakeWork.get();
    const int w = wide.right - wide.left, h = wide.bottom - wide.top;
    DrawBackground(0, work, 0, 0, wide.left, wide.top, w, h);
    for (const TPlacedFlake& other : FBehindCharacters)
        if (!Overlap(other.square, wide).IsRectEmpty())
            DrawSnowFlake(FBG[0], other.particle, work, XeRect(0, 0, w, h), -wide.left, -wide.top, FSnow);
    // In the order of their panels.
    for (int slot : {2, 0, 1})
        DrawCharacterExactly(slot, work, square, -wide.left, -wide.top);
    Panel(pnStage)->Image()->ClipDraw(square.left, square.top, work, square.left - wide.left, 0, square.right - square.left,
                                      square.bottom - square.top);
}

void TStageUnit::StageMouseDown(TMouseButton button)
{
    if (!FOnClick)
        return;
    switch (button) {
    case mbLeft: FOnClick(1); break;
    case mbRight: FOnClick(2); break;
    case mbMiddle: FOnClick(3); break;
    }
}
