// TScriptEngine: scene starts, the core operations, calls and returns, restoring a saved position,
// the run loop and the command slots, on scripts assembled from text and a recording screen.
#include "scenario/script/TScriptEngine.h"

#include "ScriptTestSupport.h"
#include "base/packs/TFileMan.h"
#include "base/packs/TXePack.h"
#include "scenario/ScenarioTestSupport.h"
#include "scenario/records/TGameState.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/records/TSystemState.h"
#include "shell/GameExceptions.h"
#include "shell/helpers/MissingFiles.h"

#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace ScriptTest;

namespace {

using Values = std::vector<std::int32_t>;

class TScriptEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(files_.InitDir(folder_.Name())); }

    // Assembles the text, writes its scripts and makes a new engine on them, so that each case
    // loads its rewritten scripts; a text with scene lines has its scene table written and read.
    void Load(const std::string& text)
    {
        const auto scenario = AssembleScenario(text);
        for (const auto& [number, bytes] : scenario.scripts)
            ScenarioTest::WriteBytes(folder_ / ScriptFile::FileName(number).c_str(), bytes);
        engine_ = NewEngine();
        if (scenario.sceneCount > 0) {
            ScenarioTest::WriteBytes(folder_ / "Scene.tbl", scenario.sceneTable);
            ASSERT_TRUE(engine_->LoadSceneTable());
        }
    }
    // Script 1, stamp 7, with `main` holding the code (and a halt), started as scene "s".
    void StartWith(const std::string& code, const std::string& before = "")
    {
        Load(".script 1\n.stamp 7\n.scene \"s\" main\n" + before + "\nmain:\n" + code + "\nhalt\n");
        ASSERT_TRUE(engine_->StartScene("s"));
    }
    std::uint32_t Entry(const char* label) const { return engine_->LabelEntry(*engine_->FindLabel(label)); }
    // The failure of script 1 at `pc`, and the engine's, as "pc: what" ("none" when it has none).
    static std::string Failure(std::uint32_t pc, const std::string& what) { return "1 " + std::to_string(pc) + ": " + what; }
    std::string Failed() const
    {
        const auto& failure = engine_->GetFailure();
        return failure ? std::to_string(failure->script) + " " + std::to_string(failure->pc) + ": " + failure->what : "none";
    }
    // The scripts' folder as the player's messages name it.
    std::string Folder() const { return FileSource(&files_); }
    std::vector<std::int32_t> Stack() const
    {
        TGameState copy = state_;
        copy.SetValueBase(0);
        std::vector<std::int32_t> values(static_cast<std::size_t>(copy.GetValueCount()));
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            *it = copy.PopValue();
        return values;
    }

    ScenarioTest::TempFolder folder_;
    TFileMan files_{nullptr};
    TGameState state_;
    TGameState sceneStart_;
    TSystemState system_;
    TReadMesTable readMes_;
    RecordingScreen screen_;
    std::unique_ptr<TScriptEngine> NewEngine()
    {
        return std::make_unique<TScriptEngine>(TScriptEngine::Context{files_, files_, state_, sceneStart_, system_, readMes_, screen_});
    }
    std::unique_ptr<TScriptEngine> engine_ = NewEngine();
};

