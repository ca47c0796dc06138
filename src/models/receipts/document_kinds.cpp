/*
 * Ties each enumerator to its JSON word.
 */
#include "models/receipts/document_kinds.hpp"

#include "json/record.hpp"

namespace qv::models {

// receipt.cpp spells the same four words for stored text, so a change here must be made there too.
QV_JSON_ENUM(ReceiptStatus, {Self::Pending, "pending"}, {Self::Reviewed, "reviewed"},
             {Self::Processed, "processed"}, {Self::Discarded, "discarded"});
QV_JSON_ENUM(GroupedDocumentKind, {Self::Invoice, "invoice"}, {Self::SalesOrder, "sales_order"},
             {Self::PurchaseOrder, "purchase_order"});

}  // namespace qv::models
