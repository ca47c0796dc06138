/*
 * Reads and writes vehicles and per-mile rates on the connection the caller passes in. Lists grow
 * a BuiltQuery condition by condition and map its rows with the readers of mileage_rows.cpp, while
 * single rows go through query_optional. The two SELECT heads fix the column positions those
 * readers count on, so a head and its reader change together. Inserts take the new id from the
 * connection straight after the statement, which is right only while the caller keeps the lock.
 */
#include "repositories/mileage/vehicle_rows.hpp"

#include <optional>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "repositories/mileage/mileage_rows.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// read_vehicle_row reads these by position, 0 for id up to 10 for row_version; a new column
// belongs at the end.
constexpr std::string_view kVehicleRowsSelect =
    "SELECT id, name, description, year, make, model, license_plate, odometer_start, is_active, created_at, "
    "row_version FROM vehicles";
constexpr std::string_view kMileageRateRowsSelect =
    "SELECT id, effective_date, rate_per_mile, rate_type, notes, created_at FROM mileage_rates";

// Widens both numbers to the 64-bit type pagination_clause takes and keeps an absent one absent,
// so a missing page does not turn into page 0.
std::string vehicle_rows_paging(const std::optional<std::int32_t>& page, const std::optional<std::int32_t>& per_page) {
    return rows::pagination_clause(page ? std::optional<std::int64_t>(*page) : std::nullopt,
                                   per_page ? std::optional<std::int64_t>(*per_page) : std::nullopt);
}

}  // namespace

Result<std::vector<models::Vehicle>> list_vehicles(db::Connection& conn, const models::VehicleFilter& filter) {
    // The always-true condition lets each later one start with AND, whichever filters are set.
    rows::BuiltQuery q(std::string(kVehicleRowsSelect) + " WHERE 1=1");
    // Tests whether the filter is set, not its value: a filter of false lists the inactive
    // vehicles, an absent one lists both kinds.
    if (filter.is_active) q.add(" AND is_active = ?", std::int64_t{*filter.is_active ? 1 : 0});
    if (filter.search) {
        const std::string pattern = rows::contains_pattern(*filter.search);
        // Each add binds one value, so the pattern is added four times: with is_active set it
        // takes ?2 to ?5, alone ?1 to ?4. The brackets matter because AND binds tighter than OR;
        // without them an inactive vehicle with a matching make would pass the is_active
        // condition.
        q.add(" AND (name LIKE ?", pattern);
        q.add(" OR make LIKE ?", pattern);
        q.add(" OR model LIKE ?", pattern);
        q.add(" OR license_plate LIKE ?", pattern);
        q.append(")");
    }
    q.append(" ORDER BY name");
    q.append(vehicle_rows_paging(filter.page, filter.per_page));
    return rows::mapped(q.query_all(conn, read_vehicle_row));
}

Result<models::Vehicle> load_vehicle(db::Connection& conn, std::int64_t id) {
    auto row = conn.query_optional(std::string(kVehicleRowsSelect) + " WHERE id = ?1", read_vehicle_row, id);
    // A database error and a missing row end in the same answer, so the caller cannot tell them
    // apart.
    if (!row || !*row) return fail(AppError::not_found("Vehicle " + std::to_string(id) + " not found"));
    return std::move(**row);
}

