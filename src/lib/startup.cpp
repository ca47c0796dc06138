/*
 * Readies the environment variables and folders the program starts with. The four environment
 * functions each set one variable, only when their conditions hold, and answer whether they did;
 * apply_window_gl_fix reads the variable that apply_software_rendering_fix may set, so it has to
 * run after it. FoldersAhead runs prepare_startup_folders on its own thread and hands the result
 * over through a shared future, then uses the same thread to prepare a schema when the company
 * folder has no database yet.
 */
#include "lib/startup.hpp"

#include <pthread.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "db/company_files.hpp"
#include "db/migrations.hpp"
#include "db/storage_faults.hpp"

namespace qv::lib {
namespace {

namespace fs = std::filesystem;

// Minimal UTF-8 validity check (no overlongs, no surrogates, <= U+10FFFF).
bool valid_utf8(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p != 0) {
        const unsigned char c = *p;
        int extra = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            // Also ends a sequence cut short: the closing zero byte is no continuation byte, so
            // reading never passes the end of the string.
            if ((*p & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (*p & 0x3f);
        }
        // Smallest code point for each count of extra bytes. C0 80 decodes to 0 with one extra
        // byte, below 0x80, and is refused as overlong.
        static constexpr unsigned kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
    }
    return true;
}

bool path_exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec)) && !ec;
}

// "{OS text} (os error {n})": these failures stop the program before it has
// a window, so their text is only ever a line on standard error (a log).
std::string os_error_text(const std::error_code& ec) { return db::os_error_log_text(ec); }

}  // namespace

// A value already set wins, even an empty one; one that is not valid UTF-8 counts as unset and is
// overwritten.
bool apply_webkit_environment_fix(const fs::path& proc_probe, const fs::path& sys_probe) {
    const char* current = std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER");
    if (current != nullptr && valid_utf8(current)) return false;
    // The second probe is only looked at when the first is absent.
    if (!path_exists(proc_probe) && !path_exists(sys_probe)) return false;
    ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 1);
    return true;
}

