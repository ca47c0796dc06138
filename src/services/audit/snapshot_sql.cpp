#include "services/audit/snapshot_sql.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <string>
#include <utility>

#include "db/connection.hpp"
#include "json/writer.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"

namespace qv::ledger {

namespace {

std::string_view snapshot_arg_bytes(sqlite3_value* v) {
    const auto* p = sqlite3_value_text(v);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

// A real that is a whole number of cents below 10^13 in size (a money
// amount as stored), appended as SQLite writes it: its 15 significant digits
// give back exactly those cents, the trailing zeros of the cents left out
// and ".0" kept for a whole number. False, with nothing appended, for any
// other real.
bool snapshot_append_cents(std::string& out, double value) {
    if (!(std::fabs(value) < 1e13)) return false;  // NaN as well
    const double scaled = std::round(value * 100.0);
    if (scaled / 100.0 != value) return false;
    const auto cents = static_cast<std::int64_t>(scaled);
    const std::uint64_t size = cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    if (cents < 0) out.push_back('-');
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, size / 100);
    out.append(buf, r.ptr);
    out.push_back('.');
    const auto part = static_cast<unsigned>(size % 100);
    out.push_back(static_cast<char>('0' + part / 10));
    if (part % 10 != 0) out.push_back(static_cast<char>('0' + part % 10));
    return true;
}

// qv_snapshot_json([object,] key1, value1, ...): see ensure_snapshot_function.
void sql_snapshot_json(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    thread_local std::string out;
    out.clear();
    int first = 0;
    if (argc % 2 != 0) {
        // The object an earlier call made, continued with these members.
        const std::string_view so_far = snapshot_arg_bytes(argv[0]);
        if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || so_far.size() < 2 || so_far.front() != '{' ||
            so_far.back() != '}')
            return sqlite3_result_error(ctx, "qv_snapshot_json() continues only an object it made", -1);
        out.append(so_far.substr(0, so_far.size() - 1));
        first = 1;
    } else {
        out.push_back('{');
    }
    for (int i = first; i < argc; i += 2) {
        if (sqlite3_value_type(argv[i]) != SQLITE_TEXT)
            return sqlite3_result_error(ctx, "qv_snapshot_json() labels must be TEXT", -1);
        if (out.size() > 1) out.push_back(',');
        json::append_quoted(out, snapshot_arg_bytes(argv[i]));
        out.push_back(':');
        sqlite3_value* v = argv[i + 1];
        switch (sqlite3_value_type(v)) {
            case SQLITE_NULL: out.append("null"); break;
            case SQLITE_INTEGER: {
                char buf[24];
                const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_value_int64(v));
                out.append(buf, r.ptr);
                break;
            }
            // A real as SQLite's own text of it, as json_object writes it.
            // (Asking SQLite for that text costs more than the rest of a row.)
            case SQLITE_FLOAT:
                if (!snapshot_append_cents(out, sqlite3_value_double(v))) out.append(snapshot_arg_bytes(v));
                break;
            case SQLITE_TEXT: json::append_quoted(out, snapshot_arg_bytes(v)); break;
            default: out.append("\"(file)\""); break;
        }
    }
    out.push_back('}');
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// A column's argument to qv_snapshot_json: masked columns as their mark,
// others as stored (the function writes a blob as "(file)").
std::string snapshot_arg(std::string_view row, std::string_view name) {
    if (snapshot_masks(name)) return column_value(row, name);
    return std::string(row) + "." + quoted_name(name);
}

}  // namespace

bool is_kept_figure(std::string_view column) { return column == "current_balance" || column == "quantity_on_hand"; }

std::string own_record_rows(std::string_view table, std::string_view row) {
    if (table != "journal_entries") return "";
    const std::string r(row);
    // An entry with no source is a record of its own. An accountant's entry
    // names itself just before it is removed; any other entry whose source id
    // happens to equal its own id (invoice 12 posted as entry 12) is still
    // that document's posting.
    return " AND (" + r + ".source_id IS NULL OR (" + r + ".source_type = 'accountant' AND " + r +
           ".source_id = " + r + ".id))";
}

