// The audit of rows written in bulk: each row a run makes, changes or removes
// is logged with its values in the write's own transaction, under the run's
// source; and each kind of run that writes outside a command leaves them.
#include "services/audit/bulk_audit.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "models/banking/bank_import.hpp"
#include "models/banking/bank_transaction.hpp"
#include "models/fixed_assets/depreciation.hpp"
#include "models/fixed_assets/fixed_asset.hpp"
#include "models/import/iif_records.hpp"
#include "models/ledger/recurring_journal_entry.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/audit_names.hpp"
#include "services/audit/row_audit.hpp"
#include "services/banking/statement_import.hpp"
#include "services/fixed_assets/asset_register.hpp"
#include "services/fixed_assets/depreciation_posting.hpp"
#include "services/import/mapped_import.hpp"
#include "services/ledger/recurring_journal_entries.hpp"
#include "support/ledger_company.hpp"
#include "support/mapped_import_company.hpp"

namespace qv::ledger {
namespace {

// One audit_log row as logged() reads it. NULL columns arrive as empty text, so "" in old_values
// or new_values means that side has no values, as with the old side of an insert.
struct LoggedRow {
    std::string action;
    std::string old_values;
    std::string new_values;
    std::string user_id;
};

class BulkAuditTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for every test, so no rows carry over from one test
    // to the next through this member.
    test::MappedImportCompany co;

