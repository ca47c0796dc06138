/*
 * Turns database rows into JSON values fit for the audit log, compares two such states of a
 * record, and writes the INSERT, UPDATE, DELETE and EXPORT audit rows. Two ways of use share this.
 * RecordedChangeAudit takes the largest row id and the last audit row before a command, then has
 * the rows added and the named record audited against them. For a remote command,
 * CommandRowsBefore keeps similar readings in a list per thread, and audit_row_change looks there
 * for a removed record's old values and to tell a new row from a changed one.
 */
#include "services/audit/row_audit.hpp"
#include "util/text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/recorded_changes.hpp"
#include "services/ledger/program_tables.hpp"
#include "util/utf8.hpp"

namespace qv::ledger {

namespace {

// Stamps, and what triggers keep from the row's own columns (an invoice's
// standing follows its status).
constexpr std::array<std::string_view, 6> kLeftOut{"row_version", "created_at", "updated_at", "created_by",
                                                   "updated_by",  "standing"};
// Parts of column names, matched anywhere in the lower-cased name, so the entries must be lower
// case themselves. A short entry reaches far: "token" masks each column with that word in its
// name.
constexpr std::array<std::string_view, 9> kMasked{"ssn",      "social_security", "routing",
                                                  "bank_account_number", "password", "secret",
                                                  "token",    "encrypted",       "tax_id"};


// `bytes` with every byte that starts no well-formed UTF-8 sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes) {
    // Well-formed text, the usual case, is copied whole without the walk below.
    if (!util::utf8_error(bytes)) return std::string(bytes);
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte's high bits give the length the sequence claims; 0 marks a byte that
        // cannot start one. In "caf" followed by the byte 0xE9, that byte claims 3 bytes with only
        // 1 left, so it is replaced and the result is "caf" plus U+FFFD.
        const std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (len > 0 && i + len <= bytes.size() && !util::utf8_error(bytes.substr(i, len))) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Steps over one byte, not the claimed length, so that valid characters right after a
            // bad lead byte are kept.
            ++i;
        }
    }
    return out;
}

}  // namespace

bool snapshot_leaves_out(std::string_view column) {
    return std::find(kLeftOut.begin(), kLeftOut.end(), column) != kLeftOut.end();
}

// A masked value never reaches the audit log; row_values writes only whether one is there.
bool snapshot_masks(std::string_view column) {
    // Contains "tax_id" but is let through, so this test must come before the search.
    if (column == "tax_id_type") return false;
    const std::string lower = util::ascii_lower(column);
    return std::any_of(kMasked.begin(), kMasked.end(),
                       [&](std::string_view m) { return lower.find(m) != std::string::npos; });
}

// The statement must stand on a row. Columns left out are dropped before masking is considered, so
// they appear in no snapshot and no comparison.
json::Value row_values(const db::Stmt& st) {
    json::Value obj = json::Value::object();
    for (int c = 0; c < st.column_count(); ++c) {
        const std::string_view name = st.column_name(c);
        if (snapshot_leaves_out(name)) continue;
        const auto type = st.column_type(c);
        if (snapshot_masks(name)) {
            // Both sides of a replaced number read "(on file)", so changed_fields sees a masked
            // column change only when it goes from NULL to a value or back.
            obj.set(name, json::Value(type == db::ColumnType::Null ? "" : "(on file)"));
            continue;
        }
        switch (type) {
            case db::ColumnType::Null: obj.set(name, json::Value()); break;
            case db::ColumnType::Integer: obj.set(name, json::Value(st.get_int64(c))); break;
            case db::ColumnType::Float: obj.set(name, json::Value(st.get_double(c))); break;
            // SQLite does not check that stored text is UTF-8, so it is repaired before it goes
            // into JSON.
            case db::ColumnType::Text: obj.set(name, json::Value(lossy_utf8(st.text_view(c)))); break;
            case db::ColumnType::Blob: obj.set(name, json::Value("(file)")); break;
        }
    }
    return obj;
}

std::string row_snapshot(const db::Stmt& st) { return json::write(row_values(st)); }

// Takes the connection itself because the caller already holds its lock. An unknown table, a
// failed query and a missing row all give no values.
std::optional<json::Value> read_row_values(db::Connection& c, std::string_view table, std::int64_t record_id) {
    // A table name cannot be a bound parameter and is joined into the SQL, so it has to be a known
    // program table first.
    if (!is_program_table(table)) return std::nullopt;
    auto row = c.query_optional("SELECT * FROM " + std::string(table) + " WHERE id = ?1",
                                [](db::Stmt& st) { return row_values(st); }, record_id);
    if (!row || !*row) return std::nullopt;
    return std::move(**row);
}

