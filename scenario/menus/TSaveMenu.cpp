// TSaveMenu: the save and load menu's panel table, slot list, scrolling and file access.
#include "scenario/menus/TSaveMenu.h"

#include "base/packs/TFileMan.h"
#include "graphics/panels/TXeRGBBtn.h"
#include "graphics/panels/TXeRGBText.h"
#include "platform/classes/Format.h"
#include "scenario/records/TGameState.h"
#include "scenario/saves/SaveFile.h"
#include "scenario/saves/SaveSlot.h"
#include "shell/GameGlobals.h"
#include "shell/helpers/PictureLoading.h"
#include "shell/helpers/SceneNames.h"
#include "shell/menus/ShellServices.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <exception>

namespace {

constexpr const char* kLoadScreen = "SaveLoadScreen.png";
constexpr const char* kSaveScreen = "SaveSaveScreen.png";
constexpr const char* kRowSound = "SysSEClick04";
constexpr const char* kButtonSound = "SysSEClick05";
constexpr const char* kOkSound = "SysSEOk";
constexpr const char* kErrorSound = "SysSEErr";

// Rows: 282 x 22 from (168, 102); the tenth moves down to 309 in load mode, where it shows the
// automatic save below a gap.
constexpr int kRowX = 168;
constexpr int kRowY = 102;
constexpr int kRowWidth = 282;
constexpr int kRowHeight = 22;
constexpr int kLastRowLoadY = 309;
// In save mode the tenth row stays in step with the others: 102 + 22 × 9 = 300.
constexpr int kLastRowSaveY = 300;
// The highlight: over an entry's row, or over the automatic save's row.
constexpr int kLightTop = 103;
constexpr int kLightAutoY = 310;
// A caption holds at most 23 bytes; a scene without one shows as many hyphens.
constexpr int kCaptionBytes = 23;
// The scroll bar's travel in ScrollBack, and the drag rule's dead zones at both ends.
constexpr int kBarTravel = 91;
constexpr int kDragTop = 45;
constexpr int kDragBottom = 136;
// The buttons' sizes until their pictures give them theirs.
constexpr int kButtonWidth = 56;
constexpr int kButtonHeight = 22;
// Button strips: normal, focus, pressed and disabled, one block each; the scroll bar: normal and
// pressed (while dragged).
constexpr ButtonLook kButton{1, 1, 0, 1, 1};
constexpr ButtonLook kBar{1, 0, 0, 1, 0};
// Captions in 16-pixel text, dates in 12-pixel text, both black.
constexpr int kCaptionFont = 16;
constexpr int kDateFont = 12;
constexpr std::uint32_t kTextColour = 0x000000;

// One name per row, indexed by row in MakeLayout, so each array needs at least TSaveMenu::kRows
// names.
constexpr const char* kDataNames[] = {"SaveData1", "SaveData2", "SaveData3", "SaveData4", "SaveData5",
                                      "SaveData6", "SaveData7", "SaveData8", "SaveData9", "SaveData10"};
constexpr const char* kInfoNames[] = {"SaveInfo1", "SaveInfo2", "SaveInfo3", "SaveInfo4", "SaveInfo5",
                                      "SaveInfo6", "SaveInfo7", "SaveInfo8", "SaveInfo9", "SaveInfo10"};
constexpr const char* kFileNames[] = {"FileInfo1", "FileInfo2", "FileInfo3", "FileInfo4", "FileInfo5",
                                      "FileInfo6", "FileInfo7", "FileInfo8", "FileInfo9", "FileInfo10"};

enum : int { sWin, sLight, sFirstRow };
// Each list row takes three table slots (data panel, caption, date): row k's panel is 2 + 3k, so
// with 10 rows sUp is 32 and sCount is 39.
constexpr int DataRow(int k) { return sFirstRow + 3 * k; }
constexpr int InfoRow(int k) { return DataRow(k) + 1; }
constexpr int FileRow(int k) { return DataRow(k) + 2; }
enum : int { sUp = DataRow(TSaveMenu::kRows), sDown, sScrollBack, sScrollBar, sSave, sLoad, sClose, sCount };

// Captions and dates are children of their row and placed relative to it, and the scroll bar is a
// child of ScrollBack; sWin must stay first, since SaveMenuWin() returns the first panel.
constexpr std::array<PanelRow, sCount> MakeLayout()
{
    constexpr auto panel = PanelKind::Panel;
    constexpr auto button = PanelKind::Button;
    constexpr auto text = PanelKind::Text;
    std::array<PanelRow, sCount> rows{};
    rows[sWin] = {"SaveMenuWin", panel, nullptr, 0, 0, 640, 480, nullptr};
    rows[sLight] = {"MenuLight", panel, "SaveMenuWin", kRowX, 125, kRowWidth, 20, "SaveSelect.png", 1, {}, false, false};
    for (int k = 0; k < TSaveMenu::kRows; ++k) {
        rows[DataRow(k)] = {kDataNames[k], panel, "SaveMenuWin", kRowX, kRowY + kRowHeight * k, kRowWidth, kRowHeight, nullptr};
        rows[InfoRow(k)] = {kInfoNames[k], text, kDataNames[k], 0, 3, 208, 16, nullptr, 1, {}, false, false};
        rows[FileRow(k)] = {kFileNames[k], text, kDataNames[k], 216, 7, 66, 12, nullptr, 1, {}, false, false};
    }
    rows[sUp] = {"UpButton", button, "SaveMenuWin", 456, 103, 16, 16, "SaveScrollUp.png", 1, kButton};
    // The scroll strip runs from 119 to 300 (119 + 181), between the Up button at 103 and the Down
    // button at 300.
    rows[sDown] = {"DownButton", button, "SaveMenuWin", 456, 300, 16, 16, "SaveScrollDown.png", 1, kButton};
    rows[sScrollBack] = {"ScrollBack", panel, "SaveMenuWin", 456, 119, 16, 181, nullptr};
    rows[sScrollBar] = {"ScrollBar", button, "ScrollBack", 0, 0, 16, 90, "SaveScrollBar.png", 1, kBar};
    // Save and Load share one spot; Open shows only the one for its mode.
    rows[sSave] = {"SaveButton", button, "SaveMenuWin", 327, 330, kButtonWidth, kButtonHeight, "SaveSaveBtn.png", 1, kButton, true, false};
    rows[sLoad] = {"LoadButton", button, "SaveMenuWin", 327, 330, kButtonWidth, kButtonHeight, "SaveLoadBtn.png", 1, kButton, true, false};
    rows[sClose] = {"CloseButton", button, "SaveMenuWin", 388, 330, kButtonWidth, kButtonHeight, "SaveCloseBtn.png", 1, kButton};
    return rows;
}
constexpr std::array<PanelRow, sCount> kLayout = MakeLayout();

// The entry shown in the first row, kept for the whole process so that the list reopens where the
// player left it (logic thread only).
int KeptTop = 0;

// The file's time in local time, in whole seconds.
bool LocalFileTime(const FILETIME& time, std::tm& out)
{
    const std::int64_t ns = UnixNanosecondsFromFileTime(time);
    constexpr std::int64_t perSecond = 1000000000;
    // Floors toward the earlier second for times before 1970: ns of −1 gives 0 from the division,
    // and the negative remainder takes it to −1.
    const std::int64_t seconds = ns / perSecond - (ns % perSecond < 0 ? 1 : 0);
    const auto t = static_cast<std::time_t>(seconds);
    // False when localtime_r cannot convert, which ReadSlotInfo treats as an empty slot.
    return localtime_r(&t, &out) != nullptr;
}

} // namespace

