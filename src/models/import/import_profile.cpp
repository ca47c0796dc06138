#include "models/import/import_profile.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(FieldMapping,
               field("field", &Self::field),
               field("columns", &Self::columns),
               field("separator", &Self::separator, defaulted),
               field("as_attributes", &Self::as_attributes, defaulted));

QV_JSON_RECORD(GroupedImportSpec,
               field("group_by", &Self::group_by),
               field("kind", &Self::kind),
               field("kind_column", &Self::kind_column, defaulted),
               field("kind_values", &Self::kind_values, defaulted),
               field("header_fields", &Self::header_fields, defaulted),
               field("line_fields", &Self::line_fields, defaulted),
               field("create_missing_customers", &Self::create_missing_customers, defaulted),
               field("create_missing_products", &Self::create_missing_products, defaulted));

QV_JSON_RECORD(ImportProfile,
               field("id", &Self::id),
               field("name", &Self::name),
               field("spec", &Self::spec),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("last_used_at", &Self::last_used_at));

QV_JSON_RECORD(GroupedArgs,
               field("content", &Self::content),
               field("spec", &Self::spec),
               field("profile_id", &Self::profile_id, defaulted));

QV_JSON_RECORD(ProfileArgs, field("profile", &Self::profile));

}  // namespace qv::models
