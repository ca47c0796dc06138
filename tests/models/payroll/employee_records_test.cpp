/*
 * Reads an employee from short JSON texts and checks the defaults, the written form and the
 * refusals. The first test reads one record and then writes that same record back, so its key
 * count and its checks on both ends of the text depend on the defaults filled in while reading.
 * The second runs a table of bad texts and ends with the object spelling of a pay type.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/payroll/employee.hpp"
#include "models/payroll/payroll_records.hpp"
#include "support/record_checks.hpp"

namespace {

using qv::models::Employee;

TEST(EmployeeRecord, ReadsDefaultsAndWritesSeventyEightKeys) {
    auto e = qv::json::read_text<Employee>(R"({"first_name":"A","last_name":"B","pay_rate":10,"ssn":"123456789"})");
    ASSERT_TRUE(e) << e.error().message();
    EXPECT_TRUE(e->is_active);
    EXPECT_TRUE(e->health_insurance_pretax);
    EXPECT_EQ(e->pay_frequency, qv::models::PayFrequency::Biweekly);
    EXPECT_EQ(e->overtime_rule, "weekly_40");
    EXPECT_EQ(e->work_country, "US");
    EXPECT_DOUBLE_EQ(e->overtime_multiplier, 1.5);
    EXPECT_EQ(e->ssn, "123456789");

    const std::string written = qv::json::write(*e);
    // The number was read into the record above, but writing leaves the key out, so a written
    // employee does not carry it back.
    EXPECT_EQ(written.find("\"ssn\""), std::string::npos);
    // No text value here holds a quote, so every key ends in `":`; the empty pay-line list adds none.
    std::size_t keys = 0;
    for (std::size_t at = written.find("\":"); at != std::string::npos; at = written.find("\":", at + 1)) ++keys;
    EXPECT_EQ(keys, 78u);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(written.rfind("{\"id\":null,\"employee_number\":null,\"first_name\":\"A\"", 0), 0u);
    // The closing brace in the searched text pins service_id as the last key.
    EXPECT_NE(written.find("\"pay_lines\":[],\"is_active\":true,\"created_at\":null,\"updated_at\":null,\"row_version\":null,"
                           "\"service_id\":null}"),
              std::string::npos);
}

TEST(EmployeeRecord, ReadingRefusals) {
    struct EmployeeReadCase {
        const char* text;
        const char* message_part;
    };
    // A variant is matched with its case, so "Salary" is refused, and a repeated key is an error
    // instead of the later value winning.
    const EmployeeReadCase cases[] = {
        {R"({"first_name":"A","last_name":"B"})", "missing field `pay_rate`"},
        {R"({"first_name":"A","last_name":"B","pay_rate":1,"pay_type":"Salary"})", "unknown variant `Salary`"},
        {R"({"first_name":"A","first_name":"C","last_name":"B","pay_rate":1})", "duplicate field `first_name`"},
    };
    for (const EmployeeReadCase& c : cases)
        EXPECT_NE(qv::test::text_error<Employee>(c.text).find(c.message_part), std::string::npos) << c.text;
    auto hourly = qv::json::read_text<Employee>(R"({"first_name":"A","last_name":"B","pay_rate":1,"pay_type":{"hourly":null}})");
    ASSERT_TRUE(hourly) << hourly.error().message();
    EXPECT_EQ(hourly->pay_type, qv::models::PayType::Hourly);
}

}  // namespace
