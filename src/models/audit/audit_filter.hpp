// The selection of audit-log rows, read by the local and the remote
// get_audit_log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// All fields optional (absent or null: no condition); unknown keys ignored.
// Dates compare as text against the stored "YYYY-MM-DD HH:MM:SS" (UTC), so a
// bare date as `date_to` excludes that day.
struct AuditFilter {
    std::optional<std::string> table_name;
    std::optional<std::int64_t> record_id;
    std::optional<std::string> action;
    std::optional<std::string> date_from;  // the earliest time stamp wanted
    std::optional<std::string> date_to;    // the latest time stamp wanted
    std::optional<std::int64_t> limit;     // 500 when absent; negative: no limit
};
QV_JSON_RECORD_DECLARE(AuditFilter);

}  // namespace qv::models
