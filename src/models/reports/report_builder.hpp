// The report builder's written records: the schema of its data sources (the
// reply of get_report_builder_schema), the result of a run, and the saved
// reports with the arguments that change them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::json {
class Value;
}

namespace qv::models {

// The value type of a field or result column. Integer only comes from a count.
enum class ReportFieldKind { Text, Integer, Number, Currency, Date };
QV_JSON_ENUM_DECLARE(ReportFieldKind);

// One field of a data source as the front end sees it. Written with its own
// codec: `lookup` is written only when the field has one.
struct ReportBuilderField {
    std::string key;
    std::string label;
    ReportFieldKind kind = ReportFieldKind::Text;
    bool filterable = false;
    bool groupable = false;
    bool aggregatable = false;
    std::optional<std::string> lookup;  // "customers" or "vendors"
};

// One data source of the schema; the FROM text, base condition and field
// expressions never leave the program.
struct ReportBuilderSource {
    std::string key;
    std::string label;
    std::string description;
    std::string date_field;
    std::vector<ReportBuilderField> fields;
};
QV_JSON_RECORD_DECLARE(ReportBuilderSource);

// One column of a result.
struct CustomReportColumn {
    std::string key;
    std::string label;
    ReportFieldKind kind = ReportFieldKind::Text;
};
QV_JSON_RECORD_DECLARE(CustomReportColumn);
using ReportColumn = CustomReportColumn;

// The result of a run: each row holds one JSON value per column (integer,
// finite number, UTF-8 text, or null).
struct CustomReportResult {
    std::vector<CustomReportColumn> columns;
    std::vector<std::vector<json::Value>> rows;
    std::uint64_t row_count = 0;  // rows in `rows`
    bool truncated = false;       // more rows matched than the limit let through
};
QV_JSON_RECORD_DECLARE(CustomReportResult);
using ReportResult = CustomReportResult;

// One row of saved_reports; `definition` is the stored JSON text, unparsed.
struct SavedReport {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::string definition;
    bool on_dashboard = false;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, so that the builder can send it back with a
    // save as expectedRowVersion.
    std::int64_t row_version = 0;
};
QV_JSON_RECORD_DECLARE(SavedReport);

// The arguments of the remote save_custom_report.
struct SaveReportArgs {
    std::string name;
    std::optional<std::string> description;
    std::string definition;
};
QV_JSON_RECORD_DECLARE(SaveReportArgs);

// The arguments of the remote update_custom_report; an absent description
// clears it.
struct UpdateReportArgs {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> description;
    std::string definition;
    std::optional<std::int64_t> expected_row_version;  // the version the client read; absent: unchecked
};
QV_JSON_RECORD_DECLARE(UpdateReportArgs);

// The arguments of the remote set_report_dashboard.
struct SetDashboardArgs {
    std::int64_t id = 0;
    bool on_dashboard = false;
};
QV_JSON_RECORD_DECLARE(SetDashboardArgs);

}  // namespace qv::models
