/*
 * Maps the report query and its parts to JSON. Filters and sorts are read as elements of
 * ReportQuery's lists, and RunReportArgs wraps the whole query under one key. Operators and
 * directions go by the names listed here.
 */
#include "models/reports/report_query.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_ENUM(ReportFilterOp, {Self::Eq, "eq"}, {Self::Ne, "ne"}, {Self::Gt, "gt"}, {Self::Lt, "lt"},
             {Self::Gte, "gte"}, {Self::Lte, "lte"}, {Self::Contains, "contains"},
             {Self::StartsWith, "starts_with"});

QV_JSON_ENUM(ReportSortDir, {Self::Asc, "asc"}, {Self::Desc, "desc"});

QV_JSON_RECORD(ReportFilter, field("field", &Self::field), field("op", &Self::op), field("value", &Self::value));

QV_JSON_RECORD(ReportSort, field("column", &Self::column), field("dir", &Self::dir));

// The field order is also the array form's order, so moving a field changes what a position means.
// Given data_source alone, the five lists stay empty and both dates and the limit stay absent.
QV_JSON_RECORD(ReportQuery,
               field("data_source", &Self::data_source),
               field("columns", &Self::columns, defaulted),
               field("filters", &Self::filters, defaulted),
               field("group_by", &Self::group_by, defaulted),
               field("aggregates", &Self::aggregates, defaulted),
               field("sorts", &Self::sorts, defaulted),
               field("start_date", &Self::start_date, defaulted),
               field("end_date", &Self::end_date, defaulted),
               field("limit", &Self::limit, defaulted));

QV_JSON_RECORD(RunReportArgs, field("query", &Self::query));

}  // namespace qv::models
