/*
 * Binds the audit-log conditions to JSON keys; no default limit is set here, so an absent one
 * stays empty.
 */
#include "models/audit/audit_filter.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(AuditFilter, field("table_name", &Self::table_name), field("record_id", &Self::record_id),
               field("action", &Self::action), field("date_from", &Self::date_from), field("date_to", &Self::date_to),
               field("limit", &Self::limit));

}  // namespace qv::models
