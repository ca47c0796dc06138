#include "services/audit/snapshot_sql.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "db/connection.hpp"
#include "services/audit/audit_log.hpp"
#include "services/audit/row_audit.hpp"

namespace qv::ledger {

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

// json_object of the columns, chained by json_patch past SQLite's limit of
// arguments to one function.
std::string record_json(std::string_view row, const std::vector<std::string>& columns) {
    constexpr std::size_t kPerCall = 50;
    std::string out;
    for (std::size_t at = 0; at < columns.size() || at == 0; at += kPerCall) {
        std::string part = "json_object(";
        for (std::size_t i = at; i < std::min(columns.size(), at + kPerCall); ++i) {
            if (i > at) part += ", ";
            part += sql_text(columns[i]) + ", " + column_value(row, columns[i]);
        }
        part += ")";
        out = out.empty() ? part : "json_patch(" + out + ", " + part + ")";
        if (columns.empty()) break;
    }
    return out;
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
