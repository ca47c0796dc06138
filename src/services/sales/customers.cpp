/*
 * Thin wrappers hand each read or plain store operation to the repository layer under the
 * connection lock, and three audited writers build on the same repository calls inside a
 * transaction. Inside it they use the connection handed to them, not the wrappers. A write starts
 * with the reference checks, then changes the row, then logs the change. validate_customer stands
 * apart: none of the writers calls it, so its name, e-mail and range rules hold only when the
 * caller ran it first.
 */
#include "services/sales/customers.hpp"

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "json/json.hpp"
#include "models/sales/customer.hpp"
#include "repositories/sales/party_choices.hpp"
#include "repositories/sales/customer_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"
#include "util/amount_limit.hpp"
#include "util/unicode_space.hpp"

namespace qv::sales {

namespace {

// Names the table for the audit rows and for the row snapshots taken around an update.
constexpr std::string_view kTable = "customers";

// Absent, empty and white-space-only text all count as no text, so a field left blank is treated
// like a missing one.
bool has_text(const std::optional<std::string>& s) { return s && !util::trim_unicode_space(*s).empty(); }

// One "@" with something before it and a "." somewhere after it.
bool plausible_email(std::string_view email) {
    const auto at = email.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view domain = email.substr(at + 1);
    return domain.find('@') == std::string_view::npos && domain.find('.') != std::string_view::npos;
}

// An absent field becomes JSON null while an empty string stays an empty string, so the audit row
// keeps the two apart.
json::Value optional_text(const std::optional<std::string>& s) { return s ? json::Value(*s) : json::Value(); }

// The customer's number unused by another customer and its tax rate an
// existing rate: else "Customer number {n} is already used" or
// "Tax rate {id} not found".
Status require_customer_refs(db::Connection& c, const models::Customer& customer) {
    // A blank number is not checked, so several customers can go without one. The customer's own
    // id goes along so that an edit which keeps its number is not refused because of its own row.
    if (has_text(customer.customer_number))
        if (auto r = db::require_unused(c, "customers", "customer_number", *customer.customer_number,
                                        "Customer number", customer.id);
            !r)
            return r;
    return db::require_row(c, "tax_rates", customer.tax_rate_id, "Tax rate");
}

}  // namespace

// The guard is destroyed only after the return value has been built, so the whole read happens
// under the lock. The other wrappers here rely on the same order.
Result<models::Customer> load_customer(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    return repo::load_customer(g.conn(), id);
}

Result<std::optional<std::int64_t>> find_customer_id_by_name(db::Database& db, std::string_view name) {
    auto g = db::lock_connection(db);
    return repo::find_customer_id_by_name(g.conn(), name);
}

Result<std::int64_t> insert_customer(db::Database& db, const models::Customer& customer) {
    auto g = db::lock_connection(db);
    return repo::insert_customer(g.conn(), customer);
}

Status update_customer_row(db::Database& db, const models::Customer& customer) {
    auto g = db::lock_connection(db);
    return repo::update_customer_row(g.conn(), customer);
}

Status update_customer_payment_terms(db::Database& db, std::int64_t customer_id, std::int32_t days) {
    auto g = db::lock_connection(db);
    return repo::update_customer_payment_terms(g.conn(), customer_id, days);
}

Status delete_customer_if_unused(db::Database& db, std::int64_t customer_id) {
    return db::with_transaction(db, [&](db::Connection& c) { return repo::delete_customer_if_unused(c, customer_id); });
}

Result<std::vector<models::PartyChoice>> search_customer_choices(db::Database& db, std::string_view text,
                                                                 std::int32_t limit, std::optional<std::int64_t> id,
                                                                 bool owing) {
    auto g = db::lock_connection(db);
    // An id takes precedence: text, limit and owing play no part then.
    if (id) return repo::customer_choice_of(g.conn(), *id);
    return repo::search_customer_choices(
        g.conn(), text, limit, owing ? repo::CustomerChoiceScope::ActiveOrOwing : repo::CustomerChoiceScope::Active);
}

Result<std::vector<models::CustomerListRow>> query_customer_list(db::Database& db,
                                                                 const models::CustomerFilter& filter) {
    auto g = db::lock_connection(db);
    return repo::query_customer_list(g.conn(), filter);
}

std::optional<std::string> validate_customer(const models::Customer& c) {
    if (!has_text(c.company_name) && !has_text(c.first_name) && !has_text(c.last_name))
        return format_app_error(AppError::validation("Customer must have a company name, first name, or last name"));
    if (has_text(c.email) && !plausible_email(util::trim_unicode_space(*c.email)))
        return format_app_error(AppError::validation("Email is not a valid email address"));
    // Zero is accepted, here and for the payment terms.
    if (c.credit_limit && *c.credit_limit < 0)
        return format_app_error(AppError::validation("Credit limit cannot be negative"));
    if (c.credit_limit)
        if (auto r = check_amount_limit(*c.credit_limit, "Credit limit"); !r) return format_app_error(r.error());
    if (c.payment_terms && *c.payment_terms < 0)
        return format_app_error(AppError::validation("Payment terms cannot be negative"));
    return std::nullopt;
}

// Serves the insert and delete audit rows; an update logs snapshots of the stored row instead.
std::string customer_audit_values(const models::Customer& c) {
    json::Value v = json::Value::object();
    v.set("company_name", optional_text(c.company_name));
    v.set("email", optional_text(c.email));
    return json::write(v);
}

Result<models::Customer> add_customer(db::Database& db, const models::Customer& customer) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Customer> {
        if (auto r = require_customer_refs(c, customer); !r) return fail(r.error());
        auto id = repo::insert_customer(c, customer);
        if (!id) return fail(id.error());
        (void)ledger::write_audit_log(db, kTable, *id, ledger::kAuditInsert, std::nullopt,
                                      customer_audit_values(customer));
        // The answer is the stored row, not the argument: the store trims names, and the id is
        // new.
        return repo::load_customer(c, *id);
    });
}

