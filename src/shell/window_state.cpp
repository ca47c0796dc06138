/*
 * Keeps each window's size, position and display flags in a JSON file between runs, keyed by
 * window label. track_window_state loads the entry, applies it to the window and then attaches a
 * Tracker; GTK events keep that Tracker current, and the destroy signal writes it back. The file
 * is therefore read once at set-up and read again just before the write, not during the session.
 */
#include "shell/window_state.hpp"
#include "util/replace_file.hpp"

#include "json/json.hpp"
#include "json/record.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

namespace qv::shell {
namespace fs = std::filesystem;

// The quoted names are the keys in the saved file, so changing one stops files already written
// from matching.
QV_JSON_RECORD(WindowState,
    field("width", &Self::width, defaulted),
    field("height", &Self::height, defaulted),
    field("x", &Self::x),
    field("y", &Self::y),
    field("maximized", &Self::maximized, defaulted),
    field("visible", &Self::visible, defaulted),
    field("decorated", &Self::decorated, defaulted),
    field("fullscreen", &Self::fullscreen, defaulted));

namespace {

using StateFile = std::map<std::string, WindowState>;

// A file that cannot be opened and one that does not parse give the same nullopt, so callers treat
// both as nothing saved.
std::optional<StateFile> read_state_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = json::read_text<StateFile>(text);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

// The window's live copy of its entry, shared by the three signal handlers below.
struct Tracker {
    GtkWindow* window;
    fs::path file;
    std::string label;
    WindowState state;
};

gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
    auto* t = static_cast<Tracker*>(data);
    // Size and position are those of the normal (not maximised, not full-screen) window.
    if (!t->state.maximized && !t->state.fullscreen) {
        int w = 0, h = 0, x = 0, y = 0;
        gtk_window_get_size(GTK_WINDOW(widget), &w, &h);
        gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
        t->state.width = w;
        t->state.height = h;
        t->state.x = x;
        t->state.y = y;
    }
    // FALSE lets GTK's own configure handling run after this handler.
    return FALSE;
}

// The two flags set here decide whether on_configure records a size.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* t = static_cast<Tracker*>(data);
    t->state.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    t->state.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* t = static_cast<Tracker*>(data);
    // Decoration has no handler keeping it current, so it is read while the window can still be
    // asked.
    t->state.decorated = gtk_window_get_decorated(t->window);
    save_window_state(t->file, t->label, t->state);
}

// True when the point lies on one of the display's monitors, so a window
// restored there can be seen.
bool on_some_monitor(int x, int y) {
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) return false;
    const int n = gdk_display_get_n_monitors(display);
    for (int i = 0; i < n; ++i) {
        GdkRectangle r;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &r);
        // Right and bottom edges are exclusive: with two 1920-wide monitors side by side, x = 1920
        // belongs to the second one only.
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return true;
    }
    return false;
}

}  // namespace

fs::path window_state_path(std::string_view identifier) {
    return fs::path(g_get_user_config_dir()) / std::string(identifier) / kWindowStateFile;
}

std::optional<WindowState> load_window_state(const fs::path& file, std::string_view label) {
    auto states = read_state_file(file);
    if (!states) return std::nullopt;
    const auto it = states->find(std::string(label));
    if (it == states->end()) return std::nullopt;
    return it->second;
}

void save_window_state(const fs::path& file, std::string_view label, const WindowState& s) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Reading the file again keeps the entries of other labels; an unreadable file starts from an
    // empty map.
    StateFile states = read_state_file(file).value_or(StateFile{});
    states[std::string(label)] = s;
    const std::string text = json::write(states);
    auto written = util::replace_file(file, text);
    if (!written) {
        std::fprintf(stderr, "Could not save the window state to %s: %s\n", file.c_str(),
                     std::generic_category().message(written.error()).c_str());
    }
}

void track_window_state(GtkWindow* window, fs::path file, std::string label, int min_width, int min_height) {
    auto* t = new Tracker{window, std::move(file), std::move(label), {}};
    if (auto saved = load_window_state(t->file, t->label)) {
        // Starting from the saved values means a session that stays maximised writes the earlier
        // normal size back unchanged.
        t->state = *saved;
        // Both sides must reach the minimum: with 800 x 600, a saved 1200 x 500 is ignored as a
        // whole and the default size stays.
        if (saved->width >= min_width && saved->height >= min_height) {
            gtk_window_set_default_size(window, saved->width, saved->height);
        }
        if (saved->x && saved->y && on_some_monitor(*saved->x, *saved->y)) gtk_window_move(window, *saved->x, *saved->y);
        gtk_window_set_decorated(window, saved->decorated);
        if (saved->maximized) gtk_window_maximize(window);
        if (saved->fullscreen) gtk_window_fullscreen(window);
        // A saved "not visible" is not restored: the main window is the only way into the program.
        t->state.visible = true;
    } else {
        // Needs the caller to have set the default size before this call.
        gtk_window_get_default_size(window, &t->state.width, &t->state.height);
    }
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), t);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), t);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), t);
    // The window owns the Tracker and frees it on finalisation, which comes after the destroy
    // signal, so on_destroy can still use it.
    g_object_set_data_full(G_OBJECT(window), "qv-window-state", t, [](gpointer p) { delete static_cast<Tracker*>(p); });
}

}  // namespace qv::shell