Result<std::int64_t> insert_vehicle(db::Connection& conn, const models::Vehicle& v) {
    // The flag is stored as 1 or 0 because read_vehicle_row takes only 1 as true.
    auto r = conn.execute(
        "INSERT INTO vehicles (name, description, year, make, model, license_plate, odometer_start, is_active) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        v.name, v.description, v.year, v.make, v.model, v.license_plate, v.odometer_start, v.is_active ? 1 : 0);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return conn.last_insert_rowid();
}

Status update_vehicle_row(db::Connection& conn, const models::Vehicle& v) {
    // Asks whether an id is present, not whether it is positive: 0 passes and then simply has to
    // match a row.
    if (!v.id) return fail(AppError::validation("Vehicle ID required"));
    return rows::written(conn.execute(
        "UPDATE vehicles SET name = ?1, description = ?2, year = ?3, make = ?4, model = ?5, license_plate = ?6, "
        "odometer_start = ?7, is_active = ?8 WHERE id = ?9",
        v.name, v.description, v.year, v.make, v.model, v.license_plate, v.odometer_start, v.is_active ? 1 : 0,
        *v.id));
}

Status delete_vehicle_row(db::Connection& conn, std::int64_t id) {
    return rows::written(conn.execute("DELETE FROM vehicles WHERE id = ?1", id));
}

Result<std::int64_t> count_vehicle_trips(db::Connection& conn, std::int64_t id) {
    // COUNT(*) yields one row even when nothing matches, so a vehicle without trips gives 0 rather
    // than a missing row.
    return rows::mapped(conn.query_row("SELECT COUNT(*) FROM mileage_entries WHERE vehicle_id = ?1",
                                       [](const db::Stmt& st) { return rows::read_integer(st, 0); }, id));
}

Result<std::vector<models::MileageRate>> list_mileage_rates(db::Connection& conn,
                                                            const models::MileageRateFilter& filter) {
    rows::BuiltQuery q(std::string(kMileageRateRowsSelect) + " WHERE 1=1");
    if (filter.rate_type) q.add(" AND rate_type = ?", *filter.rate_type);
    if (filter.effective_after) q.add(" AND effective_date >= ?", *filter.effective_after);
    q.append(" ORDER BY effective_date DESC");
    q.append(vehicle_rows_paging(filter.page, filter.per_page));
    return rows::mapped(q.query_all(conn, read_mileage_rate_row));
}

Result<models::MileageRate> load_mileage_rate(db::Connection& conn, std::int64_t id) {
    auto row = conn.query_optional(std::string(kMileageRateRowsSelect) + " WHERE id = ?1", read_mileage_rate_row, id);
    if (!row || !*row) return fail(AppError::not_found("Mileage rate " + std::to_string(id) + " not found"));
    return std::move(**row);
}

Result<models::MileageRate> load_mileage_rate_for_date(db::Connection& conn, std::string_view date) {
    // Dates in this form sort as text in calendar order. With rates from 2024-01-01 and
    // 2024-07-01, a trip on 2024-06-30 gets the January rate and one on 2024-07-01 the July rate;
    // a trip in 2023 finds none.
    auto row = conn.query_optional(std::string(kMileageRateRowsSelect) +
                                       " WHERE effective_date <= ?1 ORDER BY effective_date DESC, id DESC LIMIT 1",
                                   read_mileage_rate_row, std::string(date));
    if (!row || !*row) return fail(AppError::not_found("No mileage rate found for the given date"));
    return std::move(**row);
}

Result<std::int64_t> insert_mileage_rate(db::Connection& conn, const models::MileageRate& rate) {
    auto r = conn.execute(
        "INSERT INTO mileage_rates (effective_date, rate_per_mile, rate_type, notes) VALUES (?1, ?2, ?3, ?4)",
        rate.effective_date, rate.rate_per_mile, std::string(mileage_rate_type_text(rate.rate_type)), rate.notes);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return conn.last_insert_rowid();
}

Status update_mileage_rate_row(db::Connection& conn, const models::MileageRate& rate) {
    if (!rate.id) return fail(AppError::validation("Mileage rate ID required"));
    // Writes the word of the enumeration, not the text once read: a row with an unknown rate type
    // loads as standard and is stored as "standard" after an update.
    return rows::written(conn.execute(
        "UPDATE mileage_rates SET effective_date = ?1, rate_per_mile = ?2, rate_type = ?3, notes = ?4 WHERE id = ?5",
        rate.effective_date, rate.rate_per_mile, std::string(mileage_rate_type_text(rate.rate_type)), rate.notes,
        *rate.id));
}

Status delete_mileage_rate_row(db::Connection& conn, std::int64_t id) {
    return rows::written(conn.execute("DELETE FROM mileage_rates WHERE id = ?1", id));
}

}  // namespace qv::repo
