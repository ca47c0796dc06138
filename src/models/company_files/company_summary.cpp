/*
 * Ties the company summary to its JSON keys; the screens see these names, not the C++ members.
 */
#include "models/company_files/company_summary.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(CompanySummary,
    field("id", &Self::id),
    field("name", &Self::name),
    field("created_at", &Self::created_at),
    field("is_active", &Self::is_active),
    field("is_accountant_copy", &Self::is_accountant_copy));

}  // namespace qv::models
