// The printing commands: names in the private print folder, which files may
// be printed, the print portal and its viewer fallback against a stand-in
// portal on a private bus, and printing the view with a stand-in window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "commands/documents/print_commands.hpp"
#include "services/documents/pdf_files.hpp"
#include "json/json.hpp"
#include "services/documents/print_files.hpp"
#include "support/dispatch_call.hpp"
#include "support/fake_portal.hpp"
#include "support/fake_window.hpp"
#include "support/preview_env.hpp"

namespace qv::commands {
namespace {

namespace fs = std::filesystem;

class PrintCommandsTest : public test::CompanyCommandsTest {
protected:
    test::TempDir tmp;
    std::unique_ptr<test::PreviewEnv> env;
    test::FakeWindowScope window;

    void SetUp() override {
        test::CompanyCommandsTest::SetUp();
        fs::create_directories(tmp / "with space");
        env = std::make_unique<test::PreviewEnv>((tmp / "with space").string());
    }
    // The render deadline is set through a free function and outlives the fixture. One test
    // shortens it to 200 ms, so it is set again here before the next test runs.
    void TearDown() override { set_print_render_deadline(std::chrono::milliseconds(0)); }

    // Asks the command for a path and fills the file with a short PDF header, whose first bytes
    // the portal test looks for. An unreadable reply gives an empty path.
    std::string new_print_file(const std::string& name = "Checks.pdf") {
        auto r = call("temp_print_path", "{\"name\":" + json::write(json::Value(name)) + "}");
        EXPECT_TRUE(r.ok) << r.body;
        auto path = json::read_text<std::string>(r.body);
        if (path) std::ofstream(*path) << "%PDF-1.4 checks";
        return path.value_or("");
    }
    lib::CommandReply print(const std::string& path) {
        return call("print_pdf_file", "{\"path\":" + json::write(json::Value(path)) + "}");
    }
};

TEST_F(PrintCommandsTest, PrintPathsAreFreshNamesInThePrivatePrintFolder) {
    struct PrintNameCase {
        const char* name;
        const char* stem;
    };
    // The stem is what follows the last slash, without a closing ".pdf", with awkward characters
    // turned into hyphens one by one: the colon and the space in "Pay stubs: March" give two. A
    // bare ".pdf" keeps its letters, non-ASCII letters stay, and a name with nothing usable
    // becomes "print".
    const std::vector<PrintNameCase> cases = {
        {"Checks-2026-01-15.pdf", "Checks-2026-01-15"}, {"Pay stubs: March", "Pay-stubs--March"},
        {"a/b/Report.final.pdf", "Report-final"},       {".pdf", "-pdf"},
        {"", "print"},                                  {"Straße 5", "Straße-5"},
        {"x/..", "print"},
    };
    std::string first;
    for (const auto& c : cases) {
        const std::string path = new_print_file(c.name);
        const fs::path p(path);
        EXPECT_EQ(p.parent_path().filename(), "quorvane-print") << c.name;
        // The match covers the whole file name: stem, hyphen, eight hex digits, ".pdf". The stems
        // hold no regex characters, so they go into the pattern as they are.
        EXPECT_TRUE(std::regex_match(p.filename().string(), std::regex(std::string(c.stem) + "-[0-9a-f]{8}\\.pdf")))
            << c.name << " -> " << path;
        if (first.empty()) first = path;
    }
    // The same name asked for twice must give two paths, or a second print would overwrite the
    // first one's file.
    EXPECT_NE(new_print_file("Checks-2026-01-15.pdf"), first);
    struct stat folder {}, file {};
    ASSERT_EQ(::stat(fs::path(first).parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(fs::path(first).parent_path().parent_path().c_str(), &folder), 0);
    // The outer folder need not be exactly 0700; it must just grant nothing to group and others.
    EXPECT_EQ(folder.st_mode & 0077, 0u) << "the print folder lies in the private preview folder";
    std::ofstream(tmp / "probe");  // a new path's file is reserved, owner only
    // Calls the command directly because new_print_file would write the file itself. That stat
    // finds it here shows the command created it.
    const std::string reserved = json::read_text<std::string>(call("temp_print_path", "{\"name\":\"r\"}").body).value_or("");
    ASSERT_EQ(::stat(reserved.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

TEST_F(PrintCommandsTest, OnlyFilesDirectlyInThePrintFolderArePrinted) {
    const std::string good = new_print_file();
    const fs::path folder = fs::path(good).parent_path();
    std::ofstream(tmp / "x.pdf") << "outside";
    // The link lies directly in the print folder but leads outside it, so checking the parent
    // folder's name alone would let it through.
    fs::create_symlink(tmp / "x.pdf", folder / "link.pdf");
    const std::vector<std::string> refused = {(folder / ".." / "x.pdf").string(), (tmp / "x.pdf").string(),
                                              (folder / "link.pdf").string(), (folder / "missing.pdf").string(),
                                              folder.string()};
    for (const auto& path : refused) {
        auto r = print(path);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_EQ(r.body, "Only a PDF made for printing can be printed this way.") << path;
    }
    EXPECT_TRUE(fs::exists(tmp / "x.pdf"));
    // With no window host the good file gets a different answer from the refused ones, which shows
    // that it passed the path check. It is also kept, since nothing was printed.
    lib::install_window_host(nullptr);
    EXPECT_EQ(print(good).body, lib::kNoWindowText);
    EXPECT_EQ(call("print_view").body, lib::kNoWindowText);
    EXPECT_TRUE(fs::exists(good));
}

TEST_F(PrintCommandsTest, ThePortalGetsTheFileAndACancelledDialogStillAnswersPortal) {
    test::FakePortal portal;
    ASSERT_TRUE(portal.ready());
    // One scripted answer for each turn of the loop: code 0, then code 1 for the cancelled dialog.
    // A cancel must not open the viewer as well, which the empty opened() list below confirms.
    portal.script("[{\"code\":0},{\"code\":1}]");
    for (int i = 0; i < 2; ++i) {
        const std::string path = new_print_file();
        auto r = print(path);
        EXPECT_EQ(r.body, "\"portal\"") << i;
        EXPECT_FALSE(fs::exists(path)) << i;
    }
    const auto calls = portal.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].find("\"method\": \"Print\", \"parent\": \"x11:0x3a00007\", \"title\": \"Quorvane - Test "
                            "Company\""),
              std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("\"token\": 0"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("\"modal\": true"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find("\"file_head\": \"%PDF-\""), std::string::npos) << calls[0];
    EXPECT_TRUE(env->opened().empty());
}

TEST_F(PrintCommandsTest, WithoutAPortalTheViewerShowsThePdfSoon) {
    // The bus runs but offers no portal, so print has to notice this and fall back.
    test::FakePortal empty_bus(false);
    ASSERT_TRUE(empty_bus.ready());
    const std::string path = new_print_file();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(print(path).body, "\"viewer\"");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(7));
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(env->opened().size(), 1u);
    // The print file is gone while the viewer was given a file of another name, so the viewer does
    // not depend on the file that print removes.
    EXPECT_EQ(fs::path(env->opened()[0]).filename(), "quorvane-print.pdf");

    const std::string shown_path = env->opened()[0];
    // Now both ways fail: the reply gives both reasons, and the print file is still removed.
    env->failure = "no viewer";
    const std::string second = new_print_file();
    EXPECT_EQ(print(second).body,
              "Could not print (no print service on this desktop) or open a PDF viewer (" +
                  documents::viewer_failure_words(shown_path) + ").");
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(PrintCommandsTest, PrintViewRendersThenPrintsAndCleansUpEveryFailure) {
    test::FakePortal empty_bus(false);
    ASSERT_TRUE(empty_bus.ready());
    auto& w = *window.window;
    EXPECT_EQ(call("print_view").body, "\"viewer\"");
    EXPECT_NE(w.last_uri.find("/with%20space/"), std::string::npos) << w.last_uri;
    const std::string rendered = test::FakeWindow::uri_path(w.last_uri);
    EXPECT_TRUE(std::regex_search(rendered, std::regex("/quorvane-print-[0-9a-f-]{36}\\.pdf$"))) << rendered;
    EXPECT_FALSE(fs::exists(rendered));

    w.render = test::FakeWindow::Render::Fails;
    EXPECT_EQ(call("print_view").body, "failed to render the page to PDF: Printer unavailable");

    // The short deadline keeps a window that never reports from holding up the test.
    w.render = test::FakeWindow::Render::NeverReports;
    set_print_render_deadline(std::chrono::milliseconds(200));
    EXPECT_EQ(call("print_view").body, "rendering the page to PDF timed out");
    // Plays a render that finishes after the command gave up: the file appears and the kept
    // callback is called without an error. This is the one file counted at the end.
    std::ofstream(test::FakeWindow::uri_path(w.last_uri)) << "late";
    w.kept(std::nullopt);  // a report after the deadline goes nowhere
    w.kept = nullptr;

    // The render and its callback go away without a report.
    struct DroppingWindow : test::FakeWindow {
        // Reports success but lets the callback go unused. The command must answer that the render
        // was cancelled, not wait for the deadline and say it timed out.
        std::expected<void, std::string> render_view_to_pdf(const std::string&, RenderDone) override { return {}; }
    };
    lib::install_window_host(std::make_shared<DroppingWindow>());
    EXPECT_EQ(call("print_view").body, "print render was cancelled");
    const fs::path folder = fs::path(rendered).parent_path();
    std::size_t left = 0;
    // The closing hyphen in the prefix leaves out the folder "quorvane-print" and the viewer's
    // "quorvane-print.pdf"; what is counted is render files.
    for (const auto& e : fs::directory_iterator(folder)) left += e.path().filename().string().starts_with("quorvane-print-");
    EXPECT_EQ(left, 1u) << "only the late render's own file";
}

}  // namespace
}  // namespace qv::commands
