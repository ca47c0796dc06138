#include "db/row_ids.hpp"

#include <string>

namespace qv::db {

DbResult<std::int64_t> next_autoincrement_id(Connection& conn, std::string_view table) {
    const std::string sql = "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = ?1), 0), "
                            "COALESCE((SELECT MAX(id) FROM \"" + std::string(table) + "\"), 0)) + 1";
    return conn.query_row(sql, [](Stmt& st) { return st.get_int64(0); }, table);
}

}  // namespace qv::db
