// The request handlers of the qbXML processor's table (qbxml_processor.cpp),
// one per request family. Each takes the call's context and the request
// element and gives the outcome or a service error (answered 1000).
#pragma once

#include "services/import/qbxml_processor.hpp"

namespace qv::imports {

// Queries: they never change the books.
Result<RequestOutcome> qbxml_host_query(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_company_query(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_preferences_query(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_account_query(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_customer_query(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_vendor_query(QbxmlContext& ctx, const XmlElement& request);
// ItemQuery and the four kind queries, told apart by the request's name.
Result<RequestOutcome> qbxml_item_query(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_item_sales_tax_query(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_sales_tax_code_query(QbxmlContext& ctx, const XmlElement& request);
// Invoice, SalesReceipt, SalesOrder, PurchaseOrder and Bill queries.
Result<RequestOutcome> qbxml_transaction_query(QbxmlContext& ctx, const XmlElement& request);

// List adds and changes.
Result<RequestOutcome> qbxml_customer_add(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_customer_mod(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_vendor_add(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_vendor_mod(QbxmlContext& ctx, const XmlElement& request);
// ItemServiceAdd, ItemInventoryAdd, ItemNonInventoryAdd, ItemOtherChargeAdd.
Result<RequestOutcome> qbxml_item_add(QbxmlContext& ctx, const XmlElement& request);

// Document adds: each created once per connection and RefNumber, whole or
// not at all.
Result<RequestOutcome> qbxml_invoice_add(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_sales_receipt_add(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_bill_add(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_purchase_order_add(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_sales_order_add(QbxmlContext& ctx, const XmlElement& request);
Result<RequestOutcome> qbxml_receive_payment_add(QbxmlContext& ctx, const XmlElement& request);

}  // namespace qv::imports
