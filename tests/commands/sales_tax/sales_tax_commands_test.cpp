/*
 * Calls the sales tax commands by name with JSON arguments and compares their replies and error
 * texts, then reads the tables by SQL to see what was stored. Each test starts its own company and
 * its steps build on one another: the first row made has id 1 and later calls name that id, so
 * steps cannot be moved freely. Direct SQL through exec sets up states between calls and leaves no
 * audit rows. Both tests end by comparing audit_log in id order, so a writing command added in the
 * middle also changes the expected list.
 */
#include <gtest/gtest.h>

#include "commands/ledger/ledger_commands_support.hpp"
#include "util/dates.hpp"

using qv::test::LedgerCommands;

namespace {
// Used by both tests as a complete argument object, whose outer key is the command's parameter
// name. The state code, the 5.75 rate and the name Ohio come back in replies expected further
// down, so a change here has to be carried there.
const char* kJurisdiction =
    R"({"jurisdiction":{"name":"Ohio","jurisdiction_type":"state","state_code":"OH","tax_rate":5.75,"is_active":true,"filing_frequency":"quarterly","next_filing_date":"2024-04-30"}})";
// The amounts agree with the jurisdiction above: 1000 gross less 200 exempt leaves 800 taxable,
// and 800 at 5.75 percent is 46. There is no id in it, which the update test relies on to get its
// refusal.
const char* kFiling =
    R"({"filing":{"jurisdiction_id":1,"period_start":"2024-01-01","period_end":"2024-03-31","gross_sales":1000,"taxable_sales":800,"exempt_sales":200,"tax_collected":46,"tax_due":46,"adjustments":0,"status":"draft"}})";
}  // namespace

