/*
 * Looks up a customer's listed name by id, asking the connection's run memo first and the database
 * only when there is no memo or it holds no answer.
 */
#include "repositories/sales/customer_listed_name.hpp"

#include "db/connection.hpp"
#include "db/run_lookups.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"

namespace qv::repo {

namespace {
// Inside a bulk run (db/run_lookups.hpp) each name is read once, again
// after its row changes.
constexpr char kCustomerListedName = 0;
}  // namespace

DbResult<std::string> customer_listed_name(db::Connection& conn, std::int64_t customer_id) {
    db::RunLookups* memo = db::run_lookups(conn);
    if (memo)
        if (const auto* known = memo->find(&kCustomerListedName, customer_id); known && known->text) return *known->text;
    auto name = conn.query_optional("SELECT " + std::string(kCustomerListedNameSql) + " FROM customers c WHERE c.id = ?1",
                                    [](const db::Stmt& st) { return rows::read_opt_text(st, 0); }, customer_id);
    if (!name) return std::unexpected(name.error());
    // The outer optional is the row and the inner one its text, so a missing customer and a NULL
    // name both end as the empty string, which is remembered just like a name.
    std::string text = *name && **name ? ***name : std::string();
    if (memo) memo->remember(&kCustomerListedName, customer_id, {{}, text}, {{"customers", customer_id}});
    return text;
}

}  // namespace qv::repo
