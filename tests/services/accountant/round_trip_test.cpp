// The accountant round trip in process: the business exports a copy, the
// accountant opens it in a data directory of its own, makes entries and sends
// them back, and the business previews and imports them, once.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/company_files.hpp"
#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "lib/restart.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/accountant/changes_check.hpp"
#include "services/accountant/copy_files.hpp"
#include "services/accountant/sent_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/company_template.hpp"
#include "support/table_digest.hpp"
#include "support/temp_dir.hpp"

namespace qv::accountant {
namespace {

// One passphrase serves each export, preview and import in this test, so a refusal seen here comes
// from the entries and not from a mismatched passphrase.
constexpr const char* kTripPass = "river-stone-lamp-42";

// Failure is recorded with EXPECT and answered with null, because a function that returns a value
// can't use ASSERT. A test that goes on to use the books checks the pointer first.
std::shared_ptr<db::Database> open_books(const fs::path& file) {
    auto d = db::open_company_database(file.string());
    EXPECT_TRUE(d) << (d ? "" : d.error().message);
    return d ? *d : nullptr;
}

// ASSERT leaves only this helper, not the test that called it, so a failed batch marks the test as
// failed while the lines after the call still run. The connection lock is held for the whole batch
// and let go on return.
void run_sql(db::Database& db, const std::string& sql) {
    auto g = db::lock_connection(db);
    auto r = g->exec_batch(sql);
    ASSERT_TRUE(r) << r.error().message << "\n" << sql;
}

// A failed query reads as -1, which no COUNT can give, so an expected count of 0 can't be met by
// broken SQL. Ids are read through it too, since it simply takes the first column.
std::int64_t count_of(db::Database& db, const std::string& sql) {
    auto g = db::lock_connection(db);
    auto r = g->query_row(sql, [](db::Stmt& s) { return s.get_int64(0); });
    return r ? *r : -1;
}

// NULL and an absent row get marker texts of their own, so neither passes for an empty string. A
// query that fails also reads as "<no row>".
std::string text_of(db::Database& db, const std::string& sql) {
    auto g = db::lock_connection(db);
    auto r = g->query_optional(sql, [](db::Stmt& s) { return s.is_null(0) ? std::string("<null>") : s.get_text(0); });
    return r && *r ? **r : std::string("<no row>");
}

// A data directory whose first company is open, made from the shared template.
struct DataDirBooks {
    test::TempDir root;
    fs::path folder;
    std::shared_ptr<db::Database> db;

    DataDirBooks() {
        auto dir = db::open_active_company_dir(root.path());
        EXPECT_TRUE(dir);
        folder = *dir;
        // The template is copied before the database is opened, and only when the folder has no
        // accounting.db, so books already there are never overwritten.
        if (!fs::exists(folder / "accounting.db")) test::copy_company_template(folder / "accounting.db");
        db = open_books(folder / "accounting.db");
    }
};

class AccountantRoundTrip : public ::testing::Test {
protected:
    // Each side has a temporary root of its own, so what passes between business and accountant
    // goes through the exported files in the third directory.
    DataDirBooks business;
    DataDirBooks accountant;
    test::TempDir files;
    // Raised by the handler set in SetUp, so a test can tell whether a service asked for a restart
    // by itself.
    int restarts = 0;

    void SetUp() override {
        run_sql(*business.db, "UPDATE company_settings SET company_name = 'Acme Books' WHERE id = 1");
        lib::set_restart_handler([this] { ++restarts; });
    }
    // The handler captures this fixture by pointer, so it is replaced with an empty one before the
    // fixture is destroyed. Otherwise a later restart request would write to a dead object.
    void TearDown() override { lib::set_restart_handler({}); }

    // Exports a copy of the business and opens it on the accountant's side.
    std::shared_ptr<db::Database> send_copy(const std::string& name) {
        // The name becomes the file name, so two copies sent in one test need different names to
        // stay apart in the shared directory.
        const fs::path file = files / (name + ".quoraccountant");
        auto m = export_accountant_copy(*business.db, business.folder, file, kTripPass);
        EXPECT_TRUE(m) << (m ? "" : format_app_error(m.error()));
        auto id = open_accountant_copy(accountant.root.path(), file, kTripPass);
        EXPECT_TRUE(id) << (id ? "" : format_app_error(id.error()));
        // Without an id there is no company folder to look up, so the caller gets null and its
        // ASSERT_TRUE stops the test.
        if (!id) return nullptr;
        // Opening a copy must also make it the accountant's active company. The folder is then
        // found from the id rather than assumed, because the accountant's root already holds the
        // company its own constructor opened.
        EXPECT_EQ(db::load_company_registry(accountant.root.path())->active_id, *id);
        return open_books(db::company_dir(accountant.root.path(), *id) / "accounting.db");
    }

