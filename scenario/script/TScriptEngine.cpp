/*
 * Drives the scenario script on the game state: it loads the scene table and one script at a time,
 * starts scenes by name, and runs instructions under a step budget. StartScene snapshots the state
 * into context_.sceneStart before changing it, and RestoreState falls back to that snapshot when
 * saved script stamps no longer match. Load problems go to loadFault_ and come back as false; an
 * instruction's fault is raised as EGameErr, caught in Step and explained by FailureAt from the
 * code alone.
 */
#include "scenario/script/TScriptEngine.h"

#include "base/packs/TFileMan.h"
#include "scenario/records/TGameState.h"
#include "scenario/records/TReadMesTable.h"
#include "scenario/script/OpcodeTable.h"
#include "scenario/script/ScriptBytes.h"
#include "scenario/script/ScriptScreen.h"
#include "platform/classes/Format.h"
#include "shell/GameExceptions.h"
#include "shell/helpers/MissingFiles.h"

#include <algorithm>
#include <cctype>

namespace {

// How the player's messages name a script and the scene table.
constexpr const char* kScriptKind = "script";
constexpr const char* kSceneTableName = "Scene.tbl";

} // namespace

TScriptEngine::TScriptEngine(const Context& context) : context_(context) {}

bool TScriptEngine::LoadSceneTable()
{
    // Load raises EGameErr on any fault, so this either returns true or throws.
    scenes_.Load(context_.scripts);
    speakers_.Load(context_.data);
    return true;
}

bool TScriptEngine::LoadScript(std::int32_t number)
{
    loadFault_.clear();
    // A script already loaded under this number is kept, so repeated loads of the same number read
    // nothing.
    if (script_.IsLoaded() && script_.Number() == number)
        return true;
    // Cleared before opening, so any failure below leaves no script loaded.
    script_.Clear();
    if (number < 0)
        return LoadFailed(Format("no script has the number %d", number));
    const std::string name = ScriptFile::FileName(number);
    TStream* stream = context_.scripts.Open(name.c_str());
    if (stream == nullptr)
        return LoadFailed(UnopenedFileText(kScriptKind, name, &context_.scripts));
    const bool read = script_.Read(*stream, number);
    // Closed before the result is checked, so the stream is released on both paths.
    context_.scripts.Close(stream);
    if (!read)
        return LoadFailed(DamagedFileText(kScriptKind, name, &context_.scripts, script_.Fault()));
    context_.readMes.SetScriptStamp(static_cast<std::uint32_t>(number), script_.Stamp());
    return true;
}

bool TScriptEngine::LoadFailed(std::string why)
{
    loadFault_ = std::move(why);
    return false;
}

std::optional<std::uint32_t> TScriptEngine::GetScriptStamp(std::int32_t number)
{
    if (number < 0)
        return std::nullopt;
    // Only the header is read, which is enough to compare stamps without loading the script.
    TStream* stream = context_.scripts.Open(ScriptFile::FileName(number).c_str());
    if (stream == nullptr)
        return std::nullopt;
    const auto stamp = ScriptFile::ReadStamp(*stream, number);
    context_.scripts.Close(stream);
    return stamp;
}

bool TScriptEngine::StartScene(std::string_view name)
{
    failure_.reset();
    loadFault_.clear();
    if (!scenes_.IsLoaded())
        return LoadFailed("the scene table is not read");
    if (name.size() >= TGameState::SceneNameSize)
        return LoadFailed(Format("its name is longer than %d bytes", TGameState::SceneNameSize - 1));
    TGameState& state = context_.state;
    // The snapshot is taken before anything changes, so RestoreState can replay this scene from
    // exactly this state.
    context_.sceneStart = state;
    const SceneEntry* entry = scenes_.Find(name);
    if (entry == nullptr)
        return LoadFailed("the scene table \"" + std::string(kSceneTableName) + "\" in \"" + FileSource(&context_.scripts) +
                          "\" does not have it");
    if (entry->script > 0x7FFFFFFF)
        return LoadFailed(Format("the scene table gives it the script number %u, which no script can have", entry->script));
    // The script loads before the state is touched, so a failure leaves the state as it was.
    if (!LoadScript(static_cast<std::int32_t>(entry->script)))
        return false;
    state.ClearWindowLines();
    if (!state.GetBacklogLine(state.GetBacklogCount() - 1).empty())
        state.AdvanceBacklog();
    state.ResetStage();
    state.SetSceneName(name);
    state.SetScript(script_.Number(), script_.Stamp());
    // An offset where no block starts gives NoEntry, 0xFFFFFFFF, which is never below the code
    // size, so the first Step halts.
    state.SetPc(script_.LabelEntry(entry->block));
    state.SetHalt(false);
    state.SetStop(false);
    // A start date of 0 keeps the current clock, and the start time applies only together with a
    // date.
    if (entry->startDate != 0) {
        state.SetDate(entry->startDate);
        state.SetTime(entry->startTime);
    }
    if (entry->limitDate != 0) {
        state.SetLimitDate(entry->limitDate);
        state.SetLimitTime(entry->limitTime);
    } else {
        state.ClearLimit();
    }
    state.ClearStack();
    state.SetFrameWord1(0);
    state.SetFrameWord2(0);
    state.SetGameMode(0);
    return true;
}