std::span<const PanelRow> TSaveMenu::PanelTable() { return kLayout; }

// The callbacks load each panel's picture on creation and free it on release; PanelCreate takes
// the picture name from the panel's text. Named lookups with FLayout[...] throw std::out_of_range
// if the table loses a name.
TSaveMenu::TSaveMenu(TComponent* owner, ShellServices& services, TScenarioRecords& records)
    : TComponent(owner), FServices(services), FRecords(records),
      FLayout(this, kLayout, [this](TObject* sender) { PanelCreate(static_cast<TXeRGBPanel*>(sender)); },
              [this](TObject* sender) { PanelRelease(static_cast<TXeRGBPanel*>(sender)); }),
      FMenuLight(FLayout["MenuLight"]), FScrollBar(FLayout["ScrollBar"]), FSaveButton(FLayout.Button("SaveButton")),
      FLoadButton(FLayout.Button("LoadButton")), FTop(KeptTop)
{
    // FPanels follows table order, so the s* indices and the row helpers index it directly.
    for (std::size_t i = 0; i < kLayout.size(); ++i)
        FPanels.push_back(FLayout.Row(i));
    SaveMenuWin()->SetKeyControl(true);
    // The action buttons take their pictures' sizes.
    for (TXeRGBPanel* button : {FPanels[sSave], FPanels[sLoad], FPanels[sClose]})
        button->SetAutoSize(true);
    for (int k = 0; k < kRows; ++k) {
        FSaveData[k] = FPanels[DataRow(k)];
        // The row index in Tag is how the shared mouse-down handler knows which row was hit.
        FSaveData[k]->Tag = k;
        // These casts rely on the table giving the caption and date rows the Text kind.
        FSaveInfo[k] = static_cast<TXeRGBText*>(FPanels[InfoRow(k)]);
        FFileInfo[k] = static_cast<TXeRGBText*>(FPanels[FileRow(k)]);
        FSaveInfo[k]->SetTextColor(kTextColour);
        FFileInfo[k]->SetTextColor(kTextColour);
        FSaveInfo[k]->SetFontSize(kCaptionFont);
        FFileInfo[k]->SetFontSize(kDateFont);
    }
    WireEvents();
}