TEST_F(TScriptEngineTest, CoreOperations)
{
    const struct {
        const char* code; // arguments are pushed first: "sub 5 3" is push 5, push 3, sub
        Values stack;
    } cases[] = {
        {"sub 5 3", {2}},
        {"lt 5 3", {0}},
        {"lt 3 5", {1}},
        {"le 3 3\nle 3 4\nle 4 3", {1, 1, 0}},
        {"gt 5 3\ngt 3 5", {1, 0}},
        {"ge 3 5\nge 5 5", {0, 1}},
        {"eq 4 4\neq 4 5", {1, 0}},
        {"ne 4 4\nne 4 5", {0, 1}},
        {"div 1 0", {-1}},
        {"div -1 0", {0}},
        {"mod 7 0", {0}},
        {"mod -7 2\ndiv -7 2", {-1, -3}},
        {"div -2147483648 -1\nmod 0x80000000 -1", {INT_MIN, 0}},
        {"add 0x7FFFFFFF 1\nsub -2147483648 1", {INT_MIN, INT_MAX}},
        {"mul 65536 65537\nmul -3 4", {65536, -12}},
        {"push 9\nand 0 5\nand 2 5", {9, 0, 1}},
        {"push 9\nor 0 5\nor 0 0", {9, 1, 0}},
        {"not 0\nnot 7", {1, 0}},
        {"dup 4", {4, 4}},
        {"swap 1 2", {2, 1}},
        {"over 1 2", {1, 1, 2}},
        {"swap2 1 2 3", {2, 1, 3}},
        {"drop 1 2\nnop", {1}},
        {"signbit -5\nsignbit 5", {INT_MIN, 0}},
        // jz over a push when 0; falls through to the next instruction otherwise; jnz likewise.
        {"push 0\njz @a\npush 8\n@a: push 1\njz @b\npush 8\n@b:", {8}},
        {"push 1\njnz @a\npush 8\n@a: push 0\njnz @b\npush 8\n@b:", {8}},
        // A countdown from 3: a backward jump.
        {"push 3\n@loop: sub 1\ndup\njnz @loop", {0}},
        {"jmp 12\npush 1\npush 2", {2}},
        // A jump into a push's operand runs the bytes there: 0x16 0x00 is an add.
        {"push 7\npush 8\njmp 10\npush 0x160000", {15}},
        {"setflag 3 1\ngetflag 3\nsetflag 600 1\ngetflag 600", {1, 0}},
        {"setvar 2 -9\ngetvar 2\nsetvar 64 5\ngetvar 64", {-9, 0}},
        {"setsysflag 63 7\ngetsysflag 63\ngetsysflag 64", {1, 0}},
        {"setsysvar 7 11\ngetsysvar 7\ngetsysvar 8", {11, 0}},
        {"getlocalflag 0\ngetlocalflag 99\ngetsubvar 0", {0, 0, 0}},
        {"setreg1 6\ngetreg1\ngetreg2", {6, 0}},
    };
    for (const auto& c : cases) {
        StartWith(c.code);
        EXPECT_TRUE(engine_->Run());
        EXPECT_EQ(Stack(), c.stack) << c.code;
    }
    EXPECT_TRUE(system_.GetSystemFlag(63));
    EXPECT_EQ(system_.GetSystemValue(7), 11);
}

TEST_F(TScriptEngineTest, UndefinedOpcodesAndUnderflowHaltWhereTheyStand)
{
    for (const int opcode : {7, 12, 13, 17, 18, 47, 49, 63, 167, 175, 176, 0xFFFF}) {
        StartWith("nop\n.opcode " + std::to_string(opcode) + "\npush 5");
        EXPECT_TRUE(engine_->Run()) << opcode;
        EXPECT_EQ(Failed(), Failure(Entry("main") + 2, "opcode " + std::to_string(opcode) + " is no instruction"));
        EXPECT_EQ(state_.GetPc(), Entry("main") + 2) << opcode;
        EXPECT_EQ(Stack(), Values{}) << opcode;
    }
    // A push whose operand the end of the code cuts short.
    Load(".script 1\n.scene \"s\" main\nmain:\nnop\n.bytes 1 0 5 0 0\n.runon\n");
    ASSERT_TRUE(engine_->StartScene("s"));
    EXPECT_TRUE(engine_->Run());
    EXPECT_EQ(Failed(), Failure(Entry("main") + 2, "the code ends inside the instruction"));
    EXPECT_EQ(state_.GetPc(), Entry("main") + 2);
    EXPECT_EQ(Stack(), Values{});
    StartWith("add 1");
    EXPECT_TRUE(engine_->Run());
    EXPECT_EQ(Failed(), Failure(Entry("main") + 6, "the instruction \"add\" failed"));
    EXPECT_EQ(state_.GetPc(), Entry("main") + 6);
}

TEST_F(TScriptEngineTest, StackChecksHoldInRunsOfInstructions)
{
    std::string full;
    for (int i = 0; i < TGameState::StackSize; ++i)
        full += "push 1\n";
    const std::uint32_t fullAt = TGameState::StackSize * 6;
    // The instruction that does not fit is not started: it halts the script where it stands.
    const struct {
        const char* what;
        std::string code;
        std::uint32_t at;
        std::int32_t count;
    } cases[] = {
        {"a push past 256 values", full + "push 1", fullAt, 256},
        {"dup on a full stack", full + "dup", fullAt, 256},
        {"over on a full stack", full + "over", fullAt, 256},
        {"add on an empty stack", "add", 0, 0},
        {"swap with one value", "push 1\nswap", 6, 1},
        {"swap2 with two values", "push 1\npush 2\nswap2", 12, 2},
        {"jnz on an empty stack", "jnz @next\n@next:", 0, 0},
    };
    for (const auto& c : cases) {
        StartWith(c.code);
        EXPECT_TRUE(engine_->Run()) << c.what;
        ASSERT_TRUE(engine_->GetFailure()) << c.what;
        EXPECT_EQ(engine_->GetFailure()->pc, Entry("main") + c.at) << c.what;
        EXPECT_EQ(state_.GetPc(), Entry("main") + c.at) << c.what;
        EXPECT_EQ(state_.GetValueCount(), c.count) << c.what;
    }
    // Pops stop at the value base of a saved position.
    StartWith("drop");
    state_.PushValue(7);
    state_.SetValueBase(1);
    EXPECT_TRUE(engine_->Run());
    EXPECT_EQ(Failed(), Failure(Entry("main"), "the instruction \"drop\" failed"));
    EXPECT_EQ(state_.GetPc(), Entry("main"));
    EXPECT_EQ(state_.GetValueCount(), 1);
}

