/*
 * Keeps a row's side records in step once a remote write has been stored. Creates and updates both
 * begin with stamp_or_report; an update then continues through record_remote_change, which is also
 * where deletes enter directly. The stamp goes first because it alters the row, so a client that
 * reloads on the notice finds the final author and version. kAuthorColumnTables is the one list
 * behind it all: it decides which tables can be stamped and which replies get a fresh row_version.
 */
#include "boundary/bookkeeping.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "db/connection.hpp"
#include "services/audit/row_audit.hpp"

namespace qv::boundary {

namespace {

// Also the gate for building SQL: a table name is joined into statement text below only after it
// was found here. A new entry needs id, created_by, updated_by and row_version columns, and a
// larger array size: too many names for the size do not compile, too few leave empty entries.
constexpr std::array<std::string_view, 42> kAuthorColumnTables = {
    "accounts",          "bank_accounts",   "bank_transactions",
    "bills",             "bill_line_items", "bill_payments",
    "budgets",           "budget_items",    "classes",
    "locations",         "customers",       "customer_contacts",
    "customer_credits",  "employees",       "estimates",
    "estimate_line_items", "exchange_rates", "invoices",
    "invoice_line_items", "payments",       "journal_entries",
    "journal_entry_lines", "mileage_entries", "pay_runs",
    "payroll_items",     "products",        "product_categories",
    "projects",          "purchase_orders", "purchase_order_line_items",
    "recurring_invoices", "sales_orders",   "sales_order_line_items",
    "saved_reports",     "services",        "tax_jurisdictions",
    "tax_rates",         "time_entries",    "vehicles",
    "vendors",           "vendor_credits",  "recurring_bills",
};

// The stamp of a committed write; a failure is reported on standard error
// and the bookkeeping goes on.
void stamp_or_report(const SessionActor& actor, db::Database& db, std::string_view table, std::int64_t id,
                     bool created) {
    if (auto r = stamp_row_author(actor, db, table, id, created); !r) {
        // A string_view need not end in a null character, so its length is passed as the
        // precision.
        std::fprintf(stderr, "Could not stamp the author of %.*s row %lld: %s\n", static_cast<int>(table.size()),
                     table.data(), static_cast<long long>(id), r.error().message.c_str());
    }
}

// Leases of the actor on `table` released, each announced after row_changed.
void free_actor_leases(const SessionActor& actor, db::Database& db, std::string_view table) {
    const std::string name(table);
    const auto ids = release_session_leases(actor, db, name);
    // Release comes first, so each record_freed names a lease that is already gone.
    announce_freed_records(boundary::news_log(db), name, ids);
}

}  // namespace

std::span<const std::string_view> author_column_tables() { return kAuthorColumnTables; }

bool has_author_columns(std::string_view table) {
    return std::find(kAuthorColumnTables.begin(), kAuthorColumnTables.end(), table) != kAuthorColumnTables.end();
}

std::expected<void, BoundaryError> stamp_row_author(const SessionActor& actor, db::Database& db,
                                                    std::string_view table, std::int64_t id, bool created) {
    if (!has_author_columns(table)) {
        return std::unexpected(boundary_error(std::string(codes::kInternal),
                                              "'" + std::string(table) + "' has no author columns."));
    }
    // ?1 is bound once and fills both columns on a create; an update leaves created_by as it was.
    const std::string sql = created ? "UPDATE " + std::string(table) + " SET created_by = ?1, updated_by = ?1 WHERE id = ?2"
                                    : "UPDATE " + std::string(table) + " SET updated_by = ?1 WHERE id = ?2";
    auto g = db::lock_connection(db);
    if (auto r = g->execute(sql, actor.display_name, id); !r) {
        return std::unexpected(boundary_error(std::string(codes::kInternal), r.error().message));
    }
    return {};
}

void record_remote_create(const SessionActor& actor, db::Database& db, std::string_view table, std::int64_t id) {
    stamp_or_report(actor, db, table, id, true);
    ledger::audit_row_change(db, table, id, true);
    announce_row_change(db, table, id);
}

void record_remote_update(const SessionActor& actor, db::Database& db, std::string_view table, std::int64_t id) {
    stamp_or_report(actor, db, table, id, false);
    record_remote_change(actor, db, table, id);
}

void record_remote_change(const SessionActor& actor, db::Database& db, std::string_view table, std::int64_t id) {
    ledger::audit_row_change(db, table, id, false);
    announce_row_change(db, table, id);
    free_actor_leases(actor, db, table);
}

json::Value with_stored_row_version(db::Database& db, std::string_view table, std::int64_t id, json::Value reply) {
    // Points into `reply`, so the assignment below changes the value that is returned.
    json::Value* version = reply.is_object() ? reply.find("row_version") : nullptr;
    if (!version || !version->is_number() || !has_author_columns(table)) return reply;
    auto g = db::lock_connection(db);
    auto stored = g->query_optional("SELECT row_version FROM " + std::string(table) + " WHERE id = ?1",
                                    [](db::Stmt& st) { return st.get_int64(0); }, id);
    // Two layers are tested: the read may have failed, or it may have found no row. If the reply
    // says version 4 and the row now stands at 5, the reply leaves with 5.
    if (stored && *stored) *version = json::Value(**stored);
    return reply;
}

}  // namespace qv::boundary
