// TNameEntryMenu: the name entry's panel table, letters, keys and name drawing.
#include "songgame/menus/TNameEntryMenu.h"

#include "songgame/menus/RankingName.h"

#include "base/memory/TMemMan.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "graphics/panels/TXeRGBBtn.h"
#include "graphics/panels/TXeRGBNum.h"
#include "shell/GameGlobals.h"
#include "shell/helpers/PictureLoading.h"
#include "shell/menus/ShellServices.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kAlphabetPicture = "NameAlphabet.png";
constexpr const char* kNumberPicture = "NameNum.png";
constexpr const char* kLetterSound = "SysSEClick04";
constexpr const char* kEndSound = "SysSEClick05";
// Every letter button shows the first one's picture; the base picture shows the letters.
constexpr const char* kLetterPicture = "NameBtn.png";
// The letters' texts by number; 45 is the blank.
constexpr std::string_view kLetterTexts = "ABCDEFGHIJKLMNOPQRSTUVWXYZ-#.:/!?0123456789*+ ";
// Keeps the texts and the letter count in step: A to Z are 0 to 25, the signs 26 to 32, the digits
// 33 to 42, "*" and "+" 43 and 44, and the blank 45.
static_assert(kLetterTexts.size() == TNameEntryMenu::kLetters);
// Typed signs and the letters they give.
constexpr std::string_view kTypedSigns = "-#.:/!?";
// Letter numbers 26 to 32 follow the order of kTypedSigns; "*" and "+" have no typed sign and come
// only from the grid.
constexpr int kFirstSign = 26;
// The digits "0" to "9" are letters 33 to 42.
constexpr int kFirstDigit = 33;

// The grid: 8 columns x 6 rows of 50 x 50 cells from (200, 69); cells 46 and 47 are backspace and end.
constexpr int kGridX = 200;
constexpr int kGridY = 69;
constexpr int kCell = 50;
constexpr int kColumns = 8;
constexpr int kGridRows = 6;
// 8 x 6 gives 48 cells: 0 to 45 are the letters, then backspace and end.
constexpr int kBackSpaceCell = 46;
constexpr int kEndCell = 47;
// The mouse goes this far inside a cell's top-left corner.
constexpr int kMouseInset = 8;
constexpr int kNameWidth = 68;
constexpr int kNameHeight = 34;
constexpr int kScoreColumns = 9;
// Each letter strip: normal, focus and pressed; the frame and the ornament loop through their blocks.
constexpr ButtonLook kLetterLook{1, 1, 0, 1, 0};
constexpr ButtonLook kFrameLook{4, 0, 0, 0, 0, 4};
constexpr ButtonLook kOrnamentLook{2, 0, 0, 0, 0, 8};
// The ornament's place is nowhere stated: centred on the screen, under the base picture's heading
// and just above the grid.
constexpr int kOrnamentX = 258;
constexpr int kOrnamentY = 35;

// The standard Windows virtual-key codes for Backspace, Enter and the four arrow keys.
constexpr std::uint16_t kKeyBack = 8;
constexpr std::uint16_t kKeyEnter = 13;
constexpr std::uint16_t kKeyLeft = 37;
constexpr std::uint16_t kKeyUp = 38;
constexpr std::uint16_t kKeyRight = 39;
constexpr std::uint16_t kKeyDown = 40;

// Example: cell 13 lies in column 5, row 1, at (450, 119).
int CellX(int cell) { return kGridX + kCell * (cell % kColumns); }
int CellY(int cell) { return kGridY + kCell * (cell / kColumns); }

