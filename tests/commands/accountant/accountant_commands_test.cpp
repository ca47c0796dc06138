// The accountant's commands through the program's dispatch: argument keys,
// managed states, replies and the restart after opening a copy.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db/company_files.hpp"
#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/restart.hpp"
#include "models/accountant/accountant_files.hpp"
#include "support/company_template.hpp"
#include "support/dispatch_call.hpp"
#include "support/temp_dir.hpp"

namespace qv::commands {
namespace {

namespace fs = std::filesystem;

// Holds two separate app states in one process, the business that makes a copy and the accountant
// who opens it, each with its own directory and database. Commands dispatched on one state can
// then be checked for their effect on the other.
class AccountantCommands : public ::testing::Test {
protected:
    test::TempDir business_dir;
    test::TempDir accountant_root;
    lib::AppState business;
    lib::AppState accountant;
    int restarts = 0;

    void SetUp() override {
        test::copy_company_template(business_dir / "accounting.db");
        auto d = db::open_company_database((business_dir / "accounting.db").string());
        ASSERT_TRUE(d);
        business.database = *d;
        business.active_dir = lib::ActiveCompanyDir{business_dir.path()};
        // The accountant's installation with its own company open.
        auto own = db::open_active_company_dir(accountant_root.path());
        ASSERT_TRUE(own);
        // The template goes into the directory that open_active_company_dir returned, not into the
        // root, because that is where active_dir and the registry expect the company.
        test::copy_company_template(*own / "accounting.db");
        auto own_db = db::open_company_database((*own / "accounting.db").string());
        ASSERT_TRUE(own_db);
        accountant.database = *own_db;
        accountant.active_dir = lib::ActiveCompanyDir{*own};
        // Only the accountant's state gets a data root. The test later loads the registry from
        // this same directory to find the opened copy.
        accountant.data_root = lib::DataRoot{accountant_root.path()};
        // The handler captures this, so it must not outlive the fixture; TearDown replaces it with
        // an empty one.
        lib::set_restart_handler([this] { ++restarts; });
    }
    void TearDown() override { lib::set_restart_handler({}); }

    // json::write quotes and escapes both values. With an empty passphrase the key is left out
    // altogether, so args("/t/a") gives {"path":"/t/a"}.
    static std::string args(const fs::path& path, const std::string& passphrase = "") {
        std::string a = R"({"path":)" + json::write(path.string());
        if (!passphrase.empty()) a += R"(,"passphrase":)" + json::write(passphrase);
        return a + "}";
    }
};

TEST_F(AccountantCommands, CopyTravelsFromTheBusinessToTheAccountantAndRestarts) {
    auto suggested = test::dispatch_and_wait(business, "suggest_accountant_passphrase");
    ASSERT_TRUE(suggested.ok) << suggested.body;
    auto pass = json::read_text<std::string>(suggested.body);
    ASSERT_TRUE(pass);
    ASSERT_EQ(pass->size(), 23u);

    const fs::path file = business_dir / "accountant-copy.quoraccountant";
    auto exported = test::dispatch_and_wait(business, "export_accountant_copy", args(file, *pass));
    ASSERT_TRUE(exported.ok) << exported.body;
    auto peeked = test::dispatch_and_wait(accountant, "peek_accountant_copy", args(file));
    ASSERT_TRUE(peeked.ok) << peeked.body;
    // Peeking needs no passphrase and must give the same manifest text as the export did.
    EXPECT_EQ(peeked.body, exported.body);
    auto manifest = json::read_text<models::Manifest>(peeked.body);
    ASSERT_TRUE(manifest);

    // A valid file of the other kind is refused for its kind, even though no passphrase was sent.
    auto wrong = test::dispatch_and_wait(accountant, "peek_accountant_changes", args(file));
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.body, "Validation error: That file is not an accountant's changes file from Quorvane.");

    auto opened = test::dispatch_and_wait(accountant, "open_accountant_copy", args(file, *pass));
    ASSERT_TRUE(opened.ok) << opened.body;
    EXPECT_EQ(restarts, 1);
    auto registry = db::load_company_registry(accountant_root.path());
    ASSERT_TRUE(registry);
    // The copy is added as the last company and made the active one.
    EXPECT_EQ(registry->companies.back().name, manifest->company_name + " (accountant's copy)");
    EXPECT_EQ(registry->active_id, registry->companies.back().id);

    auto missing = test::dispatch_and_wait(business, "import_accountant_changes",
                                           args(business_dir / "none.quorchanges", "any passphrase"));
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.body.find("There is no file at "), std::string::npos) << missing.body;
    // The reply must use the program's own wording, without the system's error text.
    EXPECT_EQ(missing.body.find("No such file or directory"), std::string::npos) << missing.body;
    auto listed = test::dispatch_and_wait(business, "get_accountant_entries");
    ASSERT_TRUE(listed.ok) << listed.body;
    EXPECT_EQ(listed.body, "[]");
}

}  // namespace
}  // namespace qv::commands
