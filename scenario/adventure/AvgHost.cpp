/*
 * Forwards each AvgHost call to the running game's main form, found through the GameForm global.
 * Without a form, the form calls do nothing, Sound and Form return null, and SaveFolder returns an
 * empty string. The thread result goes through the global SetThreadResult. The sub-windows' sound
 * and mouse calls go through GameFormSubWinHost.
 */
#include "scenario/adventure/AvgHost.h"

#include "scenario/saves/SaveFile.h"
#include "shell/GameGlobals.h"
#include "shell/config/TUserConfig.h"
#include "shell/form/TGameForm.h"
#include "shell/thread/TMainThread.h"

void FormAvgHost::PlaySystemSE(const AnsiString& name, TFileMan* files) { GameFormSubWinHost().PlaySystemSE(name, files); }

void FormAvgHost::SetMousePos(int x, int y) { GameFormSubWinHost().SetMousePos(x, y); }

GameSoundChannels* FormAvgHost::Sound() { return GameForm != nullptr ? GameForm->SoundChannels() : nullptr; }

void FormAvgHost::SetThreadResult(int value) { ::SetThreadResult(value); }

void FormAvgHost::AttachPanel(TXeRGBPanel* panel)
{
    if (GameForm != nullptr)
        GameForm->AttachPanel(panel);
}

void FormAvgHost::DetachPanel(TXeRGBPanel* panel)
{
    if (GameForm != nullptr)
        GameForm->DetachPanel(panel);
}

void FormAvgHost::SetCursorKind(int kind)
{
    if (GameForm != nullptr)
        GameForm->SetCursorKind(kind);
}

void FormAvgHost::ResetFrameCounters()
{
    if (GameForm != nullptr)
        GameForm->ResetFrameCounters();
}

// The program folder is the save folder here; it is empty when no form exists.
AnsiString FormAvgHost::SaveFolder() const { return GameForm != nullptr ? GameForm->Services().programFolder : AnsiString(); }

TGameForm* FormAvgHost::Form() { return GameForm; }

void FormAvgHost::RefreshHover()
{
    if (GameForm != nullptr)
        GameForm->RefreshHover();
}

void FormAvgHost::SaveConfig(const TUserConfig& config)
{
    // The form's settings file, the one the logic thread reads and writes.
    std::string why;
    // Nothing is written or reported without a form; a failed write reports the settings path and
    // the reason SaveUserConfig left in why.
    if (GameForm != nullptr && !SaveUserConfig(config, GameForm->SettingsPath(), &why))
        TellUnsaved("settings", GameForm->SettingsPath(), why);
}
