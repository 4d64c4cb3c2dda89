#include "platform/ui/gtk_ui.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/os/messages.h"
#include "platform/ui/modal_scope.h"
#include "platform/window/desktop.h"
#include "platform/window/display_loss.h"

namespace plat {
namespace {

bool g_started = false;
bool g_failed = false;

void WarpPointer(int x, int y) {
    if (DisplayLost()) return;
    GdkDisplay* display = gdk_display_get_default();
    if (!display) return;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gdk_device_warp(pointer, gdk_display_get_default_screen(display), x, y);
    gdk_display_flush(display);
}

// The modal loops' wake-up: a counter that the sent lane raises from whichever thread queues
// a request (or wakes the window thread: a frame to show, a close signal taken).
int WakeCounter() {
    static const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return fd;
}

void RaiseWake() {
    const std::uint64_t one = 1;
    if (write(WakeCounter(), &one, sizeof one) < 0) {
        // Only a counter at its limit refuses, and that one wakes the loop already.
    }
}

gboolean ServeWoken(gint fd, GIOCondition, gpointer) {
    std::uint64_t count = 0;
    if (read(fd, &count, sizeof count) < 0) {
        // Already taken by the loop a level up or down: serving again costs nothing.
    }
    ServeDuringModalLoop();
    return G_SOURCE_CONTINUE;
}

gboolean PumpWindow(gpointer) {
    ServeDuringModalLoop();
    return G_SOURCE_CONTINUE;
}

// How long the display window's own events (an expose, the window manager's pings) may wait
// while a box is open: they come on SDL's connection, which nothing here watches. The same
// pump lets the loop see a close signal taken before the main window exists (nothing is
// woken then), and serves the sent lane too, should a request ever come without its wake-up.
constexpr guint kWindowPumpMs = 15;

// The sources every modal loop serves the sent lane by, shared by the loops nested inside one
// another (the question inside a chooser, a box asked by a worker while a dialog is open).
// The sent lane wakes the loop only when there is something to serve: a source that were
// ready every millisecond at default priority could keep GTK's drawing, which runs at a
// lower one, from ever running once serving takes that long. The window pump runs below
// GTK's drawing for the same reason.
class ModalSources {
public:
    ModalSources() {
        if (depth_++ > 0) return;
        wake_ = g_unix_fd_source_new(WakeCounter(), G_IO_IN);
        // GLib calls the callback with the descriptor source's own arguments.
        g_source_set_callback(
            wake_, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(ServeWoken)), nullptr,
            nullptr);
        pump_ = g_timeout_source_new(kWindowPumpMs);
        g_source_set_priority(pump_, G_PRIORITY_DEFAULT_IDLE);
        g_source_set_callback(pump_, PumpWindow, nullptr, nullptr);
        // A box asked while the sent lane is being served (so inside this source's own
        // dispatch) still serves the lane in its loop.
        for (GSource* source : {wake_, pump_}) {
            g_source_set_can_recurse(source, TRUE);
            g_source_attach(source, nullptr);
        }
        SetSentLaneListener(RaiseWake);
        // What was queued before the listener was set.
        RaiseWake();
    }
    ~ModalSources() {
        if (--depth_ > 0) return;
        SetSentLaneListener(nullptr);
        for (GSource* source : {wake_, pump_}) {
            g_source_destroy(source);
            g_source_unref(source);
        }
    }
    ModalSources(const ModalSources&) = delete;
    ModalSources& operator=(const ModalSources&) = delete;

private:
    static inline int depth_ = 0;
    static inline GSource* wake_ = nullptr;
    static inline GSource* pump_ = nullptr;
};

}  // namespace

// Without a session bus, the accessibility bridge that GTK starts (and GLib, for what asks it
// for the bus later) would start one by running dbus-launch: a fork of this process, which by
// the first box may hold the game's memory, and every page of it then copied on its next
// write, all for a bus nobody listens on. A session bus that exists (named in the environment,
// or the user's bus in the runtime folder) is used as ever, and an accessibility bus the X
// server names is found without one.
//
// GTK's settings (the choosers' folder, size and sort order) would go to dconf, which writes
// through the session bus: with the bus disabled, every chooser closed would say on stderr
// that its settings could not be kept. They are kept in memory for the session instead,
// unless a back end was chosen in the environment.
void KeepFromLaunchingASessionBus() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    if (const char* runtime = g_getenv("XDG_RUNTIME_DIR")) {
        const std::string bus = std::string(runtime) + "/bus";
        struct stat st {};
        if (*runtime && stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return;
    }
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
    g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
}

// GDK gives its windows the visual it judges best for OpenGL, which on an X server with GLX
// is not the screen's default one. A screen of windows in two visuals is composed by
// screenshot and screen-sharing tools region by region, and windows in the other visual may
// come out black there although the server shows them. Nothing of ours draws with OpenGL in
// GTK, so its windows take the screen's default visual, the one the root window has.
void UseScreenVisual(GtkWidget* window) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (!screen || !GDK_IS_X11_SCREEN(screen)) return;
    const VisualID id = DefaultVisualOfScreen(gdk_x11_screen_get_xscreen(screen))->visualid;
    if (GdkVisual* visual = gdk_x11_screen_lookup_visual(screen, id))
        gtk_widget_set_visual(window, visual);
}

bool EnsureGtk(std::string* error) {
    // Once the display is lost, a box or dialog would talk to the server that is gone.
    if (DisplayLost()) {
        if (error) *error = "the display was lost";
        return false;
    }
    if (g_started) return true;
    if (!g_failed) {
        KeepFromLaunchingASessionBus();
        // GTK's X connection is its own; SDL keeps its own beside it.
        if (gtk_init_check(nullptr, nullptr)) {
            g_started = true;
            // GDK has set its own handler of a lost connection, which ends the process at once.
            WatchDisplayLoss();
            SetPointerWarp(WarpPointer);
            return true;
        }
        g_failed = true;
    }
    if (error) *error = "GTK cannot open a display";
    return false;
}

void RunModalLoop(const std::function<bool()>& done, const std::function<void()>& close) {
    // A close asked for by another thread wakes the loop through the sent lane, or at the
    // latest with the window pump.
    const ModalSources sources;
    bool closed = false;
    while (!done()) {
        if (!closed && ModalCloseRequested()) {
            closed = true;
            close();
            continue;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
}

const char* DialogFontCss() {
    return "* { font-family: \"IPAPGothic\"; font-size: 9pt; }";
}

void DialogBaseUnits(int* x, int* y) {
    static int baseX = 0, baseY = 0;
    if (baseX == 0) {
        // Windows' rule: the average width of the 52 Latin letters, rounded, and the
        // font's height.
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* context = pango_font_map_create_context(map);
        PangoLayout* layout = pango_layout_new(context);
        PangoFontDescription* font = pango_font_description_from_string("IPAPGothic 9");
        pango_layout_set_font_description(layout, font);
        pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        baseX = (width / 26 + 1) / 2;
        baseY = height;
        pango_font_description_free(font);
        g_object_unref(layout);
        g_object_unref(context);
        if (baseX <= 0 || baseY <= 0) {
            baseX = 6;
            baseY = 12;
        }
    }
    *x = baseX;
    *y = baseY;
}

}  // namespace plat

namespace plat {

bool WindowManagerFramesWindows() {
    GdkScreen* screen = gdk_screen_get_default();
    if (!screen || !GDK_IS_X11_SCREEN(screen)) return true;
    const char* name = gdk_x11_screen_get_window_manager_name(screen);
    return name && std::string(name) != "unknown";
}

}  // namespace plat
