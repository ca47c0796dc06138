// The estimate record with its list filter and list row, and the argument
// records of the estimate commands of the LAN host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/sales/payment_args.hpp"  // EstimateStatus
#include "models/sales/sales_lines.hpp"   // EstimateLineItem

namespace qv::models {

// One estimate with its lines (22 fields). Required: estimate_number,
// customer_id, estimate_date (the first missing one is named); the array form
// needs all 20 elements. Money in dollars, percent as 10 for 10 %.
struct Estimate {
    std::optional<std::int64_t> id;
    std::string estimate_number;
    std::int64_t customer_id = 0;
    std::string estimate_date;               // "%Y-%m-%d"
    std::optional<std::string> expiry_date;  // "%Y-%m-%d"; empty text counts as none
    EstimateStatus status = EstimateStatus::Draft;  // defaulted
    double subtotal = 0;
    double tax_amount = 0;
    double discount_amount = 0;
    double discount_percent = 0;
    double total = 0;
    std::optional<std::string> notes;
    std::optional<std::string> terms;
    std::optional<std::string> footer;
    std::optional<std::int64_t> converted_to_invoice_id;
    std::optional<std::string> converted_at;
    std::vector<EstimateLineItem> line_items;  // defaulted: none
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    // The stored edit version, given with a single estimate read (get_estimate)
    // so that an edit form can send it back as expected_row_version; never
    // stored from a record. Absent elsewhere.
    std::optional<std::int64_t> row_version;
    // Output only, filled by a single estimate read: what a conversion made
    // of the estimate that still stands (a sales order not cancelled, else an
    // invoice not void), by number; absent when nothing does.
    std::optional<std::int64_t> converted_to_sales_order_id;
    std::optional<std::string> converted_to_number;
};
QV_JSON_RECORD_DECLARE(Estimate);

// create_estimate / update_estimate of the LAN host: the estimate and the row
// version the client last read.
struct EstimateArgs {
    Estimate estimate;  // required
    std::optional<std::int64_t> expected_row_version;
};
QV_JSON_RECORD_DECLARE(EstimateArgs);

// convert_estimate_to_invoice / render_estimate_pdf / draft_sales_order_from_estimate
// of the LAN host (1 element).
struct EstimateIdArgs {
    std::int64_t estimate_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(EstimateIdArgs);

// The estimate list filter (7 fields, all optional; the array form needs all
// 7). The list applies status (exact text), customer_id, page and per_page;
// date_from, date_to and search are read and do not narrow it.
struct EstimateFilter {
    std::optional<std::string> status;
    std::optional<std::int64_t> customer_id;
    std::optional<std::string> date_from;
    std::optional<std::string> date_to;
    std::optional<std::string> search;
    std::optional<std::int32_t> page;      // counted from 1
    std::optional<std::int32_t> per_page;  // below 1 counts as 1
};
QV_JSON_RECORD_DECLARE(EstimateFilter);

// list_estimates of the LAN host: absent or null filter lists everything.
struct EstimateListArgs {
    std::optional<EstimateFilter> filter;
};
QV_JSON_RECORD_DECLARE(EstimateListArgs);

// One row of the estimate list (8 keys). customer_name is "" for a customer
// without any name or a customer row that is gone.
struct EstimateListRow {
    std::int64_t id = 0;
    std::string estimate_number;
    std::int64_t customer_id = 0;
    std::string customer_name;
    std::string estimate_date;
    std::optional<std::string> expiry_date;
    EstimateStatus status = EstimateStatus::Draft;
    double total = 0;
};
QV_JSON_RECORD_DECLARE(EstimateListRow);

}  // namespace qv::models
