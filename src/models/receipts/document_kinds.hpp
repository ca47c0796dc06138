// Value sets of receipts and of grouped imports.
#pragma once

#include "json/declare.hpp"

namespace qv::models {

// "pending", "reviewed", "processed", "discarded"; a receipt read without a
// status is refused (missing field).
enum class ReceiptStatus { Pending, Reviewed, Processed, Discarded };
QV_JSON_ENUM_DECLARE(ReceiptStatus);

// The documents a grouped import makes: "invoice", "sales_order",
// "purchase_order"; a spec read without a kind is refused (missing field).
enum class GroupedDocumentKind { Invoice, SalesOrder, PurchaseOrder };
QV_JSON_ENUM_DECLARE(GroupedDocumentKind);

}  // namespace qv::models
