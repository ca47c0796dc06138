/*
 * Checks how the settings rows are read into structs and how company settings are saved back.
 * Tests store unusual values with raw SQL, load the row and compare fields or the exact error
 * text. The two tables differ when their row is gone: company settings give an error, app settings
 * their defaults. A save does not copy the struct blindly, since the id, creation time, counters
 * and a negative repeat interval follow rules of their own. The last test clears the stored
 * invoice labels.
 */
#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "models/documents/invoice_labels.hpp"
#include "repositories/documents/document_labels.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "support/company_db.hpp"

namespace {

using namespace qv::settings;

TEST(CompanySettingsRow, NewCompanyReadsItsDefaults) {
    qv::test::CompanyDb company;
    auto s = load_company_settings(company.db());
    ASSERT_TRUE(s) << qv::format_app_error(s.error());
    EXPECT_EQ(s->id, 1);
    EXPECT_EQ(s->company_name, "My Company");
    EXPECT_EQ(s->country, "US");
    // An address that was never entered is an empty optional, not an empty string.
    EXPECT_FALSE(s->address_line1);
    EXPECT_EQ(s->currency_code, "USD");
    EXPECT_EQ(s->invoice_prefix, "INV-");
    EXPECT_EQ(s->next_invoice_number, 1000);
    EXPECT_EQ(s->default_payment_terms, 30);
    EXPECT_TRUE(s->created_at);
    EXPECT_EQ(s->entity_type, "sole_proprietorship");
    EXPECT_EQ(s->late_fee_repeat_days, 0);
}

TEST(CompanySettingsRow, NullOptionalColumnsReadAsTheirDefaultsAndFlagsOnlyAtOne) {
    qv::test::CompanyDb company;
    // The flags get NULL, 2, 1 and -1 to show that only 1 reads as on.
    company.exec(
        "UPDATE company_settings SET late_fee_enabled = NULL, late_fee_type = NULL, late_fee_value = NULL, "
        "late_fee_grace_days = NULL, reminder_enabled = 2, reminder_days_before_due = NULL, "
        "reminder_days_after_due = NULL, reminder_auto_send = 1, auto_send_recurring_invoices = -1, "
        "default_reporting_basis = NULL");
    auto s = load_company_settings(company.db());
    ASSERT_TRUE(s) << qv::format_app_error(s.error());
    EXPECT_FALSE(s->late_fee_enabled);
    EXPECT_EQ(s->late_fee_type, "percent");
    EXPECT_EQ(s->late_fee_value, 0);
    EXPECT_EQ(s->late_fee_grace_days, 0);
    EXPECT_FALSE(s->reminder_enabled) << "2 is not 1";
    // NULL does not always read as zero or empty: here it gives 3 days, and in the next column the
    // list "1,7,14".
    EXPECT_EQ(s->reminder_days_before_due, 3);
    EXPECT_EQ(s->reminder_days_after_due, "1,7,14");
    EXPECT_TRUE(s->reminder_auto_send);
    EXPECT_FALSE(s->auto_send_recurring_invoices);
    EXPECT_EQ(s->default_reporting_basis, "accrual");
}

TEST(CompanySettingsRow, UnreadableRowIsADatabaseErrorWithItsText) {
    // Required columns have no fallback, so a NULL currency fails the whole load. 4294967296 is 2
    // to the power 32: SQLite stores it, but it does not fit 32 bits and would be cut to 0, so it
    // is refused. The messages hold column positions, which change if the columns read are
    // reordered.
    const std::pair<const char*, const char*> cases[] = {
        {"UPDATE company_settings SET currency_code = NULL",
         "Database error: Invalid column type Null at index: 13, name: currency_code"},
        {"UPDATE company_settings SET next_invoice_number = 4294967296",
         "Database error: Integer 4294967296 out of range at index 17"},
        {"DELETE FROM company_settings", "Database error: Query returned no rows"},
    };
    for (auto [sql, text] : cases) {
        // Each case needs its own database, as the changes would otherwise pile up.
        qv::test::CompanyDb company;
        company.exec(sql);
        auto s = load_company_settings(company.db());
        ASSERT_FALSE(s) << sql;
        EXPECT_EQ(qv::format_app_error(s.error()), text);
    }
}

TEST(CompanySettingsRow, SaveWritesEveryFieldButNeverLowersACounter) {
    qv::test::CompanyDb company;
    // One stored counter is above the value saved below and the other is under it, so both
    // outcomes are covered.
    company.exec("UPDATE company_settings SET next_invoice_number = 1500, next_estimate_number = 10, "
                 "created_at = '2020-01-01 00:00:00'");
    auto s = *load_company_settings(company.db());
    // The id and creation time are set to values that the save must ignore; the stored ones are
    // expected back.
    s.id = 99;
    s.created_at = "1999-01-01";
    s.company_name = "Acme Tools";
    s.address_line1 = "1 Main St";
    // An empty optional has to clear the stored "US", not leave it in place.
    s.country = std::nullopt;
    s.tax_id = "12-3456789";
    s.fiscal_year_start_month = 7;
    s.invoice_prefix = "A-";
    s.next_invoice_number = 1200;  // lower than stored: kept at 1500
    s.next_estimate_number = 50;   // higher: taken
    s.late_fee_enabled = true;
    s.late_fee_type = "flat";
    s.late_fee_value = 12.5;
    s.reminder_enabled = true;
    s.reminder_days_after_due = "2,9";
    s.entity_type = "llc";
    s.auto_send_recurring_invoices = true;
    s.default_reporting_basis = "cash";
    s.federal_depositor_status = "monthly";
    s.state_employer_id = "ST-1";
    // A negative interval comes back as 0.
    s.late_fee_repeat_days = -5;
    ASSERT_TRUE(save_company_settings(company.db(), s));

    auto back = load_company_settings(company.db());
    ASSERT_TRUE(back);
    // Starts as the struct that was saved and replaces only what should differ. Comparing whole
    // structs then catches a field the save forgets, provided it was given a new value above. The
    // estimate counter needs no change, since 50 is higher than the stored 10.
    auto expected = s;
    expected.id = 1;
    expected.created_at = "2020-01-01 00:00:00";
    expected.next_invoice_number = 1500;
    expected.late_fee_repeat_days = 0;
    // Taken from the row itself, which leaves this field out of the comparison.
    expected.updated_at = back->updated_at;
    EXPECT_EQ(*back, expected);

    auto g = qv::db::lock_connection(company.db());
    // Packs two answers into one number: the tens are the stored flag and the units say whether
    // country is NULL. A flag stored as 2 would give 21.
    auto flag = g->query_row("SELECT late_fee_enabled, country IS NULL FROM company_settings",
                             [](qv::db::Stmt& st) { return st.get_int64(0) * 10 + st.get_int64(1); });
    EXPECT_EQ(flag, 11) << "flags are stored as 1, none as NULL";
}

TEST(CompanySettingsRow, SavingWithoutRowOneChangesNothing) {
    qv::test::CompanyDb company;
    // Loaded before the row is deleted, because loading fails afterwards.
    auto s = *load_company_settings(company.db());
    company.exec("DELETE FROM company_settings");
    // Finding no row to update counts as success, and the failing load after it shows that the
    // save did not insert one.
    EXPECT_TRUE(save_company_settings(company.db(), s));
    EXPECT_FALSE(load_company_settings(company.db()));
}

TEST(AppSettingsRow, ReadsRowOneOrTheDefaults) {
    qv::test::CompanyDb company;
    company.exec("UPDATE app_settings SET theme_mode = 'dark', sidebar_collapsed = 1");
    auto a = load_app_settings(company.db());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->theme_mode, "dark");
    // Not touched by the update above, so this is the stored default.
    EXPECT_EQ(a->accent_color, "#3b82f6");
    EXPECT_TRUE(a->sidebar_collapsed);
    EXPECT_TRUE(a->created_at);

