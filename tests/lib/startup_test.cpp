/*
 * Checks what the program prepares at its start: environment variables for the web view, for
 * window drawing and for the session bus, a thread with a chosen stack size, and the data folders.
 * The environment tests run through tables: a case sets its variables, makes its probe files in a
 * fresh TempDir, calls the fix and reads the variable back with getenv. The environment belongs to
 * the whole process, so the tests unset or put back what they change, or a later test would start
 * from the wrong state.
 */
#include "lib/startup.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/temp_dir.hpp"

namespace qv::lib {
namespace {

constexpr const char* kVar = "WEBKIT_DISABLE_DMABUF_RENDERER";

// One row of input and expected outcome. An unset variable (nullopt) and one set to the empty
// string are different states, and the cases rely on that.
struct EnvCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: unset
    bool proc_present;
    bool sys_present;
    std::optional<std::string> after;
};

TEST(WebKitEnvironmentFix, SetsTheVariableOnlyWhenUnsetAndAnNvidiaDriverIsPresent) {
    // A preset the user can have meant, "0" or even "", is kept. A value that is not UTF-8 counts
    // as unset, so it is replaced by "1" when a driver is present.
    const EnvCase cases[] = {
        {"sys probe, unset", std::nullopt, false, true, "1"},
        {"proc probe, unset", std::nullopt, true, false, "1"},
        {"sys probe, preset 0", "0", false, true, "0"},
        {"sys probe, preset empty", "", false, true, ""},
        {"sys probe, preset not UTF-8", "\xff\xfe", false, true, "1"},
        {"no driver, unset", std::nullopt, false, false, std::nullopt},
        {"no driver, preset 0", "0", false, false, "0"},
    };
    for (const EnvCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto proc = dir / "proc-nvidia-version";
        const auto sys = dir / "sys-module-nvidia";
        // The two probes are paths handed to the fix, so a driver on the machine running the test
        // has no influence. A case without a driver simply leaves both paths missing.
        if (c.proc_present) std::ofstream(proc) << "NVRM";
        if (c.sys_present) std::filesystem::create_directory(sys);
        if (c.before) {
            ::setenv(kVar, c.before->c_str(), 1);
        } else {
            ::unsetenv(kVar);
        }
        apply_webkit_environment_fix(proc, sys);
        const char* now = std::getenv(kVar);
        // Presence is compared first and the value only when both sides have one, since building a
        // std::string from a null pointer is undefined.
        EXPECT_EQ(now != nullptr, c.after.has_value());
        if (now != nullptr && c.after) {
            EXPECT_EQ(std::string(now), *c.after);
        }
    }
    ::unsetenv(kVar);
}

// The before and after values are both about WEBKIT_DISABLE_COMPOSITING_MODE; the software value
// is a second input that can ask for software drawing even where a render node exists.
struct RenderingCase {
    const char* name;
    std::optional<std::string> before;    // nullopt: unset
    std::optional<std::string> software;  // LIBGL_ALWAYS_SOFTWARE; nullopt: unset
    const char* node;                     // a file made in the DRI folder; nullptr: no folder
    std::optional<std::string> after;
};

TEST(SoftwareRenderingFix, TurnsCompositingOffOnlyWhenUnsetAndGlIsDrawnByTheProcessor) {
    constexpr const char* kCompositing = "WEBKIT_DISABLE_COMPOSITING_MODE";
    constexpr const char* kSoftware = "LIBGL_ALWAYS_SOFTWARE";
    const char* outer = std::getenv(kSoftware);  // the test run's own, put back at the end
    // The value is copied into a string because a later setenv or unsetenv may invalidate the
    // pointer that getenv returned.
    const std::optional<std::string> outer_software = outer ? std::optional<std::string>(outer) : std::nullopt;
    // The software setting is judged by its word: "1" and "true" switch it on, while "0", "No" and
    // the empty text do not. With renderD128 present, only the first two lead to "1".
    const RenderingCase cases[] = {
        {"no DRI folder", std::nullopt, std::nullopt, nullptr, "1"},
        {"a card but no render node", std::nullopt, std::nullopt, "card0", "1"},
        {"a render node", std::nullopt, std::nullopt, "renderD128", std::nullopt},
        {"a render node, software GL asked for", std::nullopt, "1", "renderD128", "1"},
        {"a render node, software GL set to true", std::nullopt, "true", "renderD128", "1"},
        {"a render node, software GL set to 0", std::nullopt, "0", "renderD128", std::nullopt},
        {"a render node, software GL set to no", std::nullopt, "No", "renderD128", std::nullopt},
        {"a render node, software GL empty", std::nullopt, "", "renderD128", std::nullopt},
        {"no DRI folder, preset 0", "0", std::nullopt, nullptr, "0"},
        {"no DRI folder, preset empty", "", std::nullopt, nullptr, ""},
        {"no DRI folder, preset not UTF-8", "\xff\xfe", std::nullopt, nullptr, "1"},
    };
    for (const RenderingCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto dri = dir / "dri";
        if (c.node != nullptr) {
            std::filesystem::create_directory(dri);
            // An ordinary empty file is enough, so the node's name decides: card0 alone counts as
            // no render node, renderD128 counts as one.
            std::ofstream(dri / c.node) << "";
        }
        if (c.before) {
            ::setenv(kCompositing, c.before->c_str(), 1);
        } else {
            ::unsetenv(kCompositing);
        }
        if (c.software) {
            ::setenv(kSoftware, c.software->c_str(), 1);
        } else {
            ::unsetenv(kSoftware);
        }
        // The fix returns true only when it changed the variable. Unset to "1" gives true, and so
        // does a value that is not UTF-8 replaced by "1"; a preset "0" that stays "0" gives false,
        // as does unset that stays unset.
        EXPECT_EQ(apply_software_rendering_fix(dri), c.after.has_value() && c.after != c.before);
        const char* now = std::getenv(kCompositing);
        EXPECT_EQ(now != nullptr, c.after.has_value());
        if (now != nullptr && c.after) {
            EXPECT_EQ(std::string(now), *c.after);
        }
    }
    ::unsetenv(kCompositing);
    if (outer_software) {
        ::setenv(kSoftware, outer_software->c_str(), 1);
    } else {
        ::unsetenv(kSoftware);
    }
}

struct WindowGlCase {
    const char* name;
    std::optional<std::string> compositing;  // WEBKIT_DISABLE_COMPOSITING_MODE; nullopt: unset
    std::optional<std::string> before;       // GDK_GL; nullopt: unset
    std::optional<std::string> after;
};

TEST(WindowGlFix, TurnsGtkGlOffOnlyWhenUnsetAndTheViewDrawsWithoutCompositing) {
    constexpr const char* kCompositing = "WEBKIT_DISABLE_COMPOSITING_MODE";
    constexpr const char* kGl = "GDK_GL";
    // This fix reads the variable that apply_software_rendering_fix may set, so a start that wants
    // both effects has to call that one first. Here "1" and "yes" mean compositing is off, while
    // "0", empty and unset leave GDK_GL untouched.
    const WindowGlCase cases[] = {
        {"compositing off", "1", std::nullopt, "disable"},
        {"compositing off by another word", "yes", std::nullopt, "disable"},
        {"compositing on (unset)", std::nullopt, std::nullopt, std::nullopt},
        {"compositing on (0)", "0", std::nullopt, std::nullopt},
        {"compositing left to the engine (empty)", "", std::nullopt, std::nullopt},
        {"compositing off, GL preset", "1", "always", "always"},
        {"compositing off, GL preset empty", "1", "", ""},
        {"compositing off, GL preset not UTF-8", "1", "\xff\xfe", "disable"},
    };
    for (const WindowGlCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.compositing) {
            ::setenv(kCompositing, c.compositing->c_str(), 1);
        } else {
            ::unsetenv(kCompositing);
        }
        if (c.before) {
            ::setenv(kGl, c.before->c_str(), 1);
        } else {
            ::unsetenv(kGl);
        }
        EXPECT_EQ(apply_window_gl_fix(), c.after.has_value() && c.after != c.before);
        const char* now = std::getenv(kGl);
        // Being fatal, this check also guards the dereference of c.after below: past it, a
        // non-null pointer means that an expected value exists.
        ASSERT_EQ(now != nullptr, c.after.has_value());
        if (now != nullptr) {
            EXPECT_EQ(std::string(now), *c.after);
        }
    }
    ::unsetenv(kCompositing);
    ::unsetenv(kGl);
}