// The rows: the screen, the 46 letter buttons, backspace and end, the frame, the name, the score
// and the ornament.
const std::vector<PanelRow>& Layout()
{
    // The names live in a static vector so the c_str pointers held by the rows stay valid; letter
    // 45 is named BtnSpc rather than Btn45.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (int i = 0; i < TNameEntryMenu::kBlank; ++i)
            n.push_back("Btn" + std::to_string(i));
        n.push_back("BtnSpc");
        return n;
    }();
    // The order of the rows matters: the constructor takes the letter buttons from rows 1 to 46 by
    // position.
    static const std::vector<PanelRow> rows = [] {
        std::vector<PanelRow> r;
        r.push_back({"NameEntryPanel", PanelKind::Panel, nullptr, 0, 0, 640, 480, "NameBase.jpg"});
        for (int i = 0; i < TNameEntryMenu::kLetters; ++i)
            r.push_back({names[static_cast<std::size_t>(i)].c_str(), PanelKind::Button, "NameEntryPanel", CellX(i), CellY(i),
                         kCell, kCell, i == 0 ? kLetterPicture : nullptr, 1, kLetterLook});
        r.push_back({"BtnBackSpace", PanelKind::Button, "NameEntryPanel", CellX(kBackSpaceCell), CellY(kBackSpaceCell),
                     kCell, kCell, nullptr, 1, kLetterLook});
        r.push_back({"BtnEnd", PanelKind::Button, "NameEntryPanel", CellX(kEndCell), CellY(kEndCell), kCell, kCell,
                     nullptr, 1, kLetterLook});
        r.push_back({"BtnSelFrame", PanelKind::Button, "NameEntryPanel", kGridX, kGridY, kCell, kCell, "NameFrame.png",
                     1, kFrameLook, false});
        r.push_back({"PanelName0", PanelKind::Panel, "NameEntryPanel", 479, 406, kNameWidth, kNameHeight, nullptr, 1, {},
                     false});
        r.push_back({"NumScore", PanelKind::Number, "NameEntryPanel", 144, 406, 153, 34, nullptr, 1, {}, false});
        r.push_back({"BtnAnime", PanelKind::Button, "NameEntryPanel", kOrnamentX, kOrnamentY, 124, 34, "NameHane.png", 1,
                     kOrnamentLook, false});
        return r;
    }();
    return rows;
}

} // namespace

// Returns the same static rows the layout is built from.
std::span<const PanelRow> TNameEntryMenu::PanelTable() { return Layout(); }

TNameEntryMenu::TNameEntryMenu(TComponent* owner, ShellServices& services)
    : TComponent(owner), FServices(services),
      FLayout(this, Layout(), [this](TObject* sender) { PanelCreate(static_cast<TXeRGBPanel*>(sender)); },
              [this](TObject* sender) { PanelRelease(static_cast<TXeRGBPanel*>(sender)); }),
      FNameEntryPanel(FLayout["NameEntryPanel"]), FBackSpace(FLayout.Button("BtnBackSpace")), FEnd(FLayout.Button("BtnEnd")),
      FSelFrame(FLayout["BtnSelFrame"]), FPanelName(FLayout["PanelName0"]),
      FNumScore(static_cast<TXeRGBNum*>(FLayout["NumScore"]))
{
    FNameEntryPanel->SetKeyControl(true);
    for (int i = 0; i < kLetters; ++i) {
        // Each letter button's Tag is its letter number, which the click and mouse handlers read
        // back.
        FLetterButtons[static_cast<std::size_t>(i)] = static_cast<TXeRGBBtn*>(FLayout.Row(static_cast<std::size_t>(1 + i)));
        FLetterButtons[static_cast<std::size_t>(i)]->Tag = i;
    }
    FNumScore->SetColumn(kScoreColumns);
    WireEvents();
}

TNameEntryMenu::~TNameEntryMenu()
{
    if (FCreated)
        Finalize();
}

// Anything outside 0 to 45 gives the blank.
char TNameEntryMenu::LetterText(int letter)
{
    return letter >= 0 && letter < kLetters ? kLetterTexts[static_cast<std::size_t>(letter)] : ' ';
}

void TNameEntryMenu::WireEvents()
{
    // Hovering a letter previews it in the name and moves the selection frame onto it.
    for (TXeRGBBtn* button : FLetterButtons) {
        button->OnClick = [this](TObject* sender) { AddLetter(static_cast<TXeRGBPanel*>(sender)->Tag); };
        button->OnMouseMove = [this](TObject* sender, TShiftState, int, int) {
            auto* panel = static_cast<TXeRGBPanel*>(sender);
            if (panel->Tag < kLetters)
                SetHover(panel->Tag);
            PutFrameOn(panel);
        };
    }
    // Backspace and end clear the preview on entry but still carry the frame.
    for (TXeRGBBtn* button : {FBackSpace, FEnd}) {
        button->OnMouseEnter = [this](TObject*) { SetHover(-1); };
        button->OnMouseMove = [this](TObject* sender, TShiftState, int, int) { PutFrameOn(static_cast<TXeRGBPanel*>(sender)); };
    }
    FBackSpace->OnClick = [this](TObject*) { DeleteLetter(); };
    FEnd->OnClick = [this](TObject*) { EndClick(); };
    // Showing the panel puts the mouse on letter 0.
    FNameEntryPanel->OnShow = [this](TObject*) { MoveMouseInto(FLetterButtons[0]); };
    FNameEntryPanel->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) { NameEntryPanelKeyDown(key); };
    FNameEntryPanel->OnKeyPress = [this](TObject*, char& key) { NameEntryPanelKeyPress(key); };
}

