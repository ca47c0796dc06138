/*
 * Loads one credit in two reads under a single connection lock: the credit itself through the
 * list's SELECT narrowed by id, then its lines.
 */
#include "repositories/sales/customer_credit_loader.hpp"

#include <string>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/credit_rows.hpp"
#include "repositories/sales/customer_credit_list_rows.hpp"

namespace qv::repo {

Result<models::CustomerCredit> load_customer_credit(db::Database& db, std::int64_t id) {
    // Held until the function returns, so no other holder of this lock can change the credit
    // between the two reads.
    auto guard = db::lock_connection(db);
    auto credit = rows::found_or(
        guard->query_optional(std::string(kCustomerCreditSelectSql) + " WHERE cc.id = ?1", &read_customer_credit_row,
                              id),
        "credit " + std::to_string(id) + " not found");
    if (!credit) return credit;
    auto lines = fetch_customer_credit_lines(guard.conn(), id);
    if (!lines) return fail(lines.error());
    credit->lines = std::move(*lines);
    return credit;
}

}  // namespace qv::repo
