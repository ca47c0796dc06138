// The dashboard, report, banking-line, sales tax and small argument records:
// each one's keys in declaration order (a dropped, added or moved key fails),
// the reading name, and the reading rules where they are particular (defaults,
// optional fields, short array forms, enumeration names).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"
#include "support/record_checks.hpp"
#include "models/import/import_args.hpp"
#include "models/ledger/account.hpp"
#include "models/banking/banking_subrecords.hpp"
#include "models/ledger/budget.hpp"
#include "models/ledger/dashboard.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/reports/report_records.hpp"
#include "models/mileage/mileage_rate_filter.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "models/settings/company_settings_args.hpp"

namespace qv::models {
namespace {

using test::keys_of;
using test::text_error;
using test::value_error;

// Checks the keys themselves and not just their number, so swapping two fields in a record fails
// even though the count is unchanged. Order matters beyond appearance, because the array forms
// read below assign elements by position. AuditLogRow and AccountTypeRow are also in the ledger
// table, so a change to either must be made in both places.
TEST(ReportBankingRecords, KeysInDeclarationOrder) {
    // The keys are views of string literals, which live for the whole program, so the table can
    // hold them without copying the characters.
    struct Entry {
        const json::RecordDesc& desc;
        const char* name;
        std::vector<std::string_view> keys;
    };
// #T serves as the expected reading name, so this form suits only records whose reading name
// equals the C++ type name. The variable arguments become the key list: QV_ENTRY(LimitArgs,
// "limit") expects the name "LimitArgs" and the single key "limit".
#define QV_ENTRY(T, ...) Entry{json::record_desc<T>(), #T, {__VA_ARGS__}}
    const Entry entries[] = {
        QV_ENTRY(DashboardStats, "total_revenue", "total_expenses", "net_income", "accounts_receivable",
                 "accounts_payable", "overdue_receivables", "overdue_payables", "total_customers", "total_vendors",
                 "active_invoices", "unpaid_bills", "open_invoices", "open_customer_credits",
                 "receivables_outstanding", "open_bills", "open_vendor_credits", "payables_outstanding",
                 "fiscal_year", "period_start", "period_end"),
        QV_ENTRY(CashFlowProjectionRow, "period_label", "expected_inflows", "expected_outflows", "net_cash_flow",
                 "overdue_inflows", "overdue_outflows", "invoice_count", "bill_count"),
        QV_ENTRY(RecentActivity, "activity_type", "description", "amount", "date", "link", "currency_code"),
        QV_ENTRY(DashboardData, "stats", "cash_flow_projection", "recent_activity", "withheld_areas"),
        QV_ENTRY(MonthlyRevenueExpenses, "month", "revenue", "expenses", "net"),
        QV_ENTRY(DashboardChartData, "revenue_expenses", "ar_aging", "ap_aging", "withheld_areas"),
        QV_ENTRY(TriggeredBudgetAlert, "alert_id", "budget_id", "budget_name", "budget_item_id", "account_name",
                 "alert_type", "threshold_percent", "budgeted_amount", "actual_amount", "current_percent"),
        QV_ENTRY(PeriodArgs, "start_date", "end_date"),
        QV_ENTRY(ExpenseByVendorReport, "start_date", "end_date", "vendors", "total_expenses", "basis"),
        QV_ENTRY(VendorExpenseRow, "vendor_id", "vendor_name", "bill_count", "total_amount", "paid_amount",
                 "outstanding", "other_count", "other_amount", "credit_amount", "refunded_amount"),
        QV_ENTRY(AuditLogRow, "id", "table_name", "record_id", "action", "old_values", "new_values", "user_id",
                 "timestamp"),
        QV_ENTRY(AccountTypeRow, "id", "name", "category", "normal_balance"),
        QV_ENTRY(CategorySplit, "account_id", "amount", "class_id", "location_id", "memo"),
        QV_ENTRY(DepositFee, "account_id", "amount", "memo", "account_name"),
        QV_ENTRY(DepositItemRef, "source_type", "source_id"),
        QV_ENTRY(ReportAggregate, "field", "func"),
        QV_ENTRY(SalesTaxCollected, "id", "invoice_id", "jurisdiction_id", "taxable_amount", "tax_amount",
                 "invoice_date", "collected_at", "jurisdiction_name", "invoice_number"),
        QV_ENTRY(SalesTaxFiling, "id", "jurisdiction_id", "period_start", "period_end", "gross_sales", "taxable_sales",
                 "exempt_sales", "tax_collected", "tax_due", "adjustments", "status", "filed_at", "paid_at",
                 "confirmation_number", "notes", "created_at", "jurisdiction_name"),
        QV_ENTRY(ProfileColumnsArgs, "id", "headers"),
        QV_ENTRY(LimitArgs, "limit"),
        QV_ENTRY(MileageRateFilter, "rate_type", "effective_after", "page", "per_page"),
        QV_ENTRY(CompanySettingsArgs, "settings"),
    };
#undef QV_ENTRY
    for (const Entry& e : entries) {
        // Vector equality needs the same length, spelling and order, so a dropped, added, renamed
        // or moved key each fails. The name is streamed because a list of keys alone may not show
        // which record it belongs to.
        EXPECT_EQ(keys_of(e.desc), e.keys) << e.name;
        EXPECT_EQ(e.desc.name, e.name);
    }
}

// The reader's message for `text`, parsed first (as command arguments arrive)
// or read straight from text (as a saved report definition is); "" when it
// reads.

TEST(ReportBankingRecords, ReadingRules) {
    // value_error and text_error have the same signature, so one table can send some inputs
    // through a parsed value and others straight through the text reader.
    struct Case {
        std::string (*read)(std::string_view);
        const char* text;
        const char* message;  // "" when it reads
    };
    // Held once because it is the fixed tail of the message for an unknown aggregate function; the
    // full message is put together on the next line.
    const char* const kFuncs = "expected one of `sum`, `avg`, `min`, `max`, `count`";
    // The cases keep only the pointer from c_str(), so this string and the next must be declared
    // before the table, outlive it and stay unchanged while it is in use.
    const std::string sum_caps = std::string("unknown variant `SUM`, ") + kFuncs;
    const std::string filing_caps = "unknown variant `Filed`, expected one of `draft`, `filed`, `paid`";
    // The same input can fail differently by route. For "func":{} the value reader reports a map
    // without a single key, while the text reader stops at column 26, the inner closing brace. In
    // ["total","sum",1] column 16 is the surplus third element. Omitted keys and omitted array
    // elements also follow separate rules: MileageRateFilter reads from {"page":null}, yet the
    // array ["irs",null,1] is refused for having 3 of 4 elements. A status object with both "paid"
    // and "filed" fails although each name is valid alone.
    const Case cases[] = {
        // Split lines: the last three fields may be left off the array.
        {value_error<CategorySplit>, "[12,50.5]", ""},
        {value_error<CategorySplit>, "[12]", "invalid length 1, expected struct CategorySplit with 5 elements"},
        {value_error<CategorySplit>, R"({"amount":5})", "missing field `account_id`"},
        {value_error<CategorySplit>, R"({"account_id":12.0,"amount":5})",
         "invalid type: floating point `12.0`, expected i64"},
        {value_error<CategorySplit>, R"({"account_id":1,"amount":5,"class_id":null,"memo":null})", ""},
        {value_error<DepositFee>, "[3,2.5]", ""},
        {value_error<DepositFee>, R"({"account_id":3})", "missing field `amount`"},
        {value_error<DepositFee>, "[3,2.5,null,null,1]", "invalid length 5, expected fewer elements in array"},
        {value_error<DepositItemRef>, R"({"source_id":4})", "missing field `source_type`"},
        {value_error<DepositItemRef>, R"({"source_type":"check"})", "missing field `source_id`"},
        {value_error<DepositItemRef>, R"(["gift_card",4])", ""},
        {value_error<DepositItemRef>, R"(["payment"])", "invalid length 1, expected struct DepositItemRef with 2 elements"},
        // Aggregate function: exact lower-case names, or a one-key object with null.
        {value_error<ReportAggregate>, R"({"field":"total","func":"SUM"})", sum_caps.c_str()},
        {value_error<ReportAggregate>, R"({"field":"total","func":{"sum":null}})", ""},
        {value_error<ReportAggregate>, R"({"field":"total","func":{}})",
         "invalid value: map, expected map with a single key"},
        {value_error<ReportAggregate>, R"({"func":"sum"})", "missing field `field`"},
        {text_error<ReportAggregate>, R"({"field":"total","func":{}})", "expected value at line 1 column 26"},
        {text_error<ReportAggregate>, R"({"field":"total","func":"sum","func":"max"})",
         "duplicate field `func` at line 1 column 37"},
        {text_error<ReportAggregate>, R"(["total","sum",1])", "trailing characters at line 1 column 16"},
        // Sales tax: no defaults; the status by its exact name.
        {value_error<SalesTaxFiling>,
         R"({"jurisdiction_id":1,"period_start":"a","period_end":"b","gross_sales":1,"taxable_sales":1,)"
         R"("exempt_sales":0,"tax_collected":1,"tax_due":1,"status":"draft"})",
         "missing field `adjustments`"},
        {value_error<SalesTaxFiling>,
         R"({"jurisdiction_id":1,"period_start":"a","period_end":"b","gross_sales":1,"taxable_sales":1,)"
         R"("exempt_sales":0,"tax_collected":1,"tax_due":1,"adjustments":0,"status":"Filed"})",
         filing_caps.c_str()},
        {value_error<SalesTaxFiling>,
         R"({"jurisdiction_id":1,"period_start":"a","period_end":"b","gross_sales":1,"taxable_sales":1,)"
         R"("exempt_sales":0,"tax_collected":1,"tax_due":1,"adjustments":0,"status":{"paid":null,"filed":null}})",
         "invalid value: map, expected map with a single key"},
        {value_error<SalesTaxFiling>,
         R"({"jurisdiction_id":1,"period_start":"a","period_end":"b","gross_sales":1,"taxable_sales":1,)"
         R"("exempt_sales":0,"tax_collected":1,"tax_due":1,"adjustments":0})",
         "missing field `status`"},
        {value_error<SalesTaxCollected>, R"([null,1,2,100,8,"2026-01-05",null,null])",
         "invalid length 8, expected struct SalesTaxCollected with 9 elements"},
        {value_error<SalesTaxCollected>, R"({"invoice_id":1,"jurisdiction_id":2,"taxable_amount":100,"tax_amount":8})",
         "missing field `invoice_date`"},
        // Small argument records.
        {value_error<PeriodArgs>, R"({"start_date":"2026-01-01"})", "missing field `end_date`"},
        {value_error<PeriodArgs>, R"(["2026-01-01","2026-03-31"])", ""},
        {value_error<LimitArgs>, "{}", ""},
        {value_error<LimitArgs>, "[]", ""},
        {value_error<LimitArgs>, R"({"limit":"20"})", "invalid type: string \"20\", expected i64"},
        {value_error<ProfileColumnsArgs>, R"({"id":1,"headers":"Name"})",
         "invalid type: string \"Name\", expected a sequence"},
        {value_error<ProfileColumnsArgs>, R"({"id":1})", "missing field `headers`"},
        {value_error<ProfileColumnsArgs>, R"([1])", "invalid length 1, expected struct ProfileColumnsArgs with 2 elements"},
        {value_error<MileageRateFilter>, R"(["irs",null,1])",
         "invalid length 3, expected struct MileageRateFilter with 4 elements"},
        {value_error<MileageRateFilter>, R"({"page":null})", ""},
        {value_error<CompanySettingsArgs>, "{}", "missing field `settings`"},
        {value_error<CompanySettingsArgs>, "[]", "invalid length 0, expected struct CompanySettingsArgs with 1 element"},
    };
    // The returned string is compared with the literal by content, and a mismatch does not stop
    // the later cases from running.
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

// Looks at the values behind successful reads and at the exact JSON that is written, which the
// message table above cannot show.
TEST(ReportBankingRecords, ValuesReadAndWritten) {
    // Two of five elements are given, and 50 is written as an integer to show that it lands in the
    // floating-point amount as 50.0.
    auto split = json::read<CategorySplit>(*json::parse("[12,50]"));
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->amount, 50.0);
    // The combined condition is false only if none of the three trailing fields was set by the
    // short array.
    EXPECT_FALSE(split->class_id || split->location_id || split->memo);

    // Uses the one-key object form of the enumeration, where the key is the name and its value is
    // null.
    auto agg = json::read<ReportAggregate>(*json::parse(R"({"field":"total","func":{"count":null}})"));
    ASSERT_TRUE(agg.has_value());
    EXPECT_EQ(agg->func, ReportAggregateFunc::Count);
    // The writer has one form only: a function read as {"count":null} goes out as the plain string
    // "count", so rewriting a record brings both accepted spellings to the same text.
    EXPECT_EQ(json::write(*agg), R"({"field":"total","func":"count"})");

    auto limit = json::read<LimitArgs>(*json::parse(R"({"limit":20})"));
    ASSERT_TRUE(limit.has_value());
    // Since `limit` may also be left out entirely, this confirms that a given number really
    // reaches the field and is not passed over.
    EXPECT_EQ(limit->limit, 20);

    // The outer record has its one key, `settings`, so the failure has to come from the record
    // inside it, which these seven keys do not complete.
    auto settings = json::read<CompanySettingsArgs>(*json::parse(
        R"({"settings":{"company_name":"Acme","currency_code":"USD","invoice_prefix":"INV-",)"
        R"("estimate_prefix":"EST-","next_invoice_number":1,"next_estimate_number":1,)"
        R"("default_payment_terms":30}})"));
    EXPECT_FALSE(settings.has_value());  // the wrapped record keeps its own required keys
    // Only the start of the message is compared, so the test does not depend on which of the inner
    // required keys is reported first.
    ASSERT_TRUE(settings.error().message().starts_with("missing field `")) << settings.error().message();

    // A failed dashboard part is written empty, never null; zero figures keep
    // every key (numbers as 0.0, counts as 0).
    EXPECT_EQ(json::write(DashboardData{}),
              R"({"stats":{"total_revenue":0.0,"total_expenses":0.0,"net_income":0.0,"accounts_receivable":0.0,)"
              R"("accounts_payable":0.0,"overdue_receivables":0.0,"overdue_payables":0.0,"total_customers":0,)"
              R"("total_vendors":0,"active_invoices":0,"unpaid_bills":0,"open_invoices":0.0,)"
              R"("open_customer_credits":0.0,"receivables_outstanding":0.0,"open_bills":0.0,"open_vendor_credits":0.0,)"
              R"("payables_outstanding":0.0,"fiscal_year":0,"period_start":"","period_end":""},"cash_flow_projection":[],)"
              R"("recent_activity":[],"withheld_areas":[]})");

    // `old_values` and `user_id` are deliberately not assigned, so that the expected text below
    // shows them as null.
    AuditLogRow row;
    row.id = 3;
    row.table_name = "invoices";
    row.record_id = 9;
    row.action = "INSERT";
    // This is a string that happens to contain JSON. It is written in quotes as "{}" and not as a
    // nested object, so whoever reads the row must parse it separately.
    row.new_values = "{}";
    row.timestamp = "2026-01-05 10:00:00";
    // Keys come out in the declared order, with the unset ones kept in their places between the
    // assigned ones.
    EXPECT_EQ(json::write(row), R"({"id":3,"table_name":"invoices","record_id":9,"action":"INSERT",)"
                                R"("old_values":null,"new_values":"{}","user_id":null,)"
                                R"("timestamp":"2026-01-05 10:00:00"})");

    // Only the status is set. The filing still reads back, although its figures have no reading
    // defaults, because the writer puts out every key, including those still at their initial
    // values.
    SalesTaxFiling filing;
    filing.status = SalesTaxFilingStatus::Paid;
    // Goes through the text reader, so the status has to survive as its written name: it must be
    // written in the exact lower-case form, since the table above shows "Filed" being refused.
    auto back = json::read_text<SalesTaxFiling>(json::write(filing));
    // ASSERT guards the dereference on the next line and prints the reader's own message if the
    // written text is refused.
    ASSERT_TRUE(back.has_value()) << back.error().message();
    EXPECT_EQ(back->status, SalesTaxFilingStatus::Paid);
}

}  // namespace
}  // namespace qv::models