bool TNameEntryMenu::Initialize(TFileMan* files)
{
    FFiles = files;
    // When the alphabet does not load, nothing is created and false comes back; Finalize is not
    // needed then.
    FRanking = RankingName::Create(files, kAlphabetPicture);
    if (FRanking == nullptr)
        return false;
    try {
        FNameEntryPanel->AllCreate();
        // Sharing must follow AllCreate, because letter 0's picture is loaded by PanelCreate while
        // the tree is created.
        ShareLetterPicture(true);
        MakePictures();
        FCreated = true;
        return true;
    } catch (...) {
        Finalize();
        throw;
    }
}

void TNameEntryMenu::PanelCreate(TXeRGBPanel* panel) { LoadPanelImage(panel, panel->GetText(), FFiles); }

void TNameEntryMenu::PanelRelease(TXeRGBPanel* panel) { FreePanelImage(panel); }

void TNameEntryMenu::ShareLetterPicture(bool share)
{
    // Buttons 1 to 45 show letter 0's picture; unsharing clears their picture and alpha before the
    // tree is released.
    for (std::size_t i = 1; i < FLetterButtons.size(); ++i) {
        if (share) {
            AssignPanelImage(FLetterButtons[i], FLetterButtons[0]);
        } else {
            FLetterButtons[i]->SetImage(nullptr);
            FLetterButtons[i]->SetAlpha(nullptr);
        }
    }
}

// The name's picture holds four cells and starts empty; the score's digits are keyed by the colour
// of their picture's top-left pixel.
void TNameEntryMenu::MakePictures()
{
    if (CreatePanelImage(FPanelName, kNameWidth, kNameHeight, mmAlpha))
        FPanelName->Alpha()->Fill(0);
    // The name panel starts with zero width.
    FPanelName->SetSizeX(0);
    if (LoadImageFile(&FNumBits, nullptr, kNumberPicture, FFiles)) {
        FNumScore->SetImage(FNumBits);
        FNumScore->SetColorKey(FNumBits->PixeltoTXeRGB(FNumBits->TopLeftGet()));
        FNumScore->SetMaskMode(mmColorKey);
    }
}

void TNameEntryMenu::FreePictures()
{
    // The shared letter pictures are dropped before anything is freed; the digits and the alphabet
    // are deleted only while MemMan exists.
    ShareLetterPicture(false);
    FreePanelImage(FPanelName);
    FNumScore->SetImage(nullptr);
    if (MemMan != nullptr) {
        MemMan->Delete(FNumBits);
        MemMan->Delete(FRanking);
    }
}

void TNameEntryMenu::Finalize()
{
    FreePictures();
    FNameEntryPanel->AllRelease();
    FCreated = false;
}

// Before Initialize succeeds this does nothing and returns false.
bool TNameEntryMenu::Begin(std::int32_t score)
{
    if (!FCreated)
        return false;
    FNumScore->SetNumber(score);
    FName.clear();
    FHovered = -1;
    DrawName();
    return true;
}

void TNameEntryMenu::AddLetter(int letter)
{
    // The click sound plays even when the letter is refused because the name is full or the number
    // is out of range.
    FServices.PlaySystemSE(kLetterSound);
    if (FName.size() >= kMaxName || letter < 0 || letter >= kLetters)
        return;
    FName += LetterText(letter);
    DrawName();
    // On the fourth letter the mouse and frame jump to the end button, since no more letters fit.
    if (FName.size() == kMaxName) {
        MoveMouseInto(FEnd);
        PutFrameOn(FEnd);
    }
}

void TNameEntryMenu::DeleteLetter()
{
    // The sound plays even when the name is already empty.
    FServices.PlaySystemSE(kLetterSound);
    if (FName.empty())
        return;
    FName.pop_back();
    DrawName();
}

void TNameEntryMenu::EndClick()
{
    FServices.PlaySystemSE(kEndSound);
    // The end button's result, kResultEnd, is the one result this menu gives.
    FServices.SetThreadResult(kResultEnd);
}

