/*
 * Writes audit rows and keeps the per-thread state that tells who made a change. An AuditScope
 * swaps a fresh context in on its own thread; while it lives, both writers take the user from that
 * context, and write_audit_log and note_audit_row_touched fill its set of rows, which
 * audit_row_touched queries. The set is kept only while a user is set, so work outside a scope
 * leaves nothing behind.
 */
#include "services/audit/audit_log.hpp"

#include <cstdio>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>

#include "db/connection.hpp"
#include "db/storage_faults.hpp"
#include "services/audit/batch_audit.hpp"
#include "services/audit/bulk_audit.hpp"

namespace qv::ledger {

// The per-thread audit context. Named (not file-local) because AuditScope::Saved,
// a member type of a public class, holds one.
namespace audit_detail {

struct RowKey {
    std::string table;
    std::int64_t id = 0;
    bool operator==(const RowKey&) const = default;
};

struct RowKeyHash {
    // Built from the two members that equality compares, so equal keys hash alike. Multiplying by
    // an odd constant spreads neighbouring ids over the high bits before the XOR; the product is
    // unsigned, so overflow just wraps.
    std::size_t operator()(const RowKey& k) const noexcept {
        return std::hash<std::string>{}(k.table) ^ (std::hash<std::int64_t>{}(k.id) * 0x9E3779B97F4A7C15ull);
    }
};

using TouchedRows = std::unordered_set<RowKey, RowKeyHash>;

struct AuditContext {
    std::optional<std::string> user;
    TouchedRows touched;
};

}  // namespace audit_detail

namespace {

using namespace audit_detail;

AuditContext& context() {
    thread_local AuditContext ctx;
    return ctx;
}

}  // namespace

struct AuditScope::Saved {
    AuditContext previous;
};

AuditScope::AuditScope(std::string user) : saved_(new Saved{std::move(context())}) {
    // The move above leaves the optional user engaged with a moved-from string, so the whole
    // context is replaced, not just the user. Scopes nest, but each must end on the thread that
    // began it, in reverse order.
    context() = AuditContext{std::move(user), {}};
}

AuditScope::~AuditScope() {
    context() = std::move(saved_->previous);
    delete saved_;
}

std::optional<std::string> current_audit_user() { return context().user; }

bool audit_row_touched(std::string_view table_name, std::int64_t record_id) {
    const auto& ctx = context();
    return ctx.touched.contains(RowKey{std::string(table_name), record_id});
}

void note_audit_row_touched(std::string_view table_name, std::int64_t record_id) {
    auto& ctx = context();
    if (ctx.user) ctx.touched.insert(RowKey{std::string(table_name), record_id});
}

std::expected<void, std::string> write_audit_log(db::Database& db, std::string_view table_name,
                                                 std::int64_t record_id, std::string_view action,
                                                 const std::optional<std::string>& old_values,
                                                 const std::optional<std::string>& new_values) {
    // Returns success before the pair is noted, so a watched row becomes touched only through
    // note_audit_row_touched. Exports skip this test and are written even during a bulk run.
    if (action != kAuditExport && (bulk_audit_watches(table_name) || batch_audit_watches(table_name))) return {};
    auto& ctx = context();
    if (ctx.user) ctx.touched.insert(RowKey{std::string(table_name), record_id});
    auto g = db::lock_connection(db);
    auto r = g->execute(
        "INSERT INTO audit_log (table_name, record_id, action, old_values, new_values, user_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        table_name, record_id, action, old_values, new_values, ctx.user);
    if (!r) {
        std::fprintf(stderr, "Failed to write audit log: %s\n", r.error().message.c_str());
        // A full, read-only or failing disk is said in the words every write uses.
        if (db::storage_fault(r.error())) return std::unexpected(db::books_failure_text(r.error()));
        return std::unexpected("Failed to write audit log: " + r.error().message);
    }
    return {};
}

std::expected<void, std::string> write_audit_log_into(db::Connection& c, std::string_view schema,
                                                      std::string_view table_name, std::int64_t record_id,
                                                      std::string_view action,
                                                      const std::optional<std::string>& new_values) {
    // A schema name cannot be a bound parameter, so it goes into the statement text, and this
    // check must come before the concatenation. "books_copy" passes; "Copy2", "a.b" and an empty
    // name are refused before any SQL runs.
    if (schema.empty() || schema.find_first_not_of("abcdefghijklmnopqrstuvwxyz_") != std::string_view::npos)
        return std::unexpected("Failed to write audit log: no such copy " + std::string(schema));
    // old_values is a literal NULL here, so new_values is ?4 and the user ?5, one lower than in
    // write_audit_log.
    auto r = c.execute("INSERT INTO " + std::string(schema) +
                           ".audit_log (table_name, record_id, action, old_values, new_values, user_id) "
                           "VALUES (?1, ?2, ?3, NULL, ?4, ?5)",
                       table_name, record_id, action, new_values, context().user);
    if (!r) {
        std::fprintf(stderr, "Failed to write audit log: %s\n", r.error().message.c_str());
        return std::unexpected("Failed to write audit log: " + r.error().message);
    }
    return {};
}

}  // namespace qv::ledger
