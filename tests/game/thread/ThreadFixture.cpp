/*
 * Prepares the form the thread tests run on, and turns each sleep the form asks for into one frame
 * of a manual clock. SetUp writes the fade masks into the data folder first, then makes and
 * enables the form. The form's services have their sleep routed to FrameSleep, so the logic thread
 * advances only when it waits. FrameSleep also enforces the run limits and passes menu frames to
 * the recording maker. The log queries scan the shared log from the front.
 */
#include "tests/game/thread/ThreadFixture.h"

#include "graphics/panels/TXeRGBPanel.h"
#include "shell/transition/FadeKinds.h"
#include "support/BmpFile.h"

#include <algorithm>
#include <fstream>

namespace GameTest {

void ThreadFixture::SetUp()
{
    // Runs first, so that files a derived fixture writes exist when the form is made and reads its
    // folder.
    PrepareFolder();
    // The masks of the fades into the song, the title and its menus, the name entry and the scores.
    const std::filesystem::path data = folder.Path() / "Game_Pak";
    std::filesystem::create_directories(data);
    // A 640x480 grey gradient whose value is (x + y) & 0xFF. For example, pixel (300, 10) gets 310
    // & 255 = 54.
    const std::vector<std::uint8_t> mask =
        TestSupport::GreyBmp(640, 480, [](int x, int y) { return static_cast<std::uint8_t>((x + y) & 0xFF); });
    // Each fade kind picks its file name at index kind - kFirstMaskFade in the mask file table.
    for (int kind : {20, 23, 24, 27, 29})
        std::ofstream(data / kFadeMaskFiles[static_cast<std::size_t>(kind - kFirstMaskFade)], std::ios::binary)
            .write(reinterpret_cast<const char*>(mask.data()), static_cast<std::streamsize>(mask.size()));
    FormServices services = Services();
    // Whatever duration is asked for, one sleep becomes exactly one frame.
    services.sleep = [this](unsigned) { FrameSleep(); };
    form = std::make_unique<TGameForm>(nullptr, "Script", "Game", services, window.get());
    form->FormCreate();
    // Without a complete form the thread tests cannot run, so SetUp stops here.
    ASSERT_TRUE(form->Complete());
    EnableDisplay(false, true);
    form->RootPanel()->SetCreated(true); // as the form's show handler does
    form->SetState(fsRunning);
}

void ThreadFixture::TearDown()
{
    // Clears the published thread, so a later frame cannot terminate a thread this test has
    // already destroyed.
    MainThread = nullptr;
}

void ThreadFixture::FrameSleep()
{
    // The clock moves on by 10 per frame, and Tick is called until the pulse reports that its
    // frame has come.
    clock += 10;
    while (!form->Pulse().Tick(10)) {
    }
    // Termination needs both the frame count and the wall-clock limit to be passed, and a thread
    // must be published.
    if (++frames > kFrameLimit && std::chrono::steady_clock::now() - started > kTimeLimit && MainThread != nullptr)
        MainThread.load()->Terminate();
    // Only frames in the menu state are passed to the maker, which can then answer the menu
    // through the root panel.
    if (maker != nullptr && form->GetState() == fsMenu)
        maker->OnMenuFrame(form->RootPanel());
    if (onFrame)
        onFrame();
}

bool ThreadFixture::Logged_(const std::string& line) const
{
    return Find(line) != std::string::npos;
}

std::size_t ThreadFixture::Count(const std::string& line) const
{
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), line));
}

// A linear scan from `from`. A start at or beyond the log's end returns npos.
std::size_t ThreadFixture::Find(const std::string& line, std::size_t from) const
{
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i] == line)
            return i;
    return std::string::npos;
}

} // namespace GameTest
