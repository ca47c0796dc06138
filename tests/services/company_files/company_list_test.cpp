/*
 * These tests drive the company list commands (list, create, switch, rename, delete) through the
 * dispatcher, against a temporary data directory with a real registry file and real company
 * databases. The fixture opens a first company as start-up would, so in these tests index 0 is the
 * start-up company and new companies follow in creation order. After a command, a test reads the
 * registry back from disk, or looks at the folders and databases, to see what was stored and not
 * just what was replied. Several tests edit the registry or the files directly between commands to
 * set up states the commands would not produce themselves.
 */
#include "services/company_files/company_list.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "db/company_files.hpp"
#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/restart.hpp"
#include "models/company_files/company_summary.hpp"
#include "services/company_files/books_holder.hpp"
#include "support/backup_files.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"

namespace qv::company_files {
namespace {

namespace fs = std::filesystem;
using models::CompanySummary;

// A data directory with its first company open, as after start-up, and a
// restart recorder in place of the window shell.
class CompanyList : public ::testing::Test {
protected:
    test::TempDir data;
    lib::AppState state;
    std::vector<std::string> restarts;  // the registry's active id at each request

    // The order matters: the company directory has to be found or made before the database inside
    // it can be opened, and the state needs the open database and both directories before a
    // command is dispatched.
    void SetUp() override {
        auto dir = db::open_active_company_dir(data.path());
        ASSERT_TRUE(dir);
        auto opened = db::open_company_database((*dir / "accounting.db").string());
        ASSERT_TRUE(opened);
        state.database = *opened;
        state.active_dir = lib::ActiveCompanyDir{*dir};
        state.data_root = lib::DataRoot{data.path()};
        // The registry is read again from disk at the moment of the request, so the recorded id
        // shows whether the new choice had already been saved. A restart asked for too early would
        // record the old id.
        lib::set_restart_handler([this] { restarts.push_back(registry().active_id); });
    }
    // The handler is set outside this fixture's state and captures this, so it has to be cleared
    // before the fixture is destroyed.
    void TearDown() override { lib::set_restart_handler({}); }

    lib::CommandReply call(std::string_view name, const std::string& args = "{}") {
        return test::dispatch_and_wait(state, name, args);
    }
    // An unreadable registry becomes an empty one here, so a test sees it as a wrong count or id
    // instead of dereferencing an error.
    db::CompanyRegistry registry() { return db::load_company_registry(data.path()).value_or(db::CompanyRegistry{}); }
    std::string active() { return registry().active_id; }
    // The name is pasted into the JSON without escaping, so it must hold no quotes or backslashes.
    // A reply that can't be read gives an empty id.
    std::string create(const std::string& name) {
        auto r = call("create_company", R"({"name":")" + name + R"("})");
        EXPECT_TRUE(r.ok) << r.body;
        auto s = json::read_text<CompanySummary>(r.body);
        return s ? s->id : std::string();
    }
    // Counts what really lies on disk, independently of the registry, so a refused create can be
    // shown to leave no stray folder behind.
    std::size_t folders() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(data / "companies")) ++n;
        return n;
    }
    std::vector<CompanySummary> listed() {
        auto r = call("list_companies");
        EXPECT_TRUE(r.ok) << r.body;
        return json::read_text<std::vector<CompanySummary>>(r.body).value_or(std::vector<CompanySummary>{});
    }
};

TEST_F(CompanyList, CreateTrimsNamesAndRefusesBlankOnes) {
    auto r = call("create_company", R"({"name":"  Acme Books  "})");
    ASSERT_TRUE(r.ok) << r.body;
    auto made = json::read_text<CompanySummary>(r.body);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Acme Books");
    EXPECT_FALSE(made->is_active);
    EXPECT_FALSE(made->is_accountant_copy);
    EXPECT_EQ(made->id.size(), 36u);
    // The trimmed name must also be in the company's own database, since the list reads it from
    // there.
    const fs::path db_path = db::company_dir(data.path(), made->id) / "accounting.db";
    EXPECT_EQ(db::read_company_name(db_path), "Acme Books");

    // The count taken before the refused call is the baseline. A name of three spaces trims to
    // nothing and must be turned down before a folder is made.
    const auto before = folders();
    auto blank = call("create_company", R"({"name":"   "})");
    EXPECT_FALSE(blank.ok);
    EXPECT_EQ(blank.body, "Company name is required.");
    EXPECT_EQ(folders(), before);

    // Names need not be unique; the id tells companies apart. The first create finishes before the
    // second begins, which the check of the last entry relies on.
    const auto a = create("Same"), b = create("Same");
    EXPECT_NE(a, b);
    auto all = listed();
    // Four entries: the start-up company, Acme Books and the two called Same. Creating a company
    // does not switch to it, so the first one is still active.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(all[0].is_active);
    EXPECT_EQ(all[1].name, "Acme Books");
    EXPECT_EQ(all[3].id, b);
}