bool TScriptEngine::RestoreState()
{
    failure_.reset();
    loadFault_.clear();
    TGameState& state = context_.state;
    // A missing script gives no stamp and so never matches; the script of every call frame is
    // checked as well as the current one.
    bool valid = GetScriptStamp(state.GetScriptNumber()) == state.GetScriptStamp();
    for (int i = 0; valid && i < state.GetFrameCount(); ++i) {
        const TCallFrame frame = state.GetFrame(i);
        valid = GetScriptStamp(frame.FScriptNumber) == frame.FStamp;
    }
    if (valid)
        return Resume();
    // A script was rebuilt or is missing: the scene replays from its start with the state it had then.
    const std::string name(state.GetSceneName().c_str());
    // Restores the snapshot StartScene took, then starts the same scene again by name.
    state = context_.sceneStart;
    if (StartScene(name))
        return true;
    loadFault_ = "its scene \"" + name + "\" cannot start again: " + loadFault_;
    // The snapshot holds the previous scene's position, which the loaded script knows nothing of.
    state.SetHalt(true);
    state.SetStop(false);
    state.SetGameMode(0);
    return false;
}

bool TScriptEngine::Resume()
{
    loadFault_.clear();
    if (!scenes_.IsLoaded())
        return LoadFailed("the scene table is not read");
    TGameState& state = context_.state;
    if (state.GetHalt())
        return false;
    if (LoadScript(state.GetScriptNumber()))
        return true;
    // No code runs at a position whose script is gone: the story ends here, whatever it waited for.
    state.SetHalt(true);
    state.SetStop(false);
    state.SetGameMode(0);
    return false;
}

bool TScriptEngine::Run(int budget)
{
    TGameState& state = context_.state;
    steps_ = 0;
    // A stop waits for SetChoice, so no step runs and false is returned.
    if (state.GetStop())
        return false;
    state.SetGameMode(0);
    yield_ = false;
    // A negative budget runs nothing; a budget above StepBound is cut down to it.
    const int bound = std::clamp(budget, 0, StepBound);
    for (; !state.GetHalt() && !state.GetStop() && !yield_ && steps_ < bound; ++steps_) {
        if (!context_.screen.HasMessageText()) {
            // Plain instructions leave the message and the flags above alone, so a run of them goes
            // at once; the first other instruction takes the full step.
            steps_ += RunPlain(bound - steps_);
            if (steps_ == bound)
                break;
            Step();
            if (state.GetHalt())
                context_.screen.MarkMessageRead();
        } else if (context_.screen.PrintMessagePiece(*this)) {
            // Each pass with a message on screen prints one piece, and the message is marked read
            // once PrintMessagePiece returns true.
            context_.screen.MarkMessageRead();
        }
    }
    return state.GetHalt();
}

void TScriptEngine::Step()
{
    TGameState& state = context_.state;
    if (state.GetHalt() || state.GetStop())
        return;
    const std::uint32_t pc = state.GetPc();
    if (!script_.IsLoaded() || pc >= script_.Code().size()) {
        Halt();
        return;
    }
    // autoSave_ is cleared before each instruction, and the save is written only after the pc
    // moves on, so it holds the position after that instruction.
    autoSave_ = false;
    try {
        const std::uint16_t opcode = ReadCodeWord(pc);
        const OpcodeInfo& info = Opcodes::Info(opcode);
        // The next pc lies past the opcode word and its operands: an opcode with 4 operand bytes
        // at pc 100 gives 106.
        nextPc_ = pc + 2 + info.operandSize;
        // An operand cut short by the end of the code fails the instruction before it starts.
        if (info.operandSize != 0 && nextPc_ > script_.Code().size())
            throw EGameErr();
        Execute(opcode, info.group);
    } catch (const EGameErr&) {
        // Failing the same instruction again every frame helps nobody: the script ends here, and
        // the screen tells the player why.
        Fail(FailureAt(pc));
        return;
    }
    // Reached only when the instruction did not fail, so a failing one leaves the pc on itself for
    // Fail to record.
    state.SetPc(nextPc_);
    if (autoSave_)
        context_.screen.WriteAutoSave();
}

