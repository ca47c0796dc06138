#include "shell/startup.hpp"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <optional>

#include "lib/app_state.hpp"
#include "lib/setup_hook.hpp"
#include "lib/startup.hpp"
#include "shell/app_context.hpp"
#include "shell/bridge.hpp"
#include "shell/window.hpp"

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

}  // namespace

int run(int argc, char** argv) {
    const Options options = parse_options(argc, argv);

    // 1. Before any other thread exists: setenv is not thread-safe.
    lib::apply_webkit_environment_fix();

    // 2-3. Data directory, active company's folder and registry.
    auto folders = lib::prepare_startup_folders();
    if (!folders) {
        std::fprintf(stderr, "%s\n", folders.error().message().c_str());
        return 1;
    }

    // 4. The command handler and the setup hook: the folders move into the hook.
    lib::AppState state;
    install_main_thread_poster();

    // 5. The application context, built on a thread of its own.
    std::optional<AppContext> context;
    auto built = lib::run_on_thread_with_stack([&context] { context = generate_context(); });
    if (!built) {
        std::fprintf(stderr, "%s\n", built.error().message().c_str());
        return 1;
    }
    if (*built == lib::ThreadOutcome::Crashed || !context) {
        std::fprintf(stderr, "The generated application context failed during its creation\n");
        return 101;
    }

    // 6. The window shell: window, setup hook, then the loop.
    g_set_prgname(context->package.program_name.c_str());
    g_set_application_name(context->package.product_name.c_str());
    if (!gtk_init_check(&argc, &argv)) {
        const char* display = g_getenv("DISPLAY");
        std::fprintf(stderr, "error while running the application: cannot open display %s\n",
                     display != nullptr ? display : "(DISPLAY is not set)");
        return 1;
    }
    MainWindow window = create_main_window(*context, state, WindowOptions{options.automation});
    // The page starts loading (the web process spawns) while the hook opens
    // the database. No command can reach the dispatch before the hook has
    // returned: the bridge's messages are delivered by the main loop, which
    // runs only from gtk_main on, and the hook runs on this thread before it.
    start_loading(window);
    if (auto hooked = lib::setup_hook(state, folders->company_dir, folders->data_dir); !hooked) {
        std::fprintf(stderr, "%s\n", hooked.error().c_str());
        return 1;
    }
    show_main_window(window);
    gtk_main();
    return 0;
}

}  // namespace qv::shell