// A jump that would leave the code, forwards, to just past its end or wrapping below its start, is
// not taken: the script fails at the jump. One not taken, or one to the last instruction, is no
// failure.
TEST_F(TScriptEngineTest, AJumpOutOfTheCodeFailsWhereItStands)
{
    const struct {
        std::string code;
        std::uint32_t at;     // the jump's offset from main
        std::int32_t operand; // relative to the jump
        Values stack;         // left where the jump stands
    } cases[] = {
        {"jmp 1000", 0, 1000, {}},
        {"jmp -1000000", 0, -1'000'000, {}},
        {"push 0\njz 8", 6, 8, {0}}, // the jump, then the halt the text ends with: 8 is the end
        {"push 5\njnz -1000", 6, -1000, {5}},
        {"push 1\npush 2\njmp 9000", 12, 9000, {1, 2}},
    };
    for (const auto& c : cases) {
        StartWith(c.code);
        const std::uint32_t jump = Entry("main") + c.at;
        EXPECT_TRUE(engine_->Run()) << c.code;
        EXPECT_EQ(Failed(), Failure(jump, "the jump leads to " + std::to_string(jump + static_cast<std::uint32_t>(c.operand)) +
                                              ", outside the code"))
            << c.code;
        EXPECT_EQ(state_.GetPc(), jump) << c.code;
        EXPECT_EQ(Stack(), c.stack) << c.code;
    }
    for (const char* code : {"push 1\njz 1000", "push 0\njnz -1000000", "jmp 6"}) {
        StartWith(code);
        EXPECT_TRUE(engine_->Run()) << code;
        EXPECT_EQ(Failed(), "none") << code;
    }
}

