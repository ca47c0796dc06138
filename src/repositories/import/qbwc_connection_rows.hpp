// Rows of qbwc_connections as QbwcConnection records (the password itself is
// never selected, only whether one is stored), and the collectors that turn a
// list of matched record ids into qbXML Ret elements through record builders
// the request handlers pass in.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/import/qbwc_records.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::imports {

// The SELECT list every connection read shares (15 columns, read in order by
// read_qbwc_connection_row); callers append " WHERE id = ?1" or " ORDER BY app_name".
extern const std::string_view kQbwcConnectionSelect;

// One record from a row of kQbwcConnectionSelect. NULL in app_name, app_url,
// username or is_active fails the row; is_active is true for any non-zero value.
DbResult<models::QbwcConnection> read_qbwc_connection_row(const db::Stmt& st);

// Every connection by app_name (byte order); the first bad row fails the list.
DbResult<std::vector<models::QbwcConnection>> select_qbwc_connections(db::Connection& conn);
// The connection with `id`, or none.
DbResult<std::optional<models::QbwcConnection>> select_qbwc_connection(db::Connection& conn, std::int64_t id);

// A record builder: the element text, nothing (the id is skipped), or a
// service error (the collector stops and returns it).
using QbxmlRetBuilder = std::function<Result<std::optional<std::string>>(db::Connection&, std::int64_t id)>;
using QbxmlItemRetBuilder =
    std::function<Result<std::optional<std::string>>(db::Connection&, std::int32_t kind, std::int64_t id)>;

struct QbxmlTransactionBuilders {
    QbxmlRetBuilder invoice;         // "InvoiceQuery"
    QbxmlRetBuilder sales_receipt;   // "SalesReceiptQuery"
    QbxmlRetBuilder sales_order;     // "SalesOrderQuery"
    QbxmlRetBuilder purchase_order;  // "PurchaseOrderQuery"
    QbxmlRetBuilder bill;            // any other query name
};

Result<std::vector<std::string>> collect_customer_rets(db::Connection& conn, const std::vector<std::int64_t>& ids,
                                                       const QbxmlRetBuilder& build_customer_ret);
Result<std::vector<std::string>> collect_vendor_rets(db::Connection& conn, const std::vector<std::int64_t>& ids,
                                                     const QbxmlRetBuilder& build_vendor_ret);
// Pairs of (kind, id): kind 1 a service, any other a product.
Result<std::vector<std::string>> collect_item_rets(db::Connection& conn,
                                                   const std::vector<std::pair<std::int32_t, std::int64_t>>& items,
                                                   const QbxmlItemRetBuilder& build_item_ret);
// The builder is chosen by the exact query name (the request's name less "Rq").
Result<std::vector<std::string>> collect_transaction_rets(db::Connection& conn, std::string_view query_name,
                                                          const std::vector<std::int64_t>& ids,
                                                          const QbxmlTransactionBuilders& builders);

}  // namespace qv::imports
