// Writes the script fuzz targets' seeds (compiled scripts numbered 1 whose first block is scene
// "s", scene tables, and both behind the table's length) into the folder named by XE_FUZZ_SEEDS,
// as fuzz/seeds/<reader>/ holds them; skipped when it is not set.
#include "ScriptTestSupport.h"
#include "scenario/ScenarioTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

using namespace ScriptTest;

namespace {

// Each seed is a script 1 whose scene "s" starts at main. "loop" leaves 10 + 9 + ... + 1 = 55 in
// variable 0, then meets arithmetic edges such as INT_MIN / -1 and mod by 0. "calls" ends in
// "deep", which calls itself until the call depth runs out. "scenes" leads to a scene the table
// lacks, and "limits" adds days under the scenes' start and limit dates.
const struct {
    const char* name;
    const char* text;
} kSeeds[] = {
    {"loop", R"(
        .script 1
        .scene "s" main
        main:
            setvar 0 0
            push 10
        @turn:              ; variable 0 += n, for n = 10 down to 1
            dup
            getvar 0
            add
            push 0
            swap
            setvar
            sub 1
            dup
            jnz @turn
            drop
            setflag 3 1
            mul 65536 65537
            div -2147483648 -1
            mod 7 0
            signbit -5
            and 1 0
            or 0 2
            ge 3 3
            ne 4 5
            getsysflag 63
            setsysvar 7 11
            getsysvar 7
            getlocalflag 2
            getsubvar 1
    )"},
    {"calls", R"(
        .script 1
        .scene "s" main
        main:
            setname 2 "hero"
            message "Hello, %n2."
            push 9
            call sub
            call "::sub"
            call "scr1::three"
            setreg1 5
            call deep
            getreg1
            halt
        sub:
            getreg2
            ret
        three:
            push 1
            push 2
            push 3
            ret
        deep:
            call deep
    )"},
    {"scenes", R"(
        .script 1
        .scene "s" main
        .scene "t" other start 401 930 limit 410 1800
        main:
            windowopen
            choice "left" "right" 0 name(2)
            jz @left
            autosave
            scene "t"
        @left:
            bg 12
            charput 3 1
            newpage
            scene "missing"
        other:
            wait 100
            clickwait
            scene "s"
    )"},
    {"limits", R"(
        .script 1
        .scene "s" main limit 400 1800
        .scene "t" later start 325 900 limit 331 1200
        .scene "u" last limit 431 1200
        main:
            adddays 200
            autosave
            scene "t"
        later:
            adddays 10
            scene "u"
        last:
            adddays 40
            autosave
            clickwait
    )"},
};

TEST(ScriptFuzzSeeds, WriteAssembledScripts)
{
    // Without XE_FUZZ_SEEDS the test writes nothing and is skipped.
    const char* root = std::getenv("XE_FUZZ_SEEDS");
    if (root == nullptr)
        GTEST_SKIP() << "XE_FUZZ_SEEDS names no folder";
    const std::filesystem::path folder(root);
    // One folder per reader; create_directories makes any missing parents and does nothing for
    // folders already there.
    for (const char* reader : {"script", "scriptengine", "scenetable", "scriptsave"})
        std::filesystem::create_directories(folder / reader);
    for (const auto& seed : kSeeds) {
        const auto scenario = AssembleScenario(seed.text);
        const std::string file = std::string(seed.name) + ".dvo";
        // The script and scriptengine readers take the same compiled script as their seed.
        ScenarioTest::WriteBytes(folder / "script" / file, scenario.scripts.at(1));
        ScenarioTest::WriteBytes(folder / "scriptengine" / file, scenario.scripts.at(1));
        ScenarioTest::WriteBytes(folder / "scenetable" / (std::string(seed.name) + ".tbl"), scenario.sceneTable);
        // The scene table's length, the table, then the script.
        Bytes both;
        // The 32-bit length in front tells the reader where the table ends and the script begins.
        Put32(both, static_cast<std::uint32_t>(scenario.sceneTable.size()));
        both.insert(both.end(), scenario.sceneTable.begin(), scenario.sceneTable.end());
        both.insert(both.end(), scenario.scripts.at(1).begin(), scenario.scripts.at(1).end());
        ScenarioTest::WriteBytes(folder / "scriptsave" / (std::string(seed.name) + ".bin"), both);
    }
}

} // namespace