    // Gives a record's audit rows in id order, which is the order they were written, so rows[0] is
    // the earliest. The guard holds the connection for the length of the query. A failed query
    // fails the test and yields an empty list, so callers check the size before they index into
    // it.
    std::vector<LoggedRow> logged(const std::string& table, std::int64_t id) {
        auto g = db::lock_connection(co.db());
        auto rows = g->query_all(
            "SELECT action, COALESCE(old_values, ''), COALESCE(new_values, ''), COALESCE(user_id, '') FROM audit_log "
            "WHERE table_name = ?1 AND record_id = ?2 ORDER BY id",
            [](db::Stmt& st) { return LoggedRow{st.get_text(0), st.get_text(1), st.get_text(2), st.get_text(3)}; },
            table, id);
        EXPECT_TRUE(rows);
        return rows.value_or(std::vector<LoggedRow>{});
    }
    // Reads the record as it stands at the moment of the call, so a "before" image has to be taken
    // ahead of the write it is compared with. A row that cannot be read fails the test and then
    // counts as an empty object.
    json::Value snapshot(const std::string& table, std::int64_t id) {
        auto text = read_row_snapshot(co.db(), table, id);
        EXPECT_TRUE(text) << table << " " << id;
        return json::parse(text.value_or("{}")).value_or(json::Value());
    }
    // Logged values are compared as JSON values rather than as text; text that does not parse
    // becomes a default Value and so fails the comparison with a real snapshot.
    static json::Value parsed(const std::string& text) { return json::parse(text).value_or(json::Value()); }
    std::int64_t audit_rows() { return co.scalar_int("SELECT COUNT(*) FROM audit_log"); }
    // The name goes into the SQL text as it is, so it must not contain a single quote. MAX(id)
    // finds the new row because nothing else inserts a customer between the two statements. The
    // phone is left unset, which the comparison of the kept customer relies on.
    std::int64_t customer(const std::string& name) {
        co.exec("INSERT INTO customers (company_name, email) VALUES ('" + name + "', 'a@b.c')");
        return co.scalar_int("SELECT MAX(id) FROM customers");
    }
};

TEST_F(BulkAuditTest, LogsEachRowMadeChangedOrRemovedWithItsValues) {
    const std::int64_t kept = customer("Kept Ltd");
    const std::int64_t gone = customer("Gone Ltd");
    // Both images are needed before the run starts: afterwards one row has changed and the other
    // no longer exists.
    const json::Value kept_before = snapshot("customers", kept);
    const json::Value gone_before = snapshot("customers", gone);
    std::int64_t made = 0;
    {
        // The run lasts as long as this object, so the inner braces mark its end. The rows are
        // looked up after the closing brace, and the update below it falls outside the run.
        BulkAudit audit(co.db(), kSourceCsvImport, {"customers"});
        ASSERT_TRUE(audit.ok());
        made = customer("Made Ltd");
        // A later change of a row the run made shows in its one "INSERT" row.
        co.exec("UPDATE customers SET phone = '555-0100' WHERE id = " + std::to_string(made));
        // The timestamp is moved a day ahead so that it certainly differs from the stored one. Two
        // columns change here, yet the logged row is expected to hold the email alone.
        co.exec("UPDATE customers SET email = 'new@b.c', updated_at = datetime('now', '+1 day') WHERE id = " +
                std::to_string(kept));
        // This statement changes nothing but updated_at, so it must add no second row for the kept
        // customer.
        co.exec("UPDATE customers SET updated_at = datetime('now', '+2 day') WHERE id = " + std::to_string(kept));
        co.exec("DELETE FROM customers WHERE id = " + std::to_string(gone));
    }
    // Outside the run nothing is logged by it.
    co.exec("UPDATE customers SET phone = '555-0199' WHERE id = " + std::to_string(kept));

    const auto made_rows = logged("customers", made);
    // The insert and the later phone update come to one row, and its new values are those at the
    // end of the run, phone included.
    ASSERT_EQ(made_rows.size(), 1u);
    EXPECT_EQ(made_rows[0].action, "INSERT");
    EXPECT_EQ(made_rows[0].user_id, "CSV import");
    EXPECT_EQ(made_rows[0].old_values, "");
    EXPECT_EQ(parsed(made_rows[0].new_values), snapshot("customers", made));
    EXPECT_EQ(*parsed(made_rows[0].new_values).find("phone")->string_if(), "555-0100");

    const auto kept_rows = logged("customers", kept);
    ASSERT_EQ(kept_rows.size(), 1u) << "a change of left-out columns only is not logged";
    EXPECT_EQ(kept_rows[0].action, "UPDATE");
    json::Value kept_now = snapshot("customers", kept);
    // The snapshot is taken now and so holds 555-0199, written after the run. Setting the phone
    // back to null gives the state the run left, and changed_fields then finds the email as the
    // difference.
    kept_now.set("phone", json::Value());  // as it stood when the run ended
    const auto change = changed_fields(kept_before, kept_now);
    EXPECT_EQ(parsed(kept_rows[0].old_values), change.old_values);
    EXPECT_EQ(parsed(kept_rows[0].new_values), change.new_values);
    // The exact text is pinned as well, since it shows that neither the unchanged columns nor
    // updated_at got into the logged values.
    EXPECT_EQ(kept_rows[0].new_values, R"({"email":"new@b.c"})");

    const auto gone_rows = logged("customers", gone);
    ASSERT_EQ(gone_rows.size(), 1u);
    EXPECT_EQ(gone_rows[0].action, "DELETE");
    EXPECT_EQ(parsed(gone_rows[0].old_values), gone_before);
    EXPECT_EQ(gone_rows[0].new_values, "");
}

TEST_F(BulkAuditTest, RowsWrittenElsewhereOrRolledBackLeaveNoAuditRow) {
    // The whole table is counted rather than one record's rows, so an audit row of any table or
    // action written below would make the counts differ.
    const std::int64_t before = audit_rows();
    {
        // The list includes a name that is no table, and the run is still expected to start.
        BulkAudit audit(co.db(), kSourceIifImport, {"customers", "accounts", "not_a_table"});
        ASSERT_TRUE(audit.ok());
        // A unit rolled back to its savepoint takes its audit rows with it.
        co.exec("SAVEPOINT unit; INSERT INTO customers (company_name) VALUES ('Undone'); ROLLBACK TO unit; "
                "RELEASE unit;");
        // Another thread's write through the same connection is its own.
        std::thread other([&] { co.exec("INSERT INTO customers (company_name) VALUES ('Other thread')"); });
        // The join has to come inside the braces: the other thread's insert must happen while the
        // run is still active, or it would show nothing about whose writes are logged.
        other.join();
        // A posting's move of an account's kept balance is no change of the account.
        co.exec("UPDATE accounts SET current_balance = current_balance + 5");
        // A table the run does not watch is not logged by it.
        co.exec("INSERT INTO classes (name) VALUES ('East')");
    }
    EXPECT_EQ(audit_rows(), before);
}

TEST_F(BulkAuditTest, ANestedRunLogsUnderTheOutermostSourceAndServiceRowsAreNotDoubled) {
    std::int64_t made = 0;
    {
        // Both runs are alive together, and the inner one is destroyed first. Customers are
        // watched by both and come out under the outer source, while classes are watched by the
        // inner one alone and come out under its source.
        BulkAudit outer(co.db(), kSourceCommandLineImport, {"customers"});
        BulkAudit inner(co.db(), kSourceCsvImport, {"customers", "classes"});
        made = customer("Nested");
        // The service's own row of a watched table is left to the run's.
        ASSERT_TRUE(write_audit_log(co.db(), "customers", made, kAuditInsert, std::nullopt, R"({"name":"x"})"));
        // An export is no row change the run could log for itself, so this entry is kept beside
        // the run's own.
        ASSERT_TRUE(audit_export(co.db(), "customers", made, "to the accountant"));
        co.exec("INSERT INTO classes (name) VALUES ('West')");
    }
    const auto rows = logged("customers", made);
    // Three things could have logged this customer: the run, write_audit_log and audit_export. Two
    // rows remain, because the service's insert gave way to the run's although the call reported
    // success.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].action, "INSERT");
    EXPECT_EQ(rows[0].user_id, "Command-line import");
    EXPECT_EQ(rows[1].action, "EXPORT");
    // The query names no record id, which works because West is the one class inserted in this
    // test.
    EXPECT_EQ(co.scalar_text("SELECT user_id FROM audit_log WHERE table_name = 'classes'"), "CSV import");
}

// The stored actor is a single text that holds a user, a source or both. The cases write it with
// audit_actor or by hand and expect read_audit_actor to take it apart again.
TEST(BulkAuditActor, TheUserAndTheSourceAreReadBackApart) {
    struct Case {
        std::optional<std::string> stored;
        std::optional<std::string> user;
        std::optional<std::string> source;
    };
    // A lone known source name such as "Scheduled" reads as a source, while "maria" reads as a
    // user. In the last case the text after the middle dot (the bytes C2 B7) is no known source,
    // so the whole text stays the user's name.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt},
        {"maria", "maria", std::nullopt},
        {"Scheduled", std::nullopt, "Scheduled"},
        {audit_actor(std::nullopt, kSourceDepreciationRun), std::nullopt, "Depreciation run"},
        {audit_actor("ann", kSourceIifImport), "ann", "IIF import"},
        {"ann \xC2\xB7 Not a source", "ann \xC2\xB7 Not a source", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto read = read_audit_actor(c.stored);
        EXPECT_EQ(read.user, c.user) << c.stored.value_or("(none)");
        EXPECT_EQ(read.source, c.source) << c.stored.value_or("(none)");
    }
}

// The runs that write outside a command, each leaving audit rows of the
// records it wrote, with their values and its source, in the trail named as
// the screens name them.
TEST_F(BulkAuditTest, EachKindOfRunLeavesItsRecordsInTheTrail) {
    const std::int64_t rent = co.account("6200");
    const std::int64_t checking = co.account("1010");
    co.exec("INSERT INTO bank_accounts (name, ledger_account_id) VALUES ('Operating', " + std::to_string(checking) + ")");
    const std::int64_t bank = co.scalar_int("SELECT MAX(id) FROM bank_accounts");
    // One kind of run and what it should leave behind. The run function returns false when any of
    // its own steps fails, so a broken set-up is reported under the kind's name before the trail
    // is looked at.
    struct Kind {
        std::string name;
        std::function<bool()> run;
        std::string table;
        std::string source;
        std::string field;  // a field of the record's logged values, and its value
        std::string value;
    };
    // The functions capture the local ids by reference, so they may be called only while this test
    // body is running. They are called in the order listed, on the same company.
    const std::vector<Kind> kinds = {
        {"bank statement import", [&] {
             models::ParsedTransaction t;
             t.transaction_id = "FIT-1";
             t.date = "2024-03-02";
             t.description = "Coffee beans";
             t.amount = -12.5;
             t.transaction_type = "debit";
             auto r = banking::import_statement_transactions(co.db(), bank, {t});
             return r && r->imported == 1;
         }, "bank_transactions", "Bank statement import", "description", "Coffee beans"},
        {"scheduled recurring entry", [&] {
             // The entry is due on January 15 and the next monthly date would be February 15, so
             // generating through January 20 makes exactly one entry.
             models::RecurringJournalEntry s;
             s.name = "Office rent";
             s.frequency = models::RecurringFrequency::Monthly;
             s.next_run_date = "2025-01-15";
             s.lines = {test::line(rent, 1200, 0), test::line(checking, 0, 1200)};
             if (!save_recurring_entry(co.db(), s)) return false;
             auto r = generate_due_recurring_entries(co.db(), "2025-01-20");
             return r && r->size() == 1;
         }, "journal_entries", "Scheduled", "description", "Office rent"},
        {"depreciation run", [&] {
             // The asset enters service on January 15 and depreciation is posted through January
             // 31, so the one month end reached is 2024-01-31. That is also the period_end looked
             // for in the logged values.
             models::FixedAsset a;
             a.name = "Truck";
             a.asset_account_id = co.account("1500");
             a.accumulated_account_id = co.account("1510");
             a.expense_account_id = co.account("6600");
             a.acquired_date = "2024-01-15";
             a.in_service_date = "2024-01-15";
             a.cost = 1200;
             a.useful_life_months = 12;
             a.method = "straight_line";
             if (!fixed_assets::store_fixed_asset(co.db(), a)) return false;
             auto r = fixed_assets::post_depreciation_through(co.db(), "2024-01-31");
             return r && r->entries.size() == 1;
         }, "fixed_asset_depreciation", "Depreciation run", "period_end", "2024-01-31"},
    };
    for (const auto& k : kinds) {
        // Both marks are taken just before the run, so that rows left by the set-up or by an
        // earlier kind are not counted as this run's.
        const std::int64_t mark = last_audit_row(co.db());
        const std::int64_t largest = largest_row_id(co.db(), k.table);
        ASSERT_TRUE(k.run()) << k.name;
        const std::int64_t made = largest_row_id(co.db(), k.table);
        // The id has to grow; otherwise the lookup below would find an older record and could pass
        // on its audit row.
        ASSERT_GT(made, largest) << k.name;
        const auto rows = logged(k.table, made);
        ASSERT_FALSE(rows.empty()) << k.name;
        EXPECT_EQ(rows[0].action, "INSERT") << k.name;
        EXPECT_EQ(rows[0].user_id, k.source) << k.name;
        const json::Value values = parsed(rows[0].new_values);
        // The field and its text are checked before they are dereferenced, so a missing or
        // non-text value ends the test with a message instead of a crash.
        ASSERT_TRUE(values.find(k.field)) << k.name << ": " << rows[0].new_values;
        ASSERT_TRUE(values.find(k.field)->string_if()) << k.name;
        EXPECT_EQ(*values.find(k.field)->string_if(), k.value) << k.name;
        // Every row the run made in the table has its own.
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM " + k.table + " WHERE id > " + std::to_string(largest)),
                  co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'INSERT' AND table_name = '" + k.table +
                                "' AND id > " + std::to_string(mark)))
            << k.name;
        // The trail says where it came from, apart from who.
        audit::AuditLogEntry entry{0, k.table, made, "INSERT", std::nullopt, rows[0].new_values, rows[0].user_id, ""};
        // The entry carries the source in its user_id column, as the runs stored it. The
        // description must move it into the source field and leave the user empty, since no person
        // was named.
        const auto named = audit::describe_audit_entries(co.db(), {entry});
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(named[0].source, k.source) << k.name;
        EXPECT_EQ(named[0].user_id, std::nullopt) << k.name;
    }
}

}  // namespace
}  // namespace qv::ledger
