// Reading the print request and the payroll argument records of the host.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "models/payroll/payroll_host_args.hpp"

namespace qv::models {
namespace {

// Folds both results of a read into one string, so a single comparison covers the value with its
// defaults or the full error message with its position.
template <class T>
std::string printing_record_outcome(std::string_view text) {
    auto r = json::read_text<T>(text);
    return r ? "ok " + json::write(*r) : "err " + r.error().message();
}

TEST(PaycheckPrintingRecords, PrintRequest) {
    // The list of employees may be empty but not absent, while the check number falls back to an
    // empty string and renumber to false. The check number is text, which keeps the leading zero
    // of "0998" and refuses the bare number 1001. The column given is the last character of the
    // offending value: 1001 fills columns 58 to 61, so 61 is reported.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"pay_run_id":4,"bank_account_id":2,"employee_ids":[]})",
         R"(ok {"pay_run_id":4,"bank_account_id":2,"first_check_number":"","employee_ids":[],"renumber":false})"},
        {R"({"pay_run_id":4,"bank_account_id":2,"first_check_number":1001,"employee_ids":[]})",
         "err invalid type: integer `1001`, expected a string at line 1 column 61"},
        {R"({"pay_run_id":4,"bank_account_id":2,"employee_ids":[3,4.5]})",
         "err invalid type: floating point `4.5`, expected i64 at line 1 column 57"},
        {R"({"pay_run_id":4,"bank_account_id":2})", "err missing field `employee_ids` at line 1 column 36"},
        {R"([4,2])", "err invalid length 3, expected struct PrintPaychecksRequest with 5 elements at line 1 column 5"},
        {R"([4,2,"0998",[7]])",
         R"(ok {"pay_run_id":4,"bank_account_id":2,"first_check_number":"0998","employee_ids":[7],"renumber":false})"},
    };
    for (const auto& c : cases) EXPECT_EQ(printing_record_outcome<PrintPaychecksRequest>(c.in), c.out) << c.in;
}

// Reading checks types and presence, not meaning: quarter 5 and the dates "a" and "b" are
// accepted, so range checks have to happen elsewhere.
TEST(PaycheckPrintingRecords, HostArguments) {
    EXPECT_EQ(printing_record_outcome<VoidRunArgs>(R"({"id":3})"), R"(ok {"id":3,"reason":null})");
    EXPECT_EQ(printing_record_outcome<TaxYearArgs>(R"({"tax_year":2026})"), R"(ok {"tax_year":2026})");
    EXPECT_EQ(printing_record_outcome<TaxYearArgs>(R"({"tax_year":"2026"})"),
              "err invalid type: string \"2026\", expected i32 at line 1 column 18");
    EXPECT_EQ(printing_record_outcome<WorkersCompReportArgs>(R"({"start_date":"a","end_date":"b"})"),
              R"(ok {"start_date":"a","end_date":"b","include_overtime_premium":false})");
    EXPECT_EQ(printing_record_outcome<PeriodArgs>(R"(["a"])"),
              "err invalid length 1, expected struct PeriodArgs with 2 elements at line 1 column 5");
    EXPECT_EQ(printing_record_outcome<QuarterArgs>(R"({"year":2026,"quarter":5})"), R"(ok {"year":2026,"quarter":5})");
    // A missing field can be known only once the object ends, so the column is that of the closing
    // brace, here 17.
    EXPECT_EQ(printing_record_outcome<FinalPayArgs>(R"({"employee_id":1})"),
              "err missing field `termination_date` at line 1 column 17");
    // The request is nested under its own key and gets the same defaults as when it is read alone.
    EXPECT_EQ(printing_record_outcome<PaychecksArgs>(R"({"request":{"pay_run_id":1,"bank_account_id":2,"employee_ids":[3]}})"),
              R"(ok {"request":{"pay_run_id":1,"bank_account_id":2,"first_check_number":"","employee_ids":[3],"renumber":false}})");
}

}  // namespace
}  // namespace qv::models
