// ScriptFile: the sections of a good script, its labels, strings and targets, and every fault of the
// header and sections failing the read.
#include "scenario/script/ScriptFile.h"

#include "ScriptTestSupport.h"
#include "platform/classes/Stream.h"

#include <gtest/gtest.h>

using namespace ScriptTest;

namespace {

// Hands the bytes to ScriptFile::Read through an in-memory stream, along with the script number
// the header must name.
bool ReadScript(ScriptFile& script, const Bytes& bytes, std::int32_t number)
{
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    return script.Read(stream, number);
}

// Blocks "main" at 0 (entry 15) and "sub" at 23 (entry 37); strings "hello" and ""; a kind 1
// record at 0 and a kind 2 record at 8.
Bytes Sample()
{
    return Assemble(R"(
        .script 12
        .stamp 0xABCD
        .string "hello"
        .string ""
        .target 1 sub
        .target 2 "scr00003::go"
        main:
            push 5
            halt
        sub:
            ret
    )");
}

TEST(ScriptFileTest, ReadsLabelsStringsAndTargets)
{
    ScriptFile script;
    ASSERT_TRUE(ReadScript(script, Sample(), 12));
    EXPECT_EQ(script.Number(), 12);
    EXPECT_EQ(script.Stamp(), 0xABCDu);
    EXPECT_EQ(script.FindLabel("sub"), 23u);
    EXPECT_EQ(script.FindLabel("none"), std::nullopt);
    // LabelEntry takes a block's offset in the code; 24, one past the start of "sub", and NoBlock
    // both give NoEntry.
    EXPECT_EQ(script.LabelEntry(23), 37u);
    EXPECT_EQ(script.LabelEntry(0), 15u);
    EXPECT_EQ(script.LabelEntry(ScriptFile::NoBlock), ScriptFile::NoEntry);
    EXPECT_EQ(script.LabelEntry(24), ScriptFile::NoEntry);
    // Strings are numbered from 1: number 0 and any past the count give nullptr, while the empty
    // string still reads as "".
    EXPECT_STREQ(script.String(1), "hello");
    EXPECT_STREQ(script.String(2), "");
    EXPECT_EQ(script.String(0), nullptr);
    EXPECT_EQ(script.String(3), nullptr);
    // TargetAt takes a byte offset into the target table, where the sample's two records start at
    // 0 and 8.
    const auto call = script.TargetAt(0);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->kind, 1);
    EXPECT_EQ(call->block, 23u);
    const auto other = script.TargetAt(8);
    ASSERT_TRUE(other && other->text);
    EXPECT_EQ(*other->text, "scr00003::go");
    EXPECT_FALSE(script.TargetAt(8 + 4 + 13 - 3)); // its kind would run past the table
}

TEST(ScriptFileTest, EmptySectionsLoad)
{
    ScriptFile script;
    ASSERT_TRUE(ReadScript(script, Assemble(".script 0\nmain: halt"), 0));
    EXPECT_EQ(script.StringCount(), 0u);
    EXPECT_FALSE(script.TargetAt(0));
}

// Every fault fails the read, and the read says what it found wrong, in the player's words.
TEST(ScriptFileTest, EveryFaultFailsTheReadAndSaysWhy)
{
    const Bytes good = Sample();
    // The code section starts right after the 64-byte header, and the sample's string section is
    // its last 11 bytes, so `strings` is where its first string's length lies.
    const std::uint32_t code = 64, strings = static_cast<std::uint32_t>(good.size()) - 11;
    const std::string size = std::to_string(good.size());
    // Header fields patched by offset: 8 the script number, 28 and 32 the code's offset and size,
    // 36 the label count, 44 the target table's size, 56 the string section's size and 60 the
    // string count; 0xFFFFFFF0 plus 39 wraps past 2^32 and must still count as past the end.
    const struct {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        std::string fault;
    } cases[] = {
        {"another script number", 8, 13, "its header names the script 13"},
        {"code past the file", 32, 0x10000, "its code section of 65536 bytes at offset 64 runs past the end of the " + size + "-byte file"},
        {"code offset past the file", 28, 0xFFFFFFF0,
         "its code section of 39 bytes at offset 4294967280 runs past the end of the " + size + "-byte file"},
        {"targets past the file", 44, 1000, "its target table of 1000 bytes at offset 103 runs past the end of the " + size + "-byte file"},
        {"strings past the file", 56, 1000,
         "its string section of 1000 bytes at offset " + std::to_string(strings) + " runs past the end of the " + size + "-byte file"},
        {"more labels than blocks", 36, 3, "its code section ends before labelled block 3 of the 3 its header counts"},
        {"block size past the code", code, 1000, "its labelled block 1 runs past the end of its code section"},
        {"block size below its header", code, 9, "its labelled block 1 is smaller than its own name field"},
        {"name field past its block", code + 4, 200, "its labelled block 1 is smaller than its own name field"},
        {"name not terminated", code + 4, 2, "the name of its labelled block 1 does not end inside its name field"},
        {"more strings than records", 60, 3, "its string section ends before string 3 of the 3 its header counts"},
        {"string length past the section", strings, 100, "its string 1 runs past the end of its string section"},
        {"string length below its header", strings, 2, "its string 1 is too short to hold its text's end"},
    };
    for (const auto& c : cases) {
        Bytes bad = good;
        // The string length and the name field cases write a single byte at their offset; every
        // other case overwrites a 32-bit word.
        if (c.offset == strings)
            bad[c.offset] = static_cast<unsigned char>(c.value); // a u16 length
        else if (c.offset == code + 4)
            bad[c.offset] = static_cast<unsigned char>(c.value);
        else
            Set32(bad, c.offset, c.value);
        ScriptFile script;
        EXPECT_FALSE(ReadScript(script, bad, 12)) << c.what;
        // A failed read leaves the script unloaded and keeps its reason in Fault.
        EXPECT_FALSE(script.IsLoaded()) << c.what;
        EXPECT_EQ(script.Fault(), c.fault) << c.what;
    }
    // One ScriptFile is reused across reads, so the last, successful read must clear the fault the
    // failures left.
    ScriptFile script;
    // Sixty-three bytes are one short of the header.
    EXPECT_FALSE(ReadScript(script, Bytes(good.begin(), good.begin() + 63), 12)) << "short header";
    EXPECT_EQ(script.Fault(), "it is shorter than a script's header of 64 bytes");
    EXPECT_FALSE(ReadScript(script, good, -1)) << "negative number";
    EXPECT_EQ(script.Fault(), "no script has a negative number");
    EXPECT_TRUE(ReadScript(script, good, 12));
    EXPECT_EQ(script.Fault(), "") << "a read that succeeds has no fault";
}

TEST(ScriptFileTest, StampNeedsAWholeHeaderNamingTheScript)
{
    const Bytes good = Sample();
    TMemoryStream stream;
    stream.Write(good.data(), static_cast<int>(good.size()));
    // ReadStamp needs a whole 64-byte header that names the given number; a wrong number or a
    // short stream gives nullopt, not a stamp.
    EXPECT_EQ(ScriptFile::ReadStamp(stream, 12), 0xABCDu);
    EXPECT_EQ(ScriptFile::ReadStamp(stream, 11), std::nullopt);
    TMemoryStream shortStream;
    shortStream.Write(good.data(), 63);
    EXPECT_EQ(ScriptFile::ReadStamp(shortStream, 12), std::nullopt);
    // FileName pads the number to five digits: 42 gives "scr00042.dvo".
    EXPECT_EQ(ScriptFile::FileName(42), "scr00042.dvo");
}

} // namespace
