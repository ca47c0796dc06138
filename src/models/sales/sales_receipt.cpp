/*
 * Describes to the JSON layer how sales receipts, their lines and list filter, and invoice payment
 * links are read and written. A receipt holds its line records in lines, and the list arguments
 * wrap the filter. Fields without the defaulted flag set how far the array form must reach, so a
 * new field belongs at the end and with the flag if shorter arrays are to keep reading.
 */
#include "models/sales/sales_receipt.hpp"

#include "json/record.hpp"

namespace qv::models {

// The first ten fields match CustomerCreditLine in name and order, but the eleventh is amount here
// and restock there, so longer arrays of the two do not line up. The array form needs six
// elements, through unit_price.
QV_JSON_RECORD(SalesReceiptLine, field("id", &Self::id, defaulted), field("product_id", &Self::product_id, defaulted),
               field("service_id", &Self::service_id, defaulted),
               field("description", &Self::description, defaulted), field("quantity", &Self::quantity),
               field("unit_price", &Self::unit_price),
               field("income_account_id", &Self::income_account_id, defaulted),
               field("class_id", &Self::class_id, defaulted), field("location_id", &Self::location_id, defaulted),
               field("tax_rate_id", &Self::tax_rate_id, defaulted), field("amount", &Self::amount, defaulted | money),
               field("tax_amount", &Self::tax_amount, defaulted | money));

// The array form must reach income_account_id, the sixth field. Lines are defaulted, so a receipt
// may come with just its amount and income account. The names near the end, such as customer_name
// and class_name, may be left out on input as well.
QV_JSON_RECORD(SalesReceipt, field("id", &Self::id), field("receipt_number", &Self::receipt_number, defaulted),
               field("customer_id", &Self::customer_id), field("receipt_date", &Self::receipt_date),
               field("amount", &Self::amount, money), field("income_account_id", &Self::income_account_id),
               field("class_id", &Self::class_id, defaulted), field("location_id", &Self::location_id, defaulted),
               field("payment_method", &Self::payment_method, defaulted),
               field("reference_number", &Self::reference_number, defaulted),
               field("memo", &Self::memo, defaulted), field("bank_account_id", &Self::bank_account_id, defaulted),
               field("deposit_id", &Self::deposit_id, defaulted),
               field("journal_entry_id", &Self::journal_entry_id, defaulted),
               field("voided_at", &Self::voided_at, defaulted), field("lines", &Self::lines, defaulted),
               field("tax_amount", &Self::tax_amount, defaulted | money),
               field("goods_services_value", &Self::goods_services_value, defaulted | money),
               field("created_at", &Self::created_at, defaulted),
               field("customer_name", &Self::customer_name, defaulted),
               field("income_account_name", &Self::income_account_name, defaulted),
               field("class_name", &Self::class_name, defaulted),
               field("bank_account_name", &Self::bank_account_name, defaulted),
               field("deposit_number", &Self::deposit_number, defaulted));

QV_JSON_RECORD(SalesReceiptFilter, field("customer_id", &Self::customer_id, defaulted),
               field("start_date", &Self::start_date, defaulted), field("end_date", &Self::end_date, defaulted),
               field("include_void", &Self::include_void, defaulted));

// The record name is given as its own string and differs from the C++ type, so renaming the struct
// does not change it.
QV_JSON_RECORD_NAMED(SalesReceiptListArgs, "ReceiptListArgs", field("filter", &Self::filter, defaulted));

// No field is defaulted and created_at is last, so the array form needs all ten elements.
QV_JSON_RECORD(InvoicePaymentLink, field("id", &Self::id), field("invoice_id", &Self::invoice_id),
               field("stripe_payment_link_id", &Self::stripe_payment_link_id),
               field("stripe_payment_intent_id", &Self::stripe_payment_intent_id),
               field("link_url", &Self::link_url), field("amount", &Self::amount, money),
               field("currency", &Self::currency),
               field("status", &Self::status), field("expires_at", &Self::expires_at),
               field("created_at", &Self::created_at));

namespace payment_link {
// The nested namespace keeps this InvoiceArgs distinct from a type of the same name directly in
// qv::models.
QV_JSON_RECORD(InvoiceArgs, field("invoice_id", &Self::invoice_id));
}  // namespace payment_link

}  // namespace qv::models