// Each create reads the registry, adds an entry and saves it. If two could overlap, the later save
// would drop the other's entry and the count would be 2 instead of 3.
TEST_F(CompanyList, TwoCreatesAtOnceAreBothRegistered) {
    auto first = std::async(std::launch::async, [this] { return call("create_company", R"({"name":"One"})"); });
    auto second = std::async(std::launch::async, [this] { return call("create_company", R"({"name":"Two"})"); });
    EXPECT_TRUE(first.get().ok);
    EXPECT_TRUE(second.get().ok);
    EXPECT_EQ(registry().companies.size(), 3u);
}

TEST_F(CompanyList, ListTakesTheDatabaseNameAndFallsBackToTheRegistry) {
    const auto id = create("Registered");
    // The rename is trimmed like a new name and must reach both the database and the registry,
    // which the next two checks read separately.
    ASSERT_TRUE(call("rename_company", R"({"id":")" + id + R"(","name":" Renamed "})").ok);
    EXPECT_EQ(listed()[1].name, "Renamed");
    EXPECT_EQ(registry().companies[1].name, "Renamed");

    auto reg = registry();
    // The registry now disagrees with the database on purpose. Once the folder is gone, the name
    // listed can have come only from the registry.
    reg.companies[1].name = "Only In Registry";
    ASSERT_TRUE(db::save_company_registry(data.path(), reg));
    fs::remove_all(db::company_dir(data.path(), id));
    auto all = listed();
    EXPECT_EQ(all[1].name, "Only In Registry");
    EXPECT_FALSE(all[1].is_accountant_copy);

    // With the registry file gone, the five commands fail alike. The id x is unknown as well, yet
    // the registry message is given, so that check comes before the lookup of the id. One argument
    // object serves them all.
    fs::remove(data / "companies.json");
    for (const char* cmd : {"list_companies", "create_company", "switch_company", "rename_company", "delete_company"}) {
        auto r = call(cmd, R"({"id":"x","name":"y"})");
        EXPECT_FALSE(r.ok) << cmd;
        EXPECT_EQ(r.body, "Company registry not found.") << cmd;
    }
}

TEST_F(CompanyList, SwitchRestartsOnlyAfterTheRegistryIsSaved) {
    // Switching to the company already open succeeds but does nothing: the registry file stays the
    // same byte for byte and no restart is requested.
    const auto before = test::read_bytes(data / "companies.json");
    auto same = call("switch_company", R"({"id":")" + active() + R"("})");
    ASSERT_TRUE(same.ok);
    EXPECT_EQ(same.body, "null");
    EXPECT_EQ(test::read_bytes(data / "companies.json"), before);
    EXPECT_TRUE(restarts.empty());

    EXPECT_EQ(call("switch_company", R"({"id":"nope"})").body, "Unknown company.");
    const auto other = create("Other");
    ASSERT_TRUE(call("switch_company", R"({"id":")" + other + R"("})").ok);
    ASSERT_EQ(restarts.size(), 1u);
    // The recorder read the registry when the restart was asked for, so finding the new id proves
    // that the save came first.
    EXPECT_EQ(restarts[0], other);
}

TEST_F(CompanyList, RenameOfACompanyWhoseDatabaseCannotBeWrittenKeepsTheRegistryName) {
    const auto id = create("Before");
    // 4096 letters z are no database header, so the rename can't write the name into this file.
    test::write_bytes(db::company_dir(data.path(), id) / "accounting.db", std::string(4096, 'z'));
    auto r = call("rename_company", R"({"id":")" + id + R"(","name":"After"})");
    EXPECT_FALSE(r.ok);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // lets further detail follow the message.
    EXPECT_EQ(r.body.rfind("The company list now calls it After, but the company's own file could not be written: the "
                           "file is damaged or is not a company file.", 0),
              0u)
        << r.body;
    // The registry is changed first and is not rolled back when the company's file can't be
    // written, so it holds the new name, as the message says.
    EXPECT_EQ(registry().companies[1].name, "After");
    EXPECT_EQ(call("rename_company", R"({"id":")" + id + R"(","name":"  "})").body, "Company name is required.");
    EXPECT_EQ(call("rename_company", R"({"id":"nope","name":"x"})").body, "Unknown company.");

    // The open company is renamed on its own connection.
    ASSERT_TRUE(call("rename_company", R"({"id":")" + active() + R"(","name":"Open Co"})").ok);
    EXPECT_EQ(listed()[0].name, "Open Co");
}

