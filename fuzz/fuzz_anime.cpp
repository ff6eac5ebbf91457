// Fuzzes a song's stage script and the character files it names, through the song's character
// display: the input is "Anime.txt", optionally followed by further files of the song's data, each
// after a line "--- <name>" (a picture definition, say). Generated pictures "strip.png" (a column of
// 64 x 96 cells), "sheet.png" (a 128 x 96 sheet) and "bg.png" lie beside them. The script is read,
// every section is walked with every condition (the walk must stay inside the pool), and the
// [Perform] section is played for a number of frames onto the character display, which animates,
// moves and draws its characters onto an off-screen bitmap.
#include "GameFolderFuzz.h"

#include "songgame/display/CharacterDisplay.h"
#include "songgame/display/RectSink.h"
#include "songgame/stage/StageScript.h"

#include "base/packs/TFileMan.h"
#include "graphics/bitmaps/TXeRGBBits.h"
#include "platform/classes/StringList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFrames = 120;
constexpr int kFrameMs = 33;

class NoActions : public StageActions {
public:
    void ChangeBackground(int, int) override {}
    void StartAnimation(int, int) override {}
    void SetCharacterPicture(int, int) override {}
    void SetCharacterSecondPicture(int, int) override {}
    void PlaceCharacter(int, int, int, int) override {}
    void PlayEffect(int) override {}
};

class DisplayActions : public NoActions {
public:
    explicit DisplayActions(CharacterDisplay& characters) : characters_(characters) {}
    void SetCharacterPicture(int c, int entry) override { characters_.SetPicture(c, entry); }
    void SetCharacterSecondPicture(int c, int entry) override { characters_.SetOverlay(c, entry); }
    void PlaceCharacter(int c, int x, int y, int move) override { characters_.SetPosition(c, x, y, move, true); }

private:
    CharacterDisplay& characters_;
};

struct NoFlags : RectSink {
    void Flag(const TXeRect&) override {}
};

bool SafeName(std::string_view name)
{
    if (name.empty() || name.size() > 32 || name == "strip.png" || name == "sheet.png" || name == "bg.png")
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
            return false;
    return name.find_first_not_of('.') != std::string_view::npos;
}

// Writes the input's files into "data" (removing the last input's) and returns Anime.txt's text.
std::string_view WriteFiles(std::string_view input)
{
    static std::vector<std::string> written;
    for (const std::string& name : written)
        std::filesystem::remove("data/" + name);
    written.clear();
    const std::size_t first = input.find("\n--- ");
    const std::string_view anime = input.substr(0, first);
    std::string_view rest = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
    while (!rest.empty()) {
        rest.remove_prefix(4); // "--- "
        const std::size_t eol = rest.find('\n');
        const std::string_view name = rest.substr(0, eol);
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        const std::size_t next = rest.find("\n--- ");
        const std::string_view body = rest.substr(0, next);
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
        if (SafeName(name)) {
            fuzzfolder::Write("data/" + std::string(name), body);
            written.emplace_back(name);
        }
    }
    return anime;
}

void Walk(StageScript& script)
{
    NoActions actions;
    for (int n = -1; n <= 4; ++n) {
        script.SetSection(n);
        for (int steps = 0; script.Pointer() >= 0; ++steps) {
            if (steps > StagePoolWords || script.Pointer() >= script.WriteIndex())
                __builtin_trap();
            script.DoAnimeEntry(n, {(n & 1) != 0, (n & 2) != 0, n == 2}, actions);
        }
    }
}

void Perform(StageScript& script, StageResources& resources, TXeRGBBits& screen)
{
    StageState state;
    NoFlags flags;
    CharacterDisplay characters(state, resources, flags);
    DisplayActions actions(characters);
    for (const int section : {ssInit, ssPerform}) {
        script.SetSection(section);
        for (int frame = 0; frame < kFrames; ++frame) {
            for (int steps = 0; script.Pointer() >= 0 && script.EntryTime() <= frame * kFrameMs && steps < StagePoolWords; ++steps)
                script.DoAnimeEntry(section, {true, true, section == ssPerform}, actions);
            characters.Animate(kFrameMs);
            characters.SortDepth();
            characters.Draw(screen, 0, 0, XeRect(0, 0, StageWidth, StageHeight));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::vector<std::int32_t> pool(StagePoolWords);
    static TXeRGBBits screen(nullptr);
    static TFileMan files(nullptr);
    static const bool ready = [] {
        fuzzfolder::Enter({"data"});
        fuzzfolder::Write("data/strip.png", fuzzfolder::Png(64, 96 * 4));
        fuzzfolder::Write("data/sheet.png", fuzzfolder::Png(128, 96));
        fuzzfolder::Write("data/bg.png", fuzzfolder::Png(32, 24));
        files.InitDir("data");
        screen.SetBitDepth(bd32);
        screen.Resize(StageWidth, StageHeight);
        return screen.Create();
    }();
    if (!ready)
        std::abort();
    const std::string_view anime = WriteFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    StageLoadContext context{files, nullptr, 100};
    StageResources resources;
    StageScript script(pool);
    TStringList lines;
    lines.SetText(anime);
    script.ReadLines(lines, context, resources);
    if (script.WriteIndex() < 0 || script.WriteIndex() > StagePoolWords)
        __builtin_trap();
    Walk(script);
    Perform(script, resources, screen);
    resources.Free(files);
    return 0;
}
