/*
 * Binds the comparative statement records to their JSON keys; the figures arrive already computed,
 * and a report nests sections, which nest lines, each level through its own binding.
 */
#include "models/reports/comparative_report.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(ComparativeColumn, field("label", &Self::label), field("start", &Self::start), field("end", &Self::end));

QV_JSON_RECORD(ComparativeLine,
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("values", &Self::values, money),
               field("total", &Self::total, money));

QV_JSON_RECORD(ComparativeSection,
               field("key", &Self::key),
               field("title", &Self::title),
               field("lines", &Self::lines),
               field("totals", &Self::totals, money));

QV_JSON_RECORD(ComparativeReport,
               field("columns", &Self::columns),
               field("sections", &Self::sections),
               field("subtotals", &Self::subtotals, money),
               field("basis", &Self::basis),
               field("class_id", &Self::class_id));

// The order of the fields is also the order of the array form, so years_back and basis, which a
// caller may leave off, have to stay behind as_of_date.
QV_JSON_RECORD(ComparativeBsArgs,
               field("as_of_date", &Self::as_of_date),
               field("years_back", &Self::years_back, defaulted),
               field("basis", &Self::basis, defaulted));

}  // namespace qv::models
