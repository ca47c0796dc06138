/*
 * Runs the checking, importing, removing and sending back of an accountant's journal entries
 * against a test database, and compares the exact texts the user would read. Most tests build
 * entries, seal them into a changes file with the program's own writers, and hand the path to the
 * preview or the import. The books, the temporary folder and the file counter belong to the
 * fixture, so each test starts with fresh ones. Where a refusal must leave nothing behind, a
 * digest of the tables is taken before the call and compared after it.
 */
#include "services/accountant/changes_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/accountant/container.hpp"
#include "services/accountant/file_io.hpp"
#include "services/accountant/sent_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/company_db.hpp"
#include "support/table_digest.hpp"

namespace qv::accountant {
namespace {

constexpr const char* kChecksPass = "ledger-owl-copper-9";
constexpr const char* kKnownCopy = "copy-A";

// The business's books, which sent the copy "copy-A", and changes files made
// as the accountant's program makes them.
class AccountantChanges : public ::testing::Test {
protected:
    test::CompanyDb books;
    test::TempDir files;
    std::string cash_number, cash_name, other_number, other_name;
    int file_no = 0;

    // A file from an unknown copy is refused as a whole, so the books have to know copy-A before
    // any check. The two accounts are the first active ones by id, read from the database so that
    // the helpers need no fixed numbers.
    void SetUp() override {
        books.exec("INSERT INTO accountant_copies_sent (copy_id, exported_at) VALUES ('copy-A', '2026-03-01 10:00')");
        cash_number = text("SELECT account_number FROM accounts WHERE is_active = 1 ORDER BY id LIMIT 1");
        cash_name = text("SELECT name FROM accounts WHERE account_number = '" + cash_number + "'");
        other_number = text("SELECT account_number FROM accounts WHERE is_active = 1 ORDER BY id LIMIT 1 OFFSET 1");
        other_name = text("SELECT name FROM accounts WHERE account_number = '" + other_number + "'");
    }
    // Folds three outcomes into a plain string: a NULL column gives an empty string, while no row
    // and a failed query both give "<no row>". The connection lock lasts only until the return.
    std::string text(const std::string& sql) {
        auto g = db::lock_connection(books.db());
        auto r = g->query_optional(sql, [](db::Stmt& s) { return s.is_null(0) ? std::string() : s.get_text(0); });
        return r && *r ? **r : std::string("<no row>");
    }
    std::int64_t count(const std::string& sql) {
        auto g = db::lock_connection(books.db());
        auto r = g->query_row(sql, [](db::Stmt& s) { return s.get_int64(0); });
        return r ? *r : -1;
    }
    models::SentLine sent_line(double debit, double credit, bool other = false) {
        return models::SentLine{other ? other_number : cash_number, other ? other_name : cash_name, std::nullopt,
                                std::nullopt, debit, credit, std::nullopt, std::nullopt};
    }
    models::SentEntry balanced(const std::string& number, const std::string& date, double amount = 100.0) {
        return models::SentEntry{1, number, date, std::string("Accrual"), false,
                                 {sent_line(amount, 0), sent_line(0, amount, true)}};
    }
    fs::path file_of(std::vector<models::SentEntry> entries, const std::string& copy_id = kKnownCopy) {
        // The entry count has to be read here, before the next statement moves the entries into
        // the payload and leaves the vector without them.
        models::ChangesManifest m{1, "Acme Books", "2026-03-01 10:00", "2026-04-20 08:00", entries.size(), "2.2.3"};
        auto bytes = write_changes_container(m, write_changes_payload({copy_id, std::move(entries)}), kChecksPass);
        EXPECT_TRUE(bytes);
        const fs::path p = files / ("changes-" + std::to_string(++file_no) + ".quorchanges");
        EXPECT_TRUE(write_through_partial(p, ".quorchanges", bytes.value_or("")));
        return p;
    }
    models::ChangesPreview check(const fs::path& p) {
        auto r = check_accountant_changes(books.db(), p, kChecksPass);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r.value_or(models::ChangesPreview{});
    }
    std::string import_error(const fs::path& p) {
        auto r = import_accountant_changes(books.db(), p, kChecksPass);
        return r ? std::string("imported") : format_app_error(r.error());
    }
};

TEST_F(AccountantChanges, EntryProblemsFollowTheBooksAndTheMoneyRule) {
    books.exec("UPDATE company_settings SET period_closed_through = '2026-03-31' WHERE id = 1;"
               "INSERT INTO accountant_entries_imported (copy_id, entry_number, imported_at) "
               "VALUES ('copy-A', 'OLD-1', '2026-03-10 10:00')");
    const std::string no_account = "There's no account here like 9999 Nowhere. Add it to the chart of accounts, then "
                                   "import again.";
    struct EntryCase {
        const char* name;
        models::SentEntry entry;
        std::vector<std::string> problems;
    };
    auto lines = [&](std::vector<models::SentLine> l) {
        return models::SentEntry{std::nullopt, "E", "2026-04-05", std::nullopt, false, std::move(l)};
    };
    auto unknown = sent_line(100, 0);
    unknown.account_number = "9999";
    unknown.account_name = "Nowhere";
    // The closing day itself counts as closed: 2026-03-31 is refused and 2026-04-01 is accepted.
    // The balance rule turns on the cent: 100.00 against 99.99 differs by 0.01 and is refused,
    // 100.00 against 100.004 differs by 0.004 and passes. An entry without lines counts as not
    // balanced, though both its sums are zero.
    std::vector<EntryCase> cases = {
        {"closed day", balanced("A1", "2026-03-31"),
         {"Dated 2026-03-31, in a period closed through 2026-03-31. Reopen the period, or ask the accountant to date "
          "it after."}},
        {"next day", balanced("A2", "2026-04-01"), {}},
        {"imported before in a closed day", balanced("OLD-1", "2026-03-01"), {}},
        {"not a real date", balanced("A3", "2026-1-5"), {"Dated 2026-1-5, which isn't a real date."}},
        {"one cent short", lines({sent_line(100.00, 0), sent_line(0, 99.99, true)}), {"It doesn't balance."}},
        {"within the cent", lines({sent_line(100.00, 0), sent_line(0, 100.004, true)}), {}},
        {"no lines", lines({}), {"It doesn't balance."}},
        {"amount past the limit", lines({sent_line(1e14, 0), sent_line(0, 1e14, true)}),
         {"It has an amount that can't be posted (100000000000000.00)."}},
        {"unknown account", lines({unknown, sent_line(0, 100, true)}), {no_account}},
    };
    std::vector<models::SentEntry> sent;
    for (auto& c : cases) {
        // The number "E" only marks entries made by the lambda above, which take the name of their
        // case here; entries from balanced keep their own number.
        c.entry.entry_number = c.entry.entry_number == "E" ? std::string(c.name) : c.entry.entry_number;
        sent.push_back(c.entry);
    }
    const auto preview = check(file_of(sent));
    ASSERT_EQ(preview.entries.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(preview.entries[i].problems, cases[i].problems) << cases[i].name;
    }
    // Index 2 is OLD-1, dated 2026-03-01 in the closed period. Its problem list is expected empty:
    // an entry that is already in the books won't be posted again, so its date no longer matters.
    EXPECT_TRUE(preview.entries[2].already_imported);
    // New means not yet imported, whether or not the entry has problems: nine cases less OLD-1
    // gives 8. can_import is false because of the problems inside entries, as the list of problems
    // for the file itself stays empty.
    EXPECT_EQ(preview.new_count, cases.size() - 1);
    EXPECT_FALSE(preview.can_import);
    EXPECT_TRUE(preview.problems.empty());
    EXPECT_EQ(preview.entries[5].total, 100.0);
}

// One entry holds three lines, and each must find its account by a different step: the first by
// role although its number is wrong, the second by number because its role is unknown, the third
// by name because its number is unknown.
TEST_F(AccountantChanges, AccountsMatchByRoleThenNumberThenActiveName) {
    const std::string role = text("SELECT system_role FROM accounts WHERE system_role IS NOT NULL ORDER BY id LIMIT 1");
    // After this both accounts have the same name but for upper and lower case, and the other
    // account is inactive. A match by name has to ignore case and pass over the inactive one; a
    // match by number still finds it.
    books.exec("UPDATE accounts SET name = 'Petty Cash Old', is_active = 0 WHERE account_number = '" + other_number +
               "';"
               "UPDATE accounts SET name = 'petty cash old' WHERE account_number = '" + cash_number + "'");
    // Read after the renaming, because the account with this role may be one of the two that were
    // just renamed.
    const std::string role_account = text("SELECT account_number || ' ' || name FROM accounts WHERE system_role = '" +
                                          role + "' ORDER BY id LIMIT 1");
    auto by_role = sent_line(10, 0);
    by_role.system_role = role;
    by_role.account_number = "no-such-number";
    auto role_miss = sent_line(0, 10, true);
    role_miss.system_role = "no_such_role";
    auto by_name = sent_line(0, 0);
    by_name.account_number = "nope";
    by_name.account_name = "PETTY CASH OLD";
    const auto preview = check(file_of({models::SentEntry{1, "M1", "2026-04-05", std::nullopt, false,
                                                          {by_role, role_miss, by_name}}}));
    ASSERT_EQ(preview.entries.size(), 1u);
    const auto& l = preview.entries[0].lines;
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].matched_account, role_account);
    EXPECT_EQ(l[1].matched_account, other_number + " Petty Cash Old");
    EXPECT_EQ(l[2].matched_account, cash_number + " petty cash old");
    EXPECT_EQ(l[0].note, "");
}

