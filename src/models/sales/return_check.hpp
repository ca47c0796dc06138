// A customer's check that the bank returned unpaid: the request that records
// the return and what the return booked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// The return of a received payment ("received_payment") or of one invoice
// payment ("payment"). Required: source_type, source_id, return_date; the
// fees default to 0 and the fee account to none.
struct ReturnCheck {
    std::string source_type;
    std::int64_t source_id = 0;
    std::string return_date;  // "%Y-%m-%d"
    double bank_fee = 0;      // the bank's charge, dollars
    std::optional<std::int64_t> bank_fee_account_id;
    double customer_fee = 0;  // billed to the customer on a new invoice, dollars
};
QV_JSON_RECORD_DECLARE(ReturnCheck);

// Remote record_returned_check.
struct ReturnCheckArgs {
    ReturnCheck request;  // required
};
QV_JSON_RECORD_DECLARE(ReturnCheckArgs);

// What a return booked (written only): its entry, the invoice of each
// reversed payment in order (repeats kept), and the fee invoice when one was
// made.
struct ReturnCheckResult {
    std::int64_t journal_entry_id = 0;
    std::vector<std::int64_t> reopened_invoice_ids;
    std::optional<std::int64_t> fee_invoice_id;
    std::optional<std::string> fee_invoice_number;
};
QV_JSON_RECORD_DECLARE(ReturnCheckResult);

// Remote undo_returned_check.
struct UndoReturnArgs {
    std::string source_type;
    std::int64_t source_id = 0;
};
QV_JSON_RECORD_DECLARE(UndoReturnArgs);

}  // namespace qv::models
