// The captions printed on invoices, and their built-in texts.
#pragma once

#include <string>

namespace qv::models {

// 14 texts; the first twelve are captions, `intro` and `footer` free texts.
struct InvoiceLabels {
    std::string title;
    std::string number;
    std::string date;
    std::string due_date;
    std::string bill_to;
    std::string ship_to;
    std::string subtotal;
    std::string total;
    std::string amount_paid;
    std::string balance_due;
    std::string notes;
    std::string terms;
    std::string intro;
    std::string footer;

    bool operator==(const InvoiceLabels&) const = default;
};

// The built-in set: "INVOICE", "Invoice #", "Invoice Date", "Due Date",
// "Bill To", "Ship To", "Subtotal", "Total", "Amount Paid", "Balance Due",
// "Notes", "Terms & Conditions", and empty intro and footer. Every reader of a
// stored or received label set starts from it.
InvoiceLabels default_invoice_labels();

}  // namespace qv::models
