/*
 * Folds one customer's rows into another by running the same UPDATE over a fixed list of tables
 * that carry customer_id. The preview counts over that same list, so it covers the tables the
 * merge will touch. The merge loads both customers, puts each through the period checks, then
 * moves the rows, retires the loser and writes the audit entry inside one transaction. The two
 * helpers that take a Connection open no transaction of their own and rely on the caller's.
 */
#include "services/sales/customer_merge.hpp"

#include <fmt/format.h>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "models/sales/customer.hpp"
#include "repositories/sales/customer_rows.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/period_guard.hpp"
#include "util/unicode_space.hpp"

namespace qv::sales {

namespace {

// The tables a merge moves, in preview order. Table names come from this
// list only, never from input.
constexpr std::string_view kMergeTables[] = {
    "invoices",         "estimates",  "sales_orders", "recurring_invoices", "customer_credits",
    "received_payments", "sales_receipts", "bank_rules", "projects", "time_entries",
    "mileage_entries",  "customer_contacts",
};

// A moved table paired with the column that dates its documents, for the period checks.
struct MergeDatedTable {
    std::string_view table;
    std::string_view date_column;
};
// Both names are pasted into the SQL text, since a bound parameter can't stand for a table or
// column, so they must stay constants. A table added here is checked against the closed and the
// filed periods without further code.
constexpr MergeDatedTable kMergeDatedTables[] = {
    {"invoices", "invoice_date"},
    {"estimates", "estimate_date"},
    {"sales_orders", "order_date"},
    {"sales_receipts", "receipt_date"},
};

// Returning the unexpected itself, not a Result, lets the same call serve functions that return
// Status and those that return a Result of some value.
std::unexpected<AppError> merge_db_failure(const DbError& e) { return fail(AppError::from_sqlite(e)); }

// Null, empty and blank all come out as an empty string, so the caller needs one test only.
std::string trimmed(const std::optional<std::string>& s) {
    return s ? std::string(util::trim_unicode_space(*s)) : std::string();
}

}  // namespace

// The trim also removes the joining space when one name is missing: no first name and last name
// "Lee" gives " Lee", then "Lee".
std::string customer_display_name(const models::Customer& c) {
    if (c.company_name && !c.company_name->empty()) return *c.company_name;
    std::string joined = (c.first_name ? *c.first_name : std::string()) + " " +
                         (c.last_name ? *c.last_name : std::string());
    return std::string(util::trim_unicode_space(joined));
}

Result<std::vector<std::pair<std::string, std::int64_t>>> count_merge_records(db::Database& db,
                                                                              std::int64_t loser_id) {
    // Held across the whole loop, so the counts are taken under one hold of the connection.
    auto g = db::lock_connection(db);
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (std::string_view table : kMergeTables) {
        auto n = g->query_row(fmt::format("SELECT COUNT(*) FROM {} WHERE customer_id = ?1", table),
                              [](db::Stmt& st) { return st.get_int64(0); }, loser_id);
        if (!n) return merge_db_failure(n.error());
        if (*n > 0) out.emplace_back(std::string(table), *n);
    }
    return out;
}

Status check_merge_periods(db::Connection& conn, std::int64_t customer_id, std::string_view name) {
    auto closed = ledger::read_period_closed_through(conn);
    if (!closed) return fail(closed.error());
    for (const auto& t : kMergeDatedTables) {
        // Without a closed-through date only this first check is skipped; the filed-period check
        // below still runs. The bound is inclusive and the latest match is reported: closed
        // through 2024-03-31, documents dated 2024-02-10 and 2024-03-31 refuse the merge naming
        // 2024-03-31, while one dated 2024-04-01 doesn't match.
        if (*closed) {
            auto found = conn.query_optional(
                fmt::format("SELECT {0} FROM {1} WHERE customer_id = ?1 AND {0} <= ?2 ORDER BY {0} DESC LIMIT 1",
                            t.date_column, t.table),
                [](db::Stmt& st) { return st.get_optional_text(0); }, customer_id, **closed);
            if (!found) return merge_db_failure(found.error());
            // Two layers of optional: the outer is empty when no row matched, the inner when the
            // date column is NULL.
            if (*found && **found)
                return fail(AppError::validation(fmt::format(
                    "{} has a document dated {}, inside the period closed through {}. Merging would move it to "
                    "another customer and change what that closed period reports. Reopen the period first if that "
                    "is genuinely what you intend.",
                    name, ***found, **closed)));
        }
        struct FiledHit {
            std::optional<std::string> date;
            std::optional<std::string> period_end;
        };
        // BETWEEN takes in both ends, so a document dated on the last day of a filing counts as
        // inside it. A filing whose filed_at is NULL doesn't block the merge.
        auto filed = conn.query_optional(
            fmt::format("SELECT d.{0}, f.period_end FROM {1} d JOIN sales_tax_filings f ON d.{0} BETWEEN "
                        "f.period_start AND f.period_end WHERE d.customer_id = ?1 AND f.filed_at IS NOT NULL "
                        "LIMIT 1",
                        t.date_column, t.table),
            [](db::Stmt& st) { return FiledHit{st.get_optional_text(0), st.get_optional_text(1)}; }, customer_id);
        if (!filed) return merge_db_failure(filed.error());
        if (*filed && (*filed)->date)
            return fail(AppError::validation(fmt::format(
                "{} has a document dated {}, inside a sales tax period already filed (through {}). Merging would "
                "change the detail behind a return you have already submitted.",
                name, *(*filed)->date, (*filed)->period_end.value_or(""))));
    }
    return {};
}

Result<std::int64_t> move_customer_records(db::Connection& conn, const models::Customer& survivor,
                                           std::int64_t loser_id) {
    // The survivor must come with its id set, as a loaded customer does; the moved rows are
    // written with this value.
    const std::int64_t survivor_id = survivor.id.value_or(0);
    // One primary contact per customer: the survivor's stays the primary one.
    auto demote = conn.execute(
        "UPDATE customer_contacts SET is_primary = 0 WHERE customer_id = ?2 AND EXISTS (SELECT 1 FROM "
        "customer_contacts WHERE customer_id = ?1 AND is_primary = 1)",
        survivor_id, loser_id);
    if (!demote) return merge_db_failure(demote.error());
    std::int64_t moved = 0;
    // The demotion has to come before this loop: once the loser's contacts carry the survivor's
    // id, the two sets can't be told apart.
    for (std::string_view table : kMergeTables) {
        auto n = conn.execute(fmt::format("UPDATE {} SET customer_id = ?1 WHERE customer_id = ?2", table),
                              survivor_id, loser_id);
        if (!n) return merge_db_failure(n.error());
        // Sums rows over the tables: 3 invoices and 2 estimates give 5. The demoted contacts and
        // the retired customer row add nothing of their own.
        moved += *n;
    }
    const std::string number = trimmed(survivor.customer_number);
    const std::string note =
        fmt::format("Merged into {} (customer {}) \u2014 its invoices, estimates, orders and credits now belong to "
                    "that record.",
                    customer_display_name(survivor), number.empty() ? std::string("\u2014") : number);
    // The loser's row is kept, not deleted. Its existing notes stay, with the merge note on a new
    // line after them; null or empty notes become the note alone.
    auto retire = conn.execute(
        "UPDATE customers SET is_active = 0, updated_at = datetime('now'), notes = CASE WHEN notes IS NULL OR "
        "notes = '' THEN ?1 ELSE notes || char(10) || ?1 END WHERE id = ?2",
        note, loser_id);
    if (!retire) return merge_db_failure(retire.error());
    return moved;
}

Status merge_customer_records(db::Database& db, std::int64_t survivor_id, std::int64_t loser_id) {
    // With equal ids the moves would change nothing, yet the retirement would deactivate the
    // customer meant to be kept.
    if (survivor_id == loser_id) return fail(AppError::validation("Pick two different customers to merge."));
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto survivor = repo::load_customer(c, survivor_id);
        if (!survivor) return fail(survivor.error());
        auto loser = repo::load_customer(c, loser_id);
        if (!loser) return fail(loser.error());
        const std::string loser_name = customer_display_name(*loser);
        const std::string survivor_name = customer_display_name(*survivor);
        // Both customers must pass, so a document of the survivor in a closed or filed period also
        // refuses the merge, under the survivor's name. These checks precede the first write.
        if (auto s = check_merge_periods(c, loser_id, loser_name); !s) return s;
        if (auto s = check_merge_periods(c, survivor_id, survivor_name); !s) return s;
        auto moved = move_customer_records(c, *survivor, loser_id);
        if (!moved) return fail(moved.error());
        json::Value before = json::Value::object();
        before.set("customer", json::Value(loser_name));
        before.set("is_active", json::Value(true));
        // The entry is filed under the loser's id, so merged_into is what leads from it to the
        // survivor.
        json::Value after = json::Value::object();
        after.set("customer", json::Value(loser_name));
        after.set("is_active", json::Value(false));
        after.set("merged_into", json::Value(survivor_id));
        after.set("merged_into_name", json::Value(survivor_name));
        after.set("records_moved", json::Value(*moved));
        (void)ledger::write_audit_log(db, "customers", loser_id, ledger::kAuditUpdate, json::write(before),
                                      json::write(after));
        return {};
    });
}

}  // namespace qv::sales