TEST_F(AccountantChanges, FileProblemsComeFirstAndAllImportedIsSaidOnce) {
    books.exec("INSERT INTO accountant_entries_imported (copy_id, entry_number, imported_at) "
               "VALUES ('copy-A', 'OLD-1', '2026-03-10 10:00')");
    const auto all_imported = check(file_of({balanced("OLD-1", "2026-04-02")}));
    EXPECT_EQ(all_imported.problems, std::vector<std::string>{"Every entry in this file is already in the books."});
    EXPECT_EQ(all_imported.new_count, 0u);
    EXPECT_FALSE(all_imported.can_import);

    const std::string stranger = "These entries come from a copy of Acme Books that wasn't exported from these "
                                 "books, so they won't be imported here.";
    // An empty file from an unknown copy gets just the one problem: having no entries does not add
    // the text about every entry being in the books already. The company name in the text is the
    // one file_of puts in the manifest.
    const auto unknown = check(file_of({}, "copy-Z"));
    EXPECT_EQ(unknown.problems, std::vector<std::string>{stranger});

    books.exec("INSERT INTO accountant_copy (id, company_name, exported_at, app_version, copy_id) "
               "VALUES (1, 'Acme', '2026-03-01 10:00', '2.2.3', 'copy-Q')");
    const std::string in_copy = "This is an accountant's copy. Import the changes into the business's own books.";
    const auto copy = check(file_of({balanced("N1", "2026-04-02")}));
    ASSERT_FALSE(copy.problems.empty());
    EXPECT_EQ(copy.problems[0], in_copy);
    EXPECT_FALSE(copy.can_import);
    EXPECT_EQ(import_error(file_of({balanced("N1", "2026-04-02")})), "Business rule violation: " + in_copy);
}