// The guards on deleting a jurisdiction are met one at a time: a filing, collected tax, then an
// active rate. Each blocker is removed before the next is added, so a refusal can have one cause
// only.
TEST(SalesTaxCommands, JurisdictionsThroughTheDispatch) {
    LedgerCommands co;
    // The reply to a create is the new row's id as JSON text.
    EXPECT_EQ(co.ok("create_tax_jurisdiction", kJurisdiction), "1");
    EXPECT_EQ(co.refused("create_tax_jurisdiction", R"({"jurisdiction":{"name":"X","tax_rate":1,"is_active":true,"filing_frequency":"monthly"}})"),
              "invalid args `jurisdiction` for command `create_tax_jurisdiction`: missing field `jurisdiction_type`");
    // Variant names are matched with their case, so "State" is refused where "state" is taken.
    // Only part of the message is compared, leaving the rest of the wording free.
    EXPECT_NE(co.refused("create_tax_jurisdiction",
                         R"({"jurisdiction":{"name":"X","jurisdiction_type":"State","tax_rate":1,"is_active":true,"filing_frequency":"monthly"}})")
                  .find("unknown variant `State`"),
              std::string::npos);
    const auto list = co.ok("get_tax_jurisdictions", R"({"filter":{"state_code":"OH"}})");
    // rfind with position 0 can match only at the start, so a result of 0 means the reply begins
    // with this text. The prefix stops where rate_updated_at begins, because that value depends on
    // when the test runs.
    EXPECT_EQ(list.rfind(R"([{"id":1,"name":"Ohio","jurisdiction_type":"state","state_code":"OH","tax_rate":5.75,"is_active":true,"filing_frequency":"quarterly","next_filing_date":"2024-04-30","rate_updated_at":")", 0), 0u);
    EXPECT_NE(list.find(R"("freight_taxable":false,"row_version":0}])"), std::string::npos) << list;
    EXPECT_NE(co.ok("get_tax_jurisdiction", R"({"id":1})").find(R"("created_at":")"), std::string::npos);
    EXPECT_EQ(co.refused("get_tax_jurisdiction", R"({"id":3})"), "Not found: Tax jurisdiction 3 not found");

    // An old, known stamp makes a later change visible. Against the stamp set at creation, a
    // rewrite within the same second could look like no change.
    co.exec("UPDATE tax_jurisdictions SET rate_updated_at = '2000-01-01 00:00:00'");
    // The name and the filing frequency change here but the rate is still 5.75, so the stamp must
    // stay at 2000.
    EXPECT_EQ(co.ok("update_tax_jurisdiction", R"({"jurisdiction":{"id":1,"name":"Ohio State","jurisdiction_type":"state","tax_rate":5.75,"is_active":true,"filing_frequency":"monthly"}})"), "null");
    EXPECT_EQ(co.scalar_text("SELECT rate_updated_at FROM tax_jurisdictions"), "2000-01-01 00:00:00");
    // A difference of 0.000001 already counts as a new rate and moves the stamp.
    EXPECT_EQ(co.ok("update_tax_jurisdiction", R"({"jurisdiction":{"id":1,"name":"Ohio State","jurisdiction_type":"state","tax_rate":5.750001,"is_active":true,"filing_frequency":"monthly"}})"), "null");
    EXPECT_NE(co.scalar_text("SELECT rate_updated_at FROM tax_jurisdictions"), "2000-01-01 00:00:00");
    // A missing id passes the decoding of the arguments and is refused by the command itself,
    // hence a validation error and not the "invalid args" text seen for jurisdiction_type.
    EXPECT_EQ(co.refused("update_tax_jurisdiction", R"({"jurisdiction":{"name":"X","jurisdiction_type":"city","tax_rate":1,"is_active":true,"filing_frequency":"annual"}})"),
              "Validation error: Jurisdiction ID required");

    co.ok("create_sales_tax_filing", kFiling);
    EXPECT_EQ(co.refused("delete_tax_jurisdiction", R"({"id":1})"),
              "Validation error: Cannot delete jurisdiction with existing filings. Deactivate it instead.");
    // With the filing gone, the next refusal can come only from collected tax. The customer and
    // the invoice give that record an invoice with id 1 to name.
    co.exec("DELETE FROM sales_tax_filings;"
            "INSERT INTO customers (company_name) VALUES ('Acme');"
            "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) VALUES ('INV-1', 1, '2024-01-05', '2024-02-05');");
    // The id 77 sent is not used: the new row gets id 1. The jurisdiction_name is accepted as well
    // and does not disturb the save.
    EXPECT_EQ(co.ok("record_sales_tax_collected", R"({"collected":{"id":77,"invoice_id":1,"jurisdiction_id":1,"taxable_amount":800,"tax_amount":46,"invoice_date":"2024-01-05","jurisdiction_name":"ignored"}})"), "1");
    EXPECT_EQ(co.refused("delete_tax_jurisdiction", R"({"id":1})"),
              "Validation error: Cannot delete jurisdiction with collected taxes. Deactivate it instead.");
    // Amounts sent as whole numbers are answered with a decimal part, 800 as 800.0. The comparison
    // stops before the value of collected_at, which varies by run.
    EXPECT_EQ(co.ok("get_sales_tax_collected_by_period", R"({"periodStart":"2024-01-01","periodEnd":"2024-01-31","jurisdictionId":1})")
                  .rfind(R"([{"id":1,"invoice_id":1,"jurisdiction_id":1,"taxable_amount":800.0,"tax_amount":46.0,"invoice_date":"2024-01-05","collected_at":")", 0),
              0u);
    co.exec("DELETE FROM sales_tax_collected;"
            "INSERT INTO tax_rates (name, rate, jurisdiction_id) VALUES ('Ohio', 5.75, 1);");
    // An active rate reporting to it keeps it; a retired one loses it.
    EXPECT_EQ(co.refused("delete_tax_jurisdiction", R"({"id":1})"),
              "Validation error: Cannot delete jurisdiction: the tax rate \"Ohio\" reports to it, and its tax would "
              "then be in no return. Give it another jurisdiction under Settings \xE2\x86\x92 Tax Rates first, or "
              "deactivate this one instead.");
    co.exec("UPDATE tax_rates SET is_active = 0");
    EXPECT_EQ(co.ok("delete_tax_jurisdiction", R"({"id":1})"), "null");
    // The retired rate outlives its jurisdiction with its link set to NULL, which COALESCE turns
    // into a word that can be compared.
    EXPECT_EQ(co.scalar_text("SELECT COALESCE(jurisdiction_id, 'none') FROM tax_rates"), "none");
    // The creates, the two saves of the jurisdiction's form and the delete
    // are in the audit trail; the refusals left nothing.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(table_name || ' ' || action, ', ') FROM (SELECT * FROM audit_log ORDER BY id)"),
              "tax_jurisdictions INSERT, tax_jurisdictions UPDATE, tax_jurisdictions UPDATE, sales_tax_filings INSERT, "
              "sales_tax_collected INSERT, tax_jurisdictions DELETE");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'tax_jurisdictions' AND action = 'UPDATE'"),
              2);
}

