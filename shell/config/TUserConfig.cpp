/*
 * Reads and writes the settings through one table of rows. Each row names its key and points at
 * its field by member pointer, so LoadUserConfig and SaveUserConfig both walk kRows in the same
 * order. A row with a number pointer is parsed and range-checked; any other row has its text
 * matched against the row's words, with flags using the ON/OFF pair.
 */
#include "shell/config/TUserConfig.h"

#include "base/util/PathUtils.h"
#include "platform/classes/MemIniFile.h"

#include <array>
#include <cstring>
#include <span>

namespace {

constexpr const char* kSection = "Game";

// One word of a flag or code key: as read (compared with the upper-cased text), as written.
struct Word {
    const char* read;
    const char* write;
    std::uint8_t value;
};

// Word order matters only for reading, where the first match wins; writing looks a word up by its
// value, so kWords can list 1 before 0.
constexpr std::array<Word, 2> kOnOff = {{{"ON", "ON", 1}, {"OFF", "OFF", 0}}};
constexpr std::array<Word, 2> kAuto = {{{"NOAUTO", "NoAuto", 0}, {"AUTO", "Auto", 1}}};
constexpr std::array<Word, 3> kRank = {{{"NORMAL", "Normal", 0}, {"HARD", "Hard", 1}, {"EASY", "Easy", 2}}};
constexpr std::array<Word, 3> kWords = {
    {{"NORMAL", "Normal", 1}, {"HIGHQUALITY", "HighQuality", 2}, {"NOTHING", "Nothing", 0}}};
constexpr std::array<Word, 2> kTiming = {{{"WAVE", "Wave", 1}, {"TIMER", "Timer", 0}}};

// One key: a number with its default and range, or a flag or code with its words. A flag writes
// "ON" for any value but 0.
struct Row {
    const char* key;
    // Non-null only for number rows; ReadRow and WrittenText use it to choose the number path over
    // the code path.
    std::int32_t TUserConfig::*number;
    std::int32_t fallback, low, high;
    std::uint8_t TUserConfig::*code;
    std::span<const Word> words;
    bool flag;
};

constexpr Row Number(const char* key, std::int32_t TUserConfig::*field, std::int32_t fallback, std::int32_t low,
                     std::int32_t high)
{
    return {key, field, fallback, low, high, nullptr, {}, false};
}

constexpr Row Flag(const char* key, std::uint8_t TUserConfig::*field)
{
    return {key, nullptr, 0, 0, 0, field, kOnOff, true};
}

constexpr Row Code(const char* key, std::uint8_t TUserConfig::*field, std::span<const Word> words)
{
    return {key, nullptr, 0, 0, 0, field, words, false};
}

// The keys in the order they are read and written.
const std::array<Row, 19> kRows = {
    Number("MesBoxTrans", &TUserConfig::MesBoxTrans, 25, 0, 100),
    Number("UserTextSpeed", &TUserConfig::UserTextSpeed, 100, 0, 200),
    Number("AutoSkipWait", &TUserConfig::AutoSkipWait, 2000, 0, 5000),
    Flag("SimpleDisplay", &TUserConfig::SimpleDisplay),
    Flag("ShowPlaceName", &TUserConfig::ShowPlaceName),
    Flag("AllTextSkip", &TUserConfig::AllTextSkip),
    Flag("EffectCanSkip", &TUserConfig::EffectCanSkip),
    Number("RightClickType", &TUserConfig::RightClickType, 0, 0, 4),
    Flag("ExitConfirm", &TUserConfig::ExitConfirm),
    Flag("SaveConfirm", &TUserConfig::SaveConfirm),
    Flag("LoadConfirm", &TUserConfig::LoadConfirm),
    Code("AvgAutoMode", &TUserConfig::AvgAutoMode, kAuto),
    Number("VolumeMainPlay", &TUserConfig::VolumeMainPlay, 100, 0, 100),
    Number("VolumeKeyboard", &TUserConfig::VolumeKeyboard, 100, 0, 100),
    Code("MusicRankMode", &TUserConfig::MusicRankMode, kRank),
    Code("MusicAutoMode", &TUserConfig::MusicAutoMode, kAuto),
    Code("MusicWordMode", &TUserConfig::MusicWordMode, kWords),
    Flag("MusicAnime", &TUserConfig::MusicAnime),
    Code("MusicTimingMode", &TUserConfig::MusicTimingMode, kTiming),
};

// An empty text leaves the number as it was, but the range check still runs. For example,
// MesBoxTrans holding 150 becomes 25 even when its key is missing. Text that is not a number, such
// as "abc", gives the fallback through StrToIntDef.
void ReadRow(const Row& row, const AnsiString& text, TUserConfig& config)
{
    if (row.number != nullptr) {
        std::int32_t& value = config.*row.number;
        if (!text.empty())
            value = StrToIntDef(text, row.fallback);
        if (value < row.low || value > row.high)
            value = row.fallback;
        return;
    }
    // Words match case-insensitively: "auto" becomes "AUTO" and sets 1. An unknown word or an
    // empty text leaves the field unchanged.
    const AnsiString upper = UpperCase(text);
    for (const Word& word : row.words)
        if (upper == word.read) {
            config.*row.code = word.value;
            return;
        }
}

// The text to write, or null for a code value without a word.
const char* WrittenText(const Row& row, const TUserConfig& config, AnsiString& number)
{
    // The decimal text lives in the caller's `number`, so the returned pointer stays valid only
    // until the next call reuses that buffer.
    if (row.number != nullptr) {
        number = std::to_string(config.*row.number);
        return number.c_str();
    }
    const std::uint8_t value = config.*row.code;
    // Any non-zero flag, such as 2, is written as "ON".
    if (row.flag)
        return value != 0 ? "ON" : "OFF";
    for (const Word& word : row.words)
        if (word.value == value)
            return word.write;
    return nullptr;
}

} // namespace

// The number defaults match the rows' fallbacks.
TUserConfig::TUserConfig()
    : MesBoxTrans(25), UserTextSpeed(100), AutoSkipWait(2000), SimpleDisplay(0), ShowPlaceName(0), AllTextSkip(0),
      EffectCanSkip(1), RightClickType(0), ExitConfirm(1), SaveConfirm(1), LoadConfirm(1), AvgAutoMode(0),
      VolumeMainPlay(100), VolumeKeyboard(100), MusicRankMode(0), MusicAutoMode(0), MusicWordMode(1), MusicAnime(1),
      MusicTimingMode(1)
{
}

void LoadUserConfig(TUserConfig& config, const AnsiString& path)
{
    if (!FileIsExist(path.c_str()))
        return;
    // ReadString with a default of "" turns a missing key into an empty text, which ReadRow treats
    // as "keep the field".
    const TMemIniFile ini(path);
    for (const Row& row : kRows)
        ReadRow(row, ini.ReadString(kSection, row.key, ""), config);
}

bool SaveUserConfig(const TUserConfig& config, const AnsiString& path, std::string* why)
{
    int error = 0;
    const bool saved = TMemIniFile::Update(
        path,
        [&](TMemIniFile& ini) {
            AnsiString number;
            // One buffer serves every number row, because WriteString consumes each text before
            // the next row overwrites it.
            for (const Row& row : kRows)
                if (const char* text = WrittenText(row, config, number))
                    ini.WriteString(kSection, row.key, text);
        },
        &error);
    // `why` is touched only on failure, taking the system's text for the error code that Update
    // reported.
    if (!saved && why != nullptr)
        *why = std::strerror(error);
    return saved;
}
