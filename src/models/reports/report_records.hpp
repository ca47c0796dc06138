// Report records: the expense-by-vendor report (written only) and the
// aggregate column of a custom report query (read only, as an element of the
// query's `aggregates` list, from a value or from a saved definition's text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

// One vendor with expenses in the report's period.
struct VendorExpenseRow {
    std::int64_t vendor_id = 0;
    std::string vendor_name;       // the vendor's company name
    std::int64_t bill_count = 0;   // bills counted
    // total = paid + outstanding + refunded, each a sum of the rows' home cents.
    double total_amount = 0.0;     // their amount
    double paid_amount = 0.0;      // the part paid in money (payments made; a refund is none)
    double outstanding = 0.0;      // the part still owed (the open and applied part of a vendor credit lessens it)
    std::int64_t other_count = 0;  // expenses not entered as bills
    double other_amount = 0.0;     // their amount
    double credit_amount = 0.0;    // vendor credits written in the period (negative; a void is its own row): never paid
    double refunded_amount = 0.0;  // the part of those credits the vendor refunded in cash (negative)
};
QV_JSON_RECORD_DECLARE(VendorExpenseRow);

// The reply of get_expense_by_vendor.
struct ExpenseByVendorReport {
    std::string start_date;
    std::string end_date;
    std::vector<VendorExpenseRow> vendors;
    double total_expenses = 0.0;  // all vendors
    std::string basis;            // "cash" or "accrual"
};
QV_JSON_RECORD_DECLARE(ExpenseByVendorReport);

// The aggregate function of a report column; read by exact lower-case name.
enum class ReportAggregateFunc { Sum, Avg, Min, Max, Count };
QV_JSON_ENUM_DECLARE(ReportAggregateFunc);

// One aggregate column; both keys required.
struct ReportAggregate {
    std::string field;  // the data-source field aggregated
    ReportAggregateFunc func = ReportAggregateFunc::Sum;
    bool operator==(const ReportAggregate&) const = default;
};
QV_JSON_RECORD_DECLARE(ReportAggregate);

}  // namespace qv::models
