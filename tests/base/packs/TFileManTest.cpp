// The file manager: folder mode (mixed case, subfolders, safe creation), pack mode, wildcard
// listing, file times, the record of open streams and its report texts, and unbinding.
#include "base/packs/TFileMan.h"

#include "base/packs/TXePack.h"
#include "platform/classes/Exception.h"
#include "platform/classes/Format.h"
#include "platform/codepage/CodePage.h"
#include "tests/base/CodecCorpus.h"
#include "tests/base/PackFixture.h"

#include "support/ScopedState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using namespace PackFixture;

// text is `before`, eight lower-case hexadecimal digits, then `after`.
bool HasAddress(const std::string& text, const std::string& before, const std::string& after)
{
    // The length is checked first so that the compares and the iterator arithmetic below stay
    // inside `text`. For example, with before "FileOpenErr Call(" (17 bytes) and after ")
    // [missing.png]" (15 bytes), only a text of exactly 17 + 8 + 15 = 40 bytes can match.
    if (text.size() != before.size() + 8 + after.size() || text.compare(0, before.size(), before) != 0 ||
        text.compare(before.size() + 8, after.size(), after) != 0)
        return false;
    // Only the eight bytes between the fixed parts are examined here. Upper-case hex digits, signs
    // or spaces make the whole match fail.
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(before.size()),
                       text.begin() + static_cast<std::ptrdiff_t>(before.size() + 8),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The pointer is cut to its low 32 bits and printed as eight zero-padded lower-case hex digits.
// That is the shape HasAddress looks for, so reports naming a stream can be matched against the
// stream's own pointer.
std::string Hex(const void* pointer) { return Format("%08x", static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer))); }

// Each test gets its own scratch folder holding a Data tree and a Data.pak built from it, plus a
// manager with no owner. The `errors` vector fills only after Listen is called.
class TFileManTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names on disk mix case ("Title.PNG", "Voice02.OGG") so that lookups with another
        // case show matching that ignores case.
        folder.Write("Data/Title.PNG", {1, 2, 3});
        folder.Write("Data/readme", {4});
        folder.Write("Data/Sub/Voice01.ogg", {5, 6});
        folder.Write("Data/Sub/Voice02.OGG", {7});
        // A directory named like an .ogg file lets searches show that folders are left out of file
        // listings.
        std::filesystem::create_directories(folder.Native() / "Data" / "Folder.ogg");
        // The pack is built with coding method 1 and holds three entries: Title.png, Gone.txt and
        // a 5000-byte text, Script.dat.
        ASSERT_TRUE(BuildPack(folder, folder.Name("Data.pak"),
                              {{"Title.png", {1, 2, 3}}, {"Gone.txt", {9}}, {"Script.dat", CodecCorpus::Text(5000, 1)}}, 1));
        // Gone.txt is deleted through a writable archive and saved with EndPack. Data.pak
        // therefore holds one deleted record, which later lookups, searches and time queries must
        // skip.
        TXePack writer(nullptr);
        writer.SetReadOnly(false);
        ASSERT_TRUE(writer.LoadPack(folder.Name("Data.pak").c_str()));
        ASSERT_TRUE(writer.DelFile("Gone.txt"));
        ASSERT_TRUE(writer.EndPack());
    }

    // Tests call Listen only after the steps that must run with no handler, so those steps show
    // what happens when nobody listens.
    void Listen()
    {
        man.OnError = [this](TObject* sender, const AnsiString& message) {
            // Every report must name the manager itself as its sender.
            EXPECT_EQ(sender, &man);
            errors.push_back(message);
        };
    }

    // FindFirst starts the search and FindNext yields one name per call until it returns false.
    // The names come back in the order the manager gives them.
    std::vector<std::string> FindAll(const AnsiString& pattern)
    {
        std::vector<std::string> names;
        man.FindFirst(pattern);
        for (AnsiString name; man.FindNext(name);)
            names.push_back(name);
        return names;
    }

    ScratchFolder folder;
    TFileMan man{nullptr};
    std::vector<std::string> errors;
};

} // namespace

