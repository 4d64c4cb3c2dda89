/*
 * Drives an X server the way a person at it would, for end-to-end tests: it fakes key events
 * through XTest, finds top-level windows by WM_NAME or by _NET_WM_PID, reads their geometry, frame
 * extents and pixels, and moves, resizes, focuses or asks them to close. Every public call shares
 * one lazily opened Display from Connection(), and UseDisplay closes it and picks the server for
 * the next call. Queries on windows of other processes run inside an IgnoreErrors scope, so a
 * window vanishing mid-call gives an empty or false result instead of ending the process. Requests
 * that change state are followed by an XSync, either directly or through that scope's destructor.
 */
#include "e2e/x_input.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstring>
#include <string>

namespace xinput {
namespace {

// The server the functions talk to ("" for DISPLAY's), and the connection once made.
std::string connectTo;
// Null both before the first open and after a failed XOpenDisplay; `connected` tells the two
// apart, so a failed open is not retried on every call.
Display* connection = nullptr;
bool connected = false;

// Sets `connected` before trying, so a server that cannot be reached is tried once per UseDisplay
// and every later call returns null. An empty `connectTo` passes nullptr, which makes Xlib use the
// DISPLAY environment variable.
Display* Connection() {
    if (!connected) {
        connected = true;
        connection = XOpenDisplay(connectTo.empty() ? nullptr : connectTo.c_str());
    }
    return connection;
}

// An unknown name gives NoSymbol, and a keysym missing from the keymap gives keycode 0. Both end
// at the `code == 0` check, so nothing is sent. XSync waits until the server has processed the
// fake event before the test goes on.
void Key(const std::string& keysym, bool down) {
    Display* d = Connection();
    if (!d) return;
    const KeySym sym = XStringToKeysym(keysym.c_str());
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0) return;
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XSync(d, False);
}

// Depth-first search that checks w's own WM_NAME before its children. `depth` is how many levels
// below w may still be searched, so depth 2 from the root reaches the root's grandchildren. The
// name must match all nitems bytes exactly, not as a prefix. The first match in XQueryTree order
// wins, and 0 means none.
unsigned long Search(Display* d, Window w, const std::string& name, int depth) {
    XTextProperty own{};
    if (XGetWMName(d, w, &own) && own.value) {
        const bool match =
            name == std::string(reinterpret_cast<const char*>(own.value), own.nitems);
        // The property text is freed before returning, whether or not it matched.
        XFree(own.value);
        if (match) return w;
    }
    if (depth == 0) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    unsigned long found = 0;
    // The loop stops at the first nonzero result, because 0 doubles as "not found".
    for (unsigned i = 0; i < count && !found; ++i) found = Search(d, children[i], name, depth - 1);
    if (children) XFree(children);
    return found;
}

}  // namespace

// Clearing `connected` makes the next Connection() open against the new server. Passing the same
// name again simply reconnects.
void UseDisplay(const std::string& display) {
    if (connection) XCloseDisplay(connection);
    connection = nullptr;
    connected = false;
    connectTo = display;
}

// Also performs the lazy connect. Returns true only when a server answers and reports the XTest
// extension.
bool Available() {
    Display* d = Connection();
    int event = 0, error = 0, major = 0, minor = 0;
    return d && XTestQueryExtension(d, &event, &error, &major, &minor);
}

unsigned long FindWindowNamed(const std::string& name) {
    Display* d = Connection();
    if (!d) return 0;
    // Top-level windows are the root's children, or a level below under a window manager.
    return Search(d, DefaultRootWindow(d), name, 2);
}

namespace {

// Windows of another process may go at any moment: an error about one is no reason to end
// this process, as Xlib's default handler would. Restores the handler it found.
class IgnoreErrors {
public:
    // XSetErrorHandler runs in the initializer list, so the ignoring handler is in force before
    // any request in the enclosing scope. The handler is process-wide, and the one it replaced is
    // kept for the destructor.
    explicit IgnoreErrors(Display* d) : d_(d), previous_(XSetErrorHandler(Ignore)) {}
    // The XSync makes the server answer every request made in the scope while Ignore is still
    // installed. Without it, an error could arrive after the restore and reach the default
    // handler, which ends the process.
    ~IgnoreErrors() {
        XSync(d_, False);
        XSetErrorHandler(previous_);
    }

private:
    // Returning 0 drops the error; the failing Xlib call reports failure through its own return
    // value.
    static int Ignore(Display*, XErrorEvent*) { return 0; }
    Display* d_;
    XErrorHandler previous_;
};

// The pid a window names for itself, or 0.
long WindowPid(Display* d, Window w) {
    // With only_if_exists True, an atom no client has interned yields None: no window can carry
    // the property, so 0 is returned without creating the atom.
    const Atom property = XInternAtom(d, "_NET_WM_PID", True);
    if (property == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    // Asks for one CARDINAL item. Xlib hands format-32 data back as an array of long, hence the
    // long read. A wrong type or a missing property leaves count at 0 and pid at 0.
    if (XGetWindowProperty(d, w, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data) XFree(data);
    return pid;
}

// Only viewable children count. A child carrying the pid is taken and not descended into; any
// other child is searched while depth > 0. Results are appended in XQueryTree order, and a child
// that vanished before XGetWindowAttributes is skipped.
void CollectOfProcess(Display* d, Window w, long pid, int depth, std::vector<unsigned long>& out) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        if (WindowPid(d, children[i]) == pid)
            out.push_back(children[i]);
        else if (depth > 0)
            CollectOfProcess(d, children[i], pid, depth - 1, out);
    }
    if (children) XFree(children);
}

}  // namespace

