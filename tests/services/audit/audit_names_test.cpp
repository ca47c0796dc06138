// The audit trail names each record as the screens do, says the currency of
// its amounts, and names the records its logged ids point at.
#include "services/audit/audit_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/company_db.hpp"

namespace qv {
namespace {

// An entry's name in the trail is the journal's: a person's number as it is,
// a made number never (what the entry posts and its day instead), in the
// record's own name and where another record points at it.
TEST(AuditNames, EntriesAsTheJournalNamesThem) {
    test::CompanyDb co;
    // Entries 301 and 302 have "JE-" with eight hex digits, the form of a made number, and differ
    // in having a source type. Entry 999 is logged but has no row in the journal. The log is
    // emptied after the entries go in, so that only the rows listed here are read.
    co.exec(
        "INSERT INTO journal_entries (id, entry_number, entry_date, source_type) VALUES "
        "(300, '1043', '2026-03-02', NULL), (301, 'JE-3F9A01BC', '2026-12-10', 'bill_payment'),"
        "(302, 'JE-0A1B2C3D', '2026-12-11', NULL), (303, 'ADJ-12', '2026-12-12', 'adjustment');"
        "DELETE FROM audit_log;"
        "INSERT INTO audit_log (table_name, record_id, action, new_values) VALUES "
        "('journal_entries', 300, 'INSERT', NULL), ('journal_entries', 301, 'INSERT', NULL),"
        "('journal_entries', 302, 'UPDATE', NULL), ('journal_entries', 303, 'INSERT', NULL),"
        "('journal_entries', 999, 'DELETE', NULL),"
        "('payments', 40, 'INSERT', '{\"journal_entry_id\":301}')");
    auto rows = audit::query_audit_trail(co.db(), audit::AuditFilter{});
    ASSERT_TRUE(rows) << rows.error();
    // A made number gives way to the source type and the day: 301 becomes a bill payment of Dec
    // 10, while 302 has no source and falls back to "Journal entry". ADJ-12 keeps its number
    // although it has a source type.
    const std::pair<std::int64_t, const char*> expects[] = {
        {300, "1043"},
        {301, "Bill payment of Dec 10, 2026"},
        {302, "Journal entry of Dec 11, 2026"},
        {303, "ADJ-12"},
        {999, ""},
    };
    for (const auto& [id, name] : expects) {
        const audit::AuditTrailEntry* row = nullptr;
        for (const auto& r : *rows)
            if (r.table_name == "journal_entries" && r.record_id == id) row = &r;
        // Stops before the pointer is used if the trail left the row out. A record that can't be
        // named must still be listed, as 999 is.
        ASSERT_NE(row, nullptr) << id;
        // An absent name is read as an empty string, which is how the table above writes "no
        // name".
        EXPECT_EQ(row->record_name.value_or(""), name) << id;
    }
    for (const auto& r : *rows) {
        if (r.table_name != "payments") continue;
        // Payment 40 has no row of its own, yet its logged journal_entry_id of 301 is still
        // resolved, since the reference is read from the logged values.
        ASSERT_EQ(r.references.size(), 1u);
        EXPECT_EQ(r.references[0].name, "Bill payment of Dec 10, 2026");
    }
}

TEST(AuditNames, RecordsByTheirNumbersAndMoneyInItsCurrency) {
    test::CompanyDb co;
    // JE-0007 has four digits after the prefix, not eight, so it counts as a person's number and
    // is shown as it is. The two pay runs differ in run type and pay date, and share their period,
    // so their names can be told apart only by those.
    co.exec(
        "INSERT INTO customers (id, company_name) VALUES (3, 'Harbor Bakery');"
        "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, currency_code) VALUES "
        "(66, 'INV-1065', 3, '2026-03-01', '2026-03-31', 'GBP');"
        "INSERT INTO journal_entries (id, entry_number, entry_date) VALUES (200, 'JE-0007', '2026-03-02');"
        "INSERT INTO payments (id, invoice_id, payment_date, amount, journal_entry_id) VALUES "
        "(27, 66, '2026-03-02', 84250, 200);"
        "INSERT INTO pay_runs (id, pay_run_number, pay_period_start, pay_period_end, pay_date, run_type) VALUES "
        "(2, 'PR-1', '2026-12-01', '2026-12-15', '2026-12-18', 'regular'),"
        "(3, 'PR-2', '2026-12-01', '2026-12-15', '2026-12-19', 'off_cycle');"
        "INSERT INTO tax_jurisdictions (id, name, state_code) VALUES (4, 'Texas', 'TX');"
        "DELETE FROM audit_log;"
        "INSERT INTO audit_log (table_name, record_id, action, new_values) VALUES "
        "('journal_entries', 200, 'INSERT', '{\"entry_number\":\"JE-0007\"}'),"
        "('payments', 27, 'INSERT', '{\"invoice_id\":66,\"amount\":84250,\"journal_entry_id\":200}'),"
        "('invoices', 66, 'UPDATE', '{\"customer_id\":3}'),"
        "('invoices', 999, 'DELETE', NULL),"
        "('stock_adjustments', 5, 'INSERT', '{\"product_id\":12345}'),"
        "('pay_runs', 2, 'INSERT', NULL), ('pay_runs', 3, 'INSERT', NULL),"
        "('tax_rates', 8, 'INSERT', '{\"id\":8,\"is_active\":1,\"jurisdiction_id\":4}')");
    auto rows = audit::query_audit_trail(co.db(), audit::AuditFilter{});
    ASSERT_TRUE(rows) << rows.error();
    // One trail row for each logged row, including those for records that no longer exist or have
    // no name.
    ASSERT_EQ(rows->size(), 8u);
    struct Expect {
        const char* table;
        std::int64_t id;
        const char* name;      // "" for none
        const char* currency;  // "" for none
        // Each reference is written as field=name; in the order the trail lists them, and "" means
        // none.
        const char* references;
    };
    // Payment 27 takes its name and its currency from invoice 66, and its amount of 84250 isn't
    // mistaken for an id. Product 12345 was not added here, so that reference is left out instead
    // of being shown as a bare number. For the tax rate, id and is_active are whole numbers too
    // but yield no reference. A pay run is dated by its pay date, not by the end of its period.
    const Expect expects[] = {
        {"journal_entries", 200, "JE-0007", "", ""},
        {"payments", 27, "INV-1065 on Mar 2, 2026", "GBP", "invoice_id=INV-1065;journal_entry_id=JE-0007;"},
        {"invoices", 66, "INV-1065", "GBP", "customer_id=Harbor Bakery;"},
        {"invoices", 999, "", "", ""},
        {"stock_adjustments", 5, "", "", ""},
        {"pay_runs", 2, "Pay run of Dec 18, 2026", "", ""},
        {"pay_runs", 3, "Off-cycle pay run of Dec 19, 2026", "", ""},
        // A rate's jurisdiction is named, not "#4".
        {"tax_rates", 8, "", "", "jurisdiction_id=Texas;"},
    };
    for (const Expect& x : expects) {
        const audit::AuditTrailEntry* row = nullptr;
        for (const auto& r : *rows)
            if (r.table_name == x.table && r.record_id == x.id) row = &r;
        ASSERT_NE(row, nullptr) << x.table << " " << x.id;
        EXPECT_EQ(row->record_name.value_or(""), x.name) << x.table << " " << x.id;
        EXPECT_EQ(row->currency_code.value_or(""), x.currency) << x.table << " " << x.id;
        // Joining the references into one text lets a single comparison check their number, order,
        // fields and names, so an extra reference fails as surely as a wrong one.
        std::string refs;
        for (const auto& ref : row->references) refs += ref.field + "=" + ref.name + ";";
        EXPECT_EQ(refs, x.references) << x.table << " " << x.id;
    }
}

}  // namespace
}  // namespace qv