TEST_F(TFileManTest, FolderNamesKeepOneTrailingBackslash)
{
    EXPECT_TRUE(man.InitDir("Game\\Data"));
    EXPECT_EQ(man.Directory(), "Game\\Data");
    EXPECT_TRUE(man.InitDir("Game\\Data\\"));
    EXPECT_EQ(man.Directory(), "Game\\Data");
    EXPECT_TRUE(man.InitDir(""));
    EXPECT_EQ(man.Directory(), "");
    // The guard switches the ANSI code page to Shift-JIS only for the rest of this test. The
    // trailing-backslash trimming then has to recognise double-byte characters instead of looking
    // at the last byte alone.
    const TestSupport::ScopedAnsiCodePage shiftJis(CodePage::ShiftJis);
    EXPECT_TRUE(man.InitDir("\x83\x5C")); // a double-byte character whose trail byte is "\"
    EXPECT_EQ(man.Directory(), "\x83\x5C");
    // Binding to a folder that does not exist still succeeds, and the manager stays out of pack
    // mode.
    EXPECT_TRUE(man.InitDir(folder.Name("nowhere")));
    EXPECT_FALSE(man.ChkIsPack());
}

TEST_F(TFileManTest, FolderModeOpensAnyCaseAndRecordsStreams)
{
    // "DATA" resolves to the folder Data on disk, so even the bound folder's name is matched
    // without regard to case.
    ASSERT_TRUE(man.InitDir(folder.Name("DATA")));
    EXPECT_TRUE(man.FileIsExist("title.png"));
    EXPECT_TRUE(man.FileIsExist("SUB\\voice01.OGG"));
    // Sub is a directory, and FileIsExist answers true only for files.
    EXPECT_FALSE(man.FileIsExist("Sub"));
    TStream* title = man.Open("TITLE.png");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Contents(*title), (Bytes{1, 2, 3}));
    TStream* voice = man.Open("sub\\Voice02.ogg");
    ASSERT_NE(voice, nullptr);
    // Pointers lists each stream the manager handed out, in the order they were opened.
    ASSERT_EQ(man.Pointers().size(), 2u);
    EXPECT_EQ(man.Pointers()[0].stream, title);
    EXPECT_EQ(man.Pointers()[0].caller, 0u) << "no listener, no address";
    // Close takes the pointer by reference: it sets the caller's variable to null and removes the
    // stream's record.
    man.Close(title);
    EXPECT_EQ(title, nullptr);
    ASSERT_EQ(man.Pointers().size(), 1u);
    EXPECT_EQ(man.Pointers()[0].stream, voice);
    man.Close(voice);
    EXPECT_TRUE(man.Pointers().empty());
    TStream* none = nullptr;
    // Closing a null pointer is accepted and has no effect.
    man.Close(none);
}

