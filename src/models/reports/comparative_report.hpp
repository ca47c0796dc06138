// Records of the comparative statements: a statement beside itself for
// several periods or dates. Every per-column list has one value per column;
// numbers are rounded to cents.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

struct ComparativeColumn {
    std::string label;
    std::string start;  // first day covered ("As of" columns: the date)
    std::string end;    // last day covered
};
QV_JSON_RECORD_DECLARE(ComparativeColumn);

struct ComparativeLine {
    std::string account_number;
    std::string account_name;
    std::vector<double> values;  // per column
    double total = 0.0;          // profit and loss: the values' sum; balance sheet: 0
};
QV_JSON_RECORD_DECLARE(ComparativeLine);

struct ComparativeSection {
    std::string key;
    std::string title;
    std::vector<ComparativeLine> lines;
    std::vector<double> totals;  // per column
};
QV_JSON_RECORD_DECLARE(ComparativeSection);

struct ComparativeReport {
    std::vector<ComparativeColumn> columns;
    std::vector<ComparativeSection> sections;
    std::map<std::string, std::vector<double>> subtotals;  // keys in byte order
    std::string basis;                                     // as the caller passed it
    std::optional<std::int64_t> class_id;                  // balance sheet: none
};
QV_JSON_RECORD_DECLARE(ComparativeReport);

// Remote get_comparative_balance_sheet: the balance sheet as of a date beside
// the same date in earlier years. An absent years_back is taken as 1 and an
// absent basis as "accrual"; the array form may leave both off.
struct ComparativeBsArgs {
    std::string as_of_date;                  // required, "%Y-%m-%d"
    std::optional<std::int64_t> years_back;  // earlier years to compare
    std::optional<std::string> basis;        // "accrual" or "cash"
};
QV_JSON_RECORD_DECLARE(ComparativeBsArgs);

}  // namespace qv::models
