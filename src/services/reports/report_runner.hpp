// Running report builder queries on the open company: the compiler
// (report_compiler.hpp) makes the statement, this runs it under the
// connection lock and turns the rows into JSON values. Nothing is written.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/reports/report_builder.hpp"
#include "models/reports/report_query.hpp"

namespace qv::db {
class Database;
}

namespace qv::reports {

struct ReportDataSource;
struct ReportField;

// The catalogue source keyed `key`, else Validation "Unknown data source '{key}'".
Result<const ReportDataSource*> find_report_source(std::string_view key);
// The field of `source` keyed `key`, else Validation "Unknown field '{key}'".
Result<const ReportField*> find_report_field(const ReportDataSource& source, std::string_view key);

// Compiles and runs `query`. Failures: the compiler's validation messages;
// Database "the report query is not a single read-only statement" when the
// compiled text is not exactly one read-only statement (a guard against a
// catalogue mistake, never reached by user input); the database's own error
// for a failure to prepare, bind or step (no partial result). At most L + 1
// rows are read; more than L rows gives the first L with `truncated` true.
Result<models::ReportResult> run_report_query(db::Database& db, const models::ReportQuery& query);

}  // namespace qv::reports
