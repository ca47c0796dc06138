// Small argument records of the ledger's remote commands: report periods,
// as-of dates and basis, ids of single rows, closing and reopening the books,
// the register's payee look-up, the attachment list of a record and the
// deposit list's limit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// The period of a report and its accounting basis: exactly "cash" is the cash
// basis, anything else (none included) the accrual basis.
struct DateRangeArgs {
    std::string start_date;            // required
    std::string end_date;              // required
    std::optional<std::string> basis;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(DateRangeArgs);

// The date range of the payroll and giving remote commands (withholdings
// owed, new-hire and prevailing-wage reports, donor statements); the sales
// tax commands take their own record of the same name.
struct PeriodArgs {
    std::string start_date;  // required
    std::string end_date;    // required
};
QV_JSON_RECORD_DECLARE(PeriodArgs);

// The as-of-date reports and the inventory valuation: the day, and the
// accounting basis where the report has one (read and ignored by the others).
// An array holding only the date reads with the basis absent.
struct AsOfArgs {
    std::string as_of_date;            // required, "YYYY-MM-DD"
    std::optional<std::string> basis;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(AsOfArgs);

// The remote commands that act on one row named by its id.
struct IdArgs {
    std::int64_t id = 0;  // required
};
QV_JSON_RECORD_DECLARE(IdArgs);

// The dashboard's accounting basis.
struct BasisArgs {
    std::optional<std::string> basis;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(BasisArgs);

// close_period_through: the last day of the closed period.
struct CloseThroughArgs {
    std::string date;  // required
};
QV_JSON_RECORD_DECLARE(CloseThroughArgs);

// reopen_period: the new date through which the books stay closed; none
// clears the closing date.
struct ReopenArgs {
    std::optional<std::string> date;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(ReopenArgs);

// get_last_register_entry_for_payee: the payee by name or as a vendor.
struct LastForPayeeArgs {
    std::optional<std::string> payee;       // defaults to absent
    std::optional<std::int64_t> vendor_id;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(LastForPayeeArgs);

// get_attachments: the kind of record and its id.
struct EntityArgs {
    std::string entity_type;   // required
    std::int64_t entity_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(EntityArgs);

// get_deposits: the largest number of deposits to list; none lists them all.
struct LimitArgs {
    std::optional<std::int64_t> limit;  // defaults to absent
};
QV_JSON_RECORD_DECLARE(LimitArgs);

}  // namespace qv::models
