// The stored words of the invoice statuses and which of them are posted.
#pragma once

#include <string_view>

#include "models/sales/payment_args.hpp"

namespace qv::sales {

// "draft", "sent", "viewed", "partial", "paid", "overdue", "void".
constexpr std::string_view invoice_status_word(models::InvoiceStatus s) {
    switch (s) {
        case models::InvoiceStatus::Draft: return "draft";
        case models::InvoiceStatus::Sent: return "sent";
        case models::InvoiceStatus::Viewed: return "viewed";
        case models::InvoiceStatus::Partial: return "partial";
        case models::InvoiceStatus::Paid: return "paid";
        case models::InvoiceStatus::Overdue: return "overdue";
        case models::InvoiceStatus::Void: return "void";
    }
    return "draft";
}

// Sent, viewed, partial, paid and overdue invoices carry a journal entry.
constexpr bool invoice_status_posted(models::InvoiceStatus s) {
    return s != models::InvoiceStatus::Draft && s != models::InvoiceStatus::Void;
}

}  // namespace qv::sales
