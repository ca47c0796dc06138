/*
 * Ties a project to its JSON keys, both what is stored and what is filled in for a listing.
 */
#include "models/projects/project.hpp"

#include "json/record.hpp"

namespace qv::models {

// row_version and service_id stand last and are defaulted, so an array of values that ends at
// updated_at can still be read; a new field belongs after them, defaulted too. hourly_rate has no
// money mark, unlike budget_amount and total_amount.
QV_JSON_RECORD(Project, field("id", &Self::id), field("customer_id", &Self::customer_id), field("name", &Self::name),
               field("description", &Self::description), field("status", &Self::status, defaulted),
               field("budget_hours", &Self::budget_hours), field("budget_amount", &Self::budget_amount, money),
               field("hourly_rate", &Self::hourly_rate), field("start_date", &Self::start_date),
               field("end_date", &Self::end_date), field("is_billable", &Self::is_billable, defaulted),
               field("customer_name", &Self::customer_name), field("total_hours", &Self::total_hours),
               field("total_amount", &Self::total_amount, money), field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at), field("row_version", &Self::row_version, defaulted),
               field("service_id", &Self::service_id, defaulted));

}  // namespace qv::models
