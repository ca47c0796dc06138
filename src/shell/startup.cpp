#include "shell/startup.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "db/migrations.hpp"
#include "lib/app_state.hpp"
#include "lib/program_end.hpp"
#include "lib/restart.hpp"
#include "lib/runtime.hpp"
#include "lib/setup_hook.hpp"
#include "lib/startup.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/settings/service_addresses.hpp"
#include "shell/app_context.hpp"
#include "shell/bridge.hpp"
#include "shell/start_refusal_window.hpp"
#include "shell/window.hpp"
#include "util/https_client.hpp"

// The books' starting schema, built in (schema_image.S).
extern "C" const unsigned char qv_schema_image[];
extern "C" const unsigned char qv_schema_image_end[];

namespace qv::shell {
namespace {

struct Options {
    bool automation = false;
};

Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) o.automation = true;
    }
    return o;
}

// Under --automation only, a window test points the update check at its local
// stand-in: QV_AUTOMATION_UPDATE_SERVER is the server's base address and
// QV_AUTOMATION_TRUST_FILE the certificate authority its certificate was made
// with. An ordinary start ignores both, so no environment can redirect the
// update check or widen the certificates the program trusts.
void apply_automation_service_overrides() {
    const char* server = std::getenv("QV_AUTOMATION_UPDATE_SERVER");
    if (server == nullptr || *server == '\0') return;
    settings::ServiceAddresses addresses = settings::service_addresses();
    addresses.update_server = server;
    settings::set_service_addresses(std::move(addresses));
    if (const char* trust = std::getenv("QV_AUTOMATION_TRUST_FILE"); trust != nullptr && *trust != '\0')
        util::set_https_test_trust_file(std::string(trust));
}

// Under --automation only, a window test keeps a bank account's register
// lines in steps from QV_AUTOMATION_REGISTER_KEEPING lines on (a count; one
// line a step), so that its small books show what a long register shows
// while its lines are kept. An ordinary start ignores it.
void apply_automation_register_keeping() {
    const char* lines = std::getenv("QV_AUTOMATION_REGISTER_KEEPING");
    if (lines == nullptr || *lines == '\0') return;
    char* end = nullptr;
    const long long at_once = std::strtoll(lines, &end, 10);
    if (end == lines || *end != '\0' || at_once < 1) return;
    banking::RegisterKeysLimits limits = banking::register_keys_limits();
    limits.at_once = at_once;
    limits.per_step = 1;
    limits.step_ms = 0;
    banking::set_register_keys_limits(limits);
}

// Set on the main thread when a command asked for a restart; read after the
// main loop has ended.
bool g_restart_requested = false;
// Set on the main thread when a stop signal closed the window: no restart.
bool g_stop_requested = false;
// The stop signal that closed it (0: none).
int g_stop_signal = 0;

// Starts this program again in place of the current process, with the
// arguments it was started with. Returns only when that fails.
int restart_program(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv("/proc/self/exe", argv.data());
    std::fprintf(stderr, "Quorvane could not restart itself (%s); please start it again.\n", std::strerror(errno));
    return 1;
}

// refuse_start's answer when the user chose to look at books another copy
// holds: the start goes on with them opened read-only.
constexpr int kOpenLookOnly = -1;

// Under --automation only, a window test answers the window of books that
// could not be opened through QV_AUTOMATION_START_OFFER: "open-read-only",
// "restore-backup" or "open-company" takes the first offer of that kind,
// "quit" (or a kind not offered) answers Quit. Unset, the window is shown as
// in an ordinary start, which ignores the variable.
std::optional<std::optional<std::size_t>> automation_start_offer(const lib::StartRefusal& refusal) {
    const char* wanted = std::getenv("QV_AUTOMATION_START_OFFER");
    if (wanted == nullptr || *wanted == '\0') return std::nullopt;
    const auto kind_name = [](lib::StartOffer::Kind k) {
        switch (k) {
            case lib::StartOffer::Kind::RestoreBackup: return "restore-backup";
            case lib::StartOffer::Kind::OpenCompany: return "open-company";
            case lib::StartOffer::Kind::OpenReadOnly: return "open-read-only";
        }
        return "";
    };
    for (std::size_t i = 0; i < refusal.offers.size(); ++i)
        if (std::strcmp(kind_name(refusal.offers[i].kind), wanted) == 0) return std::optional<std::size_t>(i);
    return std::optional<std::size_t>();
}

