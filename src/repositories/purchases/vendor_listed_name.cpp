#include "repositories/purchases/vendor_listed_name.hpp"

#include "db/connection.hpp"
#include "repositories/rows/row_reader.hpp"

namespace qv::repo {

DbResult<std::string> vendor_listed_name(db::Connection& conn, std::int64_t vendor_id) {
    auto name = conn.query_optional("SELECT company_name FROM vendors WHERE id = ?1",
                                    [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, vendor_id);
    if (!name) return std::unexpected(name.error());
    return *name && **name ? ***name : std::string();
}

}  // namespace qv::repo
