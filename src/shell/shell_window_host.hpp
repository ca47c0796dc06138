// The window shell's side of lib::WindowHost: the main window's X11 id and
// title, and printing its web view into a PDF file with the GTK file printer.
#pragma once

typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWindow GtkWindow;

namespace qv::shell {

// Installs the window host for `view` in `window` (both outlive the program's
// commands).
void install_shell_window_host(WebKitWebView* view, GtkWindow* window);

}  // namespace qv::shell
