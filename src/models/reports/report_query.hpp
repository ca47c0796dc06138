// The report builder's query: which data source, which columns or groupings
// with aggregates, which filters, the date range, the sort keys and the row
// limit. Read only: from the front end's `run_custom_report`, from the LAN
// host's `RunReportArgs`, and from a saved report's definition text. The
// reader checks shapes only; keys and values are checked by the compiler
// (services/reports/report_compiler.hpp) when the query runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/reports/report_records.hpp"

namespace qv::models {

// The comparison of a filter; read by exact lower-case name.
enum class ReportFilterOp { Eq, Ne, Gt, Lt, Gte, Lte, Contains, StartsWith };
QV_JSON_ENUM_DECLARE(ReportFilterOp);

// The direction of a sort key; "asc" or "desc".
enum class ReportSortDir { Asc, Desc };
QV_JSON_ENUM_DECLARE(ReportSortDir);

// One condition; all three keys required. `value` is always text, also for
// numeric and date fields.
struct ReportFilter {
    std::string field;
    ReportFilterOp op = ReportFilterOp::Eq;
    std::string value;
    bool operator==(const ReportFilter&) const = default;
};
QV_JSON_RECORD_DECLARE(ReportFilter);

// One sort key: the key of an output column (an aggregate's key included).
struct ReportSort {
    std::string column;
    ReportSortDir dir = ReportSortDir::Asc;
    bool operator==(const ReportSort&) const = default;
};
QV_JSON_RECORD_DECLARE(ReportSort);

// The report definition. Only `data_source` is required; in the array form
// every later element may be left off at the end. A null list is refused;
// a null date or limit reads as absent.
struct ReportQuery {
    std::string data_source;
    std::vector<std::string> columns;
    std::vector<ReportFilter> filters;
    std::vector<std::string> group_by;
    std::vector<ReportAggregate> aggregates;
    std::vector<ReportSort> sorts;
    std::optional<std::string> start_date;  // inclusive, "%Y-%m-%d" (not checked)
    std::optional<std::string> end_date;    // inclusive
    std::optional<std::int64_t> limit;      // absent: 1000 rows; clamped to 1..10000
    bool operator==(const ReportQuery&) const = default;
};
QV_JSON_RECORD_DECLARE(ReportQuery);

// The arguments of the remote `run_custom_report`.
struct RunReportArgs {
    ReportQuery query;
};
QV_JSON_RECORD_DECLARE(RunReportArgs);

}  // namespace qv::models