    // Counts active accounts from 0 in id order, so 0 and 1 name two different accounts and the
    // two lines of an entry never hit the same one.
    std::string account_number(db::Database& db, int nth) {
        return text_of(db, "SELECT account_number FROM accounts WHERE is_active = 1 "
                           "ORDER BY id LIMIT 1 OFFSET " +
                               std::to_string(nth));
    }
    // The number is looked up in the database passed in, so the id belongs to that copy and isn't
    // carried over from the business's books.
    std::int64_t account_id(db::Database& db, const std::string& number) {
        return count_of(db, "SELECT id FROM accounts WHERE account_number = '" + number + "'");
    }

    // An entry of the accountant's in the copy, as create_journal_entry makes it.
    std::int64_t accountant_entry(db::Database& copy, const std::string& number, const std::string& description,
                                  bool adjusting, std::optional<std::int64_t> class_id = std::nullopt,
                                  std::optional<std::int64_t> location_id = std::nullopt) {
        models::JournalEntry e;
        e.entry_number = number;
        e.entry_date = "2026-04-10";
        e.description = description;
        e.source_type = "accountant";
        e.is_posted = true;
        e.is_adjusting = adjusting;
        models::JournalEntryLine d;
        d.account_id = account_id(copy, account_number(copy, 0));
        // Debit and credit are both 125.5, so the entry balances. The amount has an exact binary
        // form, which lets the preview's total be compared with plain equality later.
        d.debit_amount = 125.5;
        // Class and location go on the debit line alone, so the note about dropping them is looked
        // for on the entry's first line.
        d.class_id = class_id;
        d.location_id = location_id;
        models::JournalEntryLine c;
        c.account_id = account_id(copy, account_number(copy, 1));
        c.credit_amount = 125.5;
        c.line_order = 1;
        e.lines = {d, c};
        auto id = ledger::post_new_journal_entry(copy, e);
        EXPECT_TRUE(id) << (id ? "" : format_app_error(id.error()));
        // A failed posting is recorded above and returns 0, so the test goes on to its later
        // checks.
        return id.value_or(0);
    }