// Books that could not be opened: the reason on standard error and in a
// window instead of the main one. An offer the user takes (a backup staged,
// another company made active) is followed by a fresh start; opening them
// read-only answers kOpenLookOnly; otherwise the program ends with status 1,
// nothing written.
int refuse_start(const lib::StartRefusal& refusal, const lib::StartupFolders& folders,
                 const std::vector<std::string>& original_args, bool automation) {
    std::fprintf(stderr, "%s\n%s\n", refusal.title.c_str(), refusal.text.c_str());
    const auto answered = automation ? automation_start_offer(refusal) : std::nullopt;
    const auto chosen = answered ? *answered : ask_about_refusal(refusal);
    if (!chosen) return 1;
    if (refusal.offers[*chosen].kind == lib::StartOffer::Kind::OpenReadOnly) return kOpenLookOnly;
    auto taken = lib::take_start_offer(refusal.offers[*chosen], folders.company_dir, folders.data_dir);
    if (!taken) {
        std::fprintf(stderr, "%s\n", taken.error().c_str());
        tell_start_failure("That did not work", taken.error());
        return 1;
    }
    return restart_program(original_args);
}

// SIGTERM (a system shutdown's first word), SIGINT and SIGHUP close the
// main window on the main loop, as the user closing it would: the loop
// ends, then the program's close path finishes and answers the LAN requests
// under way and closes the books (lib/app_state.cpp). The main loop's signal
// sources run this on the main thread, not in the raw handler.
void close_on_stop_signals(GtkWidget* main) {
    struct Stop {
        GtkWidget* main;
        int signo;
    };
    static Stop stops[] = {{main, SIGTERM}, {main, SIGINT}, {main, SIGHUP}};
    for (Stop& stop : stops) {
        stop.main = main;
        g_unix_signal_add(
            stop.signo,
            [](gpointer data) -> gboolean {
                const Stop& s = *static_cast<const Stop*>(data);
                const bool closing = g_stop_requested || g_restart_requested;
                g_stop_requested = true;
                if (g_stop_signal == 0) g_stop_signal = s.signo;
                if (!closing) gtk_widget_destroy(GTK_WIDGET(s.main));
                return G_SOURCE_CONTINUE;
            },
            &stop);
    }
}


// The setup hook on a thread of its own while the main loop runs, so that
// the web process starts and the page loads meanwhile (the window stays
// hidden, and the page's calls wait behind the start gate); returns the
// hook's answer once it has one. Where no thread can be started, the hook
// runs here.
std::expected<void, lib::StartRefusal> open_books_while_page_loads(lib::AppState& state,
                                                                   const lib::StartupFolders& folders) {
    std::optional<std::expected<void, lib::StartRefusal>> hooked;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::thread opener;
    try {
        opener = std::thread([&state, &folders, &hooked, loop] {
            hooked = lib::setup_hook(state, folders.company_dir, folders.data_dir);
            g_main_context_invoke(
                nullptr,
                [](gpointer l) -> gboolean {
                    g_main_loop_quit(static_cast<GMainLoop*>(l));
                    return G_SOURCE_REMOVE;
                },
                loop);
        });
    } catch (const std::system_error&) {
        g_main_loop_unref(loop);
        return lib::setup_hook(state, folders.company_dir, folders.data_dir);
    }
    g_main_loop_run(loop);
    opener.join();
    g_main_loop_unref(loop);
    return std::move(*hooked);
}

}  // namespace

