// The column-mapped import's reads: every existing key a kind's duplicate
// check compares against (read once per import, inside its transaction), the
// parties a document names, and the fallback account of imported bill lines.
// The caller holds the connection lock. A failing query is the database
// error: a damaged table must stop the import, not let duplicates through.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app_error.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// One column of existing keys: its non-NULL values, as stored.
enum class MappedKeyColumn {
    CustomerCompanyName,
    CustomerEmail,
    VendorCompanyName,
    VendorEmail,
    ProductName,
    ProductSku,
    ServiceName,
    AccountNumber,
    InvoiceNumber,
    EstimateNumber,
    BillNumber,
};

// Calls `each` with every value of the column, in no particular order.
Status read_mapped_key_column(db::Connection& conn, MappedKeyColumn column,
                              const std::function<void(std::string_view)>& each);

// The customer a document names: the lowest id of those whose company name,
// or first name, one blank and last name (both stored), is `name` byte for
// byte; none when no customer has it. Two index searches, whatever the
// number of customers.
Result<std::optional<std::int64_t>> find_customer_by_name_key(db::Connection& conn, std::string_view name);

// Every vendor's id and company name, lowest id first.
Status read_vendor_name_keys(db::Connection& conn,
                             const std::function<void(std::int64_t, std::string_view)>& each);

// The account with the system role cost_of_goods_sold; none when there is none.
Result<std::optional<std::int64_t>> find_cost_of_goods_sold_account(db::Connection& conn);

}  // namespace qv::repo
