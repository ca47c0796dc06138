// The service list: its checks, the store operations on single services and
// the list, and the changes the service commands make (each one transaction
// with its audit row, table "services", values {"code","name"}).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Service;
struct ServiceFilter;
struct ServiceSummary;
}  // namespace qv::models

namespace qv::items {

// The first rule the service breaks, as the Validation error's display text,
// or none: the name not empty after trimming ("Service name cannot be
// empty"), the default price not below 0 ("Default price cannot be negative").
std::optional<std::string> validate_service(const models::Service& service);
// The same rules as the Validation error itself, for callers that word it
// into a longer sentence (the column-mapped import).
Status check_service_fields(const models::Service& service);

// The service of `id`: NotFound "Service {id} not found" only when no row has
// it; an unreadable row or a damaged file is the database error.
Result<models::Service> load_service(db::Database& db, std::int64_t id);

// The service whose code is exactly `code` (case and blanks count); none when
// there is none.
Result<std::optional<models::Service>> load_service_by_code(db::Database& db, std::string_view code);

// Inserts the service and gives the new id. The code stored is the given one
// when present and not empty (" " is kept), else a generated "SVC-" code: the
// first of MAX(id) + 1, + 2, ... written with at least four digits
// (SVC-0007, SVC-12345) that no service carries yet. The choice and the
// insert are one transaction, so a typed code in the way is stepped over and
// two creates never choose from the same state. A duplicate given code is the
// database error.
Result<std::int64_t> insert_service(db::Database& db, const models::Service& service);

// Overwrites code (none stores NULL; no code is generated), name,
// description, default price, income account, tax rate and the two flags of
// the row `service.id`, updated_at now. No id: Validation "Service ID
// required". An unknown id changes nothing and succeeds.
Status update_service_row(db::Database& db, const models::Service& service);

// Deletes the service unless a record still names it (Validation "This
// service is in use by {kinds}, so it can't be deleted. Deactivate it
// instead.", db/row_holders.hpp). Check and delete are one transaction.
Status delete_service_row(db::Database& db, std::int64_t id);

// The service list (repo::list_services with the filter's paging).
Result<std::vector<models::ServiceSummary>> list_service_summaries(db::Database& db,
                                                                   const models::ServiceFilter& filter);

// create_service: insert, INSERT audit row (its code is the one submitted,
// null when generated) and read-back in one transaction.
Result<models::Service> create_service_record(db::Database& db, const models::Service& service);

// update_service (record checked, id present): in one transaction reads the
// stored row (NotFound "Service {id} not found" when none; nothing written),
// overwrites it, writes the UPDATE audit row and reads it back.
Result<models::Service> update_service_record(db::Database& db, const models::Service& service);

// delete_service: the delete and its DELETE audit row in one transaction; an
// unknown id deletes nothing, writes no audit row and is NotFound "Service {id}
// not found".
Status delete_service_record(db::Database& db, std::int64_t id);

}  // namespace qv::items