TEST_F(AccountantChanges, ImportPostsAllNewEntriesOrNone) {
    books.exec("INSERT INTO accountant_entries_imported (copy_id, entry_number, imported_at) "
               "VALUES ('copy-A', 'OLD-1', '2026-03-10 10:00')");
    // A description of only spaces is treated like a missing one and becomes "Journal entry",
    // while " Accrual " is kept with its spaces. That is why two spaces follow the colon in the
    // text expected below.
    auto blank = balanced("D1", "2026-04-03");
    blank.description = "  ";
    auto spaced = balanced("D2", "2026-04-03");
    spaced.description = " Accrual ";
    auto none = balanced("D3", "2026-04-03");
    none.description = std::nullopt;
    auto ids = import_accountant_changes(books.db(), file_of({balanced("OLD-1", "2026-04-02"), blank, spaced, none}),
                                         kChecksPass);
    ASSERT_TRUE(ids) << format_app_error(ids.error());
    // Four entries go in and three ids come out: OLD-1 is skipped without an error, and the ids
    // follow the order of the new entries in the file, so index 0 is D1 and index 2 is D3.
    ASSERT_EQ(ids->size(), 3u);
    auto description = [&](std::int64_t id) {
        return text("SELECT description FROM journal_entries WHERE id = " + std::to_string(id));
    };
    EXPECT_EQ(description((*ids)[0]), "From your accountant: Journal entry");
    EXPECT_EQ(description((*ids)[1]), "From your accountant:  Accrual ");
    EXPECT_EQ(description((*ids)[2]), "From your accountant: Journal entry");
    EXPECT_EQ(text("SELECT new_values FROM audit_log WHERE table_name = 'journal_entries' AND record_id = " +
                   std::to_string((*ids)[2])),
              R"({"from_accountant":"D3","description":null})");

    // A closed entry among good ones refuses the whole file.
    books.exec("UPDATE company_settings SET period_closed_through = '2026-03-31' WHERE id = 1");
    const auto digest = test::table_digest(books.db());
    EXPECT_EQ(import_error(file_of({balanced("G1", "2026-04-05"), balanced("G2", "2026-03-15")})),
              "Business rule violation: Dated 2026-03-15, in a period closed through 2026-03-31. Reopen the period, "
              "or ask the accountant to date it after.");
    EXPECT_EQ(test::table_digest(books.db()), digest);

    // The second posting fails inside the store: nothing of the file stays.
    books.exec("CREATE TRIGGER refuse_second AFTER INSERT ON journal_entries WHEN NEW.entry_date = '2026-04-07' "
               "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const auto before = test::table_digest(books.db());
    EXPECT_EQ(import_error(file_of({balanced("H1", "2026-04-06"), balanced("H2", "2026-04-07")})),
              "Database error: disk full");
    EXPECT_EQ(test::table_digest(books.db()), before);
}

TEST_F(AccountantChanges, RemovalAndSendingBackRefuseWhatIsNotTheAccountants) {
    // Posts a balanced entry of 5.00 straight through the ledger, with the source type the test
    // wants. The number is built from date and source, so "R-2026-04-01Accountant" and
    // "R-2026-04-01none" do not collide.
    auto post = [&](const std::optional<std::string>& source, const std::string& date) {
        models::JournalEntry e;
        e.entry_number = "R-" + date + source.value_or("none");
        e.entry_date = date;
        e.source_type = source;
        e.is_posted = true;
        models::JournalEntryLine d;
        d.account_id = count("SELECT id FROM accounts WHERE account_number = '" + cash_number + "'");
        d.debit_amount = 5;
        models::JournalEntryLine c;
        c.account_id = count("SELECT id FROM accounts WHERE account_number = '" + other_number + "'");
        c.credit_amount = 5;
        e.lines = {d, c};
        auto id = ledger::post_new_journal_entry(books.db(), e);
        EXPECT_TRUE(id) << (id ? "" : format_app_error(id.error()));
        return id.value_or(0);
    };
    const std::string refusal =
        "Business rule violation: Only your own journal entries can be removed from an accountant's copy.";
    // The source type has to be exactly "accountant": a capital letter, no source and an id that
    // does not exist all get the same refusal.
    for (auto id : {post("Accountant", "2026-04-01"), post(std::nullopt, "2026-04-01"), std::int64_t{987654}}) {
        auto r = remove_accountant_entry(books.db(), id);
        ASSERT_FALSE(r);
        EXPECT_EQ(format_app_error(r.error()), refusal);
    }
    // Posted while the period is still open, which is then closed over it. The entry is the
    // accountant's own, so it is the closed period that stops the removal.
    const auto closed = post("accountant", "2026-02-01");
    books.exec("UPDATE company_settings SET period_closed_through = '2026-03-31' WHERE id = 1");
    const auto digest = test::table_digest(books.db());
    EXPECT_FALSE(remove_accountant_entry(books.db(), closed));
    EXPECT_EQ(test::table_digest(books.db()), digest);
    auto listed = get_accountant_entries(books.db());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().id, closed);

    auto business = export_accountant_changes(books.db(), files / "x.quorchanges", kChecksPass);
    EXPECT_EQ(format_app_error(business.error()),
              "Business rule violation: Only an accountant's copy has journal entries to send back.");
    // The passphrase has 11 characters. These books refuse to export in any case, so getting the
    // passphrase text shows that its rule is tested before the kind of books. rfind with position
    // 0 only compares the beginning of the message.
    EXPECT_EQ(format_app_error(export_accountant_changes(books.db(), files / "x.quorchanges", "short-pass!").error())
                  .rfind("Validation error: The passphrase needs at least 12 characters", 0),
              0u);
    // The row has no copy_id, so a changes file could not name the copy it comes from, and the
    // export refuses.
    books.exec("INSERT INTO accountant_copy (id, company_name, exported_at, app_version) "
               "VALUES (1, 'Acme', '2026-03-01 10:00', '2.2.3')");
    EXPECT_EQ(format_app_error(export_accountant_changes(books.db(), files / "x.quorchanges", kChecksPass).error()),
              "Business rule violation: This copy was made before entries could be sent back. Ask for a new copy, and "
              "enter the journal entries there.");
    EXPECT_FALSE(fs::exists(files / "x.quorchanges"));
}

}  // namespace
}  // namespace qv::accountant