Result<models::Customer> change_customer(db::Database& db, const models::Customer& customer) {
    if (!customer.id) return fail(AppError::validation("Customer ID required"));
    const std::int64_t id = *customer.id;
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Customer> {
        auto before = repo::load_customer(c, id);
        // Only a missing row ends the change here. A row that fails to load for another reason may
        // still be overwritten, but the read-back at the end must then succeed.
        if (!before && before.error().kind() == AppError::Kind::NotFound) return fail(before.error());
        if (auto r = require_customer_refs(c, customer); !r) return fail(r.error());
        // A stored row that cannot be read is overwritten; its audit keeps empty old values.
        const auto stored = ledger::read_row_values(c, kTable, id);
        if (auto u = repo::update_customer_row(c, customer); !u) return fail(u.error());
        // Both sides of the audit come from the table, so the update has to stand between the two
        // snapshots.
        ledger::audit_row_update(db, kTable, id, stored, ledger::read_row_values(c, kTable, id));
        return repo::load_customer(c, id);
    });
}

Status remove_customer(db::Database& db, std::int64_t customer_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        if (auto r = db::require_row(c, "customers", customer_id, "Customer"); !r) return r;
        // Loaded ahead of the delete, since the audit row's old values cannot be read afterwards.
        auto before = repo::load_customer(c, customer_id);
        if (!before) {
            if (before.error().kind() == AppError::Kind::NotFound) return {};
            // A row that cannot be read still goes; its audit keeps empty old values.
        }
        // The refusal of a customer still in use returns here, before an audit row is written.
        if (auto d = repo::delete_customer_if_unused(c, customer_id); !d) return d;
        (void)ledger::write_audit_log(db, kTable, customer_id, ledger::kAuditDelete,
                                      before ? customer_audit_values(*before) : std::string(), std::nullopt);
        return {};
    });
}

}  // namespace qv::sales