TEST_F(CompanyList, DeleteChecksInOrderAndNeverLeavesTheCompaniesFolder) {
    const std::string only = active();
    // This company is both the open one and the only one; the message shows that the open company
    // is checked first.
    EXPECT_EQ(call("delete_company", R"({"id":")" + only + R"("})").body,
              "You can't delete the company you're currently in. Switch to another first.");
    // The id is unknown, but with a single company registered the check for the only company
    // answers before the lookup. The unknown id is reported once there are three.
    EXPECT_EQ(call("delete_company", R"({"id":"nope"})").body, "You can't delete your only company.");

    const auto gone = create("Gone");
    const auto kept = create("Kept");
    EXPECT_EQ(call("delete_company", R"({"id":"nope"})").body, "Unknown company.");
    ASSERT_TRUE(call("delete_company", R"({"id":")" + gone + R"("})").ok);
    EXPECT_FALSE(fs::exists(db::company_dir(data.path(), gone)));
    EXPECT_EQ(registry().companies.size(), 2u);

    // A folder already gone is no failure.
    fs::remove_all(db::company_dir(data.path(), kept));
    ASSERT_TRUE(call("delete_company", R"({"id":")" + kept + R"("})").ok);

    // Ids from a hand-made registry that are not one plain folder name.
    fs::create_directories(data / "x");
    test::write_bytes(data / "x" / "precious.txt", "mine");
    auto reg = registry();
    // From the companies folder, this id leads to the x folder made above, and the next one to the
    // data directory itself. Joining them to a path and removing the result would destroy other
    // data.
    reg.companies.push_back(db::CompanyEntry{"../x", "Escape", "2026-01-01T00:00:00"});
    reg.companies.push_back(db::CompanyEntry{"..", "Parent", "2026-01-01T00:00:00"});
    ASSERT_TRUE(db::save_company_registry(data.path(), reg));
    // Both deletes succeed by dropping the registry entry alone. The file in x and the remaining
    // company's folder must survive, leaving one registered company.
    ASSERT_TRUE(call("delete_company", R"({"id":"../x"})").ok);
    ASSERT_TRUE(call("delete_company", R"({"id":".."})").ok);
    EXPECT_EQ(test::read_bytes(data / "x" / "precious.txt"), "mine");
    EXPECT_TRUE(fs::exists(data / "companies" / only));
    EXPECT_EQ(registry().companies.size(), 1u);

    // A link in a company's place is removed as a link.
    const auto linked = create("Linked");
    fs::remove_all(db::company_dir(data.path(), linked));
    // The link points at a folder with a file in it, so a delete that followed it would take
    // precious.txt along.
    fs::create_directory_symlink(data / "x", db::company_dir(data.path(), linked));
    ASSERT_TRUE(call("delete_company", R"({"id":")" + linked + R"("})").ok);
    // The status is taken of the link itself. A plain existence test would follow it and could not
    // tell a removed link from a dangling one.
    EXPECT_FALSE(fs::exists(fs::symlink_status(db::company_dir(data.path(), linked))));
    EXPECT_EQ(test::read_bytes(data / "x" / "precious.txt"), "mine");
}

TEST_F(CompanyList, ACompanyAnotherCopyHoldsIsNotDeleted) {
    const std::string other = create("Held Elsewhere");
    const fs::path books = db::company_dir(data.path(), other) / "accounting.db";
    auto held = take_books_hold(books);  // another copy of the program working in it
    ASSERT_TRUE(held.hold.held());
    // The hold is still taken at this point, so the delete must refuse before touching anything:
    // the database file and the registry entry both remain. Only fixed pieces of the message are
    // compared.
    auto refused = call("delete_company", R"({"id":")" + other + R"("})");
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.body.rfind("These books are open in another copy of Quorvane (Quorvane on ", 0), 0u)
        << refused.body;
    EXPECT_NE(refused.body.find("so this copy can't delete that company now"), std::string::npos) << refused.body;
    EXPECT_TRUE(fs::exists(books));
    EXPECT_EQ(registry().companies.size(), 2u);
    // Giving up the hold is the one thing that changes before the same call succeeds, so the hold
    // alone caused the refusal.
    held.hold.release();
    EXPECT_TRUE(call("delete_company", R"({"id":")" + other + R"("})").ok);
    EXPECT_FALSE(fs::exists(books));
}

}  // namespace
}  // namespace qv::company_files