TSaveMenu::~TSaveMenu()
{
    KeptTop = FTop;
    // Finalize runs only if Initialize got through AllCreate.
    if (FCreated)
        Finalize();
}

void TSaveMenu::WireEvents()
{
    for (int k = 0; k < kRows; ++k)
        FSaveData[k]->OnMouseDown = [this](TObject* sender, TMouseButton, TShiftState, int, int) {
            SaveDataMouseDown(static_cast<TXeRGBPanel*>(sender)->Tag);
        };
    SaveMenuWin()->OnMouseWheel = [this](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        SaveMenuMouseWheel(delta, handled);
    };
    FPanels[sUp]->OnClick = [this](TObject*) {
        if (FTop > 0)
            ScrollTo(FTop - 1);
    };
    FPanels[sDown]->OnClick = [this](TObject*) {
        if (FTop < MaxTop())
            ScrollTo(FTop + 1);
    };
    TXeRGBPanel* back = FPanels[sScrollBack];
    // Both ScrollBack and the bar give ScrollByBar a y in ScrollBack's coordinates, the bar by
    // adding its own offset inside ScrollBack; moves count only with the left button held.
    back->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int y) { ScrollByBar(y); };
    back->OnMouseMove = [this](TObject*, TShiftState shift, int, int y) {
        if ((shift & ssLeft) != 0)
            ScrollByBar(y);
    };
    FScrollBar->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int y) {
        ScrollByBar(y + FScrollBar->OffsetY());
    };
    FScrollBar->OnMouseMove = [this](TObject*, TShiftState shift, int, int y) {
        if ((shift & ssLeft) != 0)
            ScrollByBar(y + FScrollBar->OffsetY());
    };
    FSaveButton->OnClick = [this](TObject*) { SaveLoadClick(); };
    FLoadButton->OnClick = [this](TObject*) { SaveLoadClick(); };
    FPanels[sClose]->OnClick = [this](TObject*) { CloseButtonClick(); };
}

bool TSaveMenu::Initialize(TFileMan* files)
{
    // FFiles is stored before AllCreate because PanelCreate loads pictures through it; the menu's
    // own TFileMan reads the save files' times.
    try {
        FFiles = files;
        FSaveFiles = std::make_unique<TFileMan>(nullptr);
        FSaveFiles->InitDir(FServices.ProgramFolder());
        SaveMenuWin()->AllCreate();
        FCreated = true;
        return true;
    } catch (...) {
        Finalize();
        throw;
    }
}

void TSaveMenu::Finalize()
{
    // Close comes first, freeing the background and text buffers before the panel tree goes.
    Close();
    SaveMenuWin()->AllRelease();
    FSaveFiles.reset();
    FCreated = false;
}

void TSaveMenu::PanelCreate(TXeRGBPanel* panel) { LoadPanelImage(panel, panel->GetText(), FFiles); }

void TSaveMenu::PanelRelease(TXeRGBPanel* panel) { FreePanelImage(panel); }

bool TSaveMenu::Open(std::int32_t mode)
{
    Close();
    const bool load = mode != kModeSave;
    FMode = load ? kModeLoad : kModeSave;
    LoadPanelImage(SaveMenuWin(), load ? kLoadScreen : kSaveScreen, FFiles);
    FSaveButton->SetVisible(!load);
    FLoadButton->SetVisible(load);
    // Both actions start disabled; Select enables the visible one once an entry is chosen.
    FSaveButton->SetEnabled(false);
    FLoadButton->SetEnabled(false);
    FSaveData[kRows - 1]->SetOffsetY(load ? kLastRowLoadY : kLastRowSaveY);
    // MaxTop is 99 less this: in save mode, top 89 shows entries 89 to 98 in ten rows; in load
    // mode, top 90 shows 90 to 98 in nine, with the automatic save in the tenth.
    FScrollRows = load ? kRows - 1 : kRows;
    const TPixFormat format = DisplayBitDepth == bd24 ? pf24_888 : pf32_888;
    for (int k = 0; k < kRows; ++k) {
        FSaveInfo[k]->MakeBuffer(format);
        FFileInfo[k]->MakeBuffer(format);
    }
    FSelected = -1;
    // Slot information is cleared so that rows are read from disk again on this opening.
    FSlots.fill(TSaveSlotInfo{});
    ShowSlots();
    return true;
}