void TScriptEngine::Execute(std::uint16_t opcode, OpcodeGroup group)
{
    switch (group) {
    case OpcodeGroup::Core:
        RunCore(opcode);
        break;
    case OpcodeGroup::Command:
        RunCommand(opcode);
        break;
    case OpcodeGroup::Undefined:
        throw EGameErr();
    }
}

void TScriptEngine::Halt() { context_.state.SetHalt(true); }

void TScriptEngine::Fail(std::string what)
{
    const TGameState& state = context_.state;
    failure_ = Failure{state.GetScriptNumber(), state.GetPc(), std::move(what)};
    Halt();
}

std::string TScriptEngine::FailureAt(std::uint32_t pc) const
{
    const std::span<const std::uint8_t> code = script_.Code();
    // These checks repeat Step's decoding to name the first one that fails, because the EGameErr
    // raised there carries no text.
    if (std::uint64_t{pc} + 2 > code.size())
        return "the code ends inside the instruction";
    const std::uint16_t opcode = ScriptBytes::U16(code, pc);
    const OpcodeInfo& info = Opcodes::Info(opcode);
    if (info.group == OpcodeGroup::Undefined)
        return Format("opcode %u is no instruction", static_cast<unsigned>(opcode));
    if (std::uint64_t{pc} + 2 + info.operandSize > code.size())
        return "the code ends inside the instruction";
    // A plain jump fails only for its target; a conditional one may also lack its value.
    const TGameState& state = context_.state;
    const bool conditional = opcode == Opcodes::JumpIfZero || opcode == Opcodes::JumpIfNotZero;
    // A conditional jump with no value above the stack's base fails for that instead, and gets the
    // general message.
    if (opcode == Opcodes::Jump || (conditional && state.GetValueCount() > state.GetValueBase())) {
        // The operand is relative to the jump itself, with unsigned wraparound: at pc 100 an
        // operand of 0xFFFFFFF0 gives 84.
        const std::uint32_t target = pc + ScriptBytes::U32(code, pc + 2);
        if (target >= code.size())
            return Format("the jump leads to %u, outside the code", target);
    }
    return "the instruction \"" + std::string(info.mnemonic) + "\" failed";
}

void TScriptEngine::SetChoice(std::int32_t value)
{
    if (!context_.state.GetStop())
        return;
    // The choice is pushed as the value the script waits for, and clearing the stop lets Run
    // continue.
    context_.state.PushValue(value);
    context_.state.SetStop(false);
}

std::uint16_t TScriptEngine::ReadCodeWord(std::uint32_t offset) const
{
    // The word needs bytes offset and offset + 1, so with 10 code bytes offset 9 raises. The
    // 64-bit sum keeps offset 0xFFFFFFFF from wrapping.
    if (!script_.IsLoaded() || std::uint64_t{offset} + 1 >= script_.Code().size())
        throw EGameErr();
    return ScriptBytes::U16(script_.Code(), offset);
}

std::int32_t TScriptEngine::ReadCodeLong(std::uint32_t offset) const
{
    if (!script_.IsLoaded() || std::uint64_t{offset} + 3 >= script_.Code().size())
        throw EGameErr();
    return static_cast<std::int32_t>(ScriptBytes::U32(script_.Code(), offset));
}

AnsiString TScriptEngine::GetStringOperand(std::int32_t value) const
{
    if (!script_.IsLoaded())
        throw EGameErr();
    // 0 gives empty text. A value with bit 31 set names a name text of the state, so 0x80000002
    // gives name text 2. Positive values are script strings counted from 1, and an unknown number
    // raises.
    if (value == 0)
        return AnsiString();
    if (value < 0)
        return context_.state.GetNameText(value & 0x7FFFFFFF);
    const char* text = script_.String(static_cast<std::uint32_t>(value));
    if (text == nullptr)
        throw EGameErr();
    return AnsiString(text);
}

bool TScriptEngine::ResolveCallTarget(std::string_view target, std::int32_t current, std::int32_t& script, std::string& label)
{
    const std::size_t split = target.find("::");
    if (split == std::string_view::npos)
        return false;
    label = std::string(target.substr(split + 2));
    // A target that starts with :: names the current script, so "::far" gives the current script
    // and the label far.
    if (split == 0) {
        script = current;
        return true;
    }
    const std::string_view part = target.substr(0, split);
    // The script part needs scr, in any case, and at least one digit: "SCR0012::x" gives script 12
    // and label x.
    if (part.size() < 4)
        return false;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(part[i])) != "scr"[i])
            return false;
    std::int32_t number = 0;
    for (const char c : part.substr(3)) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
        // A number above 65535 is rejected as soon as it is read, so the int32 never overflows.
        if (number > 65535)
            return false;
    }
    script = number;
    return true;
}
