/*
 * Looks up the marker row of an accountant's copy and turns it into a one-line notice, with each
 * failure along the way read as "not a copy".
 */
#include "services/accountant/copy_marker.hpp"

#include "db/connection.hpp"

namespace qv::ledger {

std::optional<std::string> read_accountant_copy_marker(db::Connection& conn) {
    // Asked first because selecting from a missing table would be an error, and ordinary files may
    // lack it.
    auto table = conn.query_optional("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'accountant_copy'",
                                     [](db::Stmt&) { return true; });
    if (!table || !*table) return std::nullopt;
    auto row = conn.query_optional(
        "SELECT company_name, exported_at FROM accountant_copy WHERE id = 1",
        [](db::Stmt& st) -> DbResult<std::optional<std::string>> {
            // A NULL or non-text column counts as no marker.
            if (st.column_type(0) != db::ColumnType::Text || st.column_type(1) != db::ColumnType::Text)
                return std::optional<std::string>{};
            return std::optional<std::string>(st.get_text(0) + ", exported " + st.get_text(1));
        });
    if (!row || !*row) return std::nullopt;
    return **row;
}

std::optional<std::string> accountant_copy_notice(db::Database& db) {
    // Held until the marker has been read.
    auto g = db::lock_connection(db);
    return read_accountant_copy_marker(g.conn());
}

}  // namespace qv::ledger
