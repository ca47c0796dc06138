/*
 * Lets commands on other threads ask about the main window and print its view, though GTK is
 * touched only on the main thread. The two queries block the caller until the main loop has run
 * them, while printing is queued and reports later through its callback. A print job's state lives
 * on the heap from the queued closure until the "finished" signal frees it.
 */
#include "shell/shell_window_host.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <future>
#include <memory>

#include "lib/runtime.hpp"
#include "lib/window_host.hpp"

namespace qv::shell {

namespace {

// Runs `fn` on the main thread and waits for its value (in place when called
// there already).
template <class T, class F>
T on_main_thread(F fn) {
    // On the main thread the closure must run in place: queued, it would wait for a loop that is
    // itself blocked in future.get(). From another thread, the call returns only once the main
    // loop gets to the closure.
    if (g_main_context_is_owner(g_main_context_default())) return fn();
    // Shared, because a promise cannot be copied and the queued closure has to be copyable to fit
    // in a std::function.
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    lib::post_to_main([promise, fn]() mutable { promise->set_value(fn()); });
    return future.get();
}

// Keeps the print operation alive until it finishes; the first signal reports.
struct ShellRender {
    // Empty once the outcome has been reported, which is how the second signal knows to stay
    // silent.
    lib::WindowHost::RenderDone done;
    WebKitPrintOperation* operation = nullptr;
};

// Reports the failure but frees nothing: WebKit emits "finished" after "failed" too, and that
// handler does the cleanup.
void on_render_failed(WebKitPrintOperation*, GError* error, gpointer data) {
    auto* r = static_cast<ShellRender*>(data);
    if (!r->done) return;
    auto done = std::move(r->done);
    // A moved-from std::function has no specified state, so it is emptied explicitly before the
    // callback runs.
    r->done = nullptr;
    done(std::string(error && error->message ? error->message : "unknown printing failure"));
}

void on_render_finished(WebKitPrintOperation*, gpointer data) {
    auto* r = static_cast<ShellRender*>(data);
    if (r->done) {
        auto done = std::move(r->done);
        r->done = nullptr;
        done(std::nullopt);
    }
    // Taken out first, since the record holding the pointer is deleted before the reference is
    // released.
    WebKitPrintOperation* op = r->operation;
    delete r;
    g_object_unref(op);
}

class ShellWindowHost : public lib::WindowHost {
public:
    ShellWindowHost(WebKitWebView* view, GtkWindow* window) : view_(view), window_(window) {}

    std::optional<std::uint64_t> x11_window_id() const override {
        GtkWindow* window = window_;
        return on_main_thread<std::optional<std::uint64_t>>([window]() -> std::optional<std::uint64_t> {
#ifdef GDK_WINDOWING_X11
            GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(window));
            // Under Wayland, or before the widget has a GdkWindow, there is no X11 id and the
            // answer is empty.
            if (gw && GDK_IS_X11_WINDOW(gw)) return static_cast<std::uint64_t>(gdk_x11_window_get_xid(gw));
#endif
            return std::nullopt;
        });
    }

    std::string title() const override {
        GtkWindow* window = window_;
        return on_main_thread<std::string>([window] {
            const gchar* t = gtk_window_get_title(window);
            return std::string(t ? t : "");
        });
    }

    // Success here means only that the job was queued. The outcome reaches `done` on the main
    // thread: nullopt when printed, else the error text.
    std::expected<void, std::string> render_view_to_pdf(const std::string& output_uri, RenderDone done) override {
        WebKitWebView* view = view_;
        lib::post_to_main([view, output_uri, done = std::move(done)]() mutable {
            GtkPrintSettings* settings = gtk_print_settings_new();
            // GTK's file printer is named in the desktop's language ("In Datei
            // drucken" under German); the English name finds no printer there.
            gtk_print_settings_set(settings, "printer", g_dgettext("gtk30", "Print to File"));
            gtk_print_settings_set(settings, "output-uri", output_uri.c_str());
            gtk_print_settings_set(settings, "output-file-format", "pdf");
            WebKitPrintOperation* op = webkit_print_operation_new(view);
            webkit_print_operation_set_print_settings(op, settings);
            // The record takes over the reference from webkit_print_operation_new. Both handlers
            // are connected before printing starts, so no signal is missed.
            auto* render = new ShellRender{std::move(done), op};
            g_signal_connect(op, "failed", G_CALLBACK(on_render_failed), render);
            g_signal_connect(op, "finished", G_CALLBACK(on_render_finished), render);
            webkit_print_operation_print(op);
            g_object_unref(settings);
        });
        return {};
    }

private:
    WebKitWebView* view_;
    GtkWindow* window_;
};

}  // namespace

void install_shell_window_host(WebKitWebView* view, GtkWindow* window) {
    lib::install_window_host(std::make_shared<ShellWindowHost>(view, window));
}

}  // namespace qv::shell
