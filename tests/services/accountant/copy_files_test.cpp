/*
 * Exports the books to a sealed copy file, opens such files as new companies, and checks both what
 * arrives and what stays behind on failure. To look inside, tests decrypt an exported file and
 * query it with SQLite; to make bad files, they alter the decrypted bytes and seal them again with
 * the right passphrase, so that the refusal comes from the contents. The business's folder, the
 * save folder and the accountant's data directory are separate, which lets leftovers be looked for
 * in each. Test switches force an export to fail at a chosen step.
 */
#include "services/accountant/copy_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/company_files.hpp"
#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "db/migrations.hpp"
#include "services/accountant/container.hpp"
#include "services/accountant/file_io.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"

namespace qv::accountant {
namespace {

constexpr const char* kCopyPass = "quiet-maple-harbor-7";

std::int64_t copy_count(db::Connection& c, const std::string& sql) {
    auto r = c.query_row(sql, [](db::Stmt& s) { return s.get_int64(0); });
    EXPECT_TRUE(r) << sql << ": " << (r ? "" : r.error().message);
    return r.value_or(-1);
}

std::string copy_text(db::Connection& c, const std::string& sql) {
    auto r = c.query_optional(sql, [](db::Stmt& s) { return s.is_null(0) ? std::string("<null>") : s.get_text(0); });
    return r && *r ? **r : std::string("<no row>");
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    return out;
}

// A business's books in a company folder of their own, and an accountant's
// data directory with a registry.
class AccountantCopyFile : public ::testing::Test {
protected:
    test::TempDir company;  // the business's company folder
    test::TempDir out;      // where the user saves files
    test::TempDir root;     // the accountant's data directory
    std::shared_ptr<db::Database> books;

    void SetUp() override {
        test::copy_company_template(company / "accounting.db");
        auto d = db::open_company_database((company / "accounting.db").string());
        ASSERT_TRUE(d) << d.error().message;
        books = *d;
        ASSERT_TRUE(db::open_active_company_dir(root.path()));
    }
    // Clears the fault even when an assertion ends a test halfway, so that it can't reach the next
    // test in the same process.
    void TearDown() override { set_copy_export_fault_for_tests(CopyExportFault::None); }