int run(int argc, char** argv) {
    const Options options = parse_options(argc, argv);
    if (options.automation) {
        apply_automation_service_overrides();
        apply_automation_register_keeping();
    }
    // Before GTK takes its own options out of argv: a restart repeats them all.
    const std::vector<std::string> original_args(argv, argv + argc);

    // 1. Before any other thread exists: setenv is not thread-safe.
    lib::apply_webkit_environment_fix();
    lib::apply_software_rendering_fix();
    lib::apply_window_gl_fix();
    lib::apply_session_bus_fix();

    // 2-3. Data directory, active company's folder and registry, on a thread
    // of its own, which then (on a first start) makes the new books' schema
    // from the image built in (it loads no library: see step 6). A first
    // start's registry is synced to disk there while the window and the
    // page's process start. The folders are waited for where they are first
    // needed; a failure to make them is told before any other (no display,
    // no context) and ends the start before the window is shown.
    db::use_fresh_schema_image(std::span<const unsigned char>(qv_schema_image, qv_schema_image_end));
    const lib::FoldersAhead folders_ahead;
    const auto folders_failed = [&folders_ahead] {
        const auto& folders = folders_ahead.folders();
        if (folders) return false;
        std::fprintf(stderr, "%s\n", folders.error().message().c_str());
        return true;
    };

    // 4. The command handler and the setup hook: the folders move into the hook.
    lib::AppState state;
    install_main_thread_poster();

    // 5. The application context, built on a thread of its own.
    std::optional<AppContext> context;
    auto built = lib::run_on_thread_with_stack([&context] { context = generate_context(); });
    if (!built) {
        if (folders_failed()) return 1;
        std::fprintf(stderr, "%s\n", built.error().message().c_str());
        return 1;
    }
    if (*built == lib::ThreadOutcome::Crashed || !context) {
        if (folders_failed()) return 1;
        std::fprintf(stderr, "The generated application context failed during its creation\n");
        return 101;
    }

    // 6. The window shell: window, setup hook, then the loop. The web process,
    // the longest part of start-up, is launched as the page starts loading, so
    // nothing before that may wait: no other thread loads libraries meanwhile
    // (loading the GL driver ahead on a side thread held gtk_init and the
    // view's creation on the dynamic loader's lock, and put the launch later).
    g_set_prgname(context->package.program_name.c_str());
    g_set_application_name(context->package.product_name.c_str());
    if (!gtk_init_check(&argc, &argv)) {
        if (folders_failed()) return 1;
        const char* display = g_getenv("DISPLAY");
        std::fprintf(stderr, "error while running the application: cannot open display %s\n",
                     display != nullptr ? display : "(DISPLAY is not set)");
        return 1;
    }
    // No command runs before the hook has returned: the page's calls that
    // come earlier (the main loop runs while the hook works) wait behind the
    // start gate until the books are open.
    state.start_gate.close();
    MainWindow window = create_main_window(*context, state, WindowOptions{options.automation});
    // The page starts loading (the web process spawns and the page's script
    // runs) while the hook opens the database.
    start_loading(window);
    if (folders_failed()) return 1;
    const lib::StartupFolders& folders = *folders_ahead.folders();
    auto hooked = open_books_while_page_loads(state, folders);
    if (!hooked) {
        const int answer = refuse_start(hooked.error(), folders, original_args, options.automation);
        if (answer != kOpenLookOnly) return answer;
        hooked = lib::setup_hook(state, folders.company_dir, folders.data_dir, lib::BooksAccess::LookOnly);
        if (!hooked) {
            const int again = refuse_start(hooked.error(), folders, original_args, options.automation);
            return again == kOpenLookOnly ? 1 : again;
        }
    }
    // The books are open (for changing, or only to look): the calls kept
    // meanwhile run now, in the order the page made them.
    state.start_gate.open();
    // A restart (switching company) goes through the ordinary exit: the
    // window is closed on the main thread (its state is saved on the way),
    // the main loop ends, the database is closed, then the program starts
    // again and opens the registry's active company.
    lib::set_restart_handler([main = window.window] {
        lib::post_to_main([main] {
            if (g_restart_requested || g_stop_requested) return;
            g_restart_requested = true;
            gtk_widget_destroy(GTK_WIDGET(main));
        });
    });
    close_on_stop_signals(GTK_WIDGET(window.window));
    show_main_window(window);
    gtk_main();
    lib::set_restart_handler({});
    // The commands under way end before the states they use are destroyed.
    lib::end_commands_or_leave(state, g_stop_signal);
    if (g_restart_requested && !g_stop_requested) {
        state.database.reset();
        // Under --automation the driver starts the program again itself: a
        // copy started here would be one nobody drives, holding the books the
        // driver's next start opens.
        if (options.automation) return 0;
        return restart_program(original_args);
    }
    return 0;
}

}  // namespace qv::shell
