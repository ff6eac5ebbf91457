// GameWindow: the main form's creation at the first idle moment and the routing of the window's events.
#include "game/GameWindow.h"

#include "platform/host/Host.h"
#include "platform/host/WindowEvent.h"
#include "shell/GameGlobals.h"

namespace {

// The form's note of a box that is up, for as long as it lives.
class BoxShown {
public:
    explicit BoxShown(TGameForm& form) : form_(form) { form_.SetBoxShown(true); }
    ~BoxShown() { form_.SetBoxShown(false); }
    BoxShown(const BoxShown&) = delete;
    BoxShown& operator=(const BoxShown&) = delete;

private:
    TGameForm& form_;
};

// How long the logic thread may take to save once the display is gone: it holds or waits for no
// lock of a thread that met the break, so it ends; the limit only keeps the settings' write
// within the few seconds after which the process ends in any case (4 for the SDL host).
constexpr std::chrono::milliseconds kSaveLimit{2500};
// How long the whole end may take: the snapshots that were meant for the clipboard are written to
// files meanwhile, and are waited for until then.
constexpr std::chrono::milliseconds kEndLimit{3500};

} // namespace

GameWindow::GameWindow(host::Host& host, const std::function<void(FormServices&)>& adjust,
                       TGameForm::TLogicThreadFactory logic)
    : host_(host), services_(FormServices::ForHost(host, [this] { Close(); })), logic_(std::move(logic))
{
    if (adjust)
        adjust(services_);
    host_.SetListener([this](const host::WindowEvent& event) { OnEvent(event); });
    host_.SetIdle([this] { return AppIdle(); });
    host_.SetOnDisplayLost([this] { EndWithoutDisplay(); });
}

GameWindow::~GameWindow()
{
    host_.SetListener({});
    host_.SetIdle({});
    if (boxesWrapped_) {
        Application().OnMessageBox = savedBox_;
        Application().OnShowException = savedShow_;
    }
    host_.SetOnDisplayLost({});
    form_.reset();
    GameForm = nullptr;
}

bool GameWindow::AppIdle()
{
    if (created_)
        return false;
    created_ = true;
    form_ = std::make_unique<TGameForm>(nullptr, "Script", "Game", services_, &host_.Window());
    GameForm = form_.get();
    HideCursorUnderBoxes();
    form_->SetLogicThreadFactory(logic_);
    form_->FormCreate();
    if (form_->Complete()) {
        form_->FormShow();
        host_.HideSplash();
    } else
        host_.Quit(1); // the failure has been shown; the game could not run
    return false;
}

void GameWindow::HideCursorUnderBoxes()
{
    TApplication& application = Application();
    savedBox_ = application.OnMessageBox;
    savedShow_ = application.OnShowException;
    boxesWrapped_ = true;
    TGameForm& form = *form_;
    if (savedBox_)
        application.OnMessageBox = [&form, inner = savedBox_](const std::string& text, const std::string& caption,
                                                              int flags) {
            const BoxShown shown(form);
            return inner(text, caption, flags);
        };
    if (savedShow_)
        application.OnShowException = [&form, inner = savedShow_](const std::string& message) {
            const BoxShown shown(form);
            inner(message);
        };
}

void GameWindow::OnEvent(const host::WindowEvent& event)
{
    if (event.kind == host::WindowEvent::Kind::CloseRequest) {
        Close();
        return;
    }
    if (event.kind == host::WindowEvent::Kind::StopRequest) {
        Stop();
        return;
    }
    if (form_ == nullptr || !form_->Complete())
        return;
    if (!form_->HandleHotKey(event))
        form_->HandleInputEvent(event);
}

void GameWindow::Close()
{
    if (form_ == nullptr || !form_->Shown()) {
        host_.Quit(0);
        return;
    }
    if (form_->FormCloseQuery())
        form_->FormHide();
}

void GameWindow::Stop()
{
    if (form_ == nullptr || !form_->Shown()) {
        host_.Quit(0);
        return;
    }
    // The game ends as after a confirmed close: the logic thread saves, then closes the window.
    form_->RequestQuit();
}

void GameWindow::EndWithoutDisplay()
{
    // A stop request as from a stop signal, so that whatever waits for the player gives way; the
    // loop that would deliver it stands still, and the game ends here.
    host_.RequestStop();
    if (form_ != nullptr)
        form_->EndWithoutDisplay(kSaveLimit, kEndLimit);
}
