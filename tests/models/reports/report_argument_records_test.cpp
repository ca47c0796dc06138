// The argument records of the tax summary, the comparative balance sheet, the
// sales tax filing report and the budget commands: keys in declaration order,
// which fields may be left off (object and array form), and the values read.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"
#include "models/ledger/budget.hpp"
#include "models/reports/comparative_report.hpp"
#include "models/reports/tax_form.hpp"
#include "models/sales_tax/sales_tax_filing.hpp"
#include "support/record_checks.hpp"

namespace qv::models {
namespace {

// Checks four small argument records at three levels: the key order in their descriptors, which
// inputs are accepted or refused and with what message, and the values that land in the fields.
// Key order matters beyond output, because the array form is filled by position. The middle test
// sends every row through test::value_error and compares the complete message. The last test reads
// through json::read and looks at the fields themselves.
TEST(ReportArgumentRecords, KeysInDeclarationOrder) {
    using V = std::vector<std::string_view>;
    // Comparing whole vectors checks number, spelling and order together. Swapping start_date and
    // end_date would leave object input working but would make array input put each date in the
    // other field.
    EXPECT_EQ(test::keys_of(json::record_desc<TaxSummaryArgs>()), (V{"form", "start_date", "end_date", "basis"}));
    EXPECT_EQ(test::keys_of(json::record_desc<ComparativeBsArgs>()), (V{"as_of_date", "years_back", "basis"}));
    EXPECT_EQ(test::keys_of(json::record_desc<FilingReportArgs>()),
              (V{"jurisdiction_id", "period_start", "period_end"}));
    EXPECT_EQ(test::keys_of(json::record_desc<BudgetIdArgs>()), (V{"budget_id"}));
}

TEST(ReportArgumentRecords, ReadingRules) {
    struct Case {
        std::string (*read)(std::string_view);
        const char* text;
        const char* message;  // "" when it reads
    };
    // The rows separate three ways of not giving a value. An optional field such as basis may be
    // absent, null or cut from the end of an array, while budget_id refuses null with a type
    // error. Unknown keys are skipped, so "budgetId" ends in a missing budget_id rather than a
    // complaint about the key. Too short and too long arrays have different messages: two elements
    // for TaxSummaryArgs name the 4 expected, while four for ComparativeBsArgs, which has three
    // fields, ask for fewer.
    const Case cases[] = {
        // Tax summary: basis may be absent, null or left off the array.
        {test::value_error<TaxSummaryArgs>, R"({"form":"schedule_c","start_date":"2026-01-01","end_date":"2026-12-31"})", ""},
        {test::value_error<TaxSummaryArgs>, R"(["1120s","2026-01-01","2026-12-31",null])", ""},
        {test::value_error<TaxSummaryArgs>, R"(["1120s","2026-01-01","2026-12-31"])", ""},
        {test::value_error<TaxSummaryArgs>, R"(["1120s","2026-01-01"])",
         "invalid length 2, expected struct TaxSummaryArgs with 4 elements"},
        {test::value_error<TaxSummaryArgs>, R"({"start_date":"2026-01-01","end_date":"2026-12-31"})",
         "missing field `form`"},
        {test::value_error<TaxSummaryArgs>, R"({"form":"990","start_date":"2026-01-01"})", "missing field `end_date`"},
        {test::value_error<TaxSummaryArgs>, R"("schedule_c")",
         "invalid type: string \"schedule_c\", expected struct TaxSummaryArgs"},
        // Comparative balance sheet: only the date is needed.
        {test::value_error<ComparativeBsArgs>, R"({"as_of_date":"2026-06-30"})", ""},
        {test::value_error<ComparativeBsArgs>, R"(["2026-06-30"])", ""},
        {test::value_error<ComparativeBsArgs>, R"([])", "invalid length 0, expected struct ComparativeBsArgs with 3 elements"},
        {test::value_error<ComparativeBsArgs>, R"({"as_of_date":"2026-06-30","years_back":1.5})",
         "invalid type: floating point `1.5`, expected i64"},
        {test::value_error<ComparativeBsArgs>, R"(["2026-06-30",2,"cash",1])",
         "invalid length 4, expected fewer elements in array"},
        {test::value_error<ComparativeBsArgs>, R"({"years_back":2})", "missing field `as_of_date`"},
        // Filing report: every field required.
        {test::value_error<FilingReportArgs>, R"({"jurisdiction_id":3,"period_start":"2026-01-01"})",
         "missing field `period_end`"},
        {test::value_error<FilingReportArgs>, R"([3,"2026-01-01"])",
         "invalid length 2, expected struct FilingReportArgs with 3 elements"},
        {test::value_error<FilingReportArgs>, R"({"jurisdiction_id":"3","period_start":"a","period_end":"b"})",
         "invalid type: string \"3\", expected i64"},
        // Budget id.
        {test::value_error<BudgetIdArgs>, R"({})", "missing field `budget_id`"},
        {test::value_error<BudgetIdArgs>, R"({"budget_id":null})", "invalid type: null, expected i64"},
        {test::value_error<BudgetIdArgs>, R"([7])", ""},
        {test::value_error<BudgetIdArgs>, R"({"budgetId":7})", "missing field `budget_id`"},
    };
    // The comparison is exact, so any change to the reader's wording shows up here, and a row with
    // "" fails as soon as a message comes back.
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

TEST(ReportArgumentRecords, ValuesRead) {
    // The extra key "x" must not stop the read. The literals in this test have to be valid JSON,
    // because the parse result is dereferenced directly.
    auto tax = json::read<TaxSummaryArgs>(
        *json::parse(R"({"form":"1065","start_date":"2026-01-01","end_date":"2026-03-31","basis":"cash","x":1})"));
    // ASSERT ends the test here if the read failed, since the lines below dereference the result.
    ASSERT_TRUE(tax.has_value());
    EXPECT_EQ(tax->form, "1065");
    EXPECT_EQ(tax->start_date, "2026-01-01");
    EXPECT_EQ(tax->end_date, "2026-03-31");
    EXPECT_EQ(tax->basis.value_or(""), "cash");

    // One optional field is null and the other is absent; both must end up empty.
    auto bs = json::read<ComparativeBsArgs>(*json::parse(R"({"as_of_date":"2026-06-30","basis":null})"));
    ASSERT_TRUE(bs.has_value());
    EXPECT_EQ(bs->as_of_date, "2026-06-30");
    EXPECT_FALSE(bs->years_back.has_value());
    EXPECT_FALSE(bs->basis.has_value());
    bs = json::read<ComparativeBsArgs>(*json::parse(R"(["2025-12-31",3,"accrual"])"));
    ASSERT_TRUE(bs.has_value());
    // The fallback 0 differs from the expected 3, so an empty field fails the check instead of
    // passing unnoticed.
    EXPECT_EQ(bs->years_back.value_or(0), 3);
    EXPECT_EQ(bs->basis.value_or(""), "accrual");

    auto filing = json::read<FilingReportArgs>(*json::parse(R"([4,"2026-04-01","2026-06-30"])"));
    ASSERT_TRUE(filing.has_value());
    EXPECT_EQ(filing->jurisdiction_id, 4);
    EXPECT_EQ(filing->period_start, "2026-04-01");
    EXPECT_EQ(filing->period_end, "2026-06-30");

    // 9007199254740993 is 2^53 + 1, which a double cannot hold; it would become 9007199254740992.
    // The id must therefore stay an integer from the text to the field.
    auto budget = json::read<BudgetIdArgs>(*json::parse(R"({"budget_id":9007199254740993})"));
    ASSERT_TRUE(budget.has_value());
    EXPECT_EQ(budget->budget_id, 9007199254740993);
}

}  // namespace
}  // namespace qv::models
