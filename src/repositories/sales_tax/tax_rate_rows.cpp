/*
 * Maps tax_rates rows to models and writes models back to the table. The active listing passes
 * each row through read_tax_rate_row with one shared column lookup, and goes through the run memo
 * when the connection has one. The row version is read with the other columns, but neither the
 * insert nor the update sets it.
 */
#include "repositories/sales_tax/tax_rate_rows.hpp"

#include <string_view>
#include <utility>

#include "db/connection.hpp"
#include "db/run_lookups.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

namespace {

// The order is the contract with read_tax_rate_row, which picks columns by position in this list:
// "rate" is third, so it is read through cols[2]. Inserting a name in the middle shifts every
// later index; a new one belongs at the end.
constexpr std::string_view kTaxRateNames[] = {
    "id", "name", "rate", "description", "is_default", "is_active", "created_at", "updated_at", "jurisdiction_id", "row_version",
};

}  // namespace

TaxRateColumns::TaxRateColumns() : rows::ColumnLookup(kTaxRateNames) {}

DbResult<models::TaxRate> read_tax_rate_row(const db::Stmt& st, TaxRateColumns& cols) {
    cols.resolve(st);
    rows::RowReader r(st);
    models::TaxRate t;
    t.id = r.integer(cols[0]);
    t.name = r.text(cols[1]);
    t.rate = r.real(cols[2]);
    t.description = r.opt_text(cols[3]);
    t.is_default = r.int32_is_one(cols[4]);
    t.is_active = r.int32_is_one(cols[5]);
    t.created_at = r.opt_text(cols[6]);
    t.updated_at = r.opt_text(cols[7]);
    t.jurisdiction_id = r.opt_integer(cols[8]);
    t.row_version = r.opt_integer(cols[9]);
    // The field reads above hand back plain values, so a failed read can only become an error
    // result here.
    return r.finish(std::move(t));
}

namespace {

// The question's tag for the run memo: the active rates as listed.
constexpr char kActiveRatesQuestion = 0;

}  // namespace

Result<std::vector<models::TaxRate>> list_active_tax_rates(db::Connection& conn) {
    // A bulk run saving thousands of taxed documents lists the rates once,
    // again only after a change of any rate.
    using Rates = std::vector<models::TaxRate>;
    db::RunLookups* memo = db::run_lookups(conn);
    if (memo)
        if (const Rates* known = memo->find_held<Rates>(&kActiveRatesQuestion)) return *known;
    // Declared outside the row callback so that all rows of the query share one lookup.
    TaxRateColumns cols;
    auto listed = rows::mapped(conn.query_all("SELECT * FROM tax_rates WHERE is_active = 1 ORDER BY name",
                                              [&](db::Stmt& st) { return read_tax_rate_row(st, cols); }));
    // Only a successful listing is remembered; after a failure the next call queries again.
    if (listed && memo) memo->remember_held(&kActiveRatesQuestion, *listed, {{"tax_rates", std::nullopt}});
    return listed;
}

Result<std::int64_t> insert_tax_rate(db::Connection& conn, const models::TaxRate& rate) {
    auto r = conn.execute(
        "INSERT INTO tax_rates (name, rate, description, is_default, is_active, jurisdiction_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        rate.name, rate.rate, rate.description, rate.is_default, rate.is_active, rate.jurisdiction_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    // SQLite keeps this id per connection, so no other insert may run on the connection between
    // the statement and this read.
    return conn.last_insert_rowid();
}

Status update_tax_rate_row(db::Connection& conn, const models::TaxRate& rate) {
    // Must come before the statement, whose last argument dereferences the id.
    if (!rate.id) return fail(AppError::validation("Tax rate ID required"));
    return rows::written(conn.execute(
        "UPDATE tax_rates SET name = ?1, rate = ?2, description = ?3, is_default = ?4, is_active = ?5, "
        "jurisdiction_id = ?6, updated_at = datetime('now') WHERE id = ?7",
        rate.name, rate.rate, rate.description, rate.is_default, rate.is_active, rate.jurisdiction_id, *rate.id));
}

// Rows already at 0 are left unwritten: with rates 2 and 3 both default and keep_id 3, only rate 2
// changes. The kept rate is not made default here.
Status clear_other_default_tax_rates(db::Connection& conn, std::int64_t keep_id) {
    return rows::written(
        conn.execute("UPDATE tax_rates SET is_default = 0 WHERE id != ?1 AND is_default != 0", keep_id));
}

}  // namespace qv::repo