void TSaveMenu::Close()
{
    FreePanelImage(SaveMenuWin());
    for (int k = 0; k < kRows; ++k) {
        FSaveInfo[k]->ReleaseBuffer();
        FFileInfo[k]->ReleaseBuffer();
    }
}

// A slot that is missing, unreadable or throws on the way is an empty entry.
void TSaveMenu::ReadSlotInfo(int entry)
{
    if (entry < 0 || entry >= kEntries)
        return;
    TSaveSlotInfo& slot = FSlots[static_cast<std::size_t>(entry)];
    slot = TSaveSlotInfo{};
    // Marked read before the attempt, so a slot that fails is not retried on every redraw;
    // DoSaveLoad re-reads it after a save.
    slot.read = 1;
    try {
        const int file = FileNumber(entry);
        FILETIME time;
        std::tm local{};
        // No file time means no file: the entry stays empty and the slot is not read.
        if (!FSaveFiles || !FSaveFiles->GetFileTime(SaveSlotName(file), &time) || !LocalFileTime(time, local))
            return;
        // The whole slot is read into a scratch state only for its script number, which names the
        // caption's scene.
        auto scratch = std::make_unique<TGameState>();
        std::size_t extraLength = 0;
        if (!ReadSaveSlot(FServices.ProgramFolder(), file, scratch.get(), nullptr, extraLength, {}))
            return;
        slot.caption = GetSceneName(scratch->GetScriptNumber(), kCaptionBytes);
        if (slot.caption.empty())
            slot.caption = AnsiString(kCaptionBytes, '-');
        slot.year = local.tm_year + 1900;
        slot.month = local.tm_mon + 1;
        slot.day = local.tm_mday;
        slot.hour = local.tm_hour;
        slot.minute = local.tm_min;
        slot.exists = 1;
    } catch (const std::exception&) {
        slot = TSaveSlotInfo{};
        slot.read = 1;
    }
}

int TSaveMenu::RowEntry(int row) const
{
    // Load mode's last row always shows the automatic save; other rows follow FTop, so FTop 5 puts
    // entry 8 in row 3.
    return FMode == kModeLoad && row == kRows - 1 ? kAutoEntry : FTop + row;
}

void TSaveMenu::ShowRow(int row)
{
    const int entry = RowEntry(row);
    TSaveSlotInfo& slot = FSlots[static_cast<std::size_t>(entry)];
    if (!slot.read)
        ReadSlotInfo(entry);
    // Entries show as their file number, two wide: entry 0 as ' 1', entry 98 as '99'.
    const AnsiString number = entry == kAutoEntry ? AnsiString("--") : Format("%2d", entry + 1);
    TXeRGBText* info = FSaveInfo[static_cast<std::size_t>(row)];
    TXeRGBText* date = FFileInfo[static_cast<std::size_t>(row)];
    if (slot.exists) {
        info->SetText(number + " " + slot.caption);
        // Month, day, hour and minute only; the stored year is not shown. December 3 at 9:05 reads
        // '12/ 3  9:05'.
        date->SetText(Format("%2d/%2d", slot.month, slot.day) + Format(" %2d:%02d", slot.hour, slot.minute));
        date->SetVisible(true);
    } else {
        info->SetText(number);
        date->SetVisible(false);
    }
    info->SetVisible(true);
}

void TSaveMenu::ShowSlots()
{
    // Clamping matters because FTop may come from a menu in the other mode: a load menu left at 90
    // reopens in save mode at 89.
    FTop = std::clamp(FTop, 0, MaxTop());
    for (int row = 0; row < kRows; ++row)
        ShowRow(row);
    // The bar moves 0 to 91 pixels in step with FTop: in load mode, FTop 45 gives 45 × 91 / 90 =
    // 45.
    FScrollBar->SetOffsetY(FTop * kBarTravel / MaxTop());
    // Reselecting moves or hides the light after scrolling and keeps the action button's state.
    Select(FSelected);
}

