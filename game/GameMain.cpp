// GameMain: the process from start to end.
#include "game/GameMain.h"

#include "game/GameWindow.h"
#include "game/SplashPicture.h"
#include "game/thread/TGameThread.h"
#include "platform/classes/Application.h"
#include "platform/classes/MemIniFile.h"
#include "platform/fs/FileSystem.h"
#include "platform/host/BoxThreads.h"
#include "platform/host/Host.h"
#include "platform/host/StopSignals.h"
#include "platform/system/InstanceLock.h"
#include "shell/helpers/GameErrorBox.h"
#include "shell/startup/StartupSettings.h"

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

// The name of the lock that keeps a second copy of the game in the same folder from starting.
constexpr const char* kLockName = "TVQUINDLE";
// The status of a run that could not go on.
constexpr int kFailed = 1;

// Tells the player why the game ended: a message box in a window, a line on stderr always (the
// application's message boxes write it).
int Failed(const std::string& why)
{
    ShowGameError(why);
    return kFailed;
}

// A box a stop request abandoned is still up, its thread waiting for the box's process: the process
// ends here, with its saves and settings written, and the box goes with it.
void LeaveUnderAbandonedBoxes(int status)
{
    if (host::ProcessBoxes().Running() == 0)
        return;
    std::fflush(nullptr);
    _exit(status);
}

// The stop signals from the start of the process: a stop that comes before the host exists is
// kept and handed to it, and the host's loop takes it at its first turn (and takes the signals
// over while it runs). Without it such a signal would end the process on the spot.
class EarlyStop {
public:
    // From now on, stops go to `host`, which must outlive this object; a stop that came is given.
    void HandTo(host::Host& host)
    {
        const std::lock_guard guard(lock_);
        host_ = &host;
        if (requested_)
            host.RequestStop();
    }

private:
    void Request()
    {
        const std::lock_guard guard(lock_);
        requested_ = true;
        if (host_ != nullptr)
            host_->RequestStop();
    }

    std::mutex lock_; // guards the two fields below
    bool requested_ = false;
    host::Host* host_ = nullptr;
    const host::StopSignals signals_{[this] { Request(); }}; // last: its thread calls Request
};

} // namespace

int GameMain(std::span<const std::string> arguments)
{
    try {
        // The host outlives the stop signals that reach it.
        std::unique_ptr<host::Host> host;
        EarlyStop stop;
        const AnsiString folder = FileSystem::ProgramFolder();
        FileSystem::SetCurrentFolder(folder);
        // Released after the window, which writes the settings.
        std::error_code error;
        const std::unique_ptr<InstanceLock> lock =
            InstanceLock::AcquireForProgram(kLockName, FileSystem::NativePath(folder), error);
        if (lock == nullptr && !error)
            return 0; // another copy runs from this folder
        if (lock == nullptr)
            std::fprintf(stderr, "tvqe: no single-instance lock (%s); starting without it\n", error.message().c_str());
        else // the one copy of this folder: a temporary left here was cut short by a copy that ended
            TMemIniFile::RemoveStaleTemporaries(Startup::SettingsFile(folder));
        Startup::ReadStartupSettings(folder);
        Startup::ApplySwitches(arguments);
        Application().Title = Startup::kApplicationTitle;
        std::string why;
        host = host::CreateHost(Startup::kApplicationTitle, {TGameForm::kScreenWidth, TGameForm::kScreenHeight}, &why);
        if (host == nullptr)
            return Failed("no window could be made for the game" + (why.empty() ? std::string() : " " + why));
        stop.HandTo(*host);
        host->InstallMessageBoxes();
        // The start-up picture stays up while the main form sets up its devices; the window hides
        // it once the form is shown.
        host->ShowSplash({SplashPicture::kWidth, SplashPicture::kHeight}, SplashPicture::Make());
        int status = 0;
        AnsiString failure;
        {
            GameWindow window(*host, {}, TGameThread::Start);
            status = host->Run();
            Startup::WriteWindowMode(folder);
            failure = window.Form() != nullptr ? window.Form()->GameFailure() : AnsiString();
        }
        if (!failure.empty())
            status = Failed(failure);
        LeaveUnderAbandonedBoxes(status);
        return status;
    } catch (const std::exception& error) {
        return Failed(std::string("the game stopped on an error: ") + error.what());
    } catch (...) {
        return Failed("the game stopped on an unknown error");
    }
}
