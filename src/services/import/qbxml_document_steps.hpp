// The steps the qbXML document adds share: the lines and the sales tax of a
// document, the dates (checked as real days), the external key that makes an
// add happen once, and the add outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "services/import/qbxml_processor.hpp"
#include "services/import/qbxml_refs.hpp"
#include "services/sales_tax/line_taxes.hpp"

namespace qv::db {
class Connection;
}
namespace qv::models {
struct Invoice;
struct PurchaseOrderLineItem;
struct SalesOrderLineItem;
}  // namespace qv::models

namespace qv::imports {

struct DocumentLine {
    ItemRefKind item;  // none for a line without ItemRef
    std::string description;
    double quantity = 0;
    double rate = 0;
    bool taxable = true;
    std::optional<double> stated_tax;  // TaxAmount: the request's own tax of the line, kept as charged
};

// The lines named `line_element`, in order; refusals 3000 "The transaction
// has no lines." and 3140 "There is an invalid reference to QuickBooks Item
// \"{name}\".".
struct LinesOrRefusal {
    std::vector<DocumentLine> lines;
    std::optional<RequestOutcome> refusal;
};
Result<LinesOrRefusal> read_document_lines(db::Database& db, const XmlElement& element, std::string_view line_element);

struct DocumentTax {
    std::int64_t tax_rate_id = 0;
    double percent = 0;  // 8.25 for 8.25 %
};
// The document's rate by the sales-tax rate chain (sales_line_tax_rate),
// ItemSalesTaxRef standing as the document's own rate: none for a tax-exempt
// customer, whatever the request names; the named rate when it is active;
// else none when CustomerSalesTaxCodeRef's name begins "non"; else the
// customer's own rate, else the default.
Result<std::optional<DocumentTax>> resolve_document_tax(db::Database& db, const XmlElement& element,
                                                        std::int64_t customer_id);

// A line's tax by the one line-tax rule on its net (the net a typed
// document's line has, rounded to cents first): a taxable line of a document
// with a rate is taxed at it (sales_line_tax); other lines are untaxed. A
// line whose request states its tax amount keeps that amount (at the
// document's rate, if any): the document is then saved as charged.
struct DocumentLineTax {
    std::optional<std::int64_t> tax_rate_id;
    double tax_amount = 0.0;
};
DocumentLineTax document_line_tax(const std::optional<DocumentTax>& tax, const DocumentLine& line, double net);

// A product's unit price, a service's default price, 0 without an item.
Result<double> item_sales_price(db::Database& db, const ItemRefKind& item);

// "qbwc:{connection}:{kind}:{ref}".
std::string qbxml_external_key(std::int64_t connection_id, std::string_view kind, std::string_view ref);
// The row of `table` (one of the tables carrying external_ref) that carries `key`.
Result<std::optional<std::int64_t>> find_by_external_ref(db::Database& db, std::string_view table,
                                                         std::string_view key);
// Purchase orders numbered exactly `number`; the caller holds the lock.
Result<std::int64_t> count_po_number(db::Connection& conn, std::string_view number);

// A date element of the request as a real day: absent gives none; a qbXML
// date-time is cut to its date; anything but a zero-padded "YYYY-MM-DD" day
// is refused with 3000 "The {element} \"{text}\" isn't a date (YYYY-MM-DD).".
struct DateOrRefusal {
    std::optional<std::string> date;
    std::optional<RequestOutcome> refusal;
};
DateOrRefusal read_qbxml_date(const XmlElement& element, std::string_view child);

std::string txn_date_or_today(const std::optional<std::string>& date);
std::optional<std::string> due_date_or_element(const std::optional<std::string>& due, const XmlElement& element);
// The given due date, else the transaction date plus the terms days (30
// without terms); an unreadable date or one beyond the calendar gives the
// transaction date text.
std::string due_date_from_terms(const std::optional<std::string>& due, std::string_view txn_date,
                                std::optional<std::int32_t> terms_days);

RequestOutcome added_outcome(std::string record, std::string_view kind, std::int64_t id, std::string label);
// The answer to a document already added on an earlier sync.
RequestOutcome already_added_outcome(std::string record, std::string_view kind, std::int64_t id, std::string label);
// "Bill {bill_number}" of the stored bill.
Result<std::string> bill_label(db::Database& db, const Result<std::int64_t>& created);

// Inside the caller's transaction: the invoice saved and posted by the
// invoice service, `key` stored on it, and for a sales receipt whose total is
// above 0.005 one payment of the whole total (dated `payment_date`, method =
// PaymentMethodRef's FullName, reference = CheckNumber, to the bank account
// DepositToAccountRef names, else to undeposited funds). Gives the invoice as
// saved (before the payment); the first failure is the answer.
// `taxes`: Checked when every line was priced by the rule, AsCharged when a
// line carries the request's own tax.
Result<models::Invoice> store_qbxml_invoice(db::Database& db, models::Invoice invoice, sales::LineTaxes taxes,
                                            const std::optional<std::string>& key, bool as_sales_receipt,
                                            const XmlElement& request, const std::string& payment_date);

std::vector<models::SalesOrderLineItem> to_sales_order_lines(const std::vector<DocumentLine>& lines,
                                                             const std::optional<DocumentTax>& tax);
std::vector<models::PurchaseOrderLineItem> to_purchase_order_lines(const std::vector<DocumentLine>& lines);

}  // namespace qv::imports
