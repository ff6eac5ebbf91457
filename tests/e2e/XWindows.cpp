// The X server's top-level windows as the end-to-end tests look at them.
#include "tests/e2e/XWindows.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <X11/extensions/Xfixes.h>

namespace e2e {

namespace {

// The handler that was in place before IgnoreGoneWindows; GoneWindowError passes every error it
// does not swallow on to it.
XErrorHandler previousHandler = nullptr;

// Swallows BadWindow from any request, but BadMatch only from SetInputFocus and GetImage, by
// returning without calling the earlier handler.
int GoneWindowError(Display* display, XErrorEvent* error)
{
    constexpr unsigned char kGetImage = 73;      // X_GetImage
    constexpr unsigned char kSetInputFocus = 42; // X_SetInputFocus
    if (error->error_code == BadWindow ||
        (error->error_code == BadMatch && (error->request_code == kSetInputFocus || error->request_code == kGetImage)))
        return 0;
    return previousHandler(display, error);
}

} // namespace

void IgnoreGoneWindows()
{
    const XErrorHandler previous = XSetErrorHandler(GoneWindowError);
    // A second call gets GoneWindowError back from XSetErrorHandler; keeping the first saved
    // handler stops GoneWindowError from handing errors to itself without end.
    if (previous != GoneWindowError)
        previousHandler = previous;
}

bool Named(Display* display, Window window, const char* name)
{
    char* title = nullptr;
    // Zero means the window has no WM_NAME, or it went meanwhile; the title is freed only when one
    // was fetched.
    if (XFetchName(display, window, &title) == 0 || title == nullptr)
        return false;
    const bool same = std::strcmp(title, name) == 0;
    XFree(title);
    return same;
}

std::vector<Window> ViewableWindows(Display* display, const char* name)
{
    std::vector<Window> found;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    // XQueryTree writes the root back into `root` and fills `children` with the root's direct
    // children, bottom of the stack first.
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0)
        return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // A window that went since the listing fails here and is skipped; so is one that is
        // unmapped, or mapped under an unmapped parent.
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        if (name == nullptr || Named(display, children[i], name))
            found.push_back(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

std::pair<int, int> OnScreen(Display* display, Window window, int x, int y)
{
    int screenX = 0, screenY = 0;
    Window child = 0;
    // Translating into the root window gives screen coordinates; with the defaults, where the
    // client area's top-left corner lies.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &screenX, &screenY, &child);
    return {screenX, screenY};
}

void RequestClose(Display* display, Window window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that made the window, not to any
    // listeners.
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
}

int VisiblePointerPixels(Display* display)
{
    int event = 0, error = 0;
    if (!XFixesQueryExtension(display, &event, &error))
        return -1;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr)
        return -1;
    int visible = 0;
    for (int i = 0; i < image->width * image->height; ++i)
        visible += (image->pixels[i] >> 24 & 0xFF) != 0 ? 1 : 0;
    XFree(image);
    return visible;
}

bool MovePointer(Display* display, int x, int y)
{
    // xdotool's --sync waits for the pointer to move, which one already there never does: it gives
    // up only after seconds.
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    // XQueryPointer fails when the pointer is on another screen; xdotool then moves it.
    if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask) &&
        rootX == x && rootY == y)
        return true;
    return std::system(("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y)).c_str()) == 0;
}

bool ClickAt(Display* display, int x, int y)
{
    // The click runs only after the move succeeded.
    return MovePointer(display, x, y) && std::system("xdotool click 1") == 0;
}

} // namespace e2e