    // The path comes back even when the export failed. The failure is already recorded, and the
    // import that follows will report its own error as well.
    fs::path send_back(db::Database& copy, const std::string& name) {
        const fs::path file = files / (name + ".quorchanges");
        auto m = export_accountant_changes(copy, file, kTripPass);
        EXPECT_TRUE(m) << (m ? "" : format_app_error(m.error()));
        return file;
    }
};

TEST_F(AccountantRoundTrip, ImportingTwiceChangesNothingAndLaterCopiesSendOnlyNewEntries) {
    auto copy = send_copy("first");
    ASSERT_TRUE(copy);
    EXPECT_EQ(restarts, 0);  // the command asks for the restart, not the service
    // These two names are added in the copy after it was exported, so the business has neither,
    // and the import has to cope with a class and a location it can't match.
    run_sql(*copy, "INSERT INTO classes (name) VALUES ('Grants'); INSERT INTO locations (name) VALUES ('East');");
    const auto cls = count_of(*copy, "SELECT id FROM classes WHERE name = 'Grants'");
    const auto loc = count_of(*copy, "SELECT id FROM locations WHERE name = 'East'");
    accountant_entry(*copy, "AJE-1", "Accrual", true);
    // The description is two blanks, which is not empty but says nothing. It is there to reach the
    // fallback wording "Journal entry" checked after the import.
    accountant_entry(*copy, "AJE-2", "  ", false, cls, loc);
    const fs::path first = send_back(*copy, "first");

    auto preview = check_accountant_changes(*business.db, first, kTripPass);
    ASSERT_TRUE(preview) << format_app_error(preview.error());
    EXPECT_EQ(preview->new_count, 2u);
    EXPECT_TRUE(preview->can_import);
    ASSERT_EQ(preview->entries.size(), 2u);
    // The second entry is AJE-2 and its first line is the debit. Both dropped names are told in
    // one note, joined by a semicolon, and the preview still allows the import.
    EXPECT_EQ(preview->entries[1].lines[0].note,
              "class Grants isn't here, so it's left off; location East isn't here, so it's left off");
    EXPECT_EQ(preview->entries[0].total, 125.5);

    auto ids = import_accountant_changes(*business.db, first, kTripPass);
    ASSERT_TRUE(ids) << format_app_error(ids.error());
    ASSERT_EQ(ids->size(), 2u);
    db::Database& books = *business.db;
    // Both imported ids are put in one condition, so a count of 2 below means that each of the two
    // entries meets it.
    const std::string where = " FROM journal_entries WHERE id IN (" + std::to_string((*ids)[0]) + "," +
                              std::to_string((*ids)[1]) + ")";
    // The books give the entries numbers of their own instead of keeping AJE-1 and AJE-2: "ACC-"
    // and eight more characters make 12. DISTINCT shows that the two numbers differ.
    EXPECT_EQ(count_of(books, "SELECT COUNT(DISTINCT entry_number)" + where + " AND entry_number LIKE 'ACC-%' AND "
                                                                              "length(entry_number) = 12"),
              2);
    EXPECT_EQ(count_of(books, "SELECT COUNT(*)" + where + " AND source_type = 'accountant' AND source_id IS NULL"), 2);
    EXPECT_EQ(text_of(books, "SELECT description FROM journal_entries WHERE id = " + std::to_string((*ids)[0])),
              "From your accountant: Accrual");
    EXPECT_EQ(text_of(books, "SELECT description FROM journal_entries WHERE id = " + std::to_string((*ids)[1])),
              "From your accountant: Journal entry");
    EXPECT_EQ(count_of(books, "SELECT is_adjusting FROM journal_entries WHERE id = " + std::to_string((*ids)[0])), 1);
    const std::string second_lines = " FROM journal_entry_lines WHERE journal_entry_id = " + std::to_string((*ids)[1]);
    // The inner query sorts by id before the values are joined, so "0,1" shows that the debit was
    // stored first and that the line order matches it.
    EXPECT_EQ(text_of(books, "SELECT group_concat(line_order, ',') FROM (SELECT line_order" + second_lines +
                                 " ORDER BY id)"),
              "0,1");
    EXPECT_EQ(count_of(books, "SELECT COUNT(*)" + second_lines + " AND (class_id IS NOT NULL OR location_id IS NOT NULL)"),
              0);
    // One row is kept for each imported entry, next to the entries themselves.
    EXPECT_EQ(count_of(books, "SELECT COUNT(*) FROM accountant_entries_imported"), 2);
    // Since the entry gets a new number, the audit row is where the accountant's own number is
    // looked for. The pattern is anchored at the start, so from_accountant must be the first key.
    EXPECT_EQ(count_of(books, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'journal_entries' AND action = "
                              "'INSERT' AND new_values LIKE '{\"from_accountant\":\"AJE-%'"),
              2);

    // Taken after the first import and before the second. Equal digests afterwards show that the
    // refused import changed nothing the digest covers, beyond giving the right message.
    const auto digest = test::table_digest(books);
    auto again = import_accountant_changes(books, first, kTripPass);
    ASSERT_FALSE(again);
    EXPECT_EQ(format_app_error(again.error()),
              "Business rule violation: Every entry in this file is already in the books.");
    EXPECT_EQ(test::table_digest(books), digest);

    // The same copy now holds three of the accountant's entries, two of them already in the books.
    // The import must take one and succeed, where a file with nothing new was refused.
    accountant_entry(*copy, "AJE-3", "Depreciation", true);
    auto third = import_accountant_changes(books, send_back(*copy, "second"), kTripPass);
    ASSERT_TRUE(third) << format_app_error(third.error());
    EXPECT_EQ(third->size(), 1u);
    EXPECT_EQ(count_of(books, "SELECT COUNT(*) FROM journal_entries WHERE source_type = 'accountant'"), 3);

    // A second copy holds the three imported entries; they are the
    // business's now, not the accountant's, and are never sent back.
    auto later = send_copy("second");
    ASSERT_TRUE(later);
    auto listed = get_accountant_entries(*later);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->empty());
    auto nothing = export_accountant_changes(*later, files / "none.quorchanges", kTripPass);
    ASSERT_FALSE(nothing);
    EXPECT_EQ(format_app_error(nothing.error()),
              "Validation error: There are no journal entries of yours in this copy to send back.");
    // The imported entry still has source_type 'accountant' in this copy, yet the list above is
    // empty. That column alone therefore can't decide whose entry it is, and removal must refuse
    // it too.
    const auto imported_id = count_of(*later, "SELECT id FROM journal_entries WHERE source_type = 'accountant' LIMIT 1");
    auto removal = remove_accountant_entry(*later, imported_id);
    ASSERT_FALSE(removal);
    EXPECT_EQ(format_app_error(removal.error()),
              "Business rule violation: Only your own journal entries can be removed from an accountant's copy.");
    // AJE-1 was already used in the first copy. Taking this entry as new shows that a repeated
    // number from another copy doesn't count as a duplicate. The total becomes 2 + 1 + 1 = 4.
    accountant_entry(*later, "AJE-1", "Year end", true);
    auto fourth = import_accountant_changes(books, send_back(*later, "third"), kTripPass);
    ASSERT_TRUE(fourth) << format_app_error(fourth.error());
    EXPECT_EQ(fourth->size(), 1u);
    EXPECT_EQ(count_of(books, "SELECT COUNT(*) FROM journal_entries WHERE source_type = 'accountant'"), 4);
}

}  // namespace
}  // namespace qv::accountant
