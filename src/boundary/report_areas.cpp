/*
 * Maps a report query to the set of areas whose rows it reads, then tests that set against an
 * actor's grants. A constant table gives each source its own area and the fields that belong to
 * another; the lookups, the set builder and the access checks all draw on it. The read check tests
 * the source's area first and then the rest of the set. The change checks build on the read check,
 * and the stored-text variant parses its JSON and hands the query on to them.
 */
#include "boundary/report_areas.hpp"

#include <array>
#include <span>

#include "boundary/area_access.hpp"
#include "json/json.hpp"
#include "models/reports/report_query.hpp"

namespace qv::boundary {

namespace {

struct FieldArea {
    std::string_view field;
    Area area;
};

struct SourceAreas {
    std::string_view source;
    // A span does not own its entries, so the arrays it views need static storage and must be
    // declared above the table.
    Area rows;                        // the area of the source's own rows
    std::span<const FieldArea> fields;  // fields showing another area's rows
};

// A ledger line names its customer and vendor; the name is the party's row.
constexpr std::array<FieldArea, 2> kTransactionFields{{{"customer", Area::Sales}, {"vendor", Area::Purchasing}}};
// A project (job) is a books record; invoices and bills only name it.
constexpr std::array<FieldArea, 1> kDocumentProjectField{{{"project", Area::Books}}};
constexpr std::array<FieldArea, 1> kTimeEntryFields{{{"customer", Area::Sales}}};

// The one table of the sources' areas; every catalogue source is here.
constexpr std::array<SourceAreas, 6> kSourceAreas{{
    {"transactions", Area::Books, kTransactionFields},
    {"invoices", Area::Sales, kDocumentProjectField},
    {"bills", Area::Purchasing, kDocumentProjectField},
    {"time_entries", Area::Books, kTimeEntryFields},
    {"payroll", Area::Payroll, {}},
    {"employees", Area::Payroll, {}},
}};

// The pointer leads into the constant table, so it stays valid for the whole run; null means the
// key matched no row exactly.
const SourceAreas* find_source_areas(std::string_view key) {
    for (const auto& s : kSourceAreas)
        if (s.source == key) return &s;
    return nullptr;
}

std::optional<Area> field_area_of(const SourceAreas& s, std::string_view field) {
    for (const auto& f : s.fields)
        if (f.field == field) return f.area;
    return std::nullopt;
}

}  // namespace

std::optional<Area> report_source_area(std::string_view source_key) {
    if (const SourceAreas* s = find_source_areas(source_key)) return s->rows;
    return std::nullopt;
}

std::optional<Area> report_field_area(std::string_view source_key, std::string_view field_key) {
    if (const SourceAreas* s = find_source_areas(source_key)) return field_area_of(*s, field_key);
    return std::nullopt;
}

AreaSet report_query_areas(const models::ReportQuery& query) {
    const SourceAreas* s = find_source_areas(query.data_source);
    if (!s) return kNoAreas;
    // The source's own bit goes in first, so a field without an entry adds nothing and a known
    // source never gives an empty set.
    AreaSet areas = area_bit(s->rows);
    const auto add = [&](std::string_view field) {
        if (const auto a = field_area_of(*s, field)) areas |= area_bit(*a);
    };
    // The compiler ignores the plain columns as soon as the query groups.
    const bool grouped = !query.group_by.empty() || !query.aggregates.empty();
    // On invoices, a plain `project` column gives Sales and Books; once the query groups by
    // another field, that column is skipped and only Sales remains.
    if (grouped) {
        for (const auto& g : query.group_by) add(g);
        for (const auto& a : query.aggregates) add(a.field);
    } else {
        for (const auto& c : query.columns) add(c);
    }
    // Filters count in both modes: a condition on another area's field makes the result depend on
    // those rows even when the field is not shown.
    for (const auto& f : query.filters) add(f.field);
    return areas;
}

std::optional<BoundaryError> check_report_query_access(const SessionActor& actor, const models::ReportQuery& query) {
    const auto own = report_source_area(query.data_source);
    if (!own) return std::nullopt;  // the runner names the unknown source
    // Tested ahead of the loop so that the refusal names the source's area even when an earlier
    // area in enum order is unreadable too.
    if (auto refused = check_area_access(actor, *own, AreaUse::Read)) return refused;
    const AreaSet areas = report_query_areas(query);
    for (std::size_t i = 0; i < kAreaCount; ++i) {
        const auto area = static_cast<Area>(i);
        if (!has_area(areas, area)) continue;
        if (auto refused = check_area_access(actor, area, AreaUse::Read)) return refused;
    }
    return std::nullopt;
}

bool may_read_report_query(const SessionActor& actor, const models::ReportQuery& query) {
    return !check_report_query_access(actor, query).has_value();
}

bool changes_saved_report(std::string_view command) {
    return command == "save_custom_report" || command == "update_custom_report" || command == "delete_custom_report" ||
           command == "set_report_dashboard";
}

std::optional<BoundaryError> check_saved_report_change(const SessionActor& actor, const models::ReportQuery& query) {
    if (actor.is_local) return std::nullopt;
    const auto own = report_source_area(query.data_source);
    // The read check passes an unknown source, so this must come before it; below, `own` is
    // dereferenced.
    if (!own) return check_area_access(actor, Area::Books, AreaUse::Change);
    if (auto refused = check_report_query_access(actor, query)) return refused;
    const AreaSet areas = report_query_areas(query);
    // One writable area is enough: for transactions showing `customer`, the set is Books and
    // Sales, so an actor who reads both but writes only Sales may change the report.
    if ((areas & actor.write_areas) != kNoAreas) return std::nullopt;
    return check_area_access(actor, *own, AreaUse::Change);
}

std::optional<BoundaryError> check_saved_definition_change(const SessionActor& actor, std::string_view definition) {
    auto query = json::read_text<models::ReportQuery>(definition);
    if (!query) return check_area_access(actor, Area::Books, AreaUse::Change);
    return check_saved_report_change(actor, *query);
}

}  // namespace qv::boundary