TEST(ContextThread, RunsWithAnEightMebibyteStackAndReportsACrash) {
    std::size_t stack = 0;
    auto ran = run_on_thread_with_stack([&stack] {
        pthread_attr_t attr;
        // Asks for the attributes of the running thread itself, so the size is the one really in
        // force and not the one requested. Should the call fail, stack stays 0 and the comparison
        // below fails.
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
        }
    });
    ASSERT_TRUE(ran.has_value());
    EXPECT_EQ(*ran, ThreadOutcome::Finished);
    EXPECT_EQ(stack, 8u * 1024u * 1024u);

    // An exception that leaves a thread's function would normally end the process. Here it comes
    // back as an outcome, and the outer result still has a value because the thread itself could
    // be made.
    auto crashed = run_on_thread_with_stack([] { throw std::runtime_error("context failed"); });
    ASSERT_TRUE(crashed.has_value());
    EXPECT_EQ(*crashed, ThreadOutcome::Crashed);
}

TEST(ContextThread, AStackThatCannotBeSetFailsWithTheStartupText) {
    // The error arises before the function runs, so it is in the outer result and not in a
    // ThreadOutcome. The text speaks of 8MiB even though 1 byte was asked for.
    auto r = run_on_thread_with_stack([] {}, 1);  // below PTHREAD_STACK_MIN
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message().starts_with("unable to create thread with 8MiB stack: ")) << r.error().message();
}

