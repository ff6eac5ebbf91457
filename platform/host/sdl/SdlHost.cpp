// The SDL2 host: the UI thread's loop over the video service's SDL window, with its input translated.
#include "platform/host/sdl/SdlHost.h"

#include "platform/classes/CriticalSection.h"
#include "platform/video/sdl/DisplayLoss.h"
#include "platform/video/sdl/SdlVideo.h"

#include <SDL.h>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace host {

std::unique_ptr<SdlHost> SdlHost::Create(video::SdlVideo& video, const std::string& utf8Title, video::Size client)
{
    std::unique_ptr<video::SdlWindow> window = video.CreateWindow(utf8Title, client);
    if (!window)
        return nullptr;
    return std::make_unique<SdlHost>(std::move(window));
}

SdlHost::SdlHost(std::unique_ptr<video::SdlWindow> window) : window_(std::move(window))
{
    // Whichever thread meets a broken X connection hands the end over here and stands still.
    video::SetDisplayLossWork([this] { DisplayLost(); });
    // The game draws its own cursor: the system's pointer stays hidden over its windows, in a
    // window and in full screen alike.
    SDL_ShowCursor(SDL_DISABLE);
    // The game takes keys, never text: with text input off an input method leaves the keys alone
    // (SDL hands them to it only while text input is on), and the characters come from the keys.
    SDL_StopTextInput();
}

SdlHost::~SdlHost()
{
    video::SetDisplayLossWork({});
}

video::VideoWindow& SdlHost::Window()
{
    return *window_;
}

void SdlHost::InstallMessageBoxes()
{
    boxes_ = std::make_unique<SdlMessageBoxes>(*window_, [this] { WhileBoxUp(); });
}

void SdlHost::EndAfterDisplayLoss()
{
    std::fflush(nullptr);
    _exit(video::kDisplayLossStatus);
}

void SdlHost::PumpEvents(bool wait)
{
    if (wait)
        window_->WaitForInput(static_cast<int>(longestWait_.count()));
    input_.SetView(window_->ClientSize(), window_->ShownSize());
    // The events held while a box waited come first, in their order; a listener may ask a box
    // that holds more meanwhile.
    SDL_Event event;
    for (;;) {
        if (!held_.empty()) {
            event = held_.front();
            held_.erase(held_.begin());
            Pass(event);
        } else if (SDL_PollEvent(&event) != 0) {
            Take(event);
        } else {
            break;
        }
    }
    window_->Present();
    if (boxes_)
        boxes_->ShowPointer();
}

void SdlHost::WhileBoxUp()
{
    // With a game lock held (a box asked inside the display switch) the window system is not
    // reached at all: a lost connection would stop the thread there for good.
    if (TCriticalSection::HeldByThisThread() != 0)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        if (SplashEvent(event))
            continue;
        window_->HandleEvent(event);
        if (!SdlInput::BeginsInput(event))
            held_.push_back(event);
    }
    window_->Present();
}

void SdlHost::Take(const SDL_Event& event)
{
    if (SplashEvent(event))
        return;
    window_->HandleEvent(event);
    if (boxes_ && boxes_->Up() && SdlInput::BeginsInput(event))
        return;
    Pass(event);
}

void SdlHost::Pass(const SDL_Event& event)
{
    songInput_.Feed(event);
    std::vector<WindowEvent> translated;
    input_.Translate(event, translated);
    for (const WindowEvent& e : translated)
        Deliver(e);
}

void SdlHost::WindowCloser::operator()(SDL_Window* window) const
{
    SDL_DestroyWindow(window);
}

void SdlHost::ShowSplash(video::Size size, std::span<const std::uint32_t> pixels)
{
    if (splash_ || size.width <= 0 || size.height <= 0 ||
        pixels.size() != static_cast<std::size_t>(size.width) * size.height)
        return;
    splashPixels_.assign(pixels.begin(), pixels.end());
    splashSize_ = size;
    // Off the taskbar: the game's own window is the one the player deals with. Not kept on top, so
    // that a start-up failure's message box is not hidden under it.
    splash_.reset(SDL_CreateWindow("Splash", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                   SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_SHOWN));
    if (!splash_)
        return; // the game starts as well without it
    // The game's window stays off the screen until the form is shown and HideSplash brings it.
    SDL_HideWindow(window_->Native());
    DrawSplash();
}

void SdlHost::HideSplash()
{
    if (!splash_)
        return;
    SDL_ShowWindow(window_->Native());
    SDL_RaiseWindow(window_->Native());
    SDL_HideWindow(splash_.get());
}

bool SdlHost::SplashEvent(const SDL_Event& event)
{
    if (!splash_ || event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(splash_.get()))
        return false;
    if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
        DrawSplash();
    return true;
}

void SdlHost::DrawSplash()
{
    SDL_Surface* target = SDL_GetWindowSurface(splash_.get());
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(splashPixels_.data(), splashSize_.width, splashSize_.height,
                                                              32, splashSize_.width * 4, SDL_PIXELFORMAT_RGB888);
    if (target != nullptr && picture != nullptr && SDL_BlitSurface(picture, nullptr, target, nullptr) == 0)
        SDL_UpdateWindowSurface(splash_.get());
    SDL_FreeSurface(picture);
}

void SdlHost::MovePointer(int x, int y)
{
    Post([this, x, y] {
        const video::Size picture = window_->ClientSize();
        const video::Rect place = video::FitPicture(picture, window_->ShownSize());
        if (place.Empty() || picture.width <= 0 || picture.height <= 0)
            return;
        SDL_WarpMouseInWindow(window_->Native(), place.left + x * place.Width() / picture.width,
                              place.top + y * place.Height() / picture.height);
    });
}

void SdlHost::Wake()
{
    window_->Wake();
}

} // namespace host
