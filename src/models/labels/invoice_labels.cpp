#include "models/labels/invoice_labels.hpp"

namespace qv::models {

InvoiceLabels default_invoice_labels() {
    return InvoiceLabels{
        .title = "INVOICE",
        .number = "Invoice #",
        .date = "Invoice Date",
        .due_date = "Due Date",
        .bill_to = "Bill To",
        .ship_to = "Ship To",
        .subtotal = "Subtotal",
        .total = "Total",
        .amount_paid = "Amount Paid",
        .balance_due = "Balance Due",
        .notes = "Notes",
        .terms = "Terms & Conditions",
        .intro = "",
        .footer = "",
    };
}

}  // namespace qv::models
