/*
 * Checks, against a real company database, which helper indexes exist after opening and which old
 * ones are removed. Both tests open a test company, hold its connection lock to the end, and read
 * SQLite's own catalogue, sqlite_master, so they judge what is in the file and not what
 * create_speed_indexes reports. The first looks at the state that opening leaves behind. The
 * second plants old indexes by hand and calls create_speed_indexes directly in place of reopening
 * the file. When an index is added, renamed or retired, the expected total, the name list and the
 * table of old names may all need to follow.
 */
#include "db/speed_indexes.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "db/connection.hpp"
#include "support/company_db.hpp"

namespace qv::db {
namespace {

TEST(SpeedIndexes, AreCreatedAtOpenWithoutChangingTheSchemaVersion) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    // An underscore in LIKE matches any single character, so both are escaped to match literally.
    // SQLite has no default escape character, hence the ESCAPE clause. The doubled backslashes are
    // C++ source only: SQLite receives qv\_perf\_% and a one-character escape.
    auto n = g->query_row("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'qv\\_perf\\_%' ESCAPE '\\'",
                          [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(n);
    // This is an exact total, so one index too many fails as surely as one too few. The names
    // checked below are fewer than this, and an index outside that list is covered in this test by
    // the total alone: swapping one such index for another would leave it unchanged.
    EXPECT_EQ(*n, 106);  // two of them the kept open credits' (db/open_credit_totals.hpp), one the open
                        // documents' groups' (db/open_due_totals.hpp), three the sales orders' kept
                        // figures' (db/order_left_figures.hpp), four keyed by one due day
                        // (db/due_day_indexes.hpp)
    for (const char* name : {"qv_perf_invoices_standing_customer_due", "qv_perf_invoices_standing_due",
                             "qv_perf_bills_vendor_open_rated", "qv_perf_stock_adjustments_reference",
                             "qv_perf_bill_payments_voids", "qv_perf_bills_journal_entry",
                             "qv_perf_vendor_credit_applications_bill_dated",
                             "qv_perf_bill_payments_check_number", "qv_perf_bill_payments_vendor_payment",
                             "qv_perf_payments_of_received_payment", "qv_perf_customer_credits_customer_open",
                             "qv_perf_received_payments_credit", "qv_perf_payments_returns",
                             "qv_perf_estimates_date", "qv_perf_estimates_open_expiry", "qv_perf_estimates_status_dated",
                             "qv_perf_journal_entries_reverses", "qv_perf_register_entries_date",
                             "qv_perf_register_entries_vendor", "qv_perf_register_details_payee",
                             "qv_perf_register_details_check_number", "qv_perf_vendor_payments_entry",
                             "qv_perf_deposits_date", "qv_perf_time_entries_project_totals",
                             "qv_perf_bank_txn_account_txnid", "qv_perf_bank_txn_rule", "qv_perf_customer_credit_applications_invoice_dated",
                             "qv_perf_payments_invoice_dated",
                             "qv_perf_customer_credit_applications_credit_dated",
                             "qv_perf_vendor_credit_applications_credit_dated", "qv_perf_customers_company_named",
                             "qv_perf_customers_person_named", "qv_perf_vendors_name_key", "qv_perf_products_name_key",
                             "qv_perf_products_sku_given", "qv_perf_services_code_given", "qv_perf_services_name_key",
                             "qv_perf_bills_number_value", "qv_perf_customers_person_full_name",
                             "qv_perf_customers_list_order", "qv_perf_customers_listed_name",
                             "qv_perf_customers_active_listed", "qv_perf_bills_status_listed", "qv_perf_bills_vendor_dated",
                             "qv_perf_invoices_standing_as_of", "qv_perf_invoices_standing_dated", "qv_perf_invoices_total_standing",
                             "qv_perf_invoices_number_key", "qv_perf_invoices_number_unkeyed", "qv_perf_invoices_sales_order",
                             "qv_perf_sales_orders_date", "qv_perf_sales_orders_total", "qv_perf_sales_orders_number_key",
                             "qv_perf_sales_orders_number_odd", "qv_perf_vendors_active_named", "qv_perf_invoices_owing_lag",
                             "qv_perf_bills_owing_date", "qv_perf_bills_half_cent",
                             "qv_perf_payroll_items_check_number", "qv_perf_paycheck_reissues_old_number",
                             "qv_perf_invoices_aging_standing", "qv_perf_bills_aging_rated", "qv_perf_payments_date",
                             "qv_perf_journal_entries_date_source", "qv_perf_journal_lines_entry_amounts",
                             "qv_perf_journal_lines_account_order",
                             "qv_perf_journal_lines_entry_order_class", "qv_perf_journal_entries_posted_heads",
                             "qv_perf_bill_payments_date", "qv_perf_vendors_number_value",
                             "qv_perf_journal_entries_source_date", "qv_perf_invoices_receipt_amounts",
                             "qv_perf_invoices_standing_settled", "qv_perf_bills_date_settled",
                             "qv_perf_bill_payments_bill_settled", "qv_perf_vendor_credit_applications_date",
                             "qv_perf_journal_entries_adjusting", "qv_perf_journal_entries_drafts",
                             "qv_perf_tax_rates_active_name",
                             "qv_perf_sales_tax_collected_jurisdiction_date",
                             "qv_perf_sales_receipt_tax_jurisdiction_date",
                             "qv_perf_customer_credit_tax_jurisdiction_date"}) {
        // Counting instead of selecting the name means a missing index comes back as a row holding
        // 0, not as an empty result. Index names are unique within a schema, so 1 is the highest
        // count possible.
        auto found = g->query_row("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?1",
                                  [](Stmt& s) { return s.get_int64(0); }, name);
        ASSERT_TRUE(found);
        // A missing index does not end the loop, so one run reports every absent name. The name is
        // streamed out because the count alone would not say which index failed.
        EXPECT_EQ(*found, 1) << name;
    }
    // user_version is the integer SQLite keeps in the database header for the application's use.
    // Pinning it here separates the two kinds of change: a new index moves the total above but
    // must leave this number alone, while a real schema version change has to update it.
    auto version = g->query_row("PRAGMA user_version", [](Stmt& s) { return s.get_int64(0); });
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, 163);
    create_speed_indexes(g.conn());  // again: nothing to do, nothing fails
}

// Indexes an earlier build made under names no longer in the list are
// dropped when the file is next opened (their reads are served by the
// indexes that replaced them), and the replacements are there.
TEST(SpeedIndexes, EarlierBuildsIndexesAreDroppedAtOpen) {
    test::CompanyDb company;
    auto g = lock_connection(company.db());
    // Each pair holds the statement that makes an old index and the name of the index that took
    // over its reads. Two old indexes may share one successor, as qv_perf_invoices_unsettled and
    // qv_perf_invoices_aging do. The statements run against the present schema, so every column
    // they mention must still exist. Keep the exact form "CREATE INDEX name ON", because the name
    // is later cut out of the text by position.
    const std::pair<const char*, const char*> earlier[] = {
        {"CREATE INDEX qv_perf_invoices_unsettled ON invoices(id) WHERE status NOT IN ('void', 'draft') "
         "AND (ABS(balance_due) > 0.005 OR ABS(total - COALESCE(amount_paid, 0)) > 0.005)",
         "qv_perf_invoices_aging_standing"},
        {"CREATE INDEX qv_perf_bill_payments_bill_amounts ON bill_payments(bill_id, id, amount)",
         "qv_perf_bill_payments_bill_settled"},
        {"CREATE INDEX qv_perf_payments_received_payment ON payments(received_payment_id)",
         "qv_perf_payments_of_received_payment"},
        {"CREATE INDEX qv_perf_invoices_date ON invoices(invoice_date)", "qv_perf_invoices_standing_settled"},
        {"CREATE INDEX qv_perf_customer_credit_applications_invoice ON customer_credit_applications(invoice_id)",
         "qv_perf_customer_credit_applications_invoice_dated"},
        {"CREATE INDEX qv_perf_customer_credit_applications_credit ON customer_credit_applications(credit_id)",
         "qv_perf_customer_credit_applications_credit_dated"},
        {"CREATE INDEX qv_perf_credit_applications_bill ON vendor_credit_applications(bill_id)",
         "qv_perf_vendor_credit_applications_bill_dated"},
        {"CREATE INDEX qv_perf_vendor_credit_applications_credit ON vendor_credit_applications(credit_id)",
         "qv_perf_vendor_credit_applications_credit_dated"},
        {"CREATE INDEX qv_perf_invoices_aging ON invoices(id, status, invoice_date, balance_due, amount_paid, total, "
         "late_fee_amount, customer_id, due_date) WHERE status NOT IN ('void', 'draft')",
         "qv_perf_invoices_aging_standing"},
        {"CREATE INDEX qv_perf_bills_aging ON bills(id, status, bill_date, total, vendor_id, due_date) "
         "WHERE COALESCE(status, '') NOT IN ('void', 'draft')",
         "qv_perf_bills_aging_rated"},
        {"CREATE INDEX qv_perf_invoices_customer_open ON invoices(customer_id, status, balance_due)",
         "qv_perf_invoices_standing_customer_due"},
        {"CREATE INDEX qv_perf_invoices_standing_customer ON invoices(customer_id, standing, balance_due, "
         "exchange_rate, total, late_fee_amount)",
         "qv_perf_invoices_standing_customer_due"},
        {"CREATE INDEX qv_perf_invoices_standing ON invoices(standing)", "qv_perf_invoices_standing_rule"},
        {"CREATE INDEX qv_perf_invoices_total ON invoices(total)", "qv_perf_invoices_total_standing"},
        {"CREATE INDEX qv_perf_bills_vendor_open ON bills(vendor_id, status, balance_due)",
         "qv_perf_bills_vendor_open_rated"},
        {"CREATE INDEX qv_perf_journal_lines_entry_order ON journal_entry_lines(journal_entry_id, line_order, id, "
         "account_id, debit_amount, credit_amount) WHERE line_order IS NULL OR line_order IS NOT NULL",
         "qv_perf_journal_lines_entry_order_class"},
        {"CREATE INDEX qv_perf_journal_entries_posted_date ON journal_entries(entry_date, id, is_posted) "
         "WHERE is_posted = 1 AND (entry_date IS NULL OR entry_date IS NOT NULL)",
         "qv_perf_journal_entries_posted_heads"},
        {"CREATE INDEX qv_perf_invoices_owing_dated ON invoices(invoice_date, id, due_date, late_fee_amount, "
         "late_fee_applied_at) WHERE balance_due > 0.005",
         "qv_perf_invoices_owing_lag"},
    };
    // All the old indexes are planted before the single call below, so one pass has to clear the
    // whole set. With no IF NOT EXISTS, a statement fails if its name is already taken, which also
    // shows that opening left no such index. A failure stops the test here, since finding an index
    // gone proves nothing if it was never made.
    for (const auto& [sql, replaced_by] : earlier) ASSERT_TRUE(g->exec_batch(sql)) << sql;
    create_speed_indexes(g.conn());
    // The name is compared whole, not by prefix, which matters because qv_perf_invoices_standing
    // also begins the names of several current indexes. ASSERT_TRUE cannot be used in a lambda
    // that returns a value, so a failed query is recorded with EXPECT_TRUE and yields -1, which
    // matches neither expected count.
    auto count = [&](std::string_view name) {
        auto n = g->query_row("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?1",
                              [](Stmt& s) { return s.get_int64(0); }, name);
        EXPECT_TRUE(n);
        return n ? *n : -1;
    };
    for (const auto& [sql, replaced_by] : earlier) {
        // "CREATE INDEX " is 13 characters long, so the name starts at offset 13 and runs to the
        // first " ON ". For qv_perf_invoices_date that marker is at 34, giving a length of 34 - 13
        // = 21. The view points into the string literal, so it stays valid.
        const std::string_view name = std::string_view(sql).substr(13, std::string_view(sql).find(" ON ") - 13);
        EXPECT_EQ(count(name), 0) << name;
        // The successor already existed from opening, so this shows that clearing the old names
        // did not take it along.
        EXPECT_EQ(count(replaced_by), 1) << replaced_by;
    }
}

}  // namespace
}  // namespace qv::db
