#include "repositories/sales/payment_link_rows.hpp"

#include "db/connection.hpp"
#include "repositories/sales/giving_rows.hpp"

namespace qv::repo {

Result<std::optional<models::InvoicePaymentLink>> load_active_payment_link(db::Database& db,
                                                                           std::int64_t invoice_id) {
    auto guard = db::lock_connection(db);
    return load_active_payment_link(guard.conn(), invoice_id);
}

}  // namespace qv::repo
