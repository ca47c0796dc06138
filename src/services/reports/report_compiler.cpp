/*
 * Builds one SELECT from a report query by resolving the source, then the output columns, then the
 * conditions, and only then writing the text. Keys from the query are exchanged for catalogue
 * entries early on, and the later steps work with those entries' SQL. Conditions and parameters
 * are appended in the same order, and that order is what matches each "?" to its value. The first
 * problem found ends the work with a refusal. Two modes share the path: a plain list of columns,
 * or groups with aggregates.
 */
#include "services/reports/report_compiler.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "repositories/rows/like_pattern.hpp"
#include "services/reports/report_catalog.hpp"
#include "util/unicode_space.hpp"
#include "util/utf8.hpp"

namespace qv::reports {

namespace {

using models::ReportAggregateFunc;
using models::ReportFieldKind;
using models::ReportFilterOp;

// Keys and values quoted in messages are shown as UTF-8 (a query read from
// JSON is UTF-8 already; one built in the program might not be).
std::string shown(std::string_view text) { return util::utf8_lossy(text); }

// Starts from a fresh result, so columns and parameters already gathered are dropped and a caller
// sees nothing but the message.
CompiledReportQuery refused(std::string message) {
    CompiledReportQuery q;
    q.refusal = std::move(message);
    return q;
}

std::string unknown_field_text(std::string_view key) { return "Unknown field '" + shown(key) + "'"; }

struct AggregateShape {
    std::string_view open;   // SQL before the field's expression
    std::string_view close;  // SQL after it
    std::string_view label;  // "Sum", "Average", ...
    std::string_view suffix; // key suffix: the label in lower case
};

// SUM over no rows is NULL in SQL, so it is wrapped to give 0; AVG, MIN and MAX stay NULL there.
// COUNT counts rows where the expression is not NULL, which can be fewer than the rows in the
// group. New SQL pieces here belong in report_compiler_keywords as well.
AggregateShape aggregate_shape(ReportAggregateFunc f) {
    switch (f) {
        case ReportAggregateFunc::Sum: return {"COALESCE(SUM(", "), 0)", "Sum", "sum"};
        case ReportAggregateFunc::Avg: return {"AVG(", ")", "Average", "average"};
        case ReportAggregateFunc::Min: return {"MIN(", ")", "Min", "min"};
        case ReportAggregateFunc::Max: return {"MAX(", ")", "Max", "max"};
        case ReportAggregateFunc::Count: break;
    }
    return {"COUNT(", ")", "Count", "count"};
}

// An average of a Currency field becomes a plain Number and a count is an Integer even over text;
// Sum, Min and Max keep the field's kind.
ReportFieldKind aggregate_kind(ReportAggregateFunc f, ReportFieldKind field_kind) {
    if (f == ReportAggregateFunc::Avg) return ReportFieldKind::Number;
    if (f == ReportAggregateFunc::Count) return ReportFieldKind::Integer;
    return field_kind;
}

// Contains and StartsWith get an empty view, so the caller must deal with them first. An operator
// added to the enum needs a case here or there, or the condition would have no operator before its
// "?".
std::string_view comparison_operator(ReportFilterOp op) {
    switch (op) {
        case ReportFilterOp::Eq: return "=";
        case ReportFilterOp::Ne: return "!=";
        case ReportFilterOp::Gt: return ">";
        case ReportFilterOp::Lt: return "<";
        case ReportFilterOp::Gte: return ">=";
        case ReportFilterOp::Lte: return "<=";
        default: return {};
    }
}

// Decides how a comparison value is bound: these kinds as a double, Text and Date as the text
// given.
bool numeric_kind(ReportFieldKind k) {
    return k == ReportFieldKind::Integer || k == ReportFieldKind::Number || k == ReportFieldKind::Currency;
}

// A decimal number: optional sign, digits with an optional fraction and
// exponent, or "inf"/"infinity"/"nan"; nothing else in the text.
std::optional<double> parse_report_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string_view body = text;
    // from_chars does not take a leading '+', so it is removed here. A second sign is refused,
    // else "+-5" would read as -5.
    if (body.front() == '+') {
        body.remove_prefix(1);
        if (body.empty() || body.front() == '-' || body.front() == '+') return std::nullopt;
    }
    double out = 0.0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), out);
    // Parsing must reach the end of the text: "12abc" stops at 'a' and is refused, and text with
    // no number at all stops at the start.
    if (end != body.data() + body.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Beyond double range: an overflow reads as an infinity, an underflow as zero.
        const bool negative = body.front() == '-';
        // from_chars leaves `out` unchanged when out of range, so the direction is read from the
        // text. A minus after the 'e' means too small: "1e-999" gives 0, "1e999" infinity. Without
        // an exponent, a first character other than '-' and '0' that is '.' means a tiny fraction,
        // while a digit means a very long whole number.
        const auto e = body.find_first_of("eE");
        const bool small = e != std::string_view::npos
                               ? (e + 1 < body.size() && body[e + 1] == '-')
                               : body.find_first_not_of("-0") == std::string_view::npos ||
                                     body[body.find_first_not_of("-0")] == '.';
        if (small) return negative ? -0.0 : 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (ec != std::errc()) return std::nullopt;
    return out;
}

}  // namespace

