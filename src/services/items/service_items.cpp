/*
 * Checks, stores, lists and deletes services, with SQL on the shared connection. The field checks
 * need no database, and the record functions do not call them, so a caller runs them first. Each
 * record function opens a transaction, checks the rows involved, calls the matching plain row
 * function and writes an audit row. Create and update then read the service back. The row
 * functions take the database and open their own transaction or lock, so they work alone and also
 * nested inside a record function.
 */
#include "services/items/service_items.hpp"

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "models/items/service.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "repositories/items/item_rows.hpp"
#include "repositories/ledger/currency_location_service_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"

namespace qv::items {

namespace {

AppError service_db_error(const DbError& e) { return AppError::from_sqlite(e); }

std::string service_not_found_text(std::int64_t id) { return "Service " + std::to_string(id) + " not found"; }

// An absent text becomes JSON null while an empty one stays "", so the audit row keeps the two
// apart.
json::Value service_text_or_null(const std::optional<std::string>& t) { return t ? json::Value(*t) : json::Value(nullptr); }

// Describes the record it is handed: create passes the submitted service, delete the row as it was
// stored.
std::string audit_values(const models::Service& s) {
    json::Value v = json::Value::object();
    v.set("code", service_text_or_null(s.code));
    v.set("name", json::Value(s.name));
    return json::write(v);
}

// Takes the connection rather than the database, so a caller inside a transaction reads its own
// uncommitted writes.
Result<models::Service> stored_service(db::Connection& c, std::int64_t id) {
    return rows::found_or(repo::find_service_row(c, id), service_not_found_text(id));
}

// Four is a minimum width: 7 gives SVC-0007, and 12345 widens to SVC-12345 instead of being cut.
std::string service_code(std::int64_t n) { return fmt::format("SVC-{:04d}", n); }

// The first generated code from MAX(id) + 1 upward that no service carries.
Result<std::string> free_service_code(db::Connection& c) {
    // COALESCE turns the NULL that MAX gives on an empty table into 0, so the first candidate is
    // then SVC-0001. The number is only a starting point; the id the row later receives is not
    // tied to it.
    auto next = c.query_row("SELECT COALESCE(MAX(id), 0) + 1 FROM services",
                            [](db::Stmt& st) { return st.get_int64(0); });
    if (!next) return fail(service_db_error(next.error()));
    // With 6 as the highest id and SVC-0007 already typed on another service, the first probe
    // finds it taken and the second returns SVC-0008.
    for (std::int64_t n = *next;; ++n) {
        const std::string code = service_code(n);
        auto taken = c.query_optional("SELECT 1 FROM services WHERE code = ?1",
                                      [](db::Stmt& st) { return st.get_int64(0); }, code);
        // The outer result is the query's success, the inner one whether a row came back. Only a
        // query that succeeded without a row means the code is free.
        if (!taken) return fail(service_db_error(taken.error()));
        if (!*taken) return code;
    }
}

// The service's code unused by another service and the rows it names found:
// "Service code SVC-1 is already used", "Income account 9 not found".
Status require_service_rows(db::Connection& c, const models::Service& s) {
    // An absent or empty code is not compared, so several services without one do not collide.
    // Passing s.id lets a service keep its own code on update.
    if (s.code && !s.code->empty())
        if (auto r = db::require_unused(c, "services", "code", *s.code, "Service code", s.id); !r) return r;
    return db::require_rows(c, {{"accounts", s.income_account_id, "Income account"},
                                {"tax_rates", s.tax_rate_id, "Tax rate"}});
}

}  // namespace

Status check_service_fields(const models::Service& service) {
    if (auto r = require_non_empty(service.name, "Service name"); !r) return r;
    if (service.default_price < 0) return fail(AppError::validation("Default price cannot be negative"));
    return check_amount_limit(service.default_price, "Default price");
}

// Only turns the error into text; the rules stay in check_service_fields, so both entry points
// refuse the same records.
std::optional<std::string> validate_service(const models::Service& service) {
    if (auto r = check_service_fields(service); !r) return format_app_error(r.error());
    return std::nullopt;
}

Result<models::Service> load_service(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return stored_service(g.conn(), id);
}

Result<std::optional<models::Service>> load_service_by_code(db::Database& db, std::string_view code) {
    auto g = db::lock_connection(db);
    return rows::mapped(repo::find_service_row_by_code(g.conn(), code));
}

Result<std::int64_t> insert_service(db::Database& db, const models::Service& s) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        std::string code;
        if (s.code && !s.code->empty()) {
            code = *s.code;
        } else {
            auto generated = free_service_code(c);
            if (!generated) return fail(generated.error());
            code = std::move(*generated);
        }
        auto r = c.execute(
            "INSERT INTO services (code, name, description, default_price, income_account_id, tax_rate_id, "
            "is_taxable, is_active) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            code, s.name, s.description, s.default_price, s.income_account_id, s.tax_rate_id, s.is_taxable,
            s.is_active);
        if (!r) return fail(service_db_error(r.error()));
        // Has to follow the insert directly: SQLite reports the latest insert on the connection,
        // and a later one, such as an audit row, would replace the value.
        return c.last_insert_rowid();
    });
}