// Depth 1 from the root covers the root's children and, under a child without the pid (such as a
// window manager's frame), that child's children. The result is empty without a connection.
std::vector<unsigned long> WindowsOfProcess(int pid) {
    std::vector<unsigned long> out;
    Display* d = Connection();
    if (!d) return out;
    IgnoreErrors ignore(d);
    // Top-level windows are the root's children, or a level below under a window manager.
    CollectOfProcess(d, DefaultRootWindow(d), pid, 1, out);
    return out;
}

// Size comes from the window's attributes. Position is the window's own origin translated to root
// coordinates, so it is the client area's place on the screen, not its frame's. Both calls must
// succeed, and `out` is untouched on failure.
bool GetGeometry(unsigned long window, Geometry* out) {
    Display* d = Connection();
    if (!d || !window) return false;
    XWindowAttributes a{};
    Window child = 0;
    int x = 0, y = 0;
    bool ok = false;
    {
        // The inner braces end the ignoring scope, and with it the sync, before `ok` is used.
        IgnoreErrors ignore(d);
        ok = XGetWindowAttributes(d, window, &a) &&
             XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    }
    if (!ok) return false;
    *out = Geometry{x, y, a.width, a.height};
    return true;
}

namespace {

// The first `count` 32-bit items of a window property of the given type; empty when the
// property is missing, shorter or of another type, or the window is gone.
std::vector<long> PropertyItems(Display* d, Window w, const char* name, Atom type,
                                unsigned long count) {
    std::vector<long> items;
    // As in WindowPid: if the atom was never interned, no window has the property.
    const Atom property = XInternAtom(d, name, True);
    if (property == None) return items;
    Atom actual = None;
    int format = 0;
    unsigned long got = 0, after = 0;
    unsigned char* data = nullptr;
    {
        IgnoreErrors ignore(d);
        // The length argument counts 32-bit items. A shorter property fails `got == count`, and a
        // property of another type comes back with `got` 0.
        if (XGetWindowProperty(d, w, property, 0, static_cast<long>(count), False, type, &actual,
                               &format, &got, &after, &data) == Success &&
            data && format == 32 && got == count) {
            const long* v = reinterpret_cast<const long*>(data);
            // Format-32 items arrive as longs, so they are copied over one for one.
            items.assign(v, v + count);
        }
    }
    if (data) XFree(data);
    return items;
}

}  // namespace

// The order left, right, top, bottom follows _NET_FRAME_EXTENTS. A window no window manager has
// framed lacks the property and gives false.
bool FrameExtents(unsigned long window, Extents* out) {
    Display* d = Connection();
    if (!d || !window) return false;
    const std::vector<long> v = PropertyItems(d, window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (v.empty()) return false;
    *out = Extents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                   static_cast<int>(v[3])};
    return true;
}

// Checks only that the root carries one WINDOW item under _NET_SUPPORTING_WM_CHECK; the window it
// names is not looked at.
bool WindowManagerRuns() {
    Display* d = Connection();
    return d && !PropertyItems(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1)
                     .empty();
}

// Both sizes are 0 without a connection.
void ScreenSize(int* width, int* height) {
    Display* d = Connection();
    *width = d ? DisplayWidth(d, DefaultScreen(d)) : 0;
    *height = d ? DisplayHeight(d, DefaultScreen(d)) : 0;
}

