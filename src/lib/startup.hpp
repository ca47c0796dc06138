// The steps of program start-up that need no window: the web-view environment
// fixes, the data directory, the active company's folder, and running a function
// on a thread with an 8 MiB stack. The window shell (src/shell/startup.cpp)
// runs them in this order before it opens the window.
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "app_error.hpp"

namespace qv::lib {

// Sets WEBKIT_DISABLE_DMABUF_RENDERER=1 when it is unset (or not valid UTF-8)
// and an NVIDIA driver is present: `proc_probe` exists, or else `sys_probe`
// exists. A variable already set to anything valid is left alone. Must run
// while the process has a single thread (setenv). Returns true when it set it.
bool apply_webkit_environment_fix(const std::filesystem::path& proc_probe = "/proc/driver/nvidia/version",
                                  const std::filesystem::path& sys_probe = "/sys/module/nvidia");

// Sets WEBKIT_DISABLE_COMPOSITING_MODE=1 when it is unset (or not valid
// UTF-8) and GL would be drawn by the processor: `dri_dir` holds no GPU render
// node ("renderD*"), or LIBGL_ALWAYS_SOFTWARE asks for software GL (set to
// anything but empty, "0", "false" or "no"). There the web view draws its pages
// directly, which is quicker than compositing them on an emulated GPU, and the
// first frame comes much sooner; with a GPU the engine's default stays. A
// variable already set to anything valid is left alone. Must run while the process has a single thread
// (setenv). Returns true when it set it.
bool apply_software_rendering_fix(const std::filesystem::path& dri_dir = "/dev/dri");

// Sets GDK_GL=disable when it is unset (or not valid UTF-8) and the web view
// draws without compositing (WEBKIT_DISABLE_COMPOSITING_MODE set to anything
// but empty or "0", as apply_software_rendering_fix does): the window then
// shows the page from memory and nothing of it uses GTK's GL, so GTK's probe
// of GL when it opens the display (it loads the GL driver, which on a
// machine without a GPU is the processor's emulation of one, at every start)
// is only a cost. A variable already set to anything valid is left alone.
// Run after apply_software_rendering_fix, while the process has a single
// thread (setenv). Returns true when it set it.
bool apply_window_gl_fix();

// Sets DBUS_SESSION_BUS_ADDRESS to "unix:path=$XDG_RUNTIME_DIR/bus" when
// GLib would find no session bus and could start none: the variable is unset,
// XDG_RUNTIME_DIR is set (an absolute path) with no socket "bus" in it, and
// no executable "dbus-launch" is in a folder of PATH (set and not empty).
// GLib's own search then tries to start a bus with dbus-launch, a fork and a
// wait of several milliseconds, twice before the page's process is started,
// and fails; with the address the same absence is known at once, and a bus
// that appears at that socket later is still found. Must run while the
// process has a single thread (setenv). Returns true when it set it.
bool apply_session_bus_fix();

struct StartupFolders {
    std::filesystem::path data_dir;
    std::filesystem::path company_dir;
};

// Resolves and creates the data directory, then opens (on a first start
// creates) the active company's folder and the registry. On failure the error
// is the full text start-up stops with:
//   "Failed to create app data dir: {os error}"           (nothing else touched;
//     a full, read-only or failing disk in the storage words naming the folder)
//   "Failed to initialize company registry: {error}"
Result<StartupFolders> prepare_startup_folders();
// The same with the data directory already resolved (db::resolve_data_dir).
Result<StartupFolders> prepare_startup_folders(std::filesystem::path data_dir);

// prepare_startup_folders on a thread of its own, then, when the active
// company's books are not there yet (a first start), their schema
// (db::prepare_fresh_schema) on the same thread, so that the setup hook finds
// it made. Meanwhile the window and the page's process start: a first start's
// registry, written and synced to disk, is off their way. folders() waits
// for the folders only (same answer every call); the destructor waits for
// the thread, so a start that stops early never ends the process under it.
// Where no thread can be started the folders are prepared in the constructor
// and the hook makes the schema itself. Make it after the environment fixes
// (it starts a thread) and after db::use_fresh_schema_image.
class FoldersAhead {
public:
    FoldersAhead();
    ~FoldersAhead();
    FoldersAhead(const FoldersAhead&) = delete;
    FoldersAhead& operator=(const FoldersAhead&) = delete;

    const Result<StartupFolders>& folders() const { return folders_.get(); }

private:
    std::promise<Result<StartupFolders>> promise_;
    std::shared_future<Result<StartupFolders>> folders_;
    std::thread thread_;
};

// The size of the stack the application context is built on.
inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;

enum class ThreadOutcome { Finished, Crashed };

// Runs `fn` on a new thread with a stack of exactly `stack_bytes` and waits for
// it. Fails with "unable to create thread with 8MiB stack: {os error}" when the
// thread cannot be started; Crashed when `fn` ended by throwing.
Result<ThreadOutcome> run_on_thread_with_stack(const std::function<void()>& fn,
                                               std::size_t stack_bytes = kContextThreadStack);

}  // namespace qv::lib
