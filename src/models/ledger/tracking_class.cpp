/*
 * Gives the class records their JSON form: the class itself, its list filter with the remote
 * wrapper, and the list row. A class points to its parent by id alone, while the list row also
 * carries the parent's name and the joined path.
 */
#include "models/ledger/tracking_class.hpp"

#include "json/record.hpp"

namespace qv::models {

// Being last and defaulted, row_version may also be left off the end of the array form.
QV_JSON_RECORD(Class,
               field("id", &Self::id),
               field("name", &Self::name),
               field("description", &Self::description),
               field("parent_id", &Self::parent_id),
               field("is_active", &Self::is_active),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(ClassFilter,
               field("search", &Self::search),
               field("is_active", &Self::is_active),
               field("parent_id", &Self::parent_id));
QV_JSON_RECORD(ClassListArgs, field("filter", &Self::filter, defaulted));

// For a class "Youth" directly under a top-level "Programs", depth is 1, parent_name is "Programs"
// and full_name is "Programs > Youth".
QV_JSON_RECORD(ClassListEntry,
               field("id", &Self::id),
               field("name", &Self::name),
               field("description", &Self::description),
               field("parent_id", &Self::parent_id),
               field("parent_name", &Self::parent_name),
               field("is_active", &Self::is_active),
               field("depth", &Self::depth),
               field("full_name", &Self::full_name),
               field("row_version", &Self::row_version));

}  // namespace qv::models
