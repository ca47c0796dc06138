#include "services/reports/report_runner.hpp"

#include <sqlite3.h>

#include <string>
#include <utility>
#include <variant>

#include "db/connection.hpp"
#include "json/value.hpp"
#include "services/reports/report_catalog.hpp"
#include "services/reports/report_compiler.hpp"
#include "util/utf8.hpp"

namespace qv::reports {

namespace {

constexpr std::string_view kReportNotOneReadOnlyStatement = "the report query is not a single read-only statement";

// One cell: integer, finite real (in cents in a currency column), text
// repaired to UTF-8; null for NULL, a blob or a real that is not finite
// (json::Value turns those into null).
json::Value report_cell(const db::Stmt& st, int col, bool currency) {
    switch (st.column_type(col)) {
        case db::ColumnType::Integer: return json::Value(st.get_int64(col));
        case db::ColumnType::Float:
            return currency ? json::money_value(st.get_double(col)) : json::Value(st.get_double(col));
        case db::ColumnType::Text: return json::Value(util::utf8_lossy(st.text_view(col)));
        case db::ColumnType::Blob:
        case db::ColumnType::Null: break;
    }
    return json::Value();
}

// Whether a currency column holds amounts, written in cents. The catalogue's
// rates ("rate", "pay_rate" and their sums and extremes, keyed "rate__sum")
// are shown as money but carry more decimals than cents.
bool amount_column(const CompiledReportColumn& c) {
    if (c.kind != models::ReportFieldKind::Currency) return false;
    const std::string_view field = std::string_view(c.key).substr(0, c.key.find("__"));
    return field != "rate" && !field.ends_with("_rate");
}

}  // namespace

Result<const ReportDataSource*> find_report_source(std::string_view key) {
    if (const ReportDataSource* s = find_source_by_key(key)) return s;
    return fail(AppError::validation("Unknown data source '" + util::utf8_lossy(key) + "'"));
}

Result<const ReportField*> find_report_field(const ReportDataSource& source, std::string_view key) {
    if (const ReportField* f = find_field_by_key(source, key)) return f;
    return fail(AppError::validation("Unknown field '" + util::utf8_lossy(key) + "'"));
}

Result<models::ReportResult> run_report_query(db::Database& db, const models::ReportQuery& query) {
    CompiledReportQuery compiled = compile_report_query(query);
    if (!compiled.refusal.empty()) return fail(AppError::validation(std::move(compiled.refusal)));

    models::ReportResult result;
    result.columns.reserve(compiled.columns.size());
    for (const auto& c : compiled.columns) result.columns.push_back({c.key, c.label, c.kind});

    // The lock is held from preparing to the last row: one state of the books.
    auto guard = db::lock_connection(db);
    auto st = guard->prepare(compiled.sql);
    if (!st) {
        if (st.error().message == "multiple statements provided") {
            return fail(AppError::database(std::string(kReportNotOneReadOnlyStatement)));
        }
        return fail(AppError::from_sqlite(st.error()));
    }
    if (sqlite3_stmt_readonly(st->raw()) == 0) {
        return fail(AppError::database(std::string(kReportNotOneReadOnlyStatement)));
    }
    for (std::size_t i = 0; i < compiled.params.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        auto b = std::visit([&](const auto& v) { return st->bind(n, v); }, compiled.params[i]);
        if (!b) return fail(AppError::from_sqlite(b.error()));
    }
    const auto width = static_cast<int>(compiled.columns.size());
    const auto cap = static_cast<std::size_t>(compiled.limit);
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        if (result.rows.size() == cap) {
            result.truncated = true;
            break;
        }
        std::vector<json::Value> row;
        row.reserve(static_cast<std::size_t>(width));
        for (int c = 0; c < width; ++c)
            row.push_back(report_cell(*st, c, amount_column(compiled.columns[static_cast<std::size_t>(c)])));
        result.rows.push_back(std::move(row));
    }
    result.row_count = result.rows.size();
    return result;
}

}  // namespace qv::reports
