// Which areas' rows the report builder answers. Each source belongs to the
// area of its own rows (invoices sales, bills purchasing, paychecks and
// employees payroll, journal lines and time entries books); a field that
// shows another area's rows (a customer's name on a ledger line, a project's
// on an invoice) belongs to that area. A query needs the reading grant of
// its source's area and of every field it names, so a report never answers
// what the area's own commands would refuse, nor refuses a user the rows of
// their own area. The session lets the report builder's commands through to
// any signed-in user; these checks decide.
#pragma once

#include <optional>
#include <string_view>

#include "boundary/errors.hpp"
#include "boundary/session_actor.hpp"

namespace qv::models {
struct ReportQuery;
}

namespace qv::boundary {

// The area of the rows of the source keyed `source_key` (compared exactly);
// none for a key the catalogue does not hold (the runner refuses it in words).
std::optional<Area> report_source_area(std::string_view source_key);

// The area of a field of that source when the field shows another area's
// rows; none when it shows the source's own (or is no field of it).
std::optional<Area> report_field_area(std::string_view source_key, std::string_view field_key);

// Every area the query reads: its source's, and those of the fields it uses
// (the columns in plain mode, the groupings and aggregates in grouped mode,
// the filters in both). Empty for an unknown source.
AreaSet report_query_areas(const models::ReportQuery& query);

// Passes (nothing) or `not_permitted` "You don't have access to {area}."
// naming the source's area when it is not readable, else the first other
// area (in area order) the query reads and the actor may not. An actor with
// is_local passes.
std::optional<BoundaryError> check_report_query_access(const SessionActor& actor, const models::ReportQuery& query);

// Whether every area of the query is readable by the actor.
bool may_read_report_query(const SessionActor& actor, const models::ReportQuery& query);

// Whether `command` changes a saved report: its save, update, delete and
// dashboard pin. The session lets them through to any signed-in user (the
// maintenance gate still applies); the handler decides by the report's query.
bool changes_saved_report(std::string_view command);

// Passes (nothing) or `not_permitted`: changing a saved report of `query`
// needs the reading grant of every area the query reads (the refusal of
// check_report_query_access) and the change grant of one of them, else "You
// can look at {area}, but not change it." naming the source's area. An
// actor with is_local passes.
std::optional<BoundaryError> check_saved_report_change(const SessionActor& actor, const models::ReportQuery& query);

// The same for a definition as stored (a query's JSON text); one that does
// not read as a query, or names no source the catalogue holds, needs the
// change grant of books.
std::optional<BoundaryError> check_saved_definition_change(const SessionActor& actor, std::string_view definition);

}  // namespace qv::boundary
