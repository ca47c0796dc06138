#include "models/items/service.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(Service,
               field("id", &Self::id),
               field("code", &Self::code),
               field("name", &Self::name),
               field("description", &Self::description),
               field("default_price", &Self::default_price, defaulted),
               field("income_account_id", &Self::income_account_id),
               field("tax_rate_id", &Self::tax_rate_id),
               field("is_taxable", &Self::is_taxable, defaulted),
               field("is_active", &Self::is_active, defaulted),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(ServiceArgs,
               field("service", &Self::service),
               field("expected_row_version", &Self::expected_row_version, defaulted));

QV_JSON_RECORD(ServiceFilter,
               field("search", &Self::search),
               field("is_active", &Self::is_active),
               field("page", &Self::page),
               field("per_page", &Self::per_page));

QV_JSON_RECORD(ServiceListArgs, field("filter", &Self::filter, defaulted));

}  // namespace qv::models