std::string moved_fields(const std::vector<std::string>& columns) {
    std::string moved;
    for (const auto& col : columns) {
        if (is_kept_figure(col)) continue;
        if (!moved.empty()) moved += " OR ";
        moved += "OLD." + quoted_name(col) + " IS NOT NEW." + quoted_name(col);
    }
    return moved.empty() ? "0" : moved;
}

std::string moved_fields_list(const std::vector<std::string>& columns) {
    std::string list;
    for (const auto& col : columns)
        if (!is_kept_figure(col)) list += (list.empty() ? " OF " : ", ") + quoted_name(col);
    return list;
}

std::string quoted_name(std::string_view name) {
    std::string out = "\"";
    for (char ch : name) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

std::string sql_text(std::string_view text) {
    std::string out = "'";
    for (char ch : text) {
        if (ch == '\'') out += '\'';
        out += ch;
    }
    return out + "'";
}

std::string column_value(std::string_view row, std::string_view name) {
    const std::string ref = std::string(row) + "." + quoted_name(name);
    if (snapshot_masks(name)) return "CASE WHEN " + ref + " IS NULL THEN '' ELSE '(on file)' END";
    if (name == "id") return ref;
    return "CASE WHEN typeof(" + ref + ") = 'blob' THEN '(file)' ELSE " + ref + " END";
}

// qv_snapshot_json of the columns, each call past SQLite's limit of
// arguments to one function continuing the object of the one before (a
// null member kept as null, as in a single call).
std::string record_json(std::string_view row, const std::vector<std::string>& columns) {
    constexpr std::size_t kPerCall = 50;
    std::string out;
    for (std::size_t at = 0; at < columns.size() || at == 0; at += kPerCall) {
        std::string part = "qv_snapshot_json(" + out;
        for (std::size_t i = at; i < std::min(columns.size(), at + kPerCall); ++i) {
            if (i > at || !out.empty()) part += ", ";
            part += sql_text(columns[i]) + ", " + snapshot_arg(row, columns[i]);
        }
        out = part + ")";
        if (columns.empty()) break;
    }
    return out;
}

DbResult<void> ensure_snapshot_function(db::Connection& c) {
    // Registered once: a second registration would make SQLite prepare every cached statement again.
    if (c.query_row("SELECT qv_snapshot_json() IS NOT NULL", [](db::Stmt& st) { return st.get_int64(0); })) return {};
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const int rc =
        sqlite3_create_function_v2(c.raw(), "qv_snapshot_json", -1, flags, nullptr, sql_snapshot_json, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(DbError{rc, sqlite3_errmsg(c.raw()), false});
    return {};
}

DbResult<std::vector<std::string>> snapshot_columns(db::Connection& c, std::string_view table) {
    auto names = c.query_all("SELECT name FROM pragma_table_info(?1)", [](db::Stmt& st) {
        return st.get_optional_text(0).value_or("");
    }, table);
    if (!names) return std::unexpected(names.error());
    std::vector<std::string> out;
    bool has_id = false;
    for (auto& n : *names) {
        has_id = has_id || n == "id";
        if (!snapshot_leaves_out(n)) out.push_back(std::move(n));
    }
    if (!has_id) return std::vector<std::string>{};
    std::sort(out.begin(), out.end());
    return out;
}

void note_logged_rows(db::Connection& c, std::int64_t mark, const std::string& actor) {
    auto rows = c.query_all("SELECT table_name, record_id FROM audit_log WHERE id > ?1 AND user_id = ?2",
                            [](db::Stmt& st) {
                                return std::pair{st.get_optional_text(0).value_or(""), st.get_int64(1)};
                            },
                            mark, actor);
    for (const auto& [table, id] : rows.value_or(std::vector<std::pair<std::string, std::int64_t>>{}))
        note_audit_row_touched(table, id);
}

}  // namespace qv::ledger