// A missing member counts as null. From {"name": "A", "memo": null} to {"name": "B"} only name is
// reported, as old "A" and new "B". Each difference is set on both sides, so the two results hold
// the same keys and callers need to test only one for emptiness.
ChangedFields changed_fields(const json::Value& before, const json::Value& after) {
    ChangedFields out{json::Value::object(), json::Value::object()};
    const json::Value none;
    auto note = [&](const std::string& key) {
        const json::Value* a = before.find(key);
        const json::Value* b = after.find(key);
        if ((a ? *a : none) == (b ? *b : none)) return;
        out.old_values.set(key, a ? *a : none);
        out.new_values.set(key, b ? *b : none);
    };
    if (const auto* o = before.object_if())
        for (const auto& m : *o) note(m.key);
    // Members of the old state were compared above; this pass adds those found only in the new
    // one.
    if (const auto* o = after.object_if())
        for (const auto& m : *o)
            if (!before.find(m.key)) note(m.key);
    return out;
}

void audit_row_update(db::Database& db, std::string_view table, std::int64_t record_id,
                      const std::optional<json::Value>& before, const std::optional<json::Value>& after) {
    // An absent state is compared as an empty record, so each non-null field of the other state
    // counts as changed.
    const json::Value empty = json::Value::object();
    auto change = changed_fields(before ? *before : empty, after ? *after : empty);
    if (change.new_values.size() == 0) return;
    (void)write_audit_log(db, table, record_id, kAuditUpdate, json::write(change.old_values),
                          json::write(change.new_values));
}

// An empty log gives 0, and since later tests ask for ids above the mark, the first audit row then
// written is still found.
std::int64_t last_audit_row(db::Database& db) {
    auto g = db::lock_connection(db);
    return g->query_row("SELECT COALESCE(MAX(id), 0) FROM audit_log", [](db::Stmt& st) { return st.get_int64(0); })
        .value_or(0);
}

namespace {

// Whether an audit row of (table, id) with `action` was written after audit row `mark`.
bool logged_since(db::Database& db, std::string_view table, std::int64_t record_id, std::string_view action,
                  std::int64_t mark) {
    auto g = db::lock_connection(db);
    auto hit = g->query_optional(
        "SELECT 1 FROM audit_log WHERE id > ?1 AND table_name = ?2 AND record_id = ?3 AND action = ?4 LIMIT 1",
        [](db::Stmt& st) { return st.get_int64(0); }, mark, table, record_id, action);
    // The second test asks whether a row was found, not what it holds; a failed query counts as
    // not logged.
    return hit && *hit;
}

// Holds the lock for the read alone, so callers can go on to write_audit_log without it.
std::optional<json::Value> stored_row_values(db::Database& db, std::string_view table, std::int64_t record_id) {
    auto g = db::lock_connection(db);
    return read_row_values(g.conn(), table, record_id);
}

}  // namespace

std::optional<std::string> read_row_snapshot(db::Database& db, std::string_view table, std::int64_t record_id) {
    auto values = stored_row_values(db, table, record_id);
    if (!values) return std::nullopt;
    return json::write(*values);
}

void audit_inserted_row(db::Database& db, std::string_view table, std::int64_t record_id, std::int64_t mark) {
    // The service's own INSERT row wins; one with another action does not stop this one.
    if (logged_since(db, table, record_id, kAuditInsert, mark)) return;
    const auto values = stored_row_values(db, table, record_id);
    if (!values) return;
    (void)write_audit_log(db, table, record_id, kAuditInsert, std::nullopt, json::write(*values));
}

std::int64_t largest_row_id(db::Database& db, std::string_view table) {
    if (!is_program_table(table)) return 0;
    auto g = db::lock_connection(db);
    return g->query_row("SELECT COALESCE(MAX(id), 0) FROM " + std::string(table),
                        [](db::Stmt& st) { return st.get_int64(0); })
        .value_or(0);
}

// Despite its name, first_unused_below is the largest id in use before the command, and the rows
// above it are the added ones. Rows added and removed again within the command are no longer
// stored and so not found.
void audit_rows_added(db::Database& db, std::string_view table, std::int64_t first_unused_below, std::int64_t mark) {
    if (!is_program_table(table)) return;
    std::vector<std::int64_t> added;
    {
        // The ids are gathered first and the lock released, as audit_inserted_row takes it again
        // for each row.
        auto g = db::lock_connection(db);
        added = g->query_all("SELECT id FROM " + std::string(table) + " WHERE id > ?1 ORDER BY id",
                             [](db::Stmt& st) { return st.get_int64(0); }, first_unused_below)
                    .value_or(std::vector<std::int64_t>{});
    }
    for (const std::int64_t id : added) audit_inserted_row(db, table, id, mark);
}

