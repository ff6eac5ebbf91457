// HeldClipboard: stands in for the desktop's clipboard tool while it lives. It keeps the pictures
// handed to it in order and answers whether it took them; while held, each hand-off waits until the
// test lets it go, as a clipboard tool that is slow to read would.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace TestSupport {

class HeldClipboard {
public:
    // Installs itself as the clipboard sink, not held; `takes` is what each hand-off answers.
    explicit HeldClipboard(bool takes = true);
    // Lets any waiting hand-off go and puts the desktop's sink back. A hand-off still under way
    // finishes on its own: its state outlives this object.
    ~HeldClipboard();
    HeldClipboard(const HeldClipboard&) = delete;
    HeldClipboard& operator=(const HeldClipboard&) = delete;

    // What the hand-offs from now on answer: true when the clipboard took the picture.
    void SetTakes(bool takes);
    // Hand-offs from now on wait until Release.
    void Hold();
    void Release();
    // Waits until `count` hand-offs have begun, held or not; false after the time-out.
    bool WaitForHandOffs(std::size_t count, std::chrono::milliseconds limit) const;
    // The pictures of the hand-offs that have ended, in order.
    std::vector<std::vector<std::uint8_t>> Pictures() const;
    // Runs `call` on a thread of its own; true when it returns within the limit. It is waited for
    // in any case: when it does not return in time, the clipboard lets go, so a call that waits
    // for a held hand-off fails the test instead of hanging it.
    bool Returns(const std::function<void()>& call, std::chrono::milliseconds limit);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace TestSupport