// One filing goes from draft through an edit to filed and then paid, and the refusals are tried at
// the stage where each applies. The reports come afterwards, for a quarter in which nothing was
// sold.
TEST(SalesTaxCommands, FilingsReportAndPaymentThroughTheDispatch) {
    LedgerCommands co;
    co.ok("create_tax_jurisdiction", kJurisdiction);
    // The ledger account is looked up by its number, so the test does not depend on its id. This
    // bank account becomes id 1, the one the payment below names.
    co.exec("INSERT INTO bank_accounts (name, ledger_account_id) VALUES ('Operating', (SELECT id FROM accounts WHERE account_number = '1010'))");
    EXPECT_EQ(co.ok("create_sales_tax_filing", kFiling), "1");
    // The periods "a" and "b" are no dates, yet the answer speaks only of the missing status:
    // decoding the arguments fails first.
    EXPECT_EQ(co.refused("create_sales_tax_filing", R"({"filing":{"jurisdiction_id":1,"period_start":"a","period_end":"b","gross_sales":0,"taxable_sales":0,"exempt_sales":0,"tax_collected":0,"tax_due":0,"adjustments":0}})"),
              "invalid args `filing` for command `create_sales_tax_filing`: missing field `status`");
    // Each filing read carries its contents version last.
    const std::string drafts = co.ok("get_sales_tax_filings", R"({"filter":{"status":"draft"}})");
    // The reply is cut before row_version, so the test does not fix that value. The list entry
    // leaves out exempt_sales and adjustments, though both were sent at creation.
    EXPECT_EQ(drafts.substr(0, drafts.find(",\"row_version\":")),
              R"([{"id":1,"jurisdiction_id":1,"jurisdiction_name":"Ohio","period_start":"2024-01-01","period_end":"2024-03-31","gross_sales":1000.0,"taxable_sales":800.0,"tax_collected":46.0,"tax_due":46.0,"status":"draft","filed_at":null,"paid_at":null)");
    EXPECT_EQ(drafts.back(), ']');
    // A status filter is compared as plain text: "Draft" matches nothing and gives an empty list,
    // not a refusal.
    EXPECT_EQ(co.ok("get_sales_tax_filings", R"({"filter":{"status":"Draft"}})"), "[]");
    EXPECT_EQ(co.refused("get_sales_tax_filing", R"({"id":5})"), "Not found: Sales tax filing 5 not found");
    EXPECT_EQ(co.refused("update_sales_tax_filing", kFiling), "Validation error: Filing ID required");
    std::string with_notes = kFiling;
    // The search finds the inner opening brace, the one right before jurisdiction_id, and replaces
    // that single character. The result begins {"filing":{"id":1,"notes":"Q1","jurisdiction_id":1
    // and is kFiling otherwise.
    with_notes.replace(with_notes.find(R"({"jurisdiction_id")"), 1, R"({"id":1,"notes":"Q1",)");
    EXPECT_EQ(co.ok("update_sales_tax_filing", with_notes), "null");
    EXPECT_NE(co.ok("get_sales_tax_filing", R"({"id":1})").find(R"("notes":"Q1")"), std::string::npos);
    EXPECT_EQ(co.ok("mark_sales_tax_filing_filed", R"({"id":1,"confirmationNumber":"OH-123"})"), "null");
    EXPECT_EQ(co.refused("delete_sales_tax_filing", R"({"id":1})"), "Validation error: Cannot delete a filed or paid tax filing");
    EXPECT_EQ(co.refused("delete_sales_tax_filing", R"({"id":9})"), "Not found: Filing 9 not found");

    EXPECT_EQ(co.refused("mark_sales_tax_filing_paid", R"({"id":9})"), "Not found: Sales tax filing 9 not found");
    // The month and day need two digits, so 2024-1-5 is refused.
    EXPECT_EQ(co.refused("mark_sales_tax_filing_paid", R"({"id":1,"paymentDate":"2024-1-5"})"),
              "Validation error: Enter the date the payment was made.");
    EXPECT_EQ(co.refused("mark_sales_tax_filing_paid", R"({"id":1,"amount":0})"),
              "Validation error: The amount paid must be more than zero.");
    // A payment date of blanks counts as none and becomes today's local date. No amount is sent
    // either, and the filing's 46 is recorded.
    EXPECT_EQ(co.ok("mark_sales_tax_filing_paid", R"({"id":1,"bankAccountId":1,"paymentDate":"  "})"), "null");
    EXPECT_EQ(co.scalar_text("SELECT paid_at || ' ' || paid_amount FROM sales_tax_filings"), qv::dates::local_today() + " 46.0");
    // One entry in all: the refused payments before this one posted nothing to the ledger.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'sales_tax_payment'"), 1);
    // Paid is the last stage. A second payment would post the money twice, and marking it filed
    // would move it back, so both get the same refusal.
    EXPECT_EQ(co.refused("mark_sales_tax_filing_paid", R"({"id":1})"), "Business rule violation: This filing is already marked paid.");
    EXPECT_EQ(co.refused("mark_sales_tax_filing_filed", R"({"id":1})"), "Business rule violation: This filing is already marked paid.");

    // No filing exists for this quarter, so the report is a computed draft with a null id. The
    // audit list at the end has no row for it.
    EXPECT_NE(co.ok("generate_sales_tax_filing_report", R"({"jurisdictionId":1,"periodStart":"2024-04-01","periodEnd":"2024-06-30"})")
                  .find(R"("id":null,"jurisdiction_id":1,"period_start":"2024-04-01")"),
              std::string::npos);
    EXPECT_EQ(co.refused("generate_sales_tax_filing_report", R"({"jurisdictionId":4,"periodStart":"2024-04-01","periodEnd":"2024-06-30"})"),
              "Not found: Tax jurisdiction 4 not found");
    // A jurisdiction without sales is still listed, with zeros, and its rates are empty since no
    // tax rate was created. The whole text is compared, so the order of the fields counts too.
    EXPECT_EQ(co.ok("get_sales_tax_report", R"({"periodStart":"2024-04-01","periodEnd":"2024-06-30"})"),
              R"({"period_start":"2024-04-01","period_end":"2024-06-30","jurisdictions":[{"jurisdiction_id":1,"jurisdiction_name":"Ohio",)"
              R"("jurisdiction_type":"state","state_code":"OH","tax_rate":5.75,"rates":[],"total_taxable_sales":0.0,"total_tax_collected":0.0,"invoice_count":0,)"
              R"("receipt_count":0,"zero_rate":false,"total_untaxed_sales":0.0,"gross_sales":0.0,"exempt_sales":0.0}],)"
              R"("total_gross_sales":0.0,)"
              R"("total_taxable_sales":0.0,"total_exempt_sales":0.0,"total_tax_collected":0.0,"total_zero_rate_sales":0.0})");
    // The date is set relative to the current local day, so the expected 20 days hold whenever the
    // test runs. Twenty days fall within the window used when no daysAhead is sent, but outside
    // the 10 asked for next.
    co.exec("UPDATE tax_jurisdictions SET next_filing_date = date('now', 'localtime', '+20 days')");
    EXPECT_NE(co.ok("get_upcoming_sales_tax_filings").find(R"("days_until_due":20,)"), std::string::npos);
    EXPECT_EQ(co.ok("get_upcoming_sales_tax_filings", R"({"daysAhead":10})"), "[]");
    // The creates, the filing form's save and the filing's marks as filed and
    // as paid are in the audit trail; the refusals left nothing.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(table_name || ' ' || action, ', ') FROM (SELECT * FROM audit_log ORDER BY id)"),
              "tax_jurisdictions INSERT, sales_tax_filings INSERT, sales_tax_filings UPDATE, sales_tax_filings UPDATE, "
              "sales_tax_filings UPDATE");
    // The newest audit row for filings is the payment, and its new values must show the status it
    // ended in.
    EXPECT_NE(co.scalar_text("SELECT new_values FROM audit_log WHERE table_name = 'sales_tax_filings' ORDER BY id DESC LIMIT 1")
                  .find(R"("status":"paid")"),
              std::string::npos);
}