// Logs only what the service did not. Say status went from "open" to "void" and total from 100 to
// 0, and the service logged {"status": "void"}: the row written here holds total alone.
void audit_named_row(db::Database& db, std::string_view table, std::int64_t record_id, std::int64_t mark,
                     const std::optional<json::Value>& before) {
    if (!before) return;
    // A service that logged the record's removal (a deletion, or a
    // deactivation it counts as one) has logged what it removed.
    if (logged_since(db, table, record_id, kAuditDelete, mark)) return;
    const auto after = stored_row_values(db, table, record_id);
    if (!after) {
        (void)write_audit_log(db, table, record_id, kAuditDelete, json::write(*before), std::nullopt);
        return;
    }
    auto change = changed_fields(*before, *after);
    {
        auto g = db::lock_connection(db);
        auto logged = g->query_all(
            "SELECT new_values FROM audit_log WHERE id > ?1 AND table_name = ?2 AND record_id = ?3",
            [](db::Stmt& st) { return st.get_optional_text(0).value_or(""); }, mark, table, record_id);
        for (const auto& text : logged.value_or(std::vector<std::string>{})) {
            const auto values = json::parse(text);
            const json::Object* fields = values ? values->object_if() : nullptr;
            if (!fields) continue;
            for (const auto& m : *fields) {
                // Erased by name from both sides, whatever value was logged, which keeps old and
                // new keys in step. A service row with the whole record leaves nothing to add.
                change.old_values.erase(m.key);
                change.new_values.erase(m.key);
            }
        }
    }
    if (change.new_values.size() == 0) return;
    (void)write_audit_log(db, table, record_id, kAuditUpdate, json::write(change.old_values),
                          json::write(change.new_values));
}

namespace {

// One table of a running remote command as it began.
struct RowsBefore {
    std::string table;
    std::int64_t largest_id = 0;
    std::optional<std::int64_t> named_id;
    std::optional<std::string> named_values;
};

// One list per thread, used as a stack: nested commands append their entries after those of the
// outer one.
std::vector<RowsBefore>& rows_before() {
    thread_local std::vector<RowsBefore> rows;
    return rows;
}

// Only a record the command's arguments named has old values here; others give none, and their
// DELETE row is written without them.
std::optional<std::string> removed_values(std::string_view table, std::int64_t record_id) {
    for (const auto& r : rows_before())
        if (r.table == table && r.named_id == record_id && r.named_values) return r.named_values;
    return std::nullopt;
}

// With a largest id of 40 read before the command, row 41 counts as made by it, even when a later
// step only updates it.
bool made_by_command(std::string_view table, std::int64_t record_id) {
    for (const auto& r : rows_before())
        if (r.table == table && record_id > r.largest_id) return true;
    return false;
}

}  // namespace

// Build it before the command's body runs and keep it alive until the last audit_row_change of
// that command.
CommandRowsBefore::CommandRowsBefore(db::Database& db, std::string_view command, const json::Value& args) {
    for (const auto* change : recorded_changes_of(command)) {
        RowsBefore r{std::string(change->table), largest_row_id(db, change->table), named_record_id(*change, args), {}};
        if (r.named_id) r.named_values = read_row_snapshot(db, change->table, *r.named_id);
        rows_before().push_back(std::move(r));
        ++added_;
    }
}

CommandRowsBefore::~CommandRowsBefore() {
    auto& rows = rows_before();
    // Drops just the entries this object added, from the end, so nested objects must be destroyed
    // in reverse order of their making, as locals are.
    rows.resize(rows.size() - added_);
}

// Needs the row's change to have been made already, since it logs what is stored now: no row means
// a removal. A changed row is logged with its whole new snapshot and no old values.
void audit_row_change(db::Database& db, std::string_view table, std::int64_t record_id, bool inserted) {
    if (!current_audit_user()) return;
    if (audit_row_touched(table, record_id)) return;
    if (!is_program_table(table)) return;
    std::optional<std::string> snapshot;
    {
        auto g = db::lock_connection(db);
        auto row = g->query_optional("SELECT * FROM " + std::string(table) + " WHERE id = ?1",
                                     [](db::Stmt& st) { return row_snapshot(st); }, record_id);
        if (row && *row) snapshot = std::move(**row);
    }
    if (!snapshot) {
        (void)write_audit_log(db, table, record_id, kAuditDelete, removed_values(table, record_id), std::nullopt);
        return;
    }
    (void)write_audit_log(db, table, record_id, inserted || made_by_command(table, record_id) ? kAuditInsert : kAuditUpdate,
                          std::nullopt, snapshot);
}

// Unlike the other writers here, it returns the outcome of the write, so the caller can act on a
// failure.
std::expected<void, std::string> audit_export(db::Database& db, std::string_view table, std::int64_t record_id,
                                              std::string_view description) {
    json::Value v = json::Value::object();
    v.set("sent", json::Value(description));
    return write_audit_log(db, table, record_id, kAuditExport, std::nullopt, json::write(v));
}

}  // namespace qv::ledger