// Save mode never offers the automatic save, load mode only slots that could be read. An entry
// outside the list clears the selection.
void TSaveMenu::Select(int entry)
{
    const bool inList = entry >= 0 && entry < kEntries;
    // A refused entry leaves the previous selection as it was; in save mode an empty slot can be
    // chosen, to save into.
    if (inList && FMode == kModeSave && entry == kAutoEntry)
        return;
    if (inList && FMode == kModeLoad && !FSlots[static_cast<std::size_t>(entry)].exists)
        return;
    FSelected = inList ? entry : -1;
    if (FSelected == kAutoEntry) {
        FMenuLight->SetOffsetY(kLightAutoY);
        FMenuLight->SetVisible(true);
    } else if (inList && entry >= FTop && entry < FTop + FScrollRows) {
        FMenuLight->SetOffsetY((entry - FTop) * kRowHeight + kLightTop);
        FMenuLight->SetVisible(true);
    } else {
        FMenuLight->SetVisible(false);
    }
    TXeRGBBtn* action = FMode == kModeSave ? FSaveButton : FLoadButton;
    // The action is enabled for any selection, visible or not.
    action->SetEnabled(inList);
}

void TSaveMenu::ScrollTo(int top)
{
    FTop = top;
    ShowSlots();
}

void TSaveMenu::ScrollByBar(int y)
{
    // y is in ScrollBack's coordinates: above 45 goes to the top, 136 and below to the end, and
    // values between scale; in load mode, y 90 gives 45 × 90 / 91 = 44.
    const int max = MaxTop();
    int top = max;
    if (y < kDragTop)
        top = 0;
    else if (y < kDragBottom)
        top = (y - kDragTop) * max / kBarTravel;
    top = std::clamp(top, 0, max);
    if (top != FTop)
        ScrollTo(top);
}

void TSaveMenu::SaveDataMouseDown(int row)
{
    FServices.PlaySystemSE(kRowSound);
    // RowEntry maps the row, so load mode's last row selects entry 99.
    Select(RowEntry(row));
}

void TSaveMenu::SaveMenuMouseWheel(int delta, bool& handled)
{
    if (delta >= 0) {
        if (FTop > 0)
            ScrollTo(FTop - 1);
    } else if (FTop < MaxTop()) {
        ScrollTo(FTop + 1);
    }
    // The wheel is always marked handled, even at either end of the list; a zero delta counts as
    // upward.
    handled = true;
}

void TSaveMenu::SaveLoadClick()
{
    FServices.PlaySystemSE(kButtonSound);
    DoSaveLoad();
}

void TSaveMenu::CloseButtonClick()
{
    FServices.PlaySystemSE(kButtonSound);
    // The selection is cleared before the opener is told kClosed.
    FSelected = -1;
    CallOnClose(kClosed);
}

void TSaveMenu::CallOnClose(std::int32_t code)
{
    // Calls a copy, so the handler runs to its end even if it replaces FOnClose.
    const TCloseEvent onClose = FOnClose;
    if (onClose)
        onClose(code);
}

bool TSaveMenu::SaveOrLoad(int entry, std::string& why)
{
    try {
        const AnsiString folder = FServices.ProgramFolder();
        const int file = FileNumber(entry);
        // Exceptions from either path become false, with their message in why.
        return FMode == kModeSave ? SaveGameSlot(folder, file, FRecords, &why) : LoadGameSlot(folder, file, FRecords, &why);
    } catch (const std::exception& error) {
        why = error.what();
        return false;
    }
}

// A save shows its row anew before the opener hears of it, since the opener may take the menu down.
void TSaveMenu::DoSaveLoad()
{
    const int entry = FSelected;
    if (entry < 0 || entry >= kEntries)
        return;
    std::string why;
    const bool done = SaveOrLoad(entry, why);
    FServices.PlaySystemSE(done ? kOkSound : kErrorSound);
    if (!done) {
        const AnsiString path = SaveFilePath(FServices.ProgramFolder(), SaveSlotName(FileNumber(entry)));
        if (FMode == kModeSave)
            TellUnsaved("save", path, why);
        else
            TellUnloaded("save", path, why);
    }
    // Save mode re-reads the slot whether or not the save worked, so its row shows the file as it
    // now is; load mode leaves the list as it was.
    if (FMode == kModeSave) {
        ReadSlotInfo(entry);
        ShowSlots();
    }
    // A failure does not call the close handler.
    if (done)
        CallOnClose(kDone);
}
