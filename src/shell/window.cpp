#include "shell/window.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/asset_table.hpp"
#include "shell/assets.hpp"
#include "shell/bridge.hpp"
#include "shell/desktop.hpp"
#include "shell/scheme.hpp"
#include "shell/ui_font.hpp"
#include "shell/window_state.hpp"

namespace qv::shell {
namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* window = static_cast<GtkWindow*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // target="_blank": never a second window; web, mail and phone links
        // go to the desktop's default program.
        if (opens_outside(uri) && webkit_navigation_action_is_user_gesture(action)) open_with_desktop(window, uri);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // The window only ever shows the program's own pages (which hold the
    // command bridge); anything else is refused, web links opened outside.
    if (uri == nullptr || g_str_has_prefix(uri, kStartUrl) || g_str_has_prefix(uri, "about:")) return FALSE;
    if (opens_outside(uri) && webkit_navigation_action_is_user_gesture(action)) open_with_desktop(window, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

struct DialogReply {
    WebKitScriptDialog* dialog;
};

void on_dialog_response(GtkDialog* box, gint response, gpointer data) {
    auto* reply = static_cast<DialogReply*>(data);
    if (webkit_script_dialog_get_dialog_type(reply->dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(reply->dialog, response == GTK_RESPONSE_OK);
    }
    webkit_script_dialog_close(reply->dialog);
    webkit_script_dialog_unref(reply->dialog);
    delete reply;
    gtk_widget_destroy(GTK_WIDGET(box));
}

// alert() and confirm() as native message boxes; confirm answers when the
// user does, without blocking the page's loop.
gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    GtkWidget* box = gtk_message_dialog_new(static_cast<GtkWindow*>(data), GTK_DIALOG_MODAL,
                                            confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                            webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), "Quorvane");
    if (confirm) gtk_dialog_add_button(GTK_DIALOG(box), "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(box), "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    auto* reply = new DialogReply{webkit_script_dialog_ref(dialog)};
    g_signal_connect(box, "response", G_CALLBACK(on_dialog_response), reply);
    gtk_widget_show(box);
    return TRUE;
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<WebKitWebView*>(data);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Quorvane");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

void on_view_close(WebKitWebView*, gpointer data) { gtk_widget_destroy(GTK_WIDGET(data)); }

WebKitWebContext* make_web_context(const PackageInfo& package) {
    // The engine's own storage (local storage, caches) lives in folders named
    // by the identifier, apart from the company data.
    const std::string data = std::string(g_get_user_data_dir()) + "/" + package.identifier;
    const std::string cache = std::string(g_get_user_cache_dir()) + "/" + package.identifier;
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return ctx;
}

// The page's SVG icon drawn at 32 x 32 (owned by the caller), or nullptr
// without the image loader. Any thread.
GdkPixbuf* draw_icon() {
    const EmbeddedAsset* icon = resolve_asset("/favicon.svg");
    if (icon == nullptr || icon->path != "/favicon.svg") return nullptr;
    auto bytes = asset_bytes(*icon);
    if (!bytes) return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("svg", nullptr);
    if (loader == nullptr) return nullptr;
    gdk_pixbuf_loader_set_size(loader, 32, 32);
    const bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(),
                                            nullptr) &&
                    gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr) g_object_ref(pixbuf);
    g_object_unref(loader);
    return pixbuf;
}

// The icon of `window` (shown already) and the default one of the windows
// opened later, drawn on a worker thread (the SVG loader is a library of its
// own to load, and drawing takes milliseconds the main loop spends answering
// the page meanwhile) and set on the main loop once drawn. Without the image
// loader the windows simply have no icon.
void set_icon_soon(GtkWindow* window) {
    GTask* task = g_task_new(
        window, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            auto* pixbuf = static_cast<GdkPixbuf*>(g_task_propagate_pointer(G_TASK(result), nullptr));
            if (pixbuf == nullptr) return;
            gtk_window_set_default_icon(pixbuf);
            // The default reaches only windows realised after it is set.
            gtk_window_set_icon(GTK_WINDOW(source), pixbuf);
            g_object_unref(pixbuf);
        },
        nullptr);
    g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer, GCancellable*) {
        GdkPixbuf* pixbuf = draw_icon();
        g_task_return_pointer(t, pixbuf, pixbuf != nullptr ? g_object_unref : nullptr);
    });
    g_object_unref(task);
}

}  // namespace

MainWindow create_main_window(const AppContext& app, lib::AppState& state, const WindowOptions& options) {
    MainWindow w;
    w.context = make_web_context(app.package);
    register_asset_scheme(w.context);

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    bridge_install(ucm, state, app.package);
    // Off the main thread; the page may start before it is done.
    narrow_ui_font_soon(ucm);

    w.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", w.context, "user-content-manager", ucm,
                                          "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
    g_object_unref(ucm);


    WebKitSettings* settings = webkit_web_view_get_settings(w.view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);

    const WindowConfig& cfg = app.main_window;
    w.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(w.window, cfg.title.c_str());
    gtk_window_set_default_size(w.window, cfg.width, cfg.height);
    GdkGeometry hints{};
    hints.min_width = cfg.min_width;
    hints.min_height = cfg.min_height;
    gtk_window_set_geometry_hints(w.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(w.window, cfg.resizable);
    gtk_window_set_role(w.window, cfg.label.c_str());
    gtk_container_add(GTK_CONTAINER(w.window), GTK_WIDGET(w.view));
    bridge_attach_view(w.view, w.window);

    track_window_state(w.window, window_state_path(app.package.identifier), cfg.label, cfg.min_width, cfg.min_height);

    g_signal_connect(w.view, "decide-policy", G_CALLBACK(on_decide_policy), w.window);
    // Under automation the driver answers the page's dialogs itself.
    if (!options.automation) g_signal_connect(w.view, "script-dialog", G_CALLBACK(on_script_dialog), w.window);
    g_signal_connect(w.view, "close", G_CALLBACK(on_view_close), w.window);
    g_signal_connect(w.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    if (options.automation) {
        webkit_web_context_set_automation_allowed(w.context, TRUE);
        g_signal_connect(w.context, "automation-started", G_CALLBACK(on_automation_started), w.view);
    }
    return w;
}

void start_loading(const MainWindow& w) { webkit_web_view_load_uri(w.view, kStartUrl); }

void show_main_window(const MainWindow& w) {
    gtk_widget_show_all(GTK_WIDGET(w.window));
    set_icon_soon(w.window);
}

}  // namespace qv::shell
