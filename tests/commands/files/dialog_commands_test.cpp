// The file dialog commands against a stand-in portal on a private bus: the
// options and filters sent, the parent window, how the chosen URIs become the
// answer, and cancelled or failed dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/files/desktop_portal.hpp"
#include "services/files/file_dialogs.hpp"
#include "support/dispatch_call.hpp"
#include "support/fake_portal.hpp"
#include "support/fake_window.hpp"

namespace qv::commands {
namespace {

// GoogleTest builds a new fixture for each test, so the recorded portal calls and the script start
// afresh. The base SetUp runs first, and the test stops there if the private bus did not come up.
class DialogCommandsTest : public test::CompanyCommandsTest {
protected:
    test::FakePortal portal;
    test::FakeWindowScope window;
    void SetUp() override {
        test::CompanyCommandsTest::SetUp();
        ASSERT_TRUE(portal.ready());
    }
    // With no call recorded this gives an empty text, so a search for an expected option fails
    // normally instead of reading the back of an empty vector.
    std::string last_call() {
        auto calls = portal.calls();
        return calls.empty() ? std::string() : calls.back();
    }
};

// Filters may come as an object with name and extensions or as a pair of name and list. This text
// holds both forms, plus an extra key "x" that must be ignored.
constexpr const char* kPdfFilters = "[{\"name\":\"PDF\",\"extensions\":[\"pdf\"],\"x\":1},[\"Archives\",[\"tar.gz\"]]]";

TEST_F(DialogCommandsTest, SaveSendsFiltersNameAndParentAndAnswersThePath) {
    // The replies are scripted in the order the dialogs open: the first for the save with filters,
    // the other two for the loop at the end. Adding a dialog in between would shift them.
    portal.script("[{\"code\":0,\"uris\":[\"file:///tmp/My%20Report.pdf\"]},{\"code\":0,\"uris\":[\"file:///x\"]},"
                  "{\"code\":0,\"uris\":[\"file:///y\"]}]");
    auto r = call("save_file_parented", std::string("{\"defaultFilename\":\"Report.pdf\",\"filters\":") + kPdfFilters + "}");
    EXPECT_EQ(r.body, "\"/tmp/My Report.pdf\"");
    const std::string sent = last_call();
    EXPECT_NE(sent.find("\"method\": \"SaveFile\", \"parent\": \"x11:0x3a00007\", \"title\": \"Save file\""),
              std::string::npos) << sent;
    EXPECT_NE(sent.find("\"current_name\": \"Report.pdf\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"modal\": true"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"handle_token\": \"qv"), std::string::npos) << sent;
    // Letters become two-case sets so that the filter also finds REPORT.PDF, while the dot within
    // "tar.gz" stays as it is. Both filter forms end up in the same shape.
    EXPECT_NE(sent.find("\"filters\": [[\"PDF\", [[0, \"*.[pP][dD][fF]\"]]], [\"Archives\", [[0, "
                        "\"*.[tT][aA][rR].[gG][zZ]\"]]]]"),
              std::string::npos) << sent;

    // A missing and a null default name mean the same: current_name is left out altogether. An
    // empty filter list, in contrast, is still sent.
    for (const char* args : {"{\"filters\":[]}", "{\"defaultFilename\":null,\"filters\":[]}"}) {
        EXPECT_TRUE(call("save_file_parented", args).ok);
        EXPECT_EQ(last_call().find("current_name"), std::string::npos) << args;
        EXPECT_NE(last_call().find("\"filters\": []"), std::string::npos) << last_call();
    }
}

// URIs that are not local files are handled differently by command. Picking one file skips to the
// first usable path, picking several drops the unusable ones, and saving or choosing a folder
// answers null when the first URI is unusable, even though a good one follows.
TEST_F(DialogCommandsTest, ChosenUrisAreShapedPerCommand) {
    const std::string bad_then_good = "{\"code\":0,\"uris\":[\"https://example.com/a.pdf\",\"file:///home/u/b.pdf\"]}";
    const std::string only_bad = "{\"code\":0,\"uris\":[\"file://otherhost/c.pdf\",\"mailto:x@y\"]}";
    // Five replies for five dialogs, in the order of the calls below. The last holds no usable URI
    // and must give null, not an empty list.
    portal.script("[" + bad_then_good + "," + bad_then_good + "," + bad_then_good + "," + bad_then_good + "," +
                  only_bad + "]");
    EXPECT_EQ(call("pick_file_parented", "{\"filters\":[]}").body, "\"/home/u/b.pdf\"");
    EXPECT_NE(last_call().find("\"multiple\": false"), std::string::npos) << last_call();
    EXPECT_EQ(call("pick_files_parented", "{\"filters\":[]}").body, "[\"/home/u/b.pdf\"]");
    EXPECT_NE(last_call().find("\"multiple\": true"), std::string::npos) << last_call();
    EXPECT_EQ(call("save_file_parented", "{\"filters\":[]}").body, "null");
    EXPECT_EQ(call("pick_folder_parented").body, "null");
    const std::string folder = last_call();
    EXPECT_NE(folder.find("\"title\": \"Choose a folder\""), std::string::npos) << folder;
    EXPECT_NE(folder.find("\"directory\": true"), std::string::npos) << folder;
    EXPECT_EQ(folder.find("multiple"), std::string::npos) << folder;
    EXPECT_EQ(folder.find("filters"), std::string::npos) << folder;
    EXPECT_EQ(call("pick_files_parented", "{\"filters\":[]}").body, "null");

    // The filters argument is required. The call count stays at five because the refusal comes
    // before a dialog is requested.
    auto missing = call("pick_file_parented", "{}");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(portal.calls().size(), 5u) << "a call without filters opens no dialog";
}

TEST_F(DialogCommandsTest, CancelledOrEndedDialogsAnswerNullWithTheirLine) {
    // Code 1 is reported as cancelled and code 2 as ended without a choice. The front end gets
    // null for both, so the line on stderr is what tells them apart.
    portal.script("[{\"code\":1},{\"code\":2},{\"code\":1}]");
    struct DialogLineCase {
        const char* command;
        const char* args;
        const char* line;
    };
    const std::vector<DialogLineCase> cases = {
        {"save_file_parented", "{\"filters\":[]}", "save file dialog: the dialog was cancelled\n"},
        {"pick_files_parented", "{\"filters\":[]}", "open file dialog: the dialog ended without a choice\n"},
        {"pick_folder_parented", "{}", "folder dialog: the dialog was cancelled\n"},
    };
    for (const auto& c : cases) {
        // GoogleTest allows one stderr capture at a time, so each round must fetch its text before
        // the next one starts.
        testing::internal::CaptureStderr();
        auto r = call(c.command, c.args);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(r.ok && r.body == "null") << c.command << " " << r.body;
        EXPECT_EQ(err, c.line);
    }
    // Without a window (Wayland, headless) the dialog opens unparented.
    lib::install_window_host(nullptr);
    // The three scripted replies belong to the loop above, so just the request that was sent is
    // checked here and the answer is ignored.
    call("pick_folder_parented");
    EXPECT_NE(last_call().find("\"parent\": \"\""), std::string::npos) << last_call();
}

TEST(DialogPortalHelpers, PatternsParentsAndUris) {
    EXPECT_EQ(files::portal_glob_pattern("pdf"), "*.[pP][dD][fF]");
    // Digits, dots and underscores have no second case and pass through unchanged; letters give
    // the lower case first, whatever the input was.
    EXPECT_EQ(files::portal_glob_pattern("Tar.GZ_1"), "*.[tT][aA][rR].[gG][zZ]_1");
    EXPECT_EQ(files::portal_parent_window(0x3A00007), "x11:0x3a00007");
    EXPECT_EQ(files::portal_parent_window(std::nullopt), "");
    EXPECT_EQ(files::file_uri_to_path("file:///a/b/c%20d%23"), "/a/b/c d#");
    EXPECT_EQ(files::file_uri_to_path("file://localhost/etc/x"), "/etc/x");
    // The bytes C3 A9 decode to é, but FF cannot occur in UTF-8 and becomes the replacement
    // character U+FFFD, whose bytes are EF BF BD. The path is still returned.
    EXPECT_EQ(files::file_uri_to_path("file:///caf%C3%A9%FF"), "/café\xEF\xBF\xBD");
    // An empty host or localhost means this machine; another host name gives no path.
    EXPECT_EQ(files::file_uri_to_path("file://host/x"), std::nullopt);
    EXPECT_EQ(files::file_uri_to_path("relative/x"), std::nullopt);
}

TEST(DialogPortalHelpers, NoPortalOnTheBusIsAFailedDialog) {
    // The false starts the bus without a portal on it. The bus itself must still be ready, or the
    // test would be checking a missing bus instead of a missing service.
    test::FakePortal empty_bus(false);
    ASSERT_TRUE(empty_bus.ready());
    testing::internal::CaptureStderr();
    EXPECT_EQ(files::pick_folder_dialog(""), std::nullopt);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("folder dialog: ", 0), 0u) << err;
}

// A chooser that could not be shown reads as a cancel, unless the caller asks
// to be told (the restore screen then offers the company's own backups).
TEST(DialogPortalHelpers, AFileChooserThatCannotOpenIsToldWhenAsked) {
    test::FakePortal empty_bus(false);
    ASSERT_TRUE(empty_bus.ready());
    test::CompanyDb company;
    lib::AppState state;
    state.database = company.shared();
    testing::internal::CaptureStderr();
    // The two calls differ only in sayFailure: without it the failure looks like a cancel, with it
    // the same failure becomes an error. What they print is captured and dropped to keep the test
    // output quiet.
    const auto quiet = test::dispatch_and_wait(state, "pick_file_parented", R"({"filters":[]})");
    const auto told = test::dispatch_and_wait(state, "pick_file_parented", R"({"filters":[],"sayFailure":true})");
    (void)testing::internal::GetCapturedStderr();
    EXPECT_TRUE(quiet.ok && quiet.body == "null") << quiet.body;
    EXPECT_FALSE(told.ok);
    // In the program's words, without the system's reason.
    EXPECT_EQ(told.body,
              "Not found: This desktop could not open a file chooser (it has no file chooser service). Type the path "
              "of the file instead.");
}

}  // namespace
}  // namespace qv::commands
