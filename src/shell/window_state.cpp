#include "shell/window_state.hpp"

#include <gtk/gtk.h>
#include <jsc/jsc.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace qv::shell {
namespace fs = std::filesystem;
namespace {

// The shell's own file is read and written with the web engine's JSON
// (JavaScriptCore), so the window layer needs nothing from the program's core.
std::optional<int> int_member(JSCValue* obj, const char* key) {
    std::optional<int> out;
    JSCValue* v = jsc_value_object_get_property(obj, key);
    if (v != nullptr && jsc_value_is_number(v)) {
        const double d = jsc_value_to_double(v);
        if (d >= -1e6 && d <= 1e6) out = static_cast<int>(d);
    }
    if (v != nullptr) g_object_unref(v);
    return out;
}

bool bool_member(JSCValue* obj, const char* key, bool fallback) {
    bool out = fallback;
    JSCValue* v = jsc_value_object_get_property(obj, key);
    if (v != nullptr && jsc_value_is_boolean(v)) out = jsc_value_to_boolean(v);
    if (v != nullptr) g_object_unref(v);
    return out;
}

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
    return FALSE;
}

gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* t = static_cast<Tracker*>(data);
    t->state.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    t->state.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* t = static_cast<Tracker*>(data);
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
        if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) return true;
    }
    return false;
}

}  // namespace

fs::path window_state_path(std::string_view identifier) {
    return fs::path(g_get_user_config_dir()) / std::string(identifier) / kWindowStateFile;
}

std::optional<WindowState> load_window_state(const fs::path& file, std::string_view label) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    JSCContext* ctx = jsc_context_new();
    std::optional<WindowState> out;
    JSCValue* root = jsc_value_new_from_json(ctx, text.c_str());
    if (root != nullptr && jsc_value_is_object(root) && !jsc_value_is_array(root)) {
        const std::string key(label);
        JSCValue* entry = jsc_value_object_get_property(root, key.c_str());
        if (entry != nullptr && jsc_value_is_object(entry)) {
            WindowState s;
            s.width = int_member(entry, "width").value_or(0);
            s.height = int_member(entry, "height").value_or(0);
            s.x = int_member(entry, "x");
            s.y = int_member(entry, "y");
            s.maximized = bool_member(entry, "maximized", false);
            s.visible = bool_member(entry, "visible", true);
            s.decorated = bool_member(entry, "decorated", true);
            s.fullscreen = bool_member(entry, "fullscreen", false);
            out = s;
        }
        if (entry != nullptr) g_object_unref(entry);
    }
    if (root != nullptr) g_object_unref(root);
    g_object_unref(ctx);
    return out;
}

void save_window_state(const fs::path& file, std::string_view label, const WindowState& s) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // The label is the window's fixed name ("main"); numbers and booleans need no escaping.
    std::string text = "{\"" + std::string(label) + "\":{\"width\":" + std::to_string(s.width) +
                       ",\"height\":" + std::to_string(s.height);
    if (s.x && s.y) text += ",\"x\":" + std::to_string(*s.x) + ",\"y\":" + std::to_string(*s.y);
    auto flag = [](bool b) { return b ? "true" : "false"; };
    text += std::string(",\"maximized\":") + flag(s.maximized) + ",\"visible\":" + flag(s.visible) +
            ",\"decorated\":" + flag(s.decorated) + ",\"fullscreen\":" + flag(s.fullscreen) + "}}";
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::fprintf(stderr, "Could not save the window state to %s\n", file.c_str());
            return;
        }
    }
    fs::rename(tmp, file, ec);
    if (ec) std::fprintf(stderr, "Could not save the window state to %s: %s\n", file.c_str(), ec.message().c_str());
}

void track_window_state(GtkWindow* window, fs::path file, std::string label, int min_width, int min_height) {
    auto* t = new Tracker{window, std::move(file), std::move(label), {}};
    if (auto saved = load_window_state(t->file, t->label)) {
        t->state = *saved;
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
        gtk_window_get_default_size(window, &t->state.width, &t->state.height);
    }
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), t);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), t);
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), t);
    g_object_set_data_full(G_OBJECT(window), "qv-window-state", t, [](gpointer p) { delete static_cast<Tracker*>(p); });
}

}  // namespace qv::shell