Status update_service_row(db::Database& db, const models::Service& s) {
    if (!s.id) return fail(AppError::validation("Service ID required"));
    auto g = db::lock_connection(db);
    // The number of changed rows is not looked at, which is why an unknown id succeeds here;
    // update_service_record reads the row first to refuse it.
    auto r = g->execute(
        "UPDATE services SET code = ?1, name = ?2, description = ?3, default_price = ?4, income_account_id = ?5, "
        "tax_rate_id = ?6, is_taxable = ?7, is_active = ?8, updated_at = datetime('now') WHERE id = ?9",
        s.code, s.name, s.description, s.default_price, s.income_account_id, s.tax_rate_id, s.is_taxable, s.is_active,
        *s.id);
    if (!r) return fail(service_db_error(r.error()));
    return {};
}

Status delete_service_row(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        return db::delete_row(c, "services", id, "Service");
    });
}

Result<std::vector<models::ServiceSummary>> list_service_summaries(db::Database& db,
                                                                   const models::ServiceFilter& filter) {
    repo::ServiceListQuery q;
    q.search = filter.search;
    q.is_active = filter.is_active;
    q.page = filter.page;
    q.per_page = filter.per_page;
    auto g = db::lock_connection(db);
    return repo::list_services(g.conn(), q);
}

Result<models::Service> create_service_record(db::Database& db, const models::Service& service) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Service> {
        // Runs before the insert so that a duplicate code or an unknown account is refused in
        // plain words rather than as a database error.
        if (auto r = require_service_rows(c, service); !r) return fail(r.error());
        auto id = insert_service(db, service);
        if (!id) return fail(id.error());
        (void)ledger::write_audit_log(db, "services", *id, ledger::kAuditInsert, std::nullopt, audit_values(service));
        // Reads the row instead of returning the argument, because the code may have been
        // generated and the id is new.
        return stored_service(c, *id);
    });
}

Result<models::Service> update_service_record(db::Database& db, const models::Service& service) {
    if (!service.id) return fail(AppError::validation("Service ID required"));
    const std::int64_t id = *service.id;
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Service> {
        // Serves only as the check that the row exists and can be read; the audit takes its old
        // values from read_row_values below.
        auto before = stored_service(c, id);
        if (!before) return fail(before.error());
        if (auto r = require_service_rows(c, service); !r) return fail(r.error());
        // The old values must be taken before the overwrite, since the same call afterwards
        // supplies the new ones.
        const auto stored = ledger::read_row_values(c, "services", id);
        if (auto u = update_service_row(db, service); !u) return fail(u.error());
        ledger::audit_row_update(db, "services", id, stored, ledger::read_row_values(c, "services", id));
        return stored_service(c, id);
    });
}

Status delete_service_record(db::Database& db, std::int64_t id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto r = db::require_row(c, "services", id, "Service"); !r) return r;
        // A row that cannot be read is still deleted, audited with the empty
        // text as old values.
        auto before = repo::find_service_row(c, id);
        if (before && !*before) return {};
        // The read may have failed on one damaged column or on the database itself. SELECT 1 reads
        // no column of the service, so it still finds a row whose contents cannot be mapped, and
        // the delete can go on.
        if (!before) {
            auto exists = c.query_optional("SELECT 1 FROM services WHERE id = ?1",
                                           [](db::Stmt& st) { return st.get_int64(0); }, id);
            if (!exists) return fail(service_db_error(exists.error()));
            if (!*exists) return {};
        }
        // Comes before the audit write so that a refused delete, as for a service in use, leaves
        // no DELETE entry. The old values were read above because the row is gone after this.
        if (auto d = delete_service_row(db, id); !d) return d;
        (void)ledger::write_audit_log(db, "services", id, ledger::kAuditDelete,
                                      before ? audit_values(**before) : std::string(), std::nullopt);
        return {};
    });
}

}  // namespace qv::items