    company.exec("UPDATE app_settings SET sidebar_collapsed = 2");
    EXPECT_FALSE(load_app_settings(company.db())->sidebar_collapsed);

    company.exec("DELETE FROM app_settings");
    auto d = load_app_settings(company.db());
    ASSERT_TRUE(d);
    // Without a row the result equals a default-constructed struct in every compared field, so
    // nothing of the earlier dark theme remains.
    EXPECT_EQ(*d, qv::models::AppSettings{});
    EXPECT_EQ(d->theme_mode, "system");
    EXPECT_FALSE(d->sidebar_collapsed);

    // Only a missing row falls back to defaults. A missing table is still an error, so a broken
    // database is not hidden behind them.
    company.exec("DROP TABLE app_settings");
    auto e = load_app_settings(company.db());
    ASSERT_FALSE(e);
    EXPECT_EQ(qv::format_app_error(e.error()), "Database error: no such table: app_settings");
}

TEST(InvoiceLabelsReset, DeletesTheStoredSetAndAnswersTheBuiltInOne) {
    qv::test::CompanyDb company;
    // The second row is there to show that clearing removes the invoice labels only.
    company.exec(
        "INSERT INTO document_labels (document_type, labels) VALUES ('invoice', '{\"title\":\"BILL\"}'), "
        "('giving', '{}')");
    auto r = clear_invoice_labels(company.db());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, qv::models::default_invoice_labels());
    auto g = qv::db::lock_connection(company.db());
    // Joins the types of all remaining rows, so "giving" alone means the invoice row is gone and
    // nothing else is.
    auto left = g->query_row("SELECT group_concat(document_type) FROM document_labels",
                             [](qv::db::Stmt& st) { return st.get_text(0); });
    EXPECT_EQ(left, "giving");
    // Nothing stored: still fine.
    EXPECT_TRUE(clear_invoice_labels(company.db()));
}

}  // namespace
