/*
 * Checks the audit trail, row snapshots, the row version check and the accountant copy notice
 * against a company database that each test builds for itself. Results are read back from
 * audit_log with plain SQL, so the tests see what was stored as well as what a call returned. An
 * AuditScope supplies the user for rows written while it is alive and remembers which records were
 * logged; audit_row_change relies on that memory to avoid a second row. Code outside a scope
 * counts as a local change and has no user.
 */
#include <gtest/gtest.h>

#include "services/accountant/copy_marker.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"
#include "services/ledger/row_version.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using qv::test::LedgerCompany;

namespace {

// Gives one text line per audit row in the order written. COALESCE is needed because joining NULL
// with || makes the whole line NULL; a missing value shows as '-', which keeps it apart from an
// empty string.
std::string audit_rows(LedgerCompany& co) {
    auto g = db::lock_connection(co.db());
    auto rows = g->query_all(
        "SELECT table_name || ' ' || record_id || ' ' || action || ' ' || COALESCE(old_values, '-') || ' ' || "
        "COALESCE(new_values, '-') || ' ' || COALESCE(user_id, '-') FROM audit_log ORDER BY id",
        [](db::Stmt& s) { return s.get_text(0); });
    std::string out;
    for (const auto& r : *rows) out += r + "\n";
    return out;
}

}  // namespace

TEST(AuditLog, LocalChangesHaveNoUserRemoteOnesAreNotedOnce) {
    LedgerCompany co;
    ASSERT_TRUE(ledger::write_audit_log(co.db(), "invoices", 42, ledger::kAuditUpdate, std::nullopt, "{}"));
    // Without a scope the row is logged, yet nothing is remembered about the record.
    EXPECT_FALSE(ledger::audit_row_touched("invoices", 42));
    {
        ledger::AuditScope scope("maria");
        EXPECT_EQ(ledger::current_audit_user(), "maria");
        ASSERT_TRUE(ledger::write_audit_log(co.db(), "invoices", 42, ledger::kAuditUpdate, "{\"a\":1}", "{\"a\":2}"));
        // A change with neither old nor new values still gets its row, shown as "- -" below.
        ASSERT_TRUE(ledger::write_audit_log(co.db(), "invoices", 42, ledger::kAuditUpdate, std::nullopt, std::nullopt));
        EXPECT_TRUE(ledger::audit_row_touched("invoices", 42));
        // The host's own audit of the same row writes nothing more.
        ledger::audit_row_change(co.db(), "invoices", 42, false);
    }
    // The end of the scope drops both the user and the touched records.
    EXPECT_FALSE(ledger::current_audit_user());
    EXPECT_FALSE(ledger::audit_row_touched("invoices", 42));
    EXPECT_EQ(audit_rows(co), "invoices 42 UPDATE - {} -\n"
                              "invoices 42 UPDATE {\"a\":1} {\"a\":2} maria\n"
                              "invoices 42 UPDATE - - maria\n");
}

TEST(AuditLog, FailedInsertIsReportedAndNothingElseBreaks) {
    LedgerCompany co;
    co.exec("DROP TABLE audit_log");
    auto r = ledger::write_audit_log(co.db(), "accounts", 1, ledger::kAuditInsert, std::nullopt, "{}");
    ASSERT_FALSE(r);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
    // database's own wording open.
    EXPECT_EQ(r.error().rfind("Failed to write audit log: ", 0), 0u);
}

TEST(RowAudit, SnapshotMasksSecretsAndSkipsBookkeepingColumns) {
    LedgerCompany co;
    // Each column is one case: filled secrets, a NULL secret, tax_id_type, which resembles a
    // secret but stays readable, text with an invalid UTF-8 byte, a blob, and two columns the
    // snapshot omits.
    co.exec("CREATE TABLE probe (id INTEGER PRIMARY KEY, ssn TEXT, bank_account_number TEXT, tax_id TEXT, "
            "tax_id_type TEXT, amount REAL, note TEXT, doc BLOB, row_version INTEGER, updated_at TEXT);"
            "INSERT INTO probe VALUES (5, '123-45-6789', NULL, '12-3456789', 'ein', 2.5, CAST(X'41FF42' AS TEXT), "
            "X'00', 3, 'x')");
    auto g = db::lock_connection(co.db());
    auto snap = g->query_row("SELECT * FROM probe WHERE id = 5", [](db::Stmt& st) { return ledger::row_snapshot(st); });
    ASSERT_TRUE(snap);
    // Keys come sorted by name, not in column order. A NULL secret reads "" while a filled one
    // reads "(on file)". The byte FF becomes U+FFFD (EF BF BD); the literal is split before B
    // because the hex escape would otherwise take B as another digit.
    EXPECT_EQ(*snap, "{\"amount\":2.5,\"bank_account_number\":\"\",\"doc\":\"(file)\",\"id\":5,"
                     "\"note\":\"A\xEF\xBF\xBD" "B\",\"ssn\":\"(on file)\",\"tax_id\":\"(on file)\",\"tax_id_type\":\"ein\"}");
}