std::int64_t effective_report_limit(const std::optional<std::int64_t>& limit) {
    if (!limit) return kReportDefaultLimit;
    // Out-of-range limits are moved to the nearest bound, not refused: 0 and -5 become 1, and
    // 50000 becomes 10000.
    return std::clamp<std::int64_t>(*limit, 1, kReportMaxLimit);
}

// Has to be kept in step by hand with the text that compile_report_query and aggregate_shape
// write.
std::vector<std::string_view> report_compiler_keywords() {
    return {"SELECT",        " AS ",      " FROM ", " WHERE ", " AND ", " GROUP BY ", " ORDER BY ", " LIMIT ",
            " ASC",          " DESC",     " LIKE ? ESCAPE '\\'", " >= ?", " <= ?", " = ?", " != ?", " > ?",
            " < ?",          "COALESCE(SUM(", "), 0)", "AVG(", "MIN(", "MAX(", "COUNT(", ")", ", "};
}

// Example: source "payroll", grouped by department, sum of net_pay, a start date, sorted by
// "net_pay__sum" descending. The columns are COALESCE(e.department, '') AS c0 and
// COALESCE(SUM(pi.net_pay), 0) AS c1. WHERE holds the processed-run condition and pr.pay_date >=
// ?, with the date as the one parameter. The end is GROUP BY COALESCE(e.department, '') ORDER BY 2
// DESC LIMIT 1001.
CompiledReportQuery compile_report_query(const models::ReportQuery& query) {
    // 1. Source.
    const ReportDataSource* source = find_source_by_key(query.data_source);
    if (!source) return refused("Unknown data source '" + shown(query.data_source) + "'");

    // 2. Output columns.
    CompiledReportQuery out;
    // Either list switches to grouped mode, and query.columns is then ignored. Groupings alone
    // give the distinct combinations; aggregates alone give one row over the whole source, with no
    // GROUP BY.
    const bool grouped = !query.group_by.empty() || !query.aggregates.empty();
    std::vector<const ReportField*> group_fields;
    if (grouped) {
        for (const auto& key : query.group_by) {
            const ReportField* f = find_field_by_key(*source, key);
            if (!f) return refused(unknown_field_text(key));
            if (!f->groupable) return refused("Field '" + std::string(f->label) + "' can't be grouped by");
            group_fields.push_back(f);
            out.columns.push_back({std::string(f->key), std::string(f->label), std::string(f->expression), f->kind});
        }
        for (const auto& agg : query.aggregates) {
            const ReportField* f = find_field_by_key(*source, agg.field);
            if (!f) return refused(unknown_field_text(agg.field));
            // Count needs no aggregatable flag, as it works on text and dates too.
            if (agg.func != ReportAggregateFunc::Count && !f->aggregatable) {
                return refused("Field '" + std::string(f->label) + "' can't be aggregated");
            }
            const AggregateShape shape = aggregate_shape(agg.func);
            CompiledReportColumn col;
            // The suffix keeps an aggregate apart from its field, as "total" and "total__sum".
            // Sorts must use this full key.
            col.key = std::string(f->key) + "__" + std::string(shape.suffix);
            col.label = std::string(shape.label) + " of " + std::string(f->label);
            col.expression = std::string(shape.open) + std::string(f->expression) + std::string(shape.close);
            col.kind = aggregate_kind(agg.func, f->kind);
            out.columns.push_back(std::move(col));
        }
    } else {
        if (query.columns.empty()) return refused("Select at least one column");
        for (const auto& key : query.columns) {
            const ReportField* f = find_field_by_key(*source, key);
            if (!f) return refused(unknown_field_text(key));
            out.columns.push_back({std::string(f->key), std::string(f->label), std::string(f->expression), f->kind});
        }
    }

    // 3. Conditions and their parameters, side by side.
    std::vector<std::string> conditions;
    if (!source->base_condition.empty()) conditions.emplace_back(source->base_condition);
    // What counts is that a filter names "status", not its operator or value: "status != draft"
    // also lets voided documents in unless another filter excludes them. The key is a literal
    // here, so the catalogue's status fields must keep it.
    if (!source->unvoided_condition.empty() &&
        std::none_of(query.filters.begin(), query.filters.end(), [](const auto& f) { return f.field == "status"; }))
        conditions.emplace_back(source->unvoided_condition);
    // An empty date string counts as no bound. Both bounds include the day they name.
    const bool has_start = query.start_date && !query.start_date->empty();
    const bool has_end = query.end_date && !query.end_date->empty();
    if (has_start || has_end) {
        const ReportField* date = find_field_by_key(*source, source->date_field);
        if (!date) return refused(unknown_field_text(source->date_field));
        if (has_start) {
            conditions.push_back(std::string(date->expression) + " >= ?");
            out.params.emplace_back(*query.start_date);
        }
        if (has_end) {
            conditions.push_back(std::string(date->expression) + " <= ?");
            out.params.emplace_back(*query.end_date);
        }
    }
    // Filters are joined with AND, so two on one field make a range, such as total >= 100 and
    // total <= 500.
    for (const auto& filter : query.filters) {
        const ReportField* f = find_field_by_key(*source, filter.field);
        if (!f) return refused(unknown_field_text(filter.field));
        if (!f->filterable) return refused("Field '" + std::string(f->label) + "' can't be filtered");
        // Pattern filters apply to numeric fields as well and bind text, so this branch must come
        // before the number parsing. ESCAPE makes a backslash before % or _ in the pattern match
        // that character itself.
        if (filter.op == ReportFilterOp::Contains || filter.op == ReportFilterOp::StartsWith) {
            conditions.push_back(std::string(f->expression) + " LIKE ? ESCAPE '\\'");
            out.params.emplace_back(rows::literal_like_pattern(filter.value, filter.op == ReportFilterOp::Contains));
            continue;
        }
        conditions.push_back(std::string(f->expression) + " " + std::string(comparison_operator(filter.op)) + " ?");
        if (numeric_kind(f->kind)) {
            // Spaces around a number are dropped, so " 100 " binds 100.0; text and date values
            // below are bound untrimmed.
            auto n = parse_report_number(util::trim_unicode_space(filter.value));
            if (!n) {
                return refused("'" + shown(filter.value) + "' is not a number for field '" + std::string(f->label) +
                               "'");
            }
            out.params.emplace_back(*n);
        } else {
            out.params.emplace_back(filter.value);
        }
    }

    // 4.-7. The statement.
    std::string& sql = out.sql;
    sql = "SELECT ";
    for (std::size_t i = 0; i < out.columns.size(); ++i) {
        if (i) sql += ", ";
        sql += out.columns[i].expression;
        // Aliases are numbered by position, so they stay distinct even when the same column is
        // asked for twice.
        sql += " AS c";
        sql += std::to_string(i);
    }
    sql += " FROM ";
    sql += source->from;
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        sql += i ? " AND " : " WHERE ";
        sql += conditions[i];
    }
    if (!group_fields.empty()) {
        sql += " GROUP BY ";
        for (std::size_t i = 0; i < group_fields.size(); ++i) {
            if (i) sql += ", ";
            sql += group_fields[i]->expression;
        }
    }
    // A flag rather than the loop index picks "ORDER BY" or a comma, because skipped sorts must
    // not count: if the first is skipped, the second still has to open the clause.
    bool first_sort = true;
    for (const auto& sort : query.sorts) {
        const auto it = std::find_if(out.columns.begin(), out.columns.end(),
                                     [&](const CompiledReportColumn& c) { return c.key == sort.column; });
        // A sort key that is not an output column is passed over without a refusal.
        if (it == out.columns.end()) continue;
        sql += first_sort ? " ORDER BY " : ", ";
        first_sort = false;
        // SQL counts output columns from 1, hence the + 1. A key that occurs twice sorts by its
        // first column.
        sql += std::to_string(it - out.columns.begin() + 1);
        sql += sort.dir == models::ReportSortDir::Desc ? " DESC" : " ASC";
    }
    out.limit = effective_report_limit(query.limit);
    sql += " LIMIT ";
    // The extra row lets a caller tell a full result from a cut one: with limit 1000, a 1001st row
    // means there is more. `out.limit` keeps the limit without it.
    sql += std::to_string(out.limit + 1);
    return out;
}

}  // namespace qv::reports
