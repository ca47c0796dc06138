// A logged trip, the filter of the trip list and summaries, and the request
// that reimburses trips.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/declare.hpp"
#include "models/mileage/mileage_records.hpp"  // MileageStatus

namespace qv::models {

// One row of `mileage_entries` with the display names of the rows it refers
// to (21 fields). Required: `entry_date`, the two locations, `distance`,
// `rate_per_mile`, `total_amount`; read without `is_billable` a trip is not
// billable, without `status` pending. Miles and dollars as entered.
struct MileageEntry {
    std::optional<std::int64_t> id;
    std::string entry_date;  // "%Y-%m-%d"
    std::string starting_location;
    std::string ending_location;
    double distance = 0.0;  // miles
    std::optional<std::string> purpose;
    std::optional<std::int64_t> vehicle_id;
    bool is_billable = false;
    std::optional<std::int64_t> customer_id;
    std::optional<std::int64_t> project_id;
    std::optional<std::int64_t> expense_account_id;  // charged by the reimbursement
    double rate_per_mile = 0.0;
    double total_amount = 0.0;
    MileageStatus status = MileageStatus::Pending;
    std::optional<std::string> notes;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
    std::optional<std::string> vehicle_name;
    std::optional<std::string> customer_name;
    std::optional<std::string> project_name;
    std::optional<std::string> expense_account_name;
    // The stored edit version, given with a read so that the edit form can
    // send it back as expectedRowVersion; never stored from a record.
    std::optional<std::int64_t> row_version;
};
QV_JSON_RECORD_DECLARE(MileageEntry);

// The trip list and its summaries; every field optional. `status` is compared
// with the stored text.
struct MileageEntryFilter {
    std::optional<std::int64_t> vehicle_id = std::nullopt;
    std::optional<std::int64_t> customer_id = std::nullopt;
    std::optional<std::int64_t> project_id = std::nullopt;
    std::optional<std::string> status = std::nullopt;
    std::optional<bool> is_billable = std::nullopt;
    std::optional<std::string> date_from = std::nullopt;  // "%Y-%m-%d", inclusive
    std::optional<std::string> date_to = std::nullopt;    // "%Y-%m-%d", inclusive
    std::optional<std::int32_t> page = std::nullopt;
    std::optional<std::int32_t> per_page = std::nullopt;
};
QV_JSON_RECORD_DECLARE(MileageEntryFilter);

// reimburse_mileage_entries: the trips paid back, the day and the bank
// account paying.
struct ReimburseMileageRequest {
    std::vector<std::int64_t> entry_ids;
    std::string date;  // "%Y-%m-%d"
    std::int64_t bank_account_id = 0;
    std::optional<std::string> reference;
};
QV_JSON_RECORD_DECLARE(ReimburseMileageRequest);

// The same request as a remote client sends it, under `request`.
struct ReimburseArgs {
    ReimburseMileageRequest request;
};
QV_JSON_RECORD_DECLARE(ReimburseArgs);

}  // namespace qv::models
