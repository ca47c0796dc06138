#include "lib/startup.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/temp_dir.hpp"

namespace qv::lib {
namespace {

constexpr const char* kVar = "WEBKIT_DISABLE_DMABUF_RENDERER";

struct EnvCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: unset
    bool proc_present;
    bool sys_present;
    std::optional<std::string> after;
};

TEST(WebKitEnvironmentFix, SetsTheVariableOnlyWhenUnsetAndAnNvidiaDriverIsPresent) {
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
        if (c.proc_present) std::ofstream(proc) << "NVRM";
        if (c.sys_present) std::filesystem::create_directory(sys);
        if (c.before) {
            ::setenv(kVar, c.before->c_str(), 1);
        } else {
            ::unsetenv(kVar);
        }
        apply_webkit_environment_fix(proc, sys);
        const char* now = std::getenv(kVar);
        EXPECT_EQ(now != nullptr, c.after.has_value());
        if (now != nullptr && c.after) {
            EXPECT_EQ(std::string(now), *c.after);
        }
    }
    ::unsetenv(kVar);
}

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
    const std::optional<std::string> outer_software = outer ? std::optional<std::string>(outer) : std::nullopt;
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
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
        }
    });
    ASSERT_TRUE(ran.has_value());
    EXPECT_EQ(*ran, ThreadOutcome::Finished);
    EXPECT_EQ(stack, 8u * 1024u * 1024u);

    auto crashed = run_on_thread_with_stack([] { throw std::runtime_error("context failed"); });
    ASSERT_TRUE(crashed.has_value());
    EXPECT_EQ(*crashed, ThreadOutcome::Crashed);
}

TEST(ContextThread, AStackThatCannotBeSetFailsWithTheStartupText) {
    auto r = run_on_thread_with_stack([] {}, 1);  // below PTHREAD_STACK_MIN
    ASSERT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().message().starts_with("unable to create thread with 8MiB stack: ")) << r.error().message();
}

// XDG_DATA_HOME set for one test and put back after it.
class DataHomeFor {
public:
    explicit DataHomeFor(const std::filesystem::path& dir) {
        if (const char* v = std::getenv("XDG_DATA_HOME")) outer_ = v;
        ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    ~DataHomeFor() {
        if (outer_) ::setenv("XDG_DATA_HOME", outer_->c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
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
    const DataHomeFor data_home(home.path());
    std::filesystem::path first_company;
    {
        const FoldersAhead ahead;
        const auto& folders = ahead.folders();
        ASSERT_TRUE(folders.has_value()) << folders.error().message();
        EXPECT_EQ(folders->data_dir, home.path() / "quorvane");
        EXPECT_TRUE(std::filesystem::is_directory(folders->company_dir));
        EXPECT_TRUE(std::filesystem::is_regular_file(folders->data_dir / "companies.json"));
        EXPECT_EQ(&ahead.folders(), &folders);
        first_company = folders->company_dir;
    }
    const FoldersAhead again;
    ASSERT_TRUE(again.folders().has_value());
    EXPECT_EQ(again.folders()->company_dir, first_company);
    const auto in_place = prepare_startup_folders();
    ASSERT_TRUE(in_place.has_value());
    EXPECT_EQ(in_place->company_dir, first_company);
}

// A data directory that cannot be made fails with the start's own text, and
// nothing is made.
TEST(FoldersAhead, AFolderThatCannotBeMadeFailsWithTheStartupText) {
    qv::test::TempDir home;
    std::ofstream(home / "blocker") << "not a folder";
    const DataHomeFor data_home(home / "blocker" / "data");
    const FoldersAhead ahead;
    const auto& folders = ahead.folders();
    ASSERT_FALSE(folders.has_value());
    EXPECT_TRUE(folders.error().message().starts_with("Failed to create app data dir: ")) << folders.error().message();
    EXPECT_TRUE(std::filesystem::is_regular_file(home / "blocker"));
}

}  // namespace
}  // namespace qv::lib
