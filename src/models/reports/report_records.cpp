/*
 * Maps the expense-by-vendor report and the aggregate column of a report query to JSON.
 * ExpenseByVendorReport holds VendorExpenseRow entries in its vendors list, and ReportAggregate
 * takes its func from the enum names here.
 */
#include "models/reports/report_records.hpp"

#include "json/record.hpp"

namespace qv::models {

// For example, 300 paid, 200 outstanding and -50 refunded make a total_amount of 450;
// refunded_amount is negative, so it is added and not subtracted.
QV_JSON_RECORD(VendorExpenseRow,
               field("vendor_id", &Self::vendor_id),
               field("vendor_name", &Self::vendor_name),
               field("bill_count", &Self::bill_count),
               field("total_amount", &Self::total_amount, money),
               field("paid_amount", &Self::paid_amount, money),
               field("outstanding", &Self::outstanding, money),
               field("other_count", &Self::other_count),
               field("other_amount", &Self::other_amount, money),
               field("credit_amount", &Self::credit_amount, money),
               field("refunded_amount", &Self::refunded_amount, money));

QV_JSON_RECORD(ExpenseByVendorReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("vendors", &Self::vendors),
               field("total_expenses", &Self::total_expenses, money),
               field("basis", &Self::basis));

QV_JSON_ENUM(ReportAggregateFunc, {Self::Sum, "sum"}, {Self::Avg, "avg"}, {Self::Min, "min"}, {Self::Max, "max"},
             {Self::Count, "count"});

QV_JSON_RECORD(ReportAggregate, field("field", &Self::field), field("func", &Self::func));

}  // namespace qv::models
