#include "shell/bridge.hpp"
#include "shell/shell_window_host.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "json/json.hpp"
#include "json/record.hpp"
#include "lib/dispatch.hpp"
#include "lib/runtime.hpp"
#include "shell/app_context.hpp"
#include "shell/assets.hpp"
#include "shell/desktop.hpp"

namespace qv::shell {
namespace {

WebKitWebView* g_view = nullptr;      // the main view; calls from elsewhere are refused
GtkWindow* g_window = nullptr;        // its window, parent of what the shell opens

gboolean run_boxed(gpointer p) {
    (*static_cast<std::function<void()>*>(p))();
    return G_SOURCE_REMOVE;
}

void free_boxed(gpointer p) { delete static_cast<std::function<void()>*>(p); }

// Runs `fn` on the main loop: at once when called there, else queued.
void on_main_thread(std::function<void()> fn) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_boxed, new std::function<void()>(std::move(fn)),
                               free_boxed);
}

// Every answer travels as the reply's message text, marked "\x01" for a result
// (its JSON text follows) and "\x02" for a failure (its text follows); the
// page script (bridge.js) takes the mark off. A reply value would need a
// JSCValue of a JavaScript context in this process, and the web view reads
// such a value after the call returns, off this thread: with several replies
// in flight that corrupted the heap and ended the program.
void settle_now(WebKitScriptMessageReply* reply, const lib::CommandReply& r) {
    const std::string marked = (r.ok ? "\x01" : "\x02") + r.body;
    webkit_script_message_reply_return_error_message(reply, marked.c_str());
    webkit_script_message_reply_unref(reply);
}

// One call's reply. It is settled exactly once, on the main thread; a call
// whose sink is dropped unanswered is rejected rather than left hanging.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, std::string name)
        : reply_(webkit_script_message_reply_ref(reply)), name_(std::move(name)) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        if (reply_ == nullptr) return;
        WebKitScriptMessageReply* reply = reply_;
        lib::CommandReply r{false, "Command " + name_ + " ended without an answer"};
        on_main_thread([reply, r] { settle_now(reply, r); });
    }

    // Main thread only.
    void settle(const lib::CommandReply& r) {
        if (reply_ == nullptr) return;
        WebKitScriptMessageReply* reply = std::exchange(reply_, nullptr);
        settle_now(reply, r);
    }

private:
    WebKitScriptMessageReply* reply_;
    std::string name_;
};

std::string string_property(JSCValue* object, const char* key, bool& ok) {
    JSCValue* v = jsc_value_object_get_property(object, key);
    ok = v != nullptr && jsc_value_is_string(v);
    std::string out;
    if (ok) {
        char* s = jsc_value_to_string(v);
        out = s;
        g_free(s);
    }
    if (v != nullptr) g_object_unref(v);
    return out;
}

struct Bound {
    lib::AppState* state;
    const PackageInfo* package;
};

bool from_own_page() {
    if (g_view == nullptr) return false;
    const char* uri = webkit_web_view_get_uri(g_view);
    return uri != nullptr && g_str_has_prefix(uri, kStartUrl);
}

struct AppInfoReply {
    std::string name;
    std::string version;
    std::string identifier;
};
struct OpenUrlArgs {
    std::string url;
};
QV_JSON_RECORD(AppInfoReply, field("name", &Self::name), field("version", &Self::version),
               field("identifier", &Self::identifier));
QV_JSON_RECORD(OpenUrlArgs, field("url", &Self::url));

// The shell's own operations ("shell:..."); see bridge.hpp.
lib::CommandReply shell_command(const std::string& name, const std::string& args, const PackageInfo& package) {
    if (name == "shell:app_info") {
        return {true, json::write(AppInfoReply{package.product_name, package.version, package.identifier})};
    }
    if (name == "shell:open_url") {
        auto parsed = json::read_text<OpenUrlArgs>(args);
        if (!parsed) return {false, "invalid args `url` for command `shell:open_url`: " + parsed.error().message()};
        const std::string& url = parsed->url;
        if (!opens_outside(url.c_str())) return {false, "Only web, mail and phone addresses can be opened: " + url};
        if (!open_with_desktop(g_window, url.c_str())) return {false, "Could not open " + url};
        return {true, "null"};
    }
    return {false, "Command " + name + " not found"};
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto& bound = *static_cast<Bound*>(data);
    bool name_ok = false;
    bool args_ok = false;
    std::string name;
    std::string args;
    if (jsc_value_is_object(message)) {
        name = string_property(message, "name", name_ok);
        args = string_property(message, "args", args_ok);
    }
    if (!name_ok || !args_ok) {
        webkit_script_message_reply_return_error_message(reply, "The command call was not understood");
        return TRUE;
    }
    if (!from_own_page()) {
        webkit_script_message_reply_return_error_message(reply, "Commands are only available to the program's own pages");
        return TRUE;
    }
    if (name.starts_with("shell:")) {
        settle_now(webkit_script_message_reply_ref(reply), shell_command(name, args, *bound.package));
        return TRUE;
    }
    auto pending = std::make_shared<PendingReply>(reply, name);
    lib::dispatch_command(*bound.state, name, args, [pending](lib::CommandReply r) {
        on_main_thread([pending, r = std::move(r)] { pending->settle(r); });
    });
    return TRUE;
}

}  // namespace

void bridge_install(WebKitUserContentManager* ucm, lib::AppState& state, const PackageInfo& package) {
    WebKitUserScript* script =
        webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(ucm, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kBridgeHandler, nullptr);
    const std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandler;
    auto* bound = new Bound{&state, &package};  // lives as long as the program
    g_signal_connect(ucm, signal.c_str(), G_CALLBACK(on_message), bound);
}

void bridge_attach_view(WebKitWebView* view, GtkWindow* window) {
    g_view = view;
    g_window = window;
    install_shell_window_host(view, window);  // the commands' view of this window
}

void install_main_thread_poster() {
    // Always queued, never run in place, even when posted from the main thread.
    lib::set_main_thread_poster([](std::function<void()> task) {
        g_idle_add_full(G_PRIORITY_DEFAULT, run_boxed, new std::function<void()>(std::move(task)), free_boxed);
    });
}

}  // namespace qv::shell
