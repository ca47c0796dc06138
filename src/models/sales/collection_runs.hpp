// The replies of the collection runs over open invoices (written only; keys
// in declaration order): a late-fee run, a reminder run and a late-fee waiver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/sales/sales_notices.hpp"

namespace qv::models {

// processed = applied + skipped.size(); total_fees_applied rounded to cents.
struct LateFeeRunResult {
    std::uint64_t processed = 0;  // invoices found due a fee
    std::uint64_t applied = 0;    // invoices charged
    double total_fees_applied = 0;
    std::vector<LateFeeResult> results;  // in the order found
    std::vector<std::string> skipped;    // "{invoice_number}: {error text}"
};
QV_JSON_RECORD_DECLARE(LateFeeRunResult);

// processed = sent + failed; one result per invoice found, in that order.
struct ReminderRunResult {
    std::uint64_t processed = 0;
    std::uint64_t sent = 0;
    std::uint64_t failed = 0;
    std::vector<ReminderResult> results;
};
QV_JSON_RECORD_DECLARE(ReminderRunResult);

// Every late fee of one invoice taken off again. Money in dollars.
struct LateFeeWaiveResult {
    std::int64_t invoice_id = 0;
    std::string invoice_number;
    double amount_waived = 0;    // the late fees the invoice carried
    double new_balance_due = 0;  // read back after the waiver
};
QV_JSON_RECORD_DECLARE(LateFeeWaiveResult);

// One recipient of a statement or giving-statement e-mail run.
struct StatementEmailRow {
    std::int64_t customer_id = 0;
    std::string customer_name;
    std::optional<std::string> email;
    bool sent = false;
    std::string message;  // the sender's message
    // The letters the attached PDF could not draw (as EmailSendResult names
    // them); absent, and not written, when none or nothing was attached.
    std::optional<std::string> missing_letters;
};
QV_JSON_RECORD_DECLARE(StatementEmailRow);

}  // namespace qv::models
