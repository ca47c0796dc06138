// Records of the profit and loss by location: one column per location with
// activity (and "No location"), one line per account, per-column totals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"

namespace qv::models {

struct LocationColumn {
    std::optional<std::int64_t> location_id;  // none: the "No location" column
    std::string name;
};
QV_JSON_RECORD_DECLARE(LocationColumn);

struct LocationReportLine {
    std::string account_number;
    std::string account_name;
    std::vector<double> amounts;  // one per column, in column order
    double total = 0.0;
};
QV_JSON_RECORD_DECLARE(LocationReportLine);
using LocationLine = LocationReportLine;

struct LocationProfitLossReport {
    std::string start_date;
    std::string end_date;
    std::vector<LocationColumn> columns;
    std::vector<LocationReportLine> revenue;
    std::vector<LocationReportLine> expenses;
    std::vector<double> total_revenue;   // per column
    std::vector<double> total_expenses;  // per column
    std::vector<double> net_income;      // per column
    double grand_total_revenue = 0.0;
    double grand_total_expenses = 0.0;
    double grand_net_income = 0.0;
    std::string basis;
    std::uint64_t undated_settlement_count = 0;
};
QV_JSON_RECORD_DECLARE(LocationProfitLossReport);
using ProfitLossByLocation = LocationProfitLossReport;
using ProfitLossByLocationReport = LocationProfitLossReport;

}  // namespace qv::models
