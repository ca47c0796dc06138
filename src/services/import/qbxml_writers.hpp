// The qbXML records the request handlers answer with (CustomerRet, VendorRet,
// InvoiceRet / SalesReceiptRet, SalesOrderRet, BillRet, PurchaseOrderRet,
// ReceivePaymentRet and the item records) and the value rules they share.
// Element order is part of the contract: qbXML readers are order-sensitive.
// Writers read the record and never change the books (invoices are read
// without the overdue marking). A failing writer gives no partial text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "services/import/qbxml_processor.hpp"

namespace qv::models {
struct Customer;
}

namespace qv::imports {

// "<name>" amount with exactly two decimals "</name>"; a negative zero keeps
// its sign (-0.00). Never empty.
std::string xml_amount_element(std::string_view name, double amount);
// The block only when line 1, line 2 or the city has text; inside it Addr1,
// Addr2, City, State, PostalCode, each left out when empty.
std::string xml_address_block(std::string_view block, const std::optional<std::string>& line1,
                              const std::optional<std::string>& line2, const std::optional<std::string>& city,
                              const std::optional<std::string>& state, const std::optional<std::string>& postal_code);
// A stored time with every space made "T"; none stored: the local time now
// ("%Y-%m-%dT%H:%M:%S"). A stored empty text stays empty (the element is
// then left out).
std::string qbxml_time_text(const std::optional<std::string>& stored);
// The company name when it is not blank (as stored), else first and last
// name joined by one space and trimmed; may be empty.
std::string customer_display_name(const models::Customer& customer);

// The name the peer knows the customer by: the one kept apart for it
// (db/side_tables.hpp), else `own_name`. CustomerRet's Name and FullName and
// every CustomerRef's FullName.
Result<std::string> qbxml_customer_name(db::Database& db, std::int64_t customer_id, std::string own_name);
// The same for a vendor: VendorRet's Name and every VendorRef's FullName.
Result<std::string> qbxml_vendor_name(db::Database& db, std::int64_t vendor_id, std::string own_name);

Result<std::string> write_customer_ret(db::Database& db, std::int64_t customer_id);
Result<std::string> write_vendor_ret(db::Database& db, std::int64_t vendor_id);
Result<std::vector<std::string>> write_vendor_rets(db::Database& db, const std::vector<std::int64_t>& ids);
// InvoiceRet, or SalesReceiptRet (kind SR, no applied amount, balance or
// paid flag) when `as_sales_receipt`.
Result<std::string> write_invoice_ret(db::Database& db, std::int64_t invoice_id, bool as_sales_receipt);
Result<std::string> write_sales_order_ret(db::Database& db, std::int64_t order_id);
Result<std::string> write_bill_ret(db::Database& db, std::int64_t bill_id);
Result<std::string> write_purchase_order_ret(db::Database& db, std::int64_t order_id);
Result<std::string> write_receive_payment_ret(db::Database& db, std::int64_t payment_id, std::int64_t customer_id);
// One record per id by the writer the query name picks (InvoiceQuery,
// SalesReceiptQuery, SalesOrderQuery, PurchaseOrderQuery, else bills), then
// the query outcome (outcome_query, with the references that found nothing);
// the first failure is the answer.
Result<RequestOutcome> write_transaction_rets(db::Database& db, std::string_view query_name,
                                              const std::vector<std::int64_t>& ids, bool named_by_reference,
                                              const std::vector<std::string>& not_found = {});

// A writer's result in the form the record collectors take
// (repositories/import/qbwc_connection_rows.hpp).
Result<std::optional<std::string>> as_collected(Result<std::string> record);

// Item kinds of build_item_ret.
inline constexpr std::int32_t kQbxmlServiceItem = 1;
inline constexpr std::int32_t kQbxmlProductItem = 2;
// ItemServiceRet for kind 1, else ItemInventoryRet (tracked) or
// ItemNonInventoryRet for the product.
Result<std::string> build_item_ret(db::Database& db, std::int32_t kind, std::int64_t id);

}  // namespace qv::imports
