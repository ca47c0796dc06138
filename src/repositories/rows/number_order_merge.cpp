/*
 * Counts the rows a list by number has to merge in from outside the key's order.
 */
#include "repositories/rows/number_order_merge.hpp"

#include <string>

#include "repositories/rows/natural_number_key.hpp"

namespace qv::rows {

std::optional<std::int64_t> count_unkeyed_numbers(db::Connection& conn, std::string_view table,
                                                  std::string_view column, std::string_view index) {
    // The inner LIMIT stops the scan at 201 rows: a count of 200 is returned as it is, while 201
    // and 5000 both come out as 201 and give none.
    const std::string sql = "SELECT COUNT(*) FROM (SELECT 1 FROM " + std::string(table) + " INDEXED BY " +
                            std::string(index) + " WHERE NOT " + repo::natural_number_keyed_sql(column) + " LIMIT " +
                            std::to_string(kMostUnkeyedNumbers + 1) + ")";
    auto n = conn.query_row(sql, [](const db::Stmt& st) { return st.get_int64(0); });
    if (!n || *n > kMostUnkeyedNumbers) return std::nullopt;
    return *n;
}

}  // namespace qv::rows
