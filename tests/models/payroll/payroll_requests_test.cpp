// The termination and paycheck reissue requests: which fields may be left
// out, how short an array may be, and null for optional and defaulted fields.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "models/payroll/payroll_requests.hpp"

namespace qv::models {
namespace {

// "ok {compact text}" or "err {message}".
template <class T>
std::string payroll_request_outcome(std::string_view text) {
    // Reading straight from text is what puts the line and column into the messages compared
    // below.
    auto r = json::read_text<T>(text);
    return r ? "ok " + json::write(*r) : "err " + r.error().message();
}

TEST(PayrollRequests, TerminationRequest) {
    // Absent and null differ for a field with a plain default: leaving out pay_out_vacation gives
    // false, but null for it is refused at column 72, the end of the null. The optional date and
    // reason take either. In the array form the two required values may stand alone, since the
    // three after them can be filled in; with only [3] the second is missing and the length
    // reported is 1.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"employee_id":3,"termination_date":"2026-11-30"})",
         R"(ok {"employee_id":3,"termination_date":"2026-11-30","final_pay_date":null,"pay_out_vacation":false,"reason":null})"},
        {R"({"employee_id":3})", "err missing field `termination_date` at line 1 column 17"},
        {R"({})", "err missing field `employee_id` at line 1 column 2"},
        {R"({"employee_id":3,"termination_date":"2026-11-30","pay_out_vacation":null})",
         "err invalid type: null, expected a boolean at line 1 column 72"},
        {R"({"employee_id":3,"termination_date":"2026-11-30","final_pay_date":null,"reason":null})",
         R"(ok {"employee_id":3,"termination_date":"2026-11-30","final_pay_date":null,"pay_out_vacation":false,"reason":null})"},
        {R"([3,"2026-11-30"])",
         R"(ok {"employee_id":3,"termination_date":"2026-11-30","final_pay_date":null,"pay_out_vacation":false,"reason":null})"},
        {R"([3,"2026-11-30","2026-12-04",true,"Moved away"])",
         R"(ok {"employee_id":3,"termination_date":"2026-11-30","final_pay_date":"2026-12-04","pay_out_vacation":true,"reason":"Moved away"})"},
        {R"([3])", "err invalid length 1, expected struct TerminationRequest with 5 elements at line 1 column 3"},
    };
    // The whole outcome is compared, so a change in key order, wording or column fails the row.
    for (const auto& c : cases) EXPECT_EQ(payroll_request_outcome<TerminationRequest>(c.in), c.out) << c.in;
}

// Unlike the termination request, this record takes no shortened array. The reason may be missing
// from an object, where it becomes null, but four elements are refused because the fifth has to be
// present.
TEST(PayrollRequests, ReissuePaycheck) {
    // When several fields are missing, the first in record order is named: a text with only the
    // date lacks three fields and reports pay_run_id.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {R"({"pay_run_id":9,"employee_id":3,"new_check_number":"1044","date":"2026-12-10"})",
         R"(ok {"pay_run_id":9,"employee_id":3,"new_check_number":"1044","date":"2026-12-10","reason":null})"},
        {R"({"pay_run_id":9,"employee_id":3,"new_check_number":"1044"})", "err missing field `date` at line 1 column 58"},
        {R"({"date":"2026-12-10"})", "err missing field `pay_run_id` at line 1 column 21"},
        {R"({"pay_run_id":9,"employee_id":3,"new_check_number":1044,"date":"2026-12-10"})",
         "err invalid type: integer `1044`, expected a string at line 1 column 55"},
        {R"([9,3,"1044","2026-12-10"])",
         "err invalid length 4, expected struct ReissuePaycheck with 5 elements at line 1 column 25"},
        {R"([9,3,"1044","2026-12-10","Lost in the mail"])",
         R"(ok {"pay_run_id":9,"employee_id":3,"new_check_number":"1044","date":"2026-12-10","reason":"Lost in the mail"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(payroll_request_outcome<ReissuePaycheck>(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace qv::models
