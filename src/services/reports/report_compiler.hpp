// The report query compiler: a pure function from a ReportQuery to one
// parameterised SELECT, its parameters and its output columns. No database.
//
// Safety contract: the statement text is made only of catalogue texts (FROM
// text, base condition, field expressions), fixed keywords, "?" markers and
// numbers made here (aliases c0.., 1-based sort positions, the limit). Every
// text of the query that is a value (filter values, dates) is a parameter;
// every key (data source, columns, groupings, aggregate, filter and sort
// keys) is only compared with catalogue keys and never copied into the SQL.
//
// Free of std::expected so that the fuzz target (built with clang) can use it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "models/reports/report_builder.hpp"
#include "models/reports/report_query.hpp"

namespace qv::reports {

// Row limits: the default, and the range every limit is clamped to.
inline constexpr std::int64_t kReportDefaultLimit = 1000;
inline constexpr std::int64_t kReportMaxLimit = 10000;

// A value bound to the next "?" marker: a real (numeric comparisons) or text.
using ReportParam = std::variant<double, std::string>;

struct CompiledReportColumn {
    std::string key;
    std::string label;
    std::string expression;
    models::ReportFieldKind kind = models::ReportFieldKind::Text;
};

// The compiled query, or the refusal. `refusal` empty: `sql` holds exactly
// one SELECT whose "?" markers match `params` in order, and it asks for
// `limit` + 1 rows. Otherwise `refusal` is the validation message (the first
// problem in the order source, output columns, conditions) and the rest is
// empty.
struct CompiledReportQuery {
    std::string sql;
    std::vector<ReportParam> params;
    std::vector<CompiledReportColumn> columns;
    std::int64_t limit = 0;  // the effective limit L, 1..10000
    std::string refusal;
};

CompiledReportQuery compile_report_query(const models::ReportQuery& query);

// The effective limit: 1000 when absent, else clamped to 1..10000.
std::int64_t effective_report_limit(const std::optional<std::int64_t>& limit);

// The fixed SQL words and punctuation the compiler adds besides catalogue
// texts, "?" and numbers (for the fuzz target's check of a statement's text).
std::vector<std::string_view> report_compiler_keywords();

}  // namespace qv::reports