TEST_F(TScriptEngineTest, TheStepBoundCountsEveryInstruction)
{
    static_assert(TScriptEngine::StepBound == 1'000'000);
    // The push of 0 and 333,333 turns of three make the first run's million; the second run's
    // million is 333,333 turns and one push.
    StartWith("push 0\n@turn: push 1\nadd\njmp @turn");
    EXPECT_FALSE(engine_->Run());
    EXPECT_EQ(Stack(), Values{333'333});
    EXPECT_EQ(state_.GetPc(), Entry("main") + 6);
    EXPECT_FALSE(engine_->Run());
    EXPECT_EQ(Stack(), (Values{666'666, 1}));
}

TEST_F(TScriptEngineTest, StringOperands)
{
    StartWith("setname 3 \"second\"", ".string \"first\"");
    EXPECT_TRUE(engine_->Run());
    EXPECT_EQ(state_.GetNameText(3), "second");
    EXPECT_EQ(engine_->GetStringOperand(0), "");
    EXPECT_EQ(engine_->GetStringOperand(1), "first");
    EXPECT_EQ(engine_->GetStringOperand(INT_MIN | 3), "second");
    EXPECT_EQ(engine_->GetStringOperand(INT_MIN | 99), "");
    EXPECT_THROW(engine_->GetStringOperand(3), EGameErr);
}

TEST_F(TScriptEngineTest, SceneStartSetsTheRegistersAndCalendar)
{
    Load(R"(
        .script 1
        .stamp 7
        .scene "dated" b start 402 1230 limit 405 1800
        .scene "none" none start 0 1500
        .scene "gone" 9 0
        a: halt
        b: halt
    )");
    state_.SetVar(1, 5);
    state_.PushValue(3);
    state_.SetFrameWord1(4);
    state_.SetHalt(true);
    ASSERT_TRUE(engine_->StartScene("dated"));
    EXPECT_EQ(sceneStart_.GetVar(1), 5);
    EXPECT_EQ(sceneStart_.GetValueCount(), 1);
    EXPECT_EQ(state_.GetSceneName(), "dated");
    EXPECT_EQ(state_.GetPc(), Entry("b"));
    EXPECT_EQ(state_.GetScriptStamp(), 7u);
    EXPECT_FALSE(state_.GetHalt());
    EXPECT_EQ(state_.GetValueCount(), 0);
    EXPECT_EQ(state_.GetFrameWord1(), 0);
    EXPECT_EQ(state_.GetMonth() * 100 + state_.GetDay(), 402);
    EXPECT_EQ(state_.GetHour() * 100 + state_.GetMinute(), 1230);
    EXPECT_TRUE(state_.HasLimit());

    // Start date 0 keeps the clock even with a start time; no limit date clears the limit.
    ASSERT_TRUE(engine_->StartScene("none"));
    EXPECT_EQ(state_.GetHour() * 100 + state_.GetMinute(), 1230);
    EXPECT_FALSE(state_.HasLimit());
    EXPECT_EQ(state_.GetPc(), ScriptFile::NoEntry);
    EXPECT_TRUE(engine_->Run());

    EXPECT_FALSE(engine_->StartScene("missing"));
    EXPECT_FALSE(engine_->StartScene("gone"));
    state_.SetVar(1, 6);
    EXPECT_FALSE(engine_->StartScene(std::string(64, 'n')));
    EXPECT_EQ(sceneStart_.GetVar(1), 5) << "a long name is refused before the snapshot";
}

TEST_F(TScriptEngineTest, CallsLeaveOneValueAndKeepTheBase)
{
    Load(R"(
        .script 1
        .scene "s" main
        none: ret
        three:
            push 1
            push 2
            push 3
            ret
        eats:           ; drops a value of its caller: a call never sets the base
            drop
            ret
        main:
            push 9
            call none
            call three
            push 4
            call "::eats"
            getreg1
    )");
    ASSERT_TRUE(engine_->StartScene("s"));
    state_.SetFrameWord1(77);
    EXPECT_TRUE(engine_->Run());
    EXPECT_EQ(Stack(), (Values{9, 0, 3, 4, 0, 77})) << "the return restores the caller's count";
    EXPECT_EQ(state_.GetFrameCount(), 0);
    EXPECT_EQ(state_.GetValueBase(), 0);
}

// The caller pushes 9 and 4, then calls `f`: the return sets the caller's count back and pushes the
// callee's topmost value above it, or 0.
TEST_F(TScriptEngineTest, AReturnRestoresTheCallersCountAndPushesOneResult)
{
    const struct {
        const char* callee;
        Values stack;
    } cases[] = {
        {"", {9, 4, 0}},
        {"push 1\npush 2\npush 3", {9, 4, 3}},
        {"drop", {9, 4, 0}},
        {"drop\ndrop", {9, 4, 0}},
        {"drop\npush 5", {9, 5, 0}},
        {"drop\npush 5\npush 6", {9, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callee);
        StartWith("push 9\npush 4\ncall f", std::string("f:\n") + c.callee + "\nret\n");
        EXPECT_TRUE(engine_->Run());
        EXPECT_EQ(Stack(), c.stack);
        EXPECT_EQ(state_.GetValueBase(), 0);
    }
}

TEST_F(TScriptEngineTest, NestingAndStackLimits)
{
    std::string main;
    for (int i = 0; i < 255; ++i)
        main += "push " + std::to_string(i) + "\n";
    Load(".script 1\n.scene \"s\" main\n.scene \"deep\" deep\ndeep: call deep\nfull: push 6\nret\nmain:\n" + main + "call full\n");
    ASSERT_TRUE(engine_->StartScene("s"));
    EXPECT_TRUE(engine_->Run());
    EXPECT_EQ(state_.GetValueCount(), 256);
    EXPECT_EQ(state_.PeekValue(), 6);

    ASSERT_TRUE(engine_->StartScene("deep"));
    EXPECT_TRUE(engine_->Run());
    EXPECT_EQ(state_.GetFrameCount(), 64) << "the 65th call fails and halts";
    EXPECT_EQ(Failed(), Failure(Entry("deep") + 6, "the instruction \"call\" failed"));
}

TEST_F(TScriptEngineTest, CrossScriptCallsAndBadTargetsHalt)
{
    const std::string far = ".script 2\n.stamp 22\nx: halt\nfar:\npush 42\nret\n";
    // Each call that cannot be made fails, and says why.
    const std::string folder = Folder();
    const struct {
        const char* what;
        const char* target;
        bool returns;
        std::string failure; // none when the call returns
    } cases[] = {
        {"lower case", "\"scr00002::far\"", true, "none"},
        {"capitals", "\"SCR2::far\"", true, "none"},
        {"letter after scr", "\"scr2x::far\"", false, "the call leads to \"scr2x::far\", which names no script and label"},
        {"no script digits", "\"scr::far\"", false, "the call leads to \"scr::far\", which names no script and label"},
        {"number too large", "\"scr65536::far\"", false, "the call leads to \"scr65536::far\", which names no script and label"},
        {"no separator", "\"scr00002far\"", false, "the call leads to \"scr00002far\", which names no script and label"},
        {"missing script", "\"scr00003::far\"", false,
         "the call leads to \"scr00003::far\", but the script \"scr00003.dvo\" is missing from \"" + folder + "\""},
        {"missing label", "\"scr00002::near\"", false, "the call leads to \"scr00002::near\", a label its script does not have"},
        {"unknown kind", "target(3, \"scr00002::far\")", false, "the call's target record is of the unknown kind 3"},
        // Records outside the table, and a kind 1 record where no block starts.
        {"offset -1", "-1", false, "the call names the target record at -1, which the script does not have"},
        {"offset inside a record", "7", false, "the call names the target record at 7, which the script does not have"},
        {"offset at the table's end", "8", false, "the call names the target record at 8, which the script does not have"},
        {"offset far past the table", "1000", false, "the call names the target record at 1000, which the script does not have"},
        {"no block at the offset", "target(1, 3)", false, "the call leads to no block of the script"},
    };
    for (const auto& c : cases) {
        Load(far + ".script 1\n.scene \"s\" main\n.target 2 \"pad\"\nmain:\ncall " + c.target + "\n");
        ASSERT_TRUE(engine_->StartScene("s"));
        state_.SetFrameWord1(5);
        const std::uint32_t main = Entry("main");
        EXPECT_TRUE(engine_->Run());
        EXPECT_EQ(Failed(), c.returns ? "none" : Failure(main + 6, c.failure)) << c.what;
        EXPECT_EQ(state_.GetValueCount() == 1 && state_.PeekValue() == 42, c.returns) << c.what;
        if (c.returns) {
            EXPECT_EQ(state_.GetScriptNumber(), 1) << c.what;
            EXPECT_EQ(engine_->LoadedScript(), 1) << c.what;
            EXPECT_EQ(state_.GetPc(), main + 8 + 2) << c.what;
        } else {
            // A call text that fails halts with the call's frame pushed; a bad record before it.
            EXPECT_EQ(state_.GetPc(), main + 8) << c.what;
            EXPECT_EQ(state_.GetFrameCount(), c.target[0] == '"' ? 1 : 0) << c.what;
            if (state_.GetFrameCount() == 1) {
                EXPECT_EQ(state_.GetFrame(0).FReturnPc, main + 8) << c.what;
                EXPECT_EQ(state_.GetFrame(0).FFrameWord1, 5) << c.what;
                EXPECT_EQ(state_.GetFrameWord1(), 0) << c.what;
            }
        }
    }
}

// A return into a script whose file went away since the call fails at the return, in the callee.
TEST_F(TScriptEngineTest, AReturnIntoAScriptThatIsGoneFails)
{
    Load(".script 2\nfar:\npush 42\nret\n.script 1\n.scene \"s\" main\nmain:\ncall \"scr2::far\"\n");
    ASSERT_TRUE(engine_->StartScene("s"));
    std::filesystem::remove(folder_ / ScriptFile::FileName(1).c_str());
    EXPECT_TRUE(engine_->Run());
    ASSERT_TRUE(engine_->GetFailure());
    EXPECT_EQ(engine_->GetFailure()->script, 2);
    EXPECT_EQ(engine_->GetFailure()->what,
              "the return cannot lead back: the script \"scr00001.dvo\" is missing from \"" + Folder() + "\"");
}

TEST_F(TScriptEngineTest, SceneStartInstructionRebuildsAndContinues)
{
    Load(R"(
        .script 1
        .scene "s" main
        .scene "next" next
        main:
            scene "next"
            halt
        next:
            push 5
            scene "missing"
            push 6
    )");
    ASSERT_TRUE(engine_->StartScene("s"));
    EXPECT_TRUE(engine_->Run());
    EXPECT_EQ(screen_.rebuilds, 1);
    EXPECT_EQ(state_.GetSceneName(), "next");
    EXPECT_EQ(Stack(), Values{5});
    EXPECT_EQ(Failed(), Failure(Entry("next") + 6 + 6, "the scene \"missing\" cannot start: the scene table \"Scene.tbl\" in \"" +
                                                           Folder() + "\" does not have it"));
    // The next scene start clears the failure.
    ASSERT_TRUE(engine_->StartScene("s"));
    EXPECT_EQ(Failed(), "none");
}

// A scene that cannot start says why in the player's words: the scene the table lacks, or the
// script file that is missing or damaged, with its folder and what is wrong with it; a restore or
// resume whose script went bad since says the same. Each success clears the fault.
TEST_F(TScriptEngineTest, WhatKeepsASceneFromStartingIsNamed)
{
    // Code alone after the header, longer than the header, so that half the file cuts into the code.
    std::string text = ".script 1\n.scene \"s\" main\nmain:\n";
    for (int i = 0; i < 20; ++i)
        text += "push " + std::to_string(i) + "\n";
    text += "clickwait\nhalt\n";
    Load(text);
    const auto file = folder_ / ScriptFile::FileName(1).c_str();
    const Bytes good = ScenarioTest::ReadBytes(file);
    const std::size_t code = good[32] | good[33] << 8;
    ASSERT_EQ(good.size(), ScriptFile::HeaderSize + code) << "a script of its header and its code";
    ASSERT_GT(good.size() / 2, ScriptFile::HeaderSize);
    const std::string half = std::to_string(good.size() / 2);
    const std::string damaged = "the script \"scr00001.dvo\" in \"" + Folder() + "\" is damaged (";
    const struct {
        const char* what;
        std::function<void()> damage;
        const char* scene;
        std::string fault;
        bool replays; // a restore: the header's stamp no longer reads, so the scene starts again
    } cases[] = {
        {"no such scene", [] {}, "nosuch", "the scene table \"Scene.tbl\" in \"" + Folder() + "\" does not have it", false},
        {"missing", [&] { std::filesystem::remove(file); }, "s",
         "the script \"scr00001.dvo\" is missing from \"" + Folder() + "\"", true},
        {"cut in half", [&] { ScenarioTest::WriteBytes(file, Bytes(good.begin(), good.begin() + good.size() / 2)); }, "s",
         damaged + "its code section of " + std::to_string(code) + " bytes at offset 64 runs past the end of the " + half +
             "-byte file)",
         false},
        {"shorter than a header", [&] { ScenarioTest::WriteBytes(file, Bytes(good.begin(), good.begin() + 10)); }, "s",
         damaged + "it is shorter than a script's header of 64 bytes)", true},
        {"another script's header",
         [&] {
             Bytes other = good;
             Set32(other, 8, 2);
             ScenarioTest::WriteBytes(file, other);
         },
         "s", damaged + "its header names the script 2)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(text);
        ASSERT_TRUE(engine_->StartScene("s"));
        EXPECT_EQ(engine_->LoadFault(), "");
        const TGameState saved = state_;
        const TGameState savedStart = sceneStart_;
        c.damage();
        engine_ = NewEngine();
        ASSERT_TRUE(engine_->LoadSceneTable());
        EXPECT_FALSE(engine_->StartScene(c.scene));
        EXPECT_EQ(engine_->LoadFault(), c.fault);
        if (std::string(c.scene) != "s")
            continue;
        state_ = saved;
        EXPECT_FALSE(engine_->Resume());
        EXPECT_EQ(engine_->LoadFault(), c.fault) << "the resume";
        EXPECT_TRUE(state_.GetHalt()) << "the resume";
        state_ = saved;
        sceneStart_ = savedStart;
        EXPECT_FALSE(engine_->RestoreState());
        EXPECT_EQ(engine_->LoadFault(), (c.replays ? "its scene \"s\" cannot start again: " : "") + c.fault) << "the restore";
        EXPECT_TRUE(state_.GetHalt()) << "no code runs at a position whose script is gone";
    }
    Load(text);
    ASSERT_TRUE(engine_->StartScene("s"));
    EXPECT_EQ(engine_->LoadFault(), "");
}

// Scripts from a pack that is there and does not open (cut in half): what the scenario cannot have
// is blamed on that pack, with what is wrong with it, not on the folder the game falls back to;
// a folder that is there and lacks the file is named too.
TEST_F(TScriptEngineTest, WhatAPackThatDoesNotOpenKeepsFromTheScenarioNamesThePack)
{
    const auto scenario = AssembleScenario(".script 1\n.scene \"s\" main\nmain:\nhalt\n");
    const auto packed = folder_ / "packed";
    std::filesystem::create_directory(packed);
    ScenarioTest::WriteBytes(packed / "Scene.tbl", scenario.sceneTable);
    ScenarioTest::WriteBytes(packed / "scr00001.dvo", scenario.scripts.at(1));
    const AnsiString pack = folder_.Name() + "Script.pak";
    {
        TXePack writer(nullptr);
        writer.SetReadOnly(false);
        ASSERT_TRUE(writer.NewPack(pack.c_str()));
        for (const char* name : {"Scene.tbl", "scr00001.dvo"})
            ASSERT_TRUE(writer.AddFile(name, (folder_.Name() + "packed\\" + name).c_str(), 0, false));
        ASSERT_TRUE(writer.EndPack());
    }
    Bytes whole = ScenarioTest::ReadBytes(folder_ / "Script.pak");
    whole.resize(whole.size() / 2);
    ScenarioTest::WriteBytes(folder_ / "Script.pak", whole);

    TXePack probe(nullptr);
    ASSERT_FALSE(probe.LoadPack(pack.c_str()));
    const std::string damaged = "the pack \"" + Folder() + "/Script.pak\" " + probe.LoadFault();

    // Alone: the scene table, the first file the scenario asks for, names the pack.
    TFileMan scripts(nullptr);
    ASSERT_FALSE(scripts.InitPack(pack));
    scripts.InitDir(folder_.Name() + "Script_Pak");
    auto engine = std::make_unique<TScriptEngine>(
        TScriptEngine::Context{scripts, scripts, state_, sceneStart_, system_, readMes_, screen_});
    try {
        engine->LoadSceneTable();
        ADD_FAILURE() << "a scene table from a pack that does not open";
    } catch (const EGameErr& error) {
        EXPECT_EQ(error.FileFault(), "the scene table \"Scene.tbl\" cannot be read: " + damaged);
    }

    // With a folder in its place that holds the table alone: the script is missing from it.
    std::filesystem::create_directory(folder_ / "Script_Pak");
    ScenarioTest::WriteBytes(folder_ / "Script_Pak" / "Scene.tbl", scenario.sceneTable);
    ASSERT_FALSE(scripts.InitPack(pack));
    scripts.InitDir(folder_.Name() + "Script_Pak");
    engine = std::make_unique<TScriptEngine>(
        TScriptEngine::Context{scripts, scripts, state_, sceneStart_, system_, readMes_, screen_});
    ASSERT_TRUE(engine->LoadSceneTable());
    EXPECT_FALSE(engine->StartScene("s"));
    EXPECT_EQ(engine->LoadFault(),
              "the script \"scr00001.dvo\" is missing from \"" + Folder() + "/Script_Pak\", and " + damaged);
}

TEST_F(TScriptEngineTest, RestoreContinuesOrReplaysTheScene)
{
    Load(".script 1\n.stamp 100\n.scene \"s\" main\nmain:\npush 1\nclickwait\npush 2\nclickwait\n");
    ASSERT_TRUE(engine_->StartScene("s"));
    EXPECT_FALSE(engine_->Run());
    const TGameState saved = state_;
    const TGameState savedStart = sceneStart_;

    EXPECT_FALSE(engine_->Run());
    state_ = saved;
    ASSERT_TRUE(engine_->RestoreState());
    EXPECT_EQ(state_.GetPc(), saved.GetPc());
    EXPECT_EQ(Stack(), Values{1});

    Load(".script 1\n.stamp 101\n.scene \"s\" main\nmain: push 3\n");
    state_ = saved;
    sceneStart_ = savedStart;
    ASSERT_TRUE(engine_->RestoreState());
    EXPECT_EQ(state_.GetPc(), Entry("main"));
    EXPECT_EQ(state_.GetScriptStamp(), 101u);
    EXPECT_EQ(state_.GetValueCount(), 0);
}

// A load whose scene is gone from the table: the snapshot's position (script 1, at its scene
// instruction) must not run on the script the engine still holds (script 2 of the in-game load).
TEST_F(TScriptEngineTest, AFailedReplayHaltsAndRunsNoOtherScriptsCode)
{
    const std::string first = ".script 1\n.stamp 1\n.scene \"a\" a\na:\nscene \"b\"\nhalt\n";
    const std::string second = "b:\npush 0\npush 0\nclickwait\n";
    Load(first + ".scene \"b\" 2 b\n.script 2\n.stamp 20\n" + second);
    ASSERT_TRUE(engine_->StartScene("a"));
    EXPECT_FALSE(engine_->Run());
    ASSERT_EQ(state_.GetSceneName(), "b");
    ASSERT_FALSE(sceneStart_.GetHalt());
    const TGameState saved = state_;
    const TGameState savedStart = sceneStart_;

    Load(first + ".script 2\n.stamp 21\n" + second);
    ASSERT_TRUE(engine_->LoadScript(2));
    state_ = saved;
    sceneStart_ = savedStart;
    state_.SetGameMode(1);
    EXPECT_FALSE(engine_->RestoreState());
    EXPECT_TRUE(state_.GetHalt());
    EXPECT_FALSE(state_.GetStop());
    EXPECT_EQ(state_.GetGameMode(), 0);
    screen_.Take();
    EXPECT_TRUE(engine_->Run());
    EXPECT_EQ(screen_.Take(), std::vector<std::string>{});
    EXPECT_EQ(state_.GetValueCount(), 0);
}

TEST_F(TScriptEngineTest, RestoreChecksTheStampOfEveryCallFrame)
{
    const std::string caller = ".script 1\n.stamp 1\n.scene \"s\" main\nmain:\ncall \"scr2::sub\"\nhalt\n";
    Load(caller + ".script 2\n.stamp 20\nsub:\npush 1\nclickwait\nret\n");
    ASSERT_TRUE(engine_->StartScene("s"));
    EXPECT_FALSE(engine_->Run());
    ASSERT_EQ(state_.GetFrameCount(), 1);
    const TGameState saved = state_;
    const TGameState savedStart = sceneStart_;

    // Every stamp matches: the position holds, its call frame too.
    state_ = saved;
    ASSERT_TRUE(engine_->RestoreState());
    EXPECT_EQ(state_.GetFrameCount(), 1);

    // The caller of the frame was rebuilt: the scene replays from its start.
    Load(".script 1\n.stamp 2\n.scene \"s\" main\nmain:\ncall \"scr2::sub\"\nhalt\n.script 2\n.stamp 20\nsub:\npush 1\nclickwait\nret\n");
    state_ = saved;
    sceneStart_ = savedStart;
    ASSERT_TRUE(engine_->RestoreState());
    EXPECT_EQ(state_.GetFrameCount(), 0);
    EXPECT_EQ(state_.GetPc(), Entry("main"));
}

TEST_F(TScriptEngineTest, StampsLoadsAndChoices)
{
    Load(".script 5\n.stamp 0xFFFFFFFF\nmain: halt\n");
    EXPECT_EQ(engine_->GetScriptStamp(5), 0xFFFFFFFFu);
    EXPECT_EQ(engine_->GetScriptStamp(6), std::nullopt);
    EXPECT_EQ(engine_->GetScriptStamp(-1), std::nullopt);
    ASSERT_TRUE(engine_->LoadScript(5));
    std::filesystem::remove(folder_ / "scr00005.dvo");
    EXPECT_TRUE(engine_->LoadScript(5)) << "the loaded script is not reopened";
    EXPECT_TRUE(files_.Pointers().empty());

    state_.SetGameMode(3);
    state_.SetStop(true);
    EXPECT_FALSE(engine_->Run());
    EXPECT_EQ(state_.GetGameMode(), 3);
    engine_->SetChoice(2);
    EXPECT_FALSE(state_.GetStop());
    EXPECT_EQ(state_.PeekValue(), 2);
    engine_->SetChoice(4);
    EXPECT_EQ(state_.GetValueCount(), 1);
}

TEST_F(TScriptEngineTest, CommandsGoToTheScreenAndTheBoundGivesTheFrameBack)
{
    StartWith("clickwait\nautosave\n@spin: jmp @spin");
    EXPECT_FALSE(engine_->Run());
    EXPECT_EQ(screen_.Take(), std::vector<std::string>{"WaitClick"});
    EXPECT_FALSE(engine_->Run()) << "a loop that never yields ends the run at the bound";
    EXPECT_EQ(screen_.autoSaves, 1);
    EXPECT_FALSE(state_.GetHalt());
    EXPECT_FALSE(engine_->Run());
    EXPECT_TRUE(screen_.Take().empty());
    EXPECT_EQ(screen_.autoSaves, 1);
}

} // namespace
