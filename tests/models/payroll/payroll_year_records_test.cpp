// Reading the argument and filter records of the payroll year figures.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "models/payroll/withholdings.hpp"
#include "models/payroll/workers_comp.hpp"
#include "models/payroll_tax/payroll_tax_settings.hpp"
#include "models/purchases/purchase_args.hpp"

namespace qv::models {
namespace {

// The type cannot be deduced from the text, so callers name the record to read.
template <class T>
std::string outcome(std::string_view text) {
    auto r = json::read_text<T>(text);
    return r ? "ok " + json::write(*r) : "err " + r.error().message();
}

TEST(PayrollYearRecords, ReadAsTheirCommandsSendThem) {
    // The reads run while the table is being built, which lets rows for different record types
    // share one table of strings. A class array may stop before is_active, which then becomes
    // true, and a rate of 1 is written back as 1.0. The filters accept an empty object or array
    // because none of their fields is required.
    const struct {
        std::string got;
        const char* expected;
    } cases[] = {
        {outcome<WorkersCompClass>(R"([null,"8810",null,null,0.5])"),
         R"(ok {"id":null,"code":"8810","description":null,"state":null,"rate_per_100":0.5,"is_active":true})"},
        {outcome<WorkersCompClass>(R"({"code":"8810","rate_per_100":1,"is_active":false})"),
         R"(ok {"id":null,"code":"8810","description":null,"state":null,"rate_per_100":1.0,"is_active":false})"},
        {outcome<WorkersCompClass>(R"({"code":"8810"})"), "err missing field `rate_per_100` at line 1 column 15"},
        {outcome<EmployeeClassArgs>(R"({"employee_id":3})"), R"(ok {"employee_id":3,"class_id":null})"},
        {outcome<EmployeeClassArgs>(R"([3,7])"), R"(ok {"employee_id":3,"class_id":7})"},
        {outcome<EmployeeClassArgs>(R"({"class_id":7})"), "err missing field `employee_id` at line 1 column 14"},
        {outcome<TaxPaymentFilter>(R"({})"), R"(ok {"tax_type":null,"year":null,"page":null,"per_page":null})"},
        {outcome<TaxPaymentFilter>(R"(["hsa",2026])"),
         R"(ok {"tax_type":"hsa","year":2026,"page":null,"per_page":null})"},
        {outcome<VendorFilterArgs>(R"([])"), R"(ok {"vendor_id":null,"limit":null})"},
        {outcome<VendorFilterArgs>(R"([4])"), R"(ok {"vendor_id":4,"limit":null})"},
        {outcome<VendorFilterArgs>(R"({"limit":25,"vendor_id":null})"), R"(ok {"vendor_id":null,"limit":25})"},
    };
    // The input text is not kept in the row, so a failure shows only the outcome and the expected
    // string.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
}  // namespace qv::models