TEST(RowAudit, RemoteChangesAreAuditedByTheHostOnlyWhenNeeded) {
    LedgerCompany co;
    const auto cash = co.account("1010");
    ledger::audit_row_change(co.db(), "accounts", cash, false);  // local: nothing
    {
        ledger::AuditScope scope("sam");
        // With true, a record that exists is logged as INSERT with its current values.
        ledger::audit_row_change(co.db(), "accounts", cash, true);
        ledger::audit_row_change(co.db(), "accounts", 999999, true);  // gone: DELETE without values
        ledger::audit_row_change(co.db(), "accounts; DROP TABLE accounts", cash, true);  // not a table of ours
    }
    const auto rows = audit_rows(co);
    EXPECT_NE(rows.find("accounts " + std::to_string(cash) + " INSERT - {\"account_number\":\"1010\""), std::string::npos)
        << rows;
    EXPECT_NE(rows.find("accounts 999999 DELETE - - sam"), std::string::npos) << rows;
    // Two rows: the INSERT and the DELETE. The local call and the unknown table name add none.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log"), 2);
    EXPECT_GT(co.scalar_int("SELECT COUNT(*) FROM accounts"), 0);

    ASSERT_TRUE(ledger::audit_export(co.db(), "employees", 3, "W-2 forms"));
    EXPECT_EQ(co.scalar_text("SELECT action || ' ' || new_values FROM audit_log ORDER BY id DESC LIMIT 1"),
              "EXPORT {\"sent\":\"W-2 forms\"}");
}

TEST(RowVersion, StaleAndGoneRecords) {
    LedgerCompany co;
    const auto cash = co.account("1010");
    EXPECT_TRUE(ledger::check_row_version(co.db(), "accounts", cash, std::nullopt));
    const auto v = co.scalar_int("SELECT row_version FROM accounts WHERE id = " + std::to_string(cash));
    EXPECT_TRUE(ledger::check_row_version(co.db(), "accounts", cash, v));
    // The statement doesn't mention row_version, yet it rises by one.
    co.exec("UPDATE accounts SET name = 'Checking' WHERE id = " + std::to_string(cash));  // someone saves first
    EXPECT_TRUE(ledger::check_row_version(co.db(), "accounts", cash, std::nullopt));
    // Only an exact match passes. If v is 1, the record now holds 2, and both 1 (behind) and 6
    // (ahead) are refused.
    for (std::int64_t expected : {v, v + 5}) {
        auto r = ledger::check_row_version(co.db(), "accounts", cash, expected);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().code, "stale");
        EXPECT_EQ(r.error().message, "This record changed while you were editing — someone else saved it first. "
                                     "Reload to see the latest before saving again.");
        EXPECT_EQ(r.error().details, "{\"table\":\"accounts\",\"id\":" + std::to_string(cash) +
                                         ",\"row_version\":" + std::to_string(v + 1) + "}");
    }
    const ledger::RowVersionRefusal gone{"not_found", "That record no longer exists.", std::nullopt};
    // A missing record and a table outside the books get the same answer.
    EXPECT_EQ(ledger::check_row_version(co.db(), "accounts", 999999, 0).error(), gone);
    EXPECT_EQ(ledger::check_row_version(co.db(), "sqlite_master", 1, 0).error(), gone);
}

TEST(AccountantCopy, MarkerRowGivesTheNotice) {
    LedgerCompany co;
    EXPECT_FALSE(ledger::accountant_copy_notice(co.db()));
    co.exec("INSERT INTO accountant_copy (id, company_name, exported_at, app_version) "
            "VALUES (1, 'Acme', '2026-03-01 14:05', '1.0')");
    EXPECT_EQ(ledger::accountant_copy_notice(co.db()), "Acme, exported 2026-03-01 14:05");
    // A missing table gives no notice, just as an empty one does.
    co.exec("DROP TABLE accountant_copy");
    EXPECT_FALSE(ledger::accountant_copy_notice(co.db()));
}
