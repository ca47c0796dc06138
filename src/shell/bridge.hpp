// The named-command bridge between the page and the program's dispatch.
//
// Names beginning with "shell:" are the window shell's own operations and
// never reach the dispatch:
//   shell:app_info              -> {"name","version","identifier"}
//   shell:open_url {url}        -> null; opens an http, https, mailto or tel
//                                  address with the desktop's default program
//
// The page calls window.__QUORVANE__.invoke(name, args) (defined by
// kBridgeScript, injected at document start); the call arrives here as a script
// message with a reply, goes to qv::lib::dispatch_command, and the reply is
// settled on the main thread: resolved with the command's JSON text (parsed by
// the page script) or rejected with the command's failure text unchanged.
#pragma once

#include <string>

typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _GtkWindow GtkWindow;

namespace qv::lib {
class AppState;
}

namespace qv::shell {

struct PackageInfo;

// The page script; see bridge.js.
extern const char* const kBridgeScript;

// The message handler's name (window.webkit.messageHandlers.quorvane).
inline constexpr const char* kBridgeHandler = "quorvane";

// Installs the page script and the message handler on `ucm`. Calls are only
// accepted from pages of the program's own scheme shown in `view` (set once the
// view exists, see bridge_attach_view); anything else is rejected. `state`
// and `package` must outlive the view.
void bridge_install(WebKitUserContentManager* ucm, qv::lib::AppState& state, const PackageInfo& package);
void bridge_attach_view(WebKitWebView* view, GtkWindow* window);

// Installs the main-thread poster of the dispatch's runtime: closures posted
// from worker threads run on the GTK main loop.
void install_main_thread_poster();

}  // namespace qv::shell