// XDG_DATA_HOME set for one test and put back after it.
class DataHomeFor {
public:
    explicit DataHomeFor(const std::filesystem::path& dir) {
        // The old value has to be copied before setenv replaces it. An outer_ left empty records
        // that the variable was unset, so the destructor removes it instead of setting it to "".
        if (const char* v = std::getenv("XDG_DATA_HOME")) outer_ = v;
        ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    ~DataHomeFor() {
        if (outer_) ::setenv("XDG_DATA_HOME", outer_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
    // A copy would put the old value back a second time, possibly while the original is still in
    // use.
    DataHomeFor(const DataHomeFor&) = delete;
    DataHomeFor& operator=(const DataHomeFor&) = delete;

private:
    std::optional<std::string> outer_;
};

// The folders made on the side thread are the ones made in place: a first
// start makes them, a later start finds the same company; each call of
// folders() gives the one answer.
TEST(FoldersAhead, GivesTheFoldersAStartMakesInPlace) {
    qv::test::TempDir home;
    // Declared after home and before the FoldersAhead objects. Destruction runs in reverse, so
    // those objects go first, then the variable is put back, and the folder is deleted last.
    const DataHomeFor data_home(home.path());
    std::filesystem::path first_company;
    {
        const FoldersAhead ahead;
        const auto& folders = ahead.folders();
        ASSERT_TRUE(folders.has_value()) << folders.error().message();
        EXPECT_EQ(folders->data_dir, home.path() / "quorvane");
        EXPECT_TRUE(std::filesystem::is_directory(folders->company_dir));
        EXPECT_TRUE(std::filesystem::is_regular_file(folders->data_dir / "companies.json"));
        // Comparing addresses shows that a second call returns the same stored result and does not
        // prepare the folders again.
        EXPECT_EQ(&ahead.folders(), &folders);
        // Copied out because the folders reference is not to be used once ahead ends with this
        // block.
        first_company = folders->company_dir;
    }
    const FoldersAhead again;
    ASSERT_TRUE(again.folders().has_value());
    EXPECT_EQ(again.folders()->company_dir, first_company);
    // Calling the preparation directly must find the same company, so the side thread and the
    // direct way agree on one folder.
    const auto in_place = prepare_startup_folders();
    ASSERT_TRUE(in_place.has_value());
    EXPECT_EQ(in_place->company_dir, first_company);
}

// A data directory that cannot be made fails with the start's own text, and
// nothing is made.
TEST(FoldersAhead, AFolderThatCannotBeMadeFailsWithTheStartupText) {
    qv::test::TempDir home;
    std::ofstream(home / "blocker") << "not a folder";
    // The path leads through a regular file, so no folder can be made below it, whatever rights
    // the test runs with.
    const DataHomeFor data_home(home / "blocker" / "data");
    const FoldersAhead ahead;
    const auto& folders = ahead.folders();
    ASSERT_FALSE(folders.has_value());
    EXPECT_TRUE(folders.error().message().starts_with("Failed to create app data dir: ")) << folders.error().message();
    EXPECT_TRUE(std::filesystem::is_regular_file(home / "blocker"));
}

}  // namespace
// A saved environment variable, put back when the test ends.
class SessionBusKeptVariable {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
    // string literals. The value is copied, since it will be overwritten.
    explicit SessionBusKeptVariable(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) value_ = v;
    }
    ~SessionBusKeptVariable() {
        if (value_) {
            ::setenv(name_, value_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    SessionBusKeptVariable(const SessionBusKeptVariable&) = delete;
    SessionBusKeptVariable& operator=(const SessionBusKeptVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> value_;
};

// Sets both kinds of state a case can ask for: nullopt removes the variable, while an empty string
// leaves it set but empty.
void set_session_bus_variable(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

// A listening socket file at `at`, as a running bus has.
void make_session_bus_socket(const std::filesystem::path& at) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // A socket address has a small fixed space for its path. The strict comparison leaves room for
    // the closing null, so a long temporary folder fails here and is not cut short.
    ASSERT_LT(at.string().size(), sizeof(addr.sun_path));
    std::strncpy(addr.sun_path, at.c_str(), sizeof(addr.sun_path) - 1);
    // Binding is what creates the socket file, and closing the descriptor does not remove it. The
    // path stays a socket after this function returns.
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ::close(fd);
}

struct SessionBusCase {
    const char* name;
    std::optional<std::string> before;  // DBUS_SESSION_BUS_ADDRESS; nullopt: unset
    bool runtime_set;                   // XDG_RUNTIME_DIR names the case's folder
    const char* bus;                    // what is at <runtime>/bus: "socket", "file" or nullptr
    const char* launcher;               // dbus-launch in the PATH folder: "executable", "plain" or nullptr
    bool path_set;                      // PATH names the folder (else unset)
    bool sets;                          // the address is set to <runtime>/bus
};

TEST(SessionBusFix, NamesTheAbsentBusOnlyWhereGlibWouldFindNoneAndStartNone) {
    // These three come first so that the old values return even if a fatal assertion leaves the
    // test early. PATH matters beyond this test, as other code in the process may search it.
    const SessionBusKeptVariable keep_address("DBUS_SESSION_BUS_ADDRESS");
    const SessionBusKeptVariable keep_runtime("XDG_RUNTIME_DIR");
    const SessionBusKeptVariable keep_path("PATH");
    // The address is set only when all conditions hold: it is unset, the runtime folder is named,
    // no socket is at its bus path, and PATH is set but leads to no launcher that may run. The
    // last six cases each break one of them, and the address then stays as it was.
    const SessionBusCase cases[] = {
        {"no bus, no launcher", std::nullopt, true, nullptr, nullptr, true, true},
        {"a file named bus is no bus", std::nullopt, true, "file", nullptr, true, true},
        {"a launcher without the right to run is none", std::nullopt, true, nullptr, "plain", true, true},
        {"address already set", "unix:path=/elsewhere", true, nullptr, nullptr, true, false},
        {"address set empty", "", true, nullptr, nullptr, true, false},
        {"a bus at the runtime folder", std::nullopt, true, "socket", nullptr, true, false},
        {"a launcher that can start one", std::nullopt, true, nullptr, "executable", true, false},
        {"no runtime folder", std::nullopt, false, nullptr, nullptr, true, false},
        {"no PATH", std::nullopt, true, nullptr, nullptr, false, false},
    };
    for (const SessionBusCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto runtime = dir / "run";
        const auto bin = dir / "bin";
        std::filesystem::create_directory(runtime);
        std::filesystem::create_directory(bin);
        if (c.bus != nullptr && std::string(c.bus) == "socket") make_session_bus_socket(runtime / "bus");
        if (c.bus != nullptr && std::string(c.bus) == "file") std::ofstream(runtime / "bus") << "";
        if (c.launcher != nullptr) {
            std::ofstream(bin / "dbus-launch") << "#!/bin/sh\n";
            // Only owner_all includes the right to execute; the "plain" launcher can be read and
            // written but not run, so it must not count.
            const auto perms = std::string(c.launcher) == "executable"
                                   ? std::filesystem::perms::owner_all
                                   : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
            std::filesystem::permissions(bin / "dbus-launch", perms);
        }
        set_session_bus_variable("DBUS_SESSION_BUS_ADDRESS", c.before);
        set_session_bus_variable("XDG_RUNTIME_DIR", c.runtime_set ? std::optional<std::string>(runtime.string()) : std::nullopt);
        // The first folder does not exist, so the search has to go on to the second. No system
        // folder is listed, which keeps a dbus-launch installed on the machine out of the result.
        set_session_bus_variable("PATH", c.path_set ? std::optional<std::string>("/qv-no-such-folder:" + bin.string()) : std::nullopt);
        EXPECT_EQ(apply_session_bus_fix(), c.sets);
        const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (c.sets) {
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(std::string(now), "unix:path=" + (runtime / "bus").string());
        } else {
            // Where the fix holds back, unset must stay unset and an address set to the empty
            // string must stay set and empty.
            EXPECT_EQ(now != nullptr, c.before.has_value());
            if (now != nullptr && c.before) {
                EXPECT_EQ(std::string(now), *c.before);
            }
        }
    }
}

}  // namespace qv::lib
