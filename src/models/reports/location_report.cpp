/*
 * Binds the profit and loss by location to its JSON keys, with the columns listed once and the
 * figures in lists that run parallel to them.
 */
#include "models/reports/location_report.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(LocationColumn, field("location_id", &Self::location_id), field("name", &Self::name));

QV_JSON_RECORD(LocationReportLine,
               field("account_number", &Self::account_number),
               field("account_name", &Self::account_name),
               field("amounts", &Self::amounts, money),
               field("total", &Self::total, money));

// Figures are matched to locations by position alone: columns[2] names the location of
// total_revenue[2], net_income[2] and each line's amounts[2]. Reordering or dropping a column
// means doing the same in all these lists. The three grand figures are single numbers across the
// columns.
QV_JSON_RECORD(LocationProfitLossReport,
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date),
               field("columns", &Self::columns),
               field("revenue", &Self::revenue),
               field("expenses", &Self::expenses),
               field("total_revenue", &Self::total_revenue, money),
               field("total_expenses", &Self::total_expenses, money),
               field("net_income", &Self::net_income, money),
               field("grand_total_revenue", &Self::grand_total_revenue, money),
               field("grand_total_expenses", &Self::grand_total_expenses, money),
               field("grand_net_income", &Self::grand_net_income, money),
               field("basis", &Self::basis),
               field("undated_settlement_count", &Self::undated_settlement_count, count));

}  // namespace qv::models
