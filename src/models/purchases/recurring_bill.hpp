// A recurring bill: a stored bill template (vendor, lines, tax, reference and
// notes) with its schedule, the report of one bill raised from it, and the
// stored form of its lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/ledger/recurring_frequency.hpp"
#include "models/purchases/bill.hpp"

namespace qv::models {

// 19 fields, in this order. `total` is computed when read:
// round(sum of line totals + tax_amount) to cents.
struct RecurringBill {
    std::optional<std::int64_t> id;                 // absent on create
    std::string name;                               // required; stored trimmed
    std::int64_t vendor_id = 0;                     // required
    std::optional<std::string> vendor_name;         // filled when read
    RecurringFrequency frequency = RecurringFrequency::Monthly;  // defaults to monthly
    std::int32_t interval_count = 1;                // defaults to 1
    std::string next_run_date;                      // required: date of the next bill
    std::optional<std::string> end_date;            // last date a bill may carry; blank is none
    std::optional<std::string> last_run_date;       // set only by raising
    std::optional<std::int32_t> due_days;           // none: the vendor's terms, else 30
    std::optional<std::string> reference_number;
    std::optional<std::string> notes;
    double tax_amount = 0.0;                        // defaults to 0
    std::vector<BillLineItem> lines;                // defaults to empty
    bool is_active = true;                          // defaults to true
    double total = 0.0;                             // defaults to 0; ignored on input
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;

    // Set when read: the stored template text could not be decoded, so
    // `lines` is empty for display only. Never read from or written to JSON.
    std::optional<std::string> template_error;
};
QV_JSON_RECORD_DECLARE(RecurringBill);

// One bill raised from a template (6 keys, in this order).
struct RecurringBillRunResult {
    std::int64_t recurring_bill_id = 0;
    std::string name;
    std::int64_t bill_id = 0;
    std::string bill_number;
    std::string bill_date;
    double total = 0.0;
};
QV_JSON_RECORD_DECLARE(RecurringBillRunResult);
using RaisedRecurringBill = RecurringBillRunResult;

// The stored template_data: {"lines": [...]}.
struct RecurringBillTemplate {
    std::vector<BillLineItem> lines;  // required
};
QV_JSON_RECORD_DECLARE(RecurringBillTemplate);

// Remote create_recurring_bill / update_recurring_bill.
struct RecurringBillArgs {
    RecurringBill recurring;                           // required
    std::optional<std::int64_t> expected_row_version;  // the version the client read; absent: unchecked
};
QV_JSON_RECORD_DECLARE(RecurringBillArgs);

}  // namespace qv::models
