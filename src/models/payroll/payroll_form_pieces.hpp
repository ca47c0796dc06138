// Pieces of the payroll tax forms shared by the form services: the Schedule B
// entry of the Form 941 data, one day of tax liability, and one generated
// filing of the filings list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// The `schedule_b` object of Form 941 data, written in this key order.
struct ScheduleBEntry {
    std::int32_t year = 0;
    std::int32_t quarter = 0;                 // 1..4
    std::vector<std::vector<double>> months;  // 3 months x 31 days, day d+1 at d; 0 without payroll
    std::vector<double> month_totals;         // 3
    double total = 0.0;
};
QV_JSON_RECORD_DECLARE(ScheduleBEntry);

// The value of the `schedule_b` key: "null" without a Schedule B, else the
// object with `months` made exactly 3 x 31 and `month_totals` exactly 3
// (missing days and months as 0, extras dropped). Non-finite numbers as null.
std::string schedule_b_entry(const std::optional<ScheduleBEntry>& entry);
// The entry with `months` made exactly 3 x 31 and `month_totals` exactly 3.
ScheduleBEntry shaped_schedule_b(ScheduleBEntry entry);

// The federal income tax and both shares of Social Security and Medicare of
// processed pay runs on one pay date.
struct LiabilityDay {
    std::string pay_date;
    double liability = 0.0;
};

// One generated tax filing file.
struct PayrollFilingEntry {
    std::int64_t id = 0;
    std::string form_type;
    std::string channel;
    std::string status;
    std::int32_t tax_year = 0;
    std::optional<std::string> file_name;
    std::optional<std::int64_t> record_count;
    std::optional<double> total_wages;
    std::optional<std::string> generated_at;
    std::optional<std::string> marked_submitted_at;
};
QV_JSON_RECORD_DECLARE(PayrollFilingEntry);

}  // namespace qv::models
