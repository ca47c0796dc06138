/*
 * Cleans typed label sets by building a new set member by member, leaving the input untouched.
 * Captions go through label_or_default with the built-in set as fallback; free texts go through
 * trimmed_label, which has no fallback.
 */
#include "models/documents/label_cleaning.hpp"

#include "util/unicode_space.hpp"

namespace qv::models {

namespace {

std::string trimmed_label(std::string_view text) { return std::string(util::trim_unicode_space(text)); }

}  // namespace

GivingLabels default_giving_labels() { return GivingLabels{}; }

// "  Bill " gives "Bill" and "   " gives `builtin`, which is returned as passed, without trimming.
std::string label_or_default(std::string_view text, std::string_view builtin) {
    const auto t = util::trim_unicode_space(text);
    return std::string(t.empty() ? builtin : t);
}

// `out` starts with the built-in texts, so a member not assigned here would silently lose what the
// user typed. A title of spaces becomes "INVOICE", while an intro of spaces becomes empty.
InvoiceLabels normalize_invoice_labels(const InvoiceLabels& in) {
    const auto d = default_invoice_labels();
    InvoiceLabels out;
    out.title = label_or_default(in.title, d.title);
    out.number = label_or_default(in.number, d.number);
    out.date = label_or_default(in.date, d.date);
    out.due_date = label_or_default(in.due_date, d.due_date);
    out.bill_to = label_or_default(in.bill_to, d.bill_to);
    out.ship_to = label_or_default(in.ship_to, d.ship_to);
    out.subtotal = label_or_default(in.subtotal, d.subtotal);
    out.total = label_or_default(in.total, d.total);
    out.amount_paid = label_or_default(in.amount_paid, d.amount_paid);
    out.balance_due = label_or_default(in.balance_due, d.balance_due);
    out.notes = label_or_default(in.notes, d.notes);
    out.terms = label_or_default(in.terms, d.terms);
    out.intro = trimmed_label(in.intro);
    out.footer = trimmed_label(in.footer);
    return out;
}

// Follows the same pattern as the invoice labels: each member needs its own line.
GivingLabels normalize_giving_labels(const GivingLabels& in) {
    const auto d = default_giving_labels();
    GivingLabels out;
    out.statement_title = label_or_default(in.statement_title, d.statement_title);
    out.receipt_title = label_or_default(in.receipt_title, d.receipt_title);
    out.donor = label_or_default(in.donor, d.donor);
    out.intro = trimmed_label(in.intro);
    out.acknowledgment = trimmed_label(in.acknowledgment);
    out.closing = trimmed_label(in.closing);
    return out;
}

}  // namespace qv::models
