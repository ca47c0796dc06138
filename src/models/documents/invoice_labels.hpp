// The captions printed on invoices, and their built-in texts.
#pragma once

#include <string>

#include "json/declare.hpp"

namespace qv::models {

// 14 texts; the first twelve are captions, `intro` and `footer` free texts.
// A default-made set holds the built-in texts.
struct InvoiceLabels {
    std::string title = "INVOICE";
    std::string number = "Invoice #";
    std::string date = "Invoice Date";
    std::string due_date = "Due Date";
    std::string bill_to = "Bill To";
    std::string ship_to = "Ship To";
    std::string subtotal = "Subtotal";
    std::string total = "Total";
    std::string amount_paid = "Amount Paid";
    std::string balance_due = "Balance Due";
    std::string notes = "Notes";
    std::string terms = "Terms & Conditions";
    std::string intro;
    std::string footer;

    bool operator==(const InvoiceLabels&) const = default;
};
// JSON: the 14 keys in member order, every value a string; each absent key
// keeps its built-in text (null is refused).
QV_JSON_RECORD_DECLARE(InvoiceLabels);

// The remote update_invoice_labels.
struct InvoiceLabelsArgs {
    InvoiceLabels labels;  // required
};
QV_JSON_RECORD_DECLARE(InvoiceLabelsArgs);

// The built-in set: "INVOICE", "Invoice #", "Invoice Date", "Due Date",
// "Bill To", "Ship To", "Subtotal", "Total", "Amount Paid", "Balance Due",
// "Notes", "Terms & Conditions", and empty intro and footer. Every reader of a
// stored or received label set starts from it.
InvoiceLabels default_invoice_labels();

}  // namespace qv::models