TEST_F(TFileManTest, AFailedOpenIsReportedWithItsCaller)
{
    ASSERT_TRUE(man.InitDir(folder.Name("Data")));
    EXPECT_EQ(man.Open("missing.png"), nullptr) << "no listener";
    Listen();
    // With a handler installed, the same failed open now produces exactly one report.
    EXPECT_EQ(man.Open("missing.png"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    // The report gives the calling address as eight hex digits, followed by the name exactly as
    // requested.
    EXPECT_TRUE(HasAddress(errors[0], "FileOpenErr Call(", ") [missing.png]")) << errors[0];
    TStream* stream = man.Open("readme");
    ASSERT_NE(stream, nullptr);
    // With a listener present, a successful open also records a non-zero caller address.
    EXPECT_NE(man.Pointers().back().caller, 0u);
    man.Close(stream);
}

TEST_F(TFileManTest, CreateWritesInFolderModeOnly)
{
    ASSERT_TRUE(man.InitDir(folder.Name("Data")));
    // An older save already exists under a different case. Create("save01.sav") must replace that
    // same file rather than add a second one.
    folder.Write("Data/Save01.sav", {1, 1, 1});
    TStream* save = man.Create("save01.sav");
    ASSERT_NE(save, nullptr);
    save->WriteBuffer("new", 3);
    EXPECT_EQ(folder.Read("Data/Save01.sav"), (Bytes{1, 1, 1})) << "the old save stays until the new one is complete";
    man.Close(save);
    // The new bytes reach the file only when the stream is closed through the manager, and closing
    // removes the stream's record.
    EXPECT_EQ(folder.Read("Data/Save01.sav"), (Bytes{'n', 'e', 'w'}));
    EXPECT_TRUE(man.Pointers().empty());

    Listen();
    // A subfolder that does not exist makes Create fail, and the failure is reported in the same
    // form as a failed open.
    EXPECT_EQ(man.Create("NoSuchFolder\\new.sav"), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(HasAddress(errors[0], "FileOpenErr Call(", ") [NoSuchFolder\\new.sav]")) << errors[0];
    // Once bound to a pack, Create returns null and sends no report at all.
    ASSERT_TRUE(man.InitPack(folder.Name("Data.pak")));
    EXPECT_EQ(man.Create("new.sav"), nullptr);
    EXPECT_EQ(errors.size(), 1u) << "pack mode refuses without a report";
}

TEST_F(TFileManTest, CloseDestroysStreamsItDidNotHandOut)
{
    ASSERT_TRUE(man.InitDir(folder.Name("Data")));
    // The stream comes straight from `new` and was never handed out by the manager. Close must
    // still delete it and clear the pointer.
    TStream* stranger = new TMemoryStream;
    man.Close(stranger); // AddressSanitizer reports a leak if it is not destroyed
    EXPECT_EQ(stranger, nullptr);
}

TEST_F(TFileManTest, FolderSearchListsFilesOnly)
{
    ASSERT_TRUE(man.InitDir(folder.Name("Data")));
    AnsiString name;
    EXPECT_FALSE(man.FindNext(name)) << "no search started";
    // "*.*" lists only the two files at the top of Data. The Sub folder and the Folder.ogg
    // directory are left out.
    EXPECT_EQ(FindAll("*.*"), (std::vector<std::string>{"Title.PNG", "readme"}));
    // "*." matches only names that have no extension.
    EXPECT_EQ(FindAll("*."), (std::vector<std::string>{"readme"}));
    // The pattern may name a subfolder in any case; the file names come back as they are spelled
    // on disk.
    EXPECT_EQ(FindAll("sub\\*.ogg"), (std::vector<std::string>{"Voice01.ogg", "Voice02.OGG"}));
    EXPECT_EQ(FindAll("*.ogg"), (std::vector<std::string>{})) << "a folder named like a file is not listed";
    // "?" stands for exactly one character, so Voice01 and Voice02 both match.
    EXPECT_EQ(FindAll("Sub\\Voice0?.*"), (std::vector<std::string>{"Voice01.ogg", "Voice02.OGG"}));
    // Once a search is exhausted, FindNext keeps returning false until FindFirst starts another.
    EXPECT_FALSE(man.FindNext(name)) << "ended until the next FindFirst";
}

TEST_F(TFileManTest, PackModeReadsDecodedEntries)
{
    // The pack file's own name is also matched regardless of case.
    ASSERT_TRUE(man.InitPack(folder.Name("data.PAK")));
    EXPECT_TRUE(man.ChkIsPack());
    EXPECT_NE(man.Pack(), nullptr);
    EXPECT_TRUE(man.FileIsExist("TITLE.PNG"));
    // The deleted Gone.txt is not found, although its record is still in the pack.
    EXPECT_FALSE(man.FileIsExist("Gone.txt"));
    TStream* script = man.Open("script.dat");
    ASSERT_NE(script, nullptr);
    // The stream holds the decoded bytes of the coded entry, not its stored form.
    EXPECT_EQ(Contents(*script), CodecCorpus::Text(5000, 1));
    man.Close(script);
    EXPECT_EQ(FindAll("*.*"), (std::vector<std::string>{"Title.png", "Script.dat"})) << "deleted entries are skipped";
    EXPECT_EQ(FindAll("*.PNG"), (std::vector<std::string>{"Title.png"}));
    FILETIME time{};
    EXPECT_TRUE(man.GetFileTime("title.png", &time));
    // Entries written by this build carry a time later than XePackOldFileTime, the fixed time
    // given to entries of old versions.
    EXPECT_GT(FileTimeTicks(time), FileTimeTicks(XePackOldFileTime));
    // A deleted entry has no time, so the call fails.
    EXPECT_FALSE(man.GetFileTime("Gone.txt", &time));
}

TEST_F(TFileManTest, FolderTimesComeFromTheFile)
{
    ASSERT_TRUE(man.InitDir(folder.Name("Data")));
    // 1,700,000,000 seconds written as nanoseconds is 1.7e18. That fits in int64_t, whose limit is
    // about 9.2e18.
    const std::int64_t written = 1700000000LL * 1000000000;
    ASSERT_TRUE(FileSystem::SetLastWriteTime(folder.Name("Data\\readme"), written));
    FILETIME time{};
    ASSERT_TRUE(man.GetFileTime("README", &time));
    // The file's write time survives the trip through FILETIME unchanged at nanosecond scale.
    EXPECT_EQ(UnixNanosecondsFromFileTime(time), written);
    EXPECT_FALSE(man.GetFileTime("missing", &time));
}

TEST_F(TFileManTest, BindingFailuresLeaveTheManagerUnbound)
{
    ASSERT_TRUE(man.InitDir(folder.Name("Data")));
    // The failing InitPack first ends the folder binding, so nothing stays readable from Data
    // afterwards.
    EXPECT_FALSE(man.InitPack(folder.Name("missing.pak")));
    EXPECT_FALSE(man.FileIsExist("readme")) << "the old binding was finished first";
    EXPECT_EQ(man.Open("readme"), nullptr);
    folder.Write("junk.pak", {1, 2, 3});
    // Three bytes are not a pack, so the load fails and no archive is exposed.
    EXPECT_FALSE(man.InitPack(folder.Name("junk.pak")));
    EXPECT_EQ(man.Pack(), nullptr);
    // A null archive pointer is refused.
    EXPECT_FALSE(man.InitPack(static_cast<TXePack*>(nullptr)));
}

// A pack that is there and does not open is kept with its fault while the folder bound in its place
// stands in for it, so that what the folder lacks can be blamed on the pack; a pack that is simply
// not there has no fault, and any other binding forgets it.
TEST_F(TFileManTest, APackThatDoesNotOpenIsKeptWithItsFault)
{
    const Bytes whole = folder.Read("Data.pak");
    // The first half of Data.pak is written as Half.pak. Its header survives, but its directory
    // lies past the cut.
    folder.Write("Half.pak", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
    EXPECT_FALSE(man.InitPack(folder.Name("half.PAK")));
    EXPECT_EQ(man.FailedPack(), folder.Name("half.PAK")) << "named as asked";
    // The directory counts three records, because the deleted Gone.txt keeps its record.
    EXPECT_TRUE(man.PackFault().starts_with("is damaged (its directory of 3 records at offset ")) << man.PackFault();
    EXPECT_TRUE(man.PackFault().ends_with(" runs past the end of the " + std::to_string(whole.size() / 2) + "-byte file)"))
        << man.PackFault();
    EXPECT_FALSE(man.Bound());
    // Binding a folder after the failure keeps the failed pack's name and fault, because the
    // folder stands in for that pack.
    ASSERT_TRUE(man.InitDir(folder.Name("Data")));
    EXPECT_TRUE(man.Bound());
    EXPECT_EQ(man.FailedPack(), folder.Name("half.PAK")) << "the folder stands in for the pack";
    EXPECT_FALSE(man.PackFault().empty());

    // Each row is one kind of binding that must make the manager forget a stored pack failure.
    const struct {
        const char* what;
        std::function<void()> bind;
    } forgetting[] = {
        {"another folder", [&] { man.InitDir(folder.Name("Data\\Sub")); }},
        {"a pack that opens", [&] { ASSERT_TRUE(man.InitPack(folder.Name("Data.pak"))); }},
        {"a pack that is not there", [&] { ASSERT_FALSE(man.InitPack(folder.Name("missing.pak"))); }},
        {"a stream", [&] {
             TMemoryStream stream;
             stream.LoadFromFile(folder.Name("Data.pak"));
             ASSERT_TRUE(man.InitPack(&stream));
             // Finish runs while the local stream is still alive, so the manager no longer refers
             // to it once the lambda returns.
             man.Finish();
         }},
        {"the end of the binding", [&] { man.Finish(); }},
    };
    // Each round first recreates the state to be forgotten: a failed load of Half.pak, then the
    // folder bound in its place. Only then does it apply the binding under test.
    for (const auto& c : forgetting) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(man.InitPack(folder.Name("Half.pak")));
        ASSERT_TRUE(man.InitDir(folder.Name("Data")));
        c.bind();
        EXPECT_EQ(man.FailedPack(), "");
        EXPECT_EQ(man.PackFault(), "");
    }
}

// Whatever stands at a pack's name and is no pack is that pack's fault, never a pack that is
// missing: a folder, a file of other bytes, an empty file. A real folder bound in its place is read.
TEST_F(TFileManTest, AnythingAtAPacksNameThatIsNoPackIsItsFault)
{
    // A directory named Folder.pak sits where a pack is expected and contains one subdirectory.
    std::filesystem::create_directories(folder.Native() / "Folder.pak" / "inside");
    // Other.pak holds 64 bytes of 'x', which is no pack header. Empty.pak has no bytes at all.
    folder.Write("Other.pak", Bytes(64, 'x'));
    folder.Write("Empty.pak", {});
    const struct {
        const char* pack;
        const char* fault;
    } cases[] = {
        {"Folder.pak", "cannot be read (Is a directory)"},
        {"Other.pak", "is damaged ("},
        {"Empty.pak", "is damaged ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pack);
        // Each of the three fails to load; the fault is stored under the name that was asked for.
        EXPECT_FALSE(man.InitPack(folder.Name(c.pack)));
        EXPECT_EQ(man.FailedPack(), folder.Name(c.pack));
        EXPECT_TRUE(man.PackFault().starts_with(c.fault)) << man.PackFault();
        ASSERT_TRUE(man.InitDir(folder.Name("Data")));
        EXPECT_TRUE(man.FileIsExist("readme")) << "the folder in its place is read";
        EXPECT_EQ(man.FailedPack(), folder.Name(c.pack)) << "the folder stands in for the pack";
    }
}

TEST_F(TFileManTest, BindsToAStreamOrAnArchiveMadeElsewhere)
{
    TMemoryStream stream;
    stream.LoadFromFile(folder.Name("Data.pak"));
    // Binding to a stream reads the archive from memory; no pack file is opened.
    ASSERT_TRUE(man.InitPack(&stream));
    EXPECT_TRUE(man.FileIsExist("script.dat"));

    auto pack = std::make_unique<TXePack>(nullptr);
    ASSERT_TRUE(pack->LoadPack(folder.Name("Data.pak").c_str()));
    // The archive belongs to the caller; the manager only refers to it.
    ASSERT_TRUE(man.InitPack(pack.get()));
    EXPECT_TRUE(man.FileIsExist("title.png"));
    pack.reset(); // destroyed elsewhere: the manager lets go of it
    // After the archive is destroyed, the manager reports no pack, and opens and lookups through
    // it fail.
    EXPECT_FALSE(man.ChkIsPack());
    EXPECT_EQ(man.Open("title.png"), nullptr);
    EXPECT_FALSE(man.FileIsExist("title.png"));
}

TEST_F(TFileManTest, FinishLeavesTheRecordOfOpenStreams)
{
    ASSERT_TRUE(man.InitPack(folder.Name("Data.pak")));
    TStream* stream = man.Open("title.png");
    ASSERT_NE(stream, nullptr);
    // Finish ends the pack binding but keeps the record of streams still open.
    man.Finish();
    EXPECT_FALSE(man.ChkIsPack());
    EXPECT_EQ(man.Pointers().size(), 1u);
    EXPECT_EQ(Contents(*stream), (Bytes{1, 2, 3})) << "a pack stream holds its own bytes";
    // Closing the stream after Finish still removes its record.
    man.Close(stream);
}

TEST(TFileMan, ReportsStreamsLeftOpenLastFirst)
{
    ScratchFolder folder;
    folder.Write("a.txt", {1});
    folder.Write("b.txt", {2});
    std::vector<std::string> errors;
    std::vector<TStream*> leftOpen;
    // Messages collects the texts shown to the user, such as the text of the exception thrown
    // below.
    Messages messages;
    {
        // The manager lives only in this block, so its destructor reports the streams left open
        // when the block ends.
        TFileMan man(nullptr);
        man.InitDir(folder.Name());
        man.OnError = [&](TObject*, const AnsiString& message) {
            errors.push_back(message);
            // The first report throws. The second report must still arrive, which shows the
            // destructor does not stop at a failing handler.
            if (errors.size() == 1)
                throw Exception("handler failed");
        };
        leftOpen.push_back(man.Open("a.txt"));
        leftOpen.push_back(man.Open("b.txt"));
        ASSERT_EQ(man.Pointers().size(), 2u);
    }
    ASSERT_EQ(errors.size(), 2u);
    // Reports run last-opened first: errors[0] names b.txt's stream and errors[1] names a.txt's.
    EXPECT_TRUE(HasAddress(errors[0], "NotClose " + Hex(leftOpen[1]) + ":Call(", ")")) << errors[0];
    EXPECT_TRUE(HasAddress(errors[1], "NotClose " + Hex(leftOpen[0]) + ":Call(", ")")) << errors[1];
    // The exception thrown by the handler is shown once, with its message.
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"handler failed"}));
    for (TStream* stream : leftOpen)
        delete stream; // the manager does not destroy what it reports
}
