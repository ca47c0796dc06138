// The main window: a GTK window holding the one web view, with the program's
// scheme, the command bridge, external links, native alert/confirm boxes and
// the saved window state.
#pragma once

#include "shell/app_context.hpp"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWindow GtkWindow;

namespace qv::lib {
class AppState;
}

namespace qv::shell {

struct MainWindow {
    WebKitWebContext* context = nullptr;
    WebKitWebView* view = nullptr;
    GtkWindow* window = nullptr;
};

struct WindowOptions {
    // Lets WebKitWebDriver drive this run (WebKit's automation); off otherwise.
    bool automation = false;
};

// Creates the window and its view (not shown, nothing loaded yet). Closing the
// window ends the GTK main loop.
MainWindow create_main_window(const AppContext& ctx, qv::lib::AppState& state, const WindowOptions& options);

// Starts loading the entry page; nothing is drawn before show_main_window.
void start_loading(const MainWindow& w);
// Shows the window; the program's windows get their icon (drawn from the
// page's SVG icon on a worker thread) moments later, while the page loads.
void show_main_window(const MainWindow& w);

}  // namespace qv::shell