// The hovered letter follows the name as a preview while there is room for it.
void TNameEntryMenu::DrawName()
{
    // Example: name "AB" with letter 2 hovered draws "ABC"; with four letters no preview is added.
    AnsiString shown = FName;
    if (FName.size() < kMaxName && FHovered >= 0)
        shown += LetterText(FHovered);
    if (FRanking != nullptr)
        FRanking->Draw(FPanelName, shown);
}

void TNameEntryMenu::SetHover(int letter)
{
    // Redraws only when the hovered letter actually changes.
    if (letter == FHovered)
        return;
    FHovered = letter;
    DrawName();
}

void TNameEntryMenu::PutFrameOn(const TXeRGBPanel* panel)
{
    // The frame takes the panel's offsets, which are also what MoveFrame and PressFrameCell read
    // back as grid positions.
    FSelFrame->SetOffsetX(panel->OffsetX());
    FSelFrame->SetOffsetY(panel->OffsetY());
}

void TNameEntryMenu::MoveMouseInto(const TXeRGBPanel* panel)
{
    // The point 8 pixels inside the panel's corner is turned into screen coordinates before the
    // mouse is placed.
    int x = kMouseInset;
    int y = kMouseInset;
    panel->ClientToScreen(x, y);
    FServices.SetMousePos(x, y);
}

void TNameEntryMenu::NameEntryPanelKeyDown(std::uint16_t key)
{
    switch (key) {
    case kKeyLeft: MoveFrame(-1, 0); break;
    case kKeyRight: MoveFrame(1, 0); break;
    case kKeyUp: MoveFrame(0, -1); break;
    case kKeyDown: MoveFrame(0, 1); break;
    case kKeyBack: DeleteLetter(); break;
    case kKeyEnter: PressFrameCell(); break;
    default: break;
    }
}

// The frame follows the mouse, which the keys move to the next cell, wrapping within the grid.
void TNameEntryMenu::MoveFrame(int dx, int dy)
{
    // Only the mouse moves here; the frame follows through the button's mouse-move handler.
    // Example: frame at (450, 119) is column 5, row 1; Left gives (5 - 1 + 8) % 8 = 4, Up from row
    // 0 gives (0 - 1 + 6) % 6 = 5, the bottom row.
    const int column = ((FSelFrame->OffsetX() - kGridX) / kCell + dx + kColumns) % kColumns;
    const int row = ((FSelFrame->OffsetY() - kGridY) / kCell + dy + kGridRows) % kGridRows;
    int x = column * kCell + kGridX + kMouseInset;
    int y = row * kCell + kGridY + kMouseInset;
    FNameEntryPanel->ClientToScreen(x, y);
    FServices.SetMousePos(x, y);
}

void TNameEntryMenu::PressFrameCell()
{
    const int x = FSelFrame->OffsetX() - kGridX;
    const int y = FSelFrame->OffsetY() - kGridY;
    // A frame offset outside the 400 x 300 grid presses nothing.
    if (x < 0 || y < 0 || x >= kColumns * kCell || y >= kGridRows * kCell)
        return;
    // Example: offsets (300, 169) give x 100 and y 100, so cell 2 + 2 x 8 = 18, the letter "S".
    const int cell = x / kCell + y / kCell * kColumns;
    if (cell == kBackSpaceCell)
        DeleteLetter();
    else if (cell == kEndCell)
        EndClick();
    else
        AddLetter(cell);
}

void TNameEntryMenu::NameEntryPanelKeyPress(char key)
{
    int letter = -1;
    // Letters are taken in either case, so "s" and "S" both give 18.
    if (key >= 'a' && key <= 'z')
        letter = key - 'a';
    else if (key >= 'A' && key <= 'Z')
        letter = key - 'A';
    else if (key >= '0' && key <= '9')
        letter = kFirstDigit + (key - '0');
    else if (key == ' ')
        letter = kBlank;
    else if (const std::size_t sign = kTypedSigns.find(key); sign != std::string_view::npos)
        letter = kFirstSign + static_cast<int>(sign);
    if (letter < 0)
        return;
    AddLetter(letter);
    // After any accepted key, whether or not AddLetter took it, the mouse and frame go to the end
    // button.
    MoveMouseInto(FEnd);
    PutFrameOn(FEnd);
}