namespace {

// Pixels are stored row-major, so pixel (col, row) sits at row * width + col, and each is masked
// to its low 24 bits. A null image (the drawable is gone, or the rectangle does not fit it) gives
// an empty vector.
std::vector<std::uint32_t> ReadPixels(Display* d, Window from, int x, int y, int width,
                                      int height) {
    std::vector<std::uint32_t> out;
    XImage* image = nullptr;
    {
        IgnoreErrors ignore(d);
        image = XGetImage(d, from, x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
    }
    if (!image) return out;
    // The product is taken in size_t so that width × height cannot overflow int.
    out.reserve(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            out.push_back(static_cast<std::uint32_t>(XGetPixel(image, col, row)) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

}  // namespace

// Reads the root at the client area's root coordinates, so overlapping windows show in the result.
// The area must lie wholly on screen: on a 1920-wide screen, a window at x 1800 with width 200
// gives 2000 > 1920 and an empty result.
std::vector<std::uint32_t> PixelsOnScreen(unsigned long window, Geometry* where) {
    Display* d = Connection();
    Geometry g;
    if (!d || !GetGeometry(window, &g)) return {};
    // `where` is filled before the range check, so a caller sees the geometry even when the read
    // is refused.
    if (where) *where = g;
    int width = 0, height = 0;
    ScreenSize(&width, &height);
    if (g.width <= 0 || g.height <= 0 || g.x < 0 || g.y < 0 || g.x + g.width > width ||
        g.y + g.height > height)
        return {};
    return ReadPixels(d, DefaultRootWindow(d), g.x, g.y, g.width, g.height);
}

// Reads from the window's own origin, with no check against the screen's edges.
std::vector<std::uint32_t> PixelsOwn(unsigned long window) {
    Display* d = Connection();
    Geometry g;
    if (!d || !GetGeometry(window, &g) || g.width <= 0 || g.height <= 0) return {};
    return ReadPixels(d, window, 0, 0, g.width, g.height);
}

// With RevertToParent, focus passes to the window's parent if the window stops being viewable. An
// error for a vanished window is ignored, and the scope's XSync waits for the change.
void Focus(unsigned long window) {
    Display* d = Connection();
    if (!d || !window) return;
    IgnoreErrors ignore(d);
    XSetInputFocus(d, window, RevertToParent, CurrentTime);
}

// Walks up from the focused window via XQueryTree's parent until it meets `window`, the root or a
// failure.
bool HasFocus(unsigned long window) {
    Display* d = Connection();
    if (!d || !window) return false;
    IgnoreErrors ignore(d);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    // Up from the focused window to the root: the window itself or one of its ancestors.
    for (Window w = focus; w != 0 && w != PointerRoot;) {
        if (w == window) return true;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // A window in the chain that vanished ends the walk with false.
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) return false;
        if (children) XFree(children);
        // Reaching the root without a match means the focus is outside `window`.
        if (w == root) return false;
        w = parent;
    }
    return false;
}

// Builds the WM_PROTOCOLS ClientMessage with WM_DELETE_WINDOW in data.l[0] and a timestamp in
// data.l[1]. With an empty event mask it goes to the client that created the window. Atoms are
// interned with only_if_exists False, so they always exist.
void RequestClose(unsigned long window) {
    Display* d = Connection();
    if (!d || !window) return;
    // A window that is already gone is not the caller's fault to end the whole run for.
    IgnoreErrors ignore(d);
    XEvent e;
    // Zeroes the fields and data slots not set below.
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
}

// x and y are relative to the window's parent.
void Move(unsigned long window, int x, int y) {
    Display* d = Connection();
    if (!d || !window) return;
    IgnoreErrors ignore(d);
    XMoveWindow(d, window, x, y);
    XSync(d, False);
}

// No explicit XSync here, because the IgnoreErrors destructor does it. A size of 0 draws an error
// from the server, and that error is ignored.
void Resize(unsigned long window, int width, int height) {
    Display* d = Connection();
    if (!d || !window) return;
    IgnoreErrors ignore(d);
    XResizeWindow(d, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void Press(const std::string& keysym) {
    Key(keysym, true);
}

void Release(const std::string& keysym) {
    Key(keysym, false);
}

// Control goes down before Shift and comes up after it. Every event is synced on its own through
// Key. An unknown keysym still presses and releases the modifiers.
void Tap(const std::string& keysym, bool control, bool shift) {
    if (control) Press("Control_L");
    if (shift) Press("Shift_L");
    Press(keysym);
    Release(keysym);
    if (shift) Release("Shift_L");
    if (control) Release("Control_L");
}

}  // namespace xinput

namespace xinput {

// Each byte is treated as a Latin-1 keysym. A byte whose keysym is on no key is skipped, and every
// character is synced before the next.
void Type(const std::string& text) {
    Display* d = Connection();
    if (!d) return;
    for (char ch : text) {
        // Latin-1 keysyms have the character's own value.
        const KeySym sym = static_cast<unsigned char>(ch);
        const KeyCode code = XKeysymToKeycode(d, sym);
        if (code == 0) continue;
        // Shift is needed when the key's level-0 keysym differs from the wanted one. For 'A'
        // (0x41), the key's level 0 is 'a' (0x61), so Shift is held.
        const bool shift = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
        const KeyCode shiftCode = XKeysymToKeycode(d, XK_Shift_L);
        if (shift) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
        XSync(d, False);
    }
}

}  // namespace xinput
