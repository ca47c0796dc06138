// A sale paid on the spot (sales receipt with its lines), and the card-payment
// links of invoices with the argument record of their remote commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One item of a sales receipt. Required: quantity and unit_price (no default
// of 1 here); everything else may be left off.
struct SalesReceiptLine {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> product_id;
    std::optional<std::int64_t> service_id;
    std::string description;  // defaulted: empty
    double quantity = 0;
    double unit_price = 0;
    std::optional<std::int64_t> income_account_id;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    std::optional<std::int64_t> tax_rate_id;
    double amount = 0;
    double tax_amount = 0;
};
QV_JSON_RECORD_DECLARE(SalesReceiptLine);

// One sales receipt (23 fields). Required: customer_id, receipt_date, amount,
// income_account_id; receipt_number defaults to the empty text (the service
// then assigns one). The names at the end are output only.
struct SalesReceipt {
    std::optional<std::int64_t> id;
    std::string receipt_number;
    std::int64_t customer_id = 0;
    std::string receipt_date;
    double amount = 0;
    std::int64_t income_account_id = 0;
    std::optional<std::int64_t> class_id;
    std::optional<std::int64_t> location_id;
    std::optional<std::string> payment_method;
    std::optional<std::string> reference_number;
    std::optional<std::string> memo;
    std::optional<std::int64_t> bank_account_id;  // none: Undeposited Funds
    std::optional<std::int64_t> deposit_id;
    std::optional<std::int64_t> journal_entry_id;
    std::optional<std::string> voided_at;
    std::vector<SalesReceiptLine> lines;
    double tax_amount = 0;
    // Dollars of the goods or services the payer received in return (a gala
    // ticket's dinner), as the receipt states it: 0 to `amount`; none when
    // not stated, and giving statements work it out from the lines.
    std::optional<double> goods_services_value{};
    std::optional<std::string> created_at;
    std::optional<std::string> customer_name;
    std::optional<std::string> income_account_name;
    std::optional<std::string> class_name;
    std::optional<std::string> bank_account_name;
    std::optional<std::string> deposit_number;
};
QV_JSON_RECORD_DECLARE(SalesReceipt);

// The sales receipt list's filter. Every field may be left off; an empty
// start or end date sets no bound; voided receipts only with include_void.
struct SalesReceiptFilter {
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> start_date;
    std::optional<std::string> end_date;
    bool include_void = false;
};
QV_JSON_RECORD_DECLARE(SalesReceiptFilter);

// Remote get_sales_receipts, named "ReceiptListArgs" in its messages (the
// receipts store's list has a record of the same name): a missing filter, or
// an empty object, is the filter with every field none.
struct SalesReceiptListArgs {
    SalesReceiptFilter filter;
};
QV_JSON_RECORD_DECLARE(SalesReceiptListArgs);

// One card-payment link of an invoice, a row of invoice_payment_links
// (written only). `currency` is lower case ("usd" by default); `status` is
// "active" while the link can be used.
struct InvoicePaymentLink {
    std::optional<std::int64_t> id;
    std::int64_t invoice_id = 0;
    std::optional<std::string> stripe_payment_link_id;
    std::optional<std::string> stripe_payment_intent_id;
    std::string link_url;
    double amount = 0;
    std::string currency;
    std::string status;
    std::optional<std::string> expires_at;
    std::optional<std::string> created_at;
};
QV_JSON_RECORD_DECLARE(InvoicePaymentLink);

// The argument record of the remote payment-link commands. A different record
// from the invoice-saving models::InvoiceArgs of the same name.
namespace payment_link {
struct InvoiceArgs {
    std::int64_t invoice_id = 0;
};
QV_JSON_RECORD_DECLARE(InvoiceArgs);
}  // namespace payment_link

}  // namespace qv::models