    void exec(const std::string& sql) {
        auto g = db::lock_connection(*books);
        auto r = g->exec_batch(sql);
        ASSERT_TRUE(r) << r.error().message;
    }
    Result<models::Manifest> export_to(const fs::path& target) {
        return export_accountant_copy(*books, company.path(), target, kCopyPass);
    }
    // The decrypted database of a copy file.
    std::string payload_of(const fs::path& file) {
        auto bytes = read_whole_file(file);
        EXPECT_TRUE(bytes);
        if (!bytes) return {};
        auto h = copy_file_container(*bytes);
        EXPECT_TRUE(h);
        if (!h) return {};
        auto plain = open_container(h->parts, kCopyPass);
        EXPECT_TRUE(plain);
        return plain.value_or("");
    }
    // A copy file sealed around the given database bytes.
    fs::path reseal(const std::string& db_bytes, std::int64_t schema_version, const std::string& name) {
        // The schema version is whatever the caller says and need not agree with the bytes, which
        // is how a copy from a newer program is imitated.
        models::Manifest m{1, "Acme", "2026-03-01 10:00", schema_version, "2.2.3"};
        auto sealed = write_copy_container(m, db_bytes, kCopyPass);
        EXPECT_TRUE(sealed);
        const fs::path p = out / name;
        EXPECT_TRUE(write_through_partial(p, ".quoraccountant", sealed.value_or("")));
        return p;
    }
    // Changes the decrypted copy with SQL and answers its bytes.
    std::string altered_payload(const fs::path& copy_file, const std::string& sql) {
        const fs::path scratch = out / "scratch.db";
        EXPECT_TRUE(write_through_partial(scratch, ".db", payload_of(copy_file)));
        {
            // The block ends the connection before the file is read back and deleted, so the bytes
            // read are those of a closed database.
            auto c = db::Connection::open(scratch.string(), db::Connection::default_flags());
            EXPECT_TRUE(c);
            EXPECT_TRUE((*c)->exec_batch(sql));
        }
        auto bytes = read_whole_file(scratch);
        fs::remove(scratch);
        return bytes.value_or("");
    }
    std::size_t company_folders() {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(root / "companies")) ++n;
        return n;
    }
};

TEST_F(AccountantCopyFile, ExportStripsMarksAndRecordsTheCopy) {
    exec("UPDATE company_settings SET company_name = '  Acme Books' WHERE id = 1;"
         "INSERT INTO users (login, display_name, password_hash) VALUES ('ann', 'Ann', 'h');"
         "INSERT INTO employees (first_name, last_name, pay_rate, ssn_encrypted, bank_routing_number, "
         "bank_account_number) VALUES ('Bo', 'Lee', 20, 'ENC:x', '011000015', '12345');"
         "INSERT INTO backup_schedule (id, enabled, folder) VALUES (1, 1, '/home/acme/backups');"
         "INSERT INTO accountant_copies_sent (copy_id, exported_at) VALUES ('old', '2025-01-01 09:00');");
    // An apostrophe ends a string in SQL, so this folder name would show up a path pasted into a
    // statement without quoting.
    const fs::path target = out / "it's here" / "accountant-copy.quoraccountant";
    fs::create_directories(target.parent_path());
    auto m = export_to(target);
    ASSERT_TRUE(m) << format_app_error(m.error());
    EXPECT_EQ(m->company_name, "  Acme Books");
    EXPECT_EQ(m->format, 1u);
    EXPECT_EQ(m->app_version, "2.2.3");
    EXPECT_EQ(m->schema_version, db::latest_schema_version());
    // Peeking takes no passphrase, so the manifest has to be readable from the unsealed part of
    // the file.
    auto peek = peek_accountant_copy(target);
    ASSERT_TRUE(peek);
    EXPECT_EQ(*peek, *m);

    const std::string plain = payload_of(target);
    ASSERT_GE(plain.size(), 100u);
    // Byte 18 of the 100-byte SQLite header is the write version: 1 means a rollback journal, 2
    // means WAL. The payload is a single file, so a copy in WAL mode would lead SQLite to make a
    // -wal file beside it; the check after the close looks for that too.
    EXPECT_EQ(plain[18], 1) << "the copy needs no -wal file";
    const fs::path copy_db = out / "copy.db";
    ASSERT_TRUE(write_through_partial(copy_db, ".db", plain));
    auto c = db::Connection::open(copy_db.string(), db::Connection::read_only_flags());
    ASSERT_TRUE(c);
    // copy_count gives -1 for a missing table, so 0 means that the table is still there and holds
    // no rows. The rows put in above give users, accountant_copies_sent and backup_schedule
    // something to lose.
    for (const char* table : {"users", "user_grants", "paired_devices", "access_log", "accountant_copies_sent",
                              "backup_schedule"}) {
        EXPECT_EQ(copy_count(**c, std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
    }
    EXPECT_EQ(copy_count(**c, "SELECT COUNT(*) FROM employees WHERE ssn_encrypted IS NOT NULL OR bank_routing_number "
                              "IS NOT NULL OR bank_account_number IS NOT NULL"),
              0);
    EXPECT_EQ(copy_count(**c, "SELECT COUNT(*) FROM accountant_copy"), 1);
    const std::string copy_id = copy_text(**c, "SELECT copy_id FROM accountant_copy");
    EXPECT_EQ(copy_id.size(), 36u);
    EXPECT_EQ(copy_text(**c, "SELECT company_name FROM accountant_copy"), "  Acme Books");
    c->reset();
    EXPECT_FALSE(fs::exists(copy_db.string() + "-wal"));

    // The books keep their own record of the copy under the same id and time; changes sent back
    // later are accepted only for an id found there.
    auto g = db::lock_connection(*books);
    EXPECT_EQ(copy_text(g.conn(), "SELECT exported_at FROM accountant_copies_sent WHERE copy_id = '" + copy_id + "'"),
              m->exported_at);
    for (const auto& name : names_in(company.path())) EXPECT_EQ(name.find("staging"), std::string::npos) << name;
    EXPECT_FALSE(fs::exists(target.string() + ".partial"));
}

TEST_F(AccountantCopyFile, NamelessBusinessIsThisCompanyAndTwoExportsDifferInCopyId) {
    // A name that is empty or holds only white space, tabs included, becomes "this company". A
    // real name is kept as typed, as the test above shows with its leading spaces.
    for (const char* name : {"''", "'   '", "' \t '"}) {
        exec(std::string("UPDATE company_settings SET company_name = ") + name + " WHERE id = 1");
        auto m = export_to(out / "a.quoraccountant");
        ASSERT_TRUE(m) << format_app_error(m.error());
        EXPECT_EQ(m->company_name, "this company") << name;
    }
    auto g = db::lock_connection(*books);
    EXPECT_EQ(copy_count(g.conn(), "SELECT COUNT(DISTINCT copy_id) FROM accountant_copies_sent"), 3);
}

TEST_F(AccountantCopyFile, FailedExportsLeaveNoStagingFileAndKeepTheTarget) {
    const fs::path target = out / "books.quoraccountant";
    ASSERT_TRUE(write_through_partial(target, ".quoraccountant", "earlier file"));
    // A staging file of an export that never finished.
    ASSERT_TRUE(write_through_partial(company / "accountant-copy-0000.staging", ".staging", "full copy"));
    // These leftovers must be gone after the first failed export already, because the loop looks
    // for any name with "staging" in the folder each time.
    ASSERT_TRUE(write_through_partial(company / "accountant-copy-0000.staging-wal", ".staging-wal", "wal"));
    struct FaultCase {
        const char* name;
        CopyExportFault fault;
        bool write_fails;
        std::string words;  // what the user reads; "" where it is the database's own refusal
    };
    const FaultCase cases[] = {
        // The copy is made beside the books: a failing disk there is said of the company's folder.
        {"vacuum into", CopyExportFault::VacuumInto, false,
         "The disk that holds " + company.path().string() +
             " could not be read or written (an input/output error). The file was not written and your books are as "
             "they were; check that the disk is connected and working, then try again."},
        {"strip", CopyExportFault::Strip, false, ""},
        // The sealed copy is written where the user chose: a full disk there names that folder.
        {"write", CopyExportFault::None, true,
         "The disk that holds " + out.path().string() +
             " is full. The file was not written and your books are as they were; free some space and try again."},
    };
    for (const FaultCase& f : cases) {
        // Both switches are set in every round, so a row runs with its own fault and with nothing
        // left from the row before.
        set_copy_export_fault_for_tests(f.fault);
        fail_next_partial_write_for_tests(f.write_fails);
        auto m = export_to(target);
        ASSERT_FALSE(m) << f.name;
        if (!f.words.empty()) {
            EXPECT_EQ(m.error().kind(), AppError::Kind::Storage) << f.name;
            EXPECT_EQ(format_app_error(m.error()), f.words) << f.name;
        }
        for (const auto& name : names_in(company.path())) {
            EXPECT_EQ(name.find("staging"), std::string::npos) << f.name << ": " << name;
        }
        // The target still holds its earlier bytes, so a new file may take its place only once it
        // is completely written.
        EXPECT_EQ(read_whole_file(target).value_or(""), "earlier file") << f.name;
        EXPECT_FALSE(fs::exists(out / "books.quoraccountant.partial")) << f.name;
    }
    auto g = db::lock_connection(*books);
    // A copy is recorded as sent only when the export succeeds; otherwise the books would know an
    // id that no file carries.
    EXPECT_EQ(copy_count(g.conn(), "SELECT COUNT(*) FROM accountant_copies_sent"), 0);
    EXPECT_EQ(format_app_error(export_accountant_copy(*books, company.path(), target, "elevenchars").error()),
              "Validation error: The passphrase needs at least 12 characters — this file may travel over the "
              "internet, and the passphrase is its only lock.");
}

TEST(AccountantPassphrase, SuggestionsHaveTheShapeAndOnlyTheAlphabet) {
    const std::string alphabet = "abcdefghjkmnpqrstuvwxyz23456789";
    std::set<char> seen;
    for (int i = 0; i < 400; ++i) {
        const std::string p = suggest_accountant_passphrase();
        // Four groups of five characters with three hyphens give 4 * 5 + 3 = 23, with the hyphens
        // at 5, 11 and 17. The alphabet leaves out i, l, o, 0 and 1, which are easily mistaken for
        // one another.
        ASSERT_EQ(p.size(), 23u) << p;
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (k == 5 || k == 11 || k == 17) {
                EXPECT_EQ(p[k], '-') << p;
            } else {
                EXPECT_NE(alphabet.find(p[k]), std::string::npos) << p;
                seen.insert(p[k]);
            }
        }
    }
    // With even picks, the chance that a given one of the 31 characters stays out is (30/31) to
    // the power of 8000, far below 1e-100, so this does not fail by bad luck.
    EXPECT_EQ(seen.size(), alphabet.size());  // 8000 picks reach every character
}

TEST_F(AccountantCopyFile, OpeningRefusesBadCopiesAndLeavesNoTrace) {
    exec("UPDATE company_settings SET company_name = 'Acme' WHERE id = 1");
    const fs::path good = out / "good.quoraccountant";
    ASSERT_TRUE(export_to(good));
    const std::int64_t ours = db::latest_schema_version();
    const std::string plain = payload_of(good);
    struct OpenCase {
        const char* name;
        fs::path file;
        const char* passphrase;
        std::string text;
    };
    std::string damaged = plain;
    // Overwrites bytes 12288 to 24575 and leaves the start of the file alone. The SQLite header
    // stays valid, so the file still opens as a database and it takes the integrity check to find
    // the damage.
    for (std::size_t i = 4096 * 3; i < damaged.size() && i < 4096 * 6; ++i) damaged[i] = static_cast<char>(0x5A);
    // The resealed files all have the right passphrase, so opening gets past the tag and each is
    // stopped by a check on what it holds or claims. The newer case has unchanged bytes and only a
    // manifest one version ahead. For triggers, views and virtual tables it is enough that the
    // copy holds one more than expected, even one as plain as SELECT 1.
    const std::vector<OpenCase> cases = {
        {"wrong passphrase", good, "quiet-maple-harbor-8",
         "Business rule violation: That passphrase doesn't open this copy. Check it with the person who sent the file "
         "— and that the file arrived whole."},
        {"newer schema", reseal(plain, ours + 1, "newer"), kCopyPass,
         "Business rule violation: This copy was made by a newer Quorvane than this one (it is at version " +
             std::to_string(ours + 1) + " of the company file format; this app reads up to " + std::to_string(ours) +
             "). Update Quorvane, then open it again."},
        {"not a database", reseal("hello, this is text", ours, "text"), kCopyPass,
         "The copy opened, but what is inside is not a company file."},
        {"integrity failure", reseal(damaged, ours, "damaged"), kCopyPass,
         "The copy opened but failed SQLite's integrity check. Ask for it to be exported again."},
        {"no marker", reseal(altered_payload(good, "DELETE FROM accountant_copy"), ours, "unmarked"), kCopyPass,
         "The file opened but is not marked as an accountant's copy, so it will not be opened as one."},
        {"extra trigger",
         reseal(altered_payload(good, "CREATE TRIGGER t AFTER INSERT ON accounts BEGIN DELETE FROM accounts; END"),
                ours, "trigger"),
         kCopyPass, "The copy opened, but it holds database code that Quorvane doesn't make, so it will not be opened."},
        {"changed view",
         reseal(altered_payload(good, "CREATE VIEW v AS SELECT 1"), ours, "view"), kCopyPass,
         "The copy opened, but it holds database code that Quorvane doesn't make, so it will not be opened."},
        {"extra virtual table",
         reseal(altered_payload(good, "CREATE VIRTUAL TABLE qv_perf_regkeys_other USING fts5(a)"), ours, "virtual"),
         kCopyPass, "The copy opened, but it holds database code that Quorvane doesn't make, so it will not be opened."},
    };
    // The registry and the number of company folders are the traces looked for after each refused
    // file. Both are read before the loop, and the two successful opens that change them come
    // after it.
    const auto before = db::load_company_registry(root.path());
    ASSERT_TRUE(before);
    const std::size_t folders = company_folders();
    for (const auto& c : cases) {
        auto r = open_accountant_copy(root.path(), c.file, c.passphrase);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(format_app_error(r.error()), c.text) << c.name;
        EXPECT_EQ(company_folders(), folders) << c.name;
        EXPECT_EQ(db::load_company_registry(root.path()), before) << c.name;
    }

    // Opening the same file twice makes two companies with ids of their own. The later one becomes
    // the active company, and both keep the same name, as names are not made unique.
    auto first = open_accountant_copy(root.path(), good, kCopyPass);
    auto second = open_accountant_copy(root.path(), good, kCopyPass);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    const auto reg = db::load_company_registry(root.path());
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->active_id, *second);
    EXPECT_EQ(reg->companies.back().name, "Acme (accountant's copy)");
    EXPECT_EQ(reg->companies[reg->companies.size() - 2].name, "Acme (accountant's copy)");
    // A good file and the right passphrase are not enough: a data directory without a registry is
    // refused.
    EXPECT_EQ(format_app_error(open_accountant_copy(out / "missing-root", good, kCopyPass).error()),
              "Company registry not found.");
}

}  // namespace
}  // namespace qv::accountant