namespace {

// Unset, empty, "0", "false" and "no" in any letter case mean no; every other value, such as "1",
// means yes.
bool asks_for_software_gl() {
    const char* v = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (v == nullptr || *v == '\0') return false;
    for (const char* no : {"0", "false", "no"}) {
        if (::strcasecmp(v, no) == 0) return false;
    }
    return true;
}

bool has_render_node(const fs::path& dri_dir) {
    std::error_code ec;
    // A missing or unreadable folder sets `ec` and ends the loop, which counts as having no render
    // node.
    for (fs::directory_iterator it(dri_dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

}  // namespace

bool apply_software_rendering_fix(const fs::path& dri_dir) {
    const char* current = std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    if (current != nullptr && valid_utf8(current)) return false;
    // A request for software GL outweighs a render node that is present.
    if (!asks_for_software_gl() && has_render_node(dri_dir)) return false;
    ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
    return true;
}

bool apply_window_gl_fix() {
    const char* current = std::getenv("GDK_GL");
    if (current != nullptr && valid_utf8(current)) return false;
    const char* compositing = std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
    if (compositing == nullptr || *compositing == '\0' || std::strcmp(compositing, "0") == 0) return false;
    ::setenv("GDK_GL", "disable", 1);
    return true;
}

// Sets the address only when it is unset, no socket exists at the runtime folder's "bus" and no
// dbus-launch is found on PATH. The address then names a socket that was just seen to be missing,
// so a client fails on connecting to it instead of trying to launch a bus.
bool apply_session_bus_fix() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return false;
    const fs::path bus = fs::path(runtime) / "bus";
    std::error_code ec;
    if (fs::is_socket(bus, ec)) return false;
    const char* path = std::getenv("PATH");
    if (path == nullptr || *path == '\0') return false;
    for (std::string_view rest(path); !rest.empty();) {
        const auto colon = rest.find(':');
        // "/a::/b" yields "/a", an empty entry, then "/b"; without a colon, substr takes all that
        // is left.
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // An empty entry is the working folder, as for any program looked up.
        const fs::path launcher = (dir.empty() ? fs::path(".") : fs::path(dir)) / "dbus-launch";
        if (::access(launcher.c_str(), X_OK) == 0) return false;
    }
    const std::string address = "unix:path=" + bus.string();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    return true;
}

Result<StartupFolders> prepare_startup_folders() { return prepare_startup_folders(db::resolve_data_dir()); }

// The data folder must exist before the registry in it is opened. A folder already there is no
// error.
Result<StartupFolders> prepare_startup_folders(fs::path data_dir) {
    StartupFolders out;
    out.data_dir = std::move(data_dir);
    std::error_code ec;
    fs::create_directories(out.data_dir, ec);
    if (ec) {
        // A full, read-only or failing disk in the words every write uses.
        if (db::storage_fault(ec)) return fail(db::io_failure(ec, db::StorageWork::Folders, out.data_dir));
        return fail(AppError::io("Failed to create app data dir: " + os_error_text(ec)));
    }
    auto company = db::open_active_company_dir(out.data_dir);
    if (!company) return fail(AppError::io("Failed to initialize company registry: " + company.error().message()));
    out.company_dir = std::move(*company);
    return out;
}

// Crashed means that `fn` let an exception out; it is caught on the new thread, because leaving a
// thread's start function that way would end the process. A stack size the system refuses is
// reported as a failure and `fn` is not run.
Result<ThreadOutcome> run_on_thread_with_stack(const std::function<void()>& fn, std::size_t stack_bytes) {
    struct Job {
        const std::function<void()>* fn;
        bool crashed = false;
    } job{&fn};

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int rc = pthread_attr_setstacksize(&attr, stack_bytes);
    pthread_t thread{};
    if (rc == 0) {
        rc = pthread_create(
            &thread, &attr,
            [](void* p) -> void* {
                auto* j = static_cast<Job*>(p);
                try {
                    (*j->fn)();
                } catch (...) {
                    j->crashed = true;
                }
                return nullptr;
            },
            &job);
    }
    pthread_attr_destroy(&attr);
    // pthread calls return their error number instead of setting errno, so `rc` itself makes the
    // error code.
    if (rc != 0) {
        return fail(AppError::io("unable to create thread with 8MiB stack: " +
                                 os_error_text(std::error_code(rc, std::generic_category()))));
    }
    // The join keeps `job` and `fn`, which the thread reaches by pointer, alive long enough, and
    // makes reading `crashed` safe without a lock.
    pthread_join(thread, nullptr);
    return job.crashed ? ThreadOutcome::Crashed : ThreadOutcome::Finished;
}

FoldersAhead::FoldersAhead() : folders_(promise_.get_future().share()) {
    // The environment is read here, on the calling thread: the window's
    // start-up may change it (GTK takes its start-up notice out) meanwhile.
    fs::path data_dir = db::resolve_data_dir();
    try {
        // The path is captured by copy: the constructor returns while the thread may still need
        // it, and the handler below needs its own when no thread starts.
        thread_ = std::thread([this, data_dir] {
            Result<StartupFolders> folders = prepare_startup_folders(data_dir);
            std::optional<fs::path> company_dir;
            if (folders) company_dir = folders->company_dir;
            // Fulfilled before the schema work, so whoever waits for the folders does not wait for
            // that too. The company folder was copied out above because this moves the result
            // away.
            promise_.set_value(std::move(folders));
            if (!company_dir) return;
            std::error_code ec;
            // Only a definite "not found" starts the schema work; an existing file, a link or a
            // failed look skips it.
            if (fs::symlink_status(*company_dir / "accounting.db", ec).type() == fs::file_type::not_found)
                (void)db::prepare_fresh_schema();
        });
    } catch (const std::system_error&) {
        // No thread: the folders now, and the setup hook makes the schema itself.
        promise_.set_value(prepare_startup_folders(std::move(data_dir)));
    }
}

// Waits for the schema work as well, since the thread uses this object's promise and destroying a
// joinable std::thread would terminate the program.
FoldersAhead::~FoldersAhead() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace qv::lib
