// The A4 business documents. Each `build_*` / `layout_*` function reads
// everything it prints afresh (the loaders' own status updates aside, nothing
// is written) and gives the PDF bytes or the error of the first failing read;
// each `compose_*` function lays out records its caller already holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "json/value.hpp"
#include "models/sales/payment_args.hpp"  // EstimateStatus
#include "models/sales/sales_lines.hpp"   // EstimateLineItem

namespace qv::db {
class Database;
}
namespace qv::models {
struct CompanySettings;
struct Customer;
struct CustomerCredit;
struct Invoice;
struct InvoiceCreditRow;
struct InvoiceLabels;
struct InvoicePaymentLink;
struct PurchaseOrder;
struct SalesOrder;
struct Vendor;
}  // namespace qv::models

namespace qv::documents {

using PdfBytes = std::vector<std::uint8_t>;

// What an estimate document prints (the stored estimate's fields).
struct EstimateDocument {
    std::string estimate_number;
    std::string estimate_date;
    std::optional<std::string> expiry_date;
    models::EstimateStatus status = models::EstimateStatus::Draft;
    double subtotal = 0;
    double discount_amount = 0;
    double tax_amount = 0;
    double total = 0;
    std::optional<std::string> notes;
    std::optional<std::string> terms;
    std::optional<std::string> footer;
    std::int64_t customer_id = 0;
    std::vector<models::EstimateLineItem> line_items;
};

// The invoice worded with the company's label set: load_invoice (with its
// overdue update), load_customer, the settings, the credits applied to it,
// the active payment link when the balance is above 0.005 (best effort), the
// labels.
Result<PdfBytes> build_invoice_pdf(db::Database& db, std::int64_t invoice_id);
// `credits` are the invoice's credit applications (write-offs among them):
// the totals block takes from the total each payment and credit that
// settled it, so its rows add up to the balance due, which is always printed.
Result<PdfBytes> compose_invoice_pdf(db::Database& db, const models::Invoice& invoice,
                                     const models::Customer& customer, const models::CompanySettings& company,
                                     const models::InvoiceLabels& labels,
                                     const std::vector<models::InvoiceCreditRow>& credits,
                                     const std::optional<models::InvoicePaymentLink>& link);

// The estimate with its fixed headings; money in the company's currency.
Result<PdfBytes> compose_estimate_pdf(db::Database& db, const EstimateDocument& estimate,
                                      const models::Customer& customer, const models::CompanySettings& company);

// The credit memo of one customer credit: NotFound "credit {id} not found".
Result<PdfBytes> layout_credit_memo_pdf(db::Database& db, std::int64_t credit_id);
Result<PdfBytes> compose_credit_memo_pdf(db::Database& db, const models::CustomerCredit& credit,
                                         const models::Customer& customer, const models::CompanySettings& company);

// The sales order: NotFound "Sales order {} not found".
Result<PdfBytes> build_sales_order_pdf(db::Database& db, std::int64_t order_id);
Result<PdfBytes> compose_sales_order_pdf(db::Database& db, const models::SalesOrder& order,
                                         const models::Customer& customer, const models::CompanySettings& company);

// The purchase order: NotFound "Purchase order {} not found".
Result<PdfBytes> build_purchase_order_pdf(db::Database& db, std::int64_t order_id);
Result<PdfBytes> compose_purchase_order_pdf(const models::PurchaseOrder& order, const models::Vendor& vendor,
                                            const models::CompanySettings& company);

// The bytes as a JSON array of numbers 0..255, in order.
json::Value pdf_bytes_to_json(const PdfBytes& bytes);

}  // namespace qv::documents
