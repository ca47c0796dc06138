// The report builder's catalogue: the six data sources with their fields,
// fixed in the program. A document's money fields are home dollars, each
// document's amount at its rate rounded to cents as posted, so sums across
// currencies are sums of dollars; the same amount in the document's own
// currency stands beside it as a number field named so (not summed), with
// the document's currency code. The FROM texts, base conditions and field
// expressions here are the only SQL texts a report statement is made of
// (besides fixed keywords, "?" markers and numbers the compiler makes); keys
// that come with a query are only ever compared with the keys here.
//
// Free of std::expected so that the fuzz target (built with clang) can use it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "models/reports/report_builder.hpp"

namespace qv::reports {

struct ReportField {
    std::string_view key;
    std::string_view label;
    std::string_view expression;  // SQL over the aliases of its source's FROM text
    models::ReportFieldKind kind = models::ReportFieldKind::Text;
    bool filterable = true;
    bool groupable = false;
    bool aggregatable = false;
};

struct ReportDataSource {
    std::string_view key;
    std::string_view label;
    std::string_view description;
    std::string_view from;            // placed after FROM: main table, alias, joins
    std::string_view date_field;      // key of the field the date range applies to
    std::string_view base_condition;  // always in the WHERE clause; may be empty
    std::span<const ReportField> fields;
    // Keeps to what is on the books (invoices and bills not voided, paychecks
    // paid on processed runs: no drafts, no voided paychecks); in the WHERE
    // clause unless a filter names the source's field keyed "status" (asking
    // for voids, drafts, or a status by name). May be empty.
    std::string_view unvoided_condition = {};
};

// The six sources in catalogue order.
std::span<const ReportDataSource> report_sources();

// The source whose key equals `key` exactly (case matters), or null.
const ReportDataSource* find_source_by_key(std::string_view key);
// The field of `source` whose key equals `key` exactly, or null.
const ReportField* find_field_by_key(const ReportDataSource& source, std::string_view key);

// "customers" for a field keyed `customer`, "vendors" for `vendor`, else empty.
std::string_view report_field_lookup(std::string_view field_key);

// The catalogue as the front end sees it (no SQL texts): the reply of
// get_report_builder_schema. Reads no database, cannot fail.
std::vector<models::ReportBuilderSource> report_builder_schema();
inline std::vector<models::ReportBuilderSource> report_data_source_catalog() { return report_builder_schema(); }

}  // namespace qv::reports
