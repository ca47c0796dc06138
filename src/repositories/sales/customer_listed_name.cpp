#include "repositories/sales/customer_listed_name.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"

namespace qv::repo {

DbResult<std::string> customer_listed_name(db::Connection& conn, std::int64_t customer_id) {
    auto name = conn.query_optional("SELECT " + std::string(kCustomerListedNameSql) + " FROM customers c WHERE c.id = ?1",
                                    [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, customer_id);
    if (!name) return std::unexpected(name.error());
    return *name && **name ? ***name : std::string();
}

}  // namespace qv::repo
