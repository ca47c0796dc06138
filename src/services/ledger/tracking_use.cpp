#include "services/ledger/tracking_use.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"

namespace qv::ledger {

namespace {
constexpr int kForeignKeyFailure = 787;  // SQLITE_CONSTRAINT_FOREIGNKEY
}

Status delete_tracking_row(db::Connection& c, std::string_view delete_sql, std::int64_t id,
                           std::string_view in_use_message) {
    auto del = c.execute(delete_sql, id);
    if (del) return {};
    if (del.error().code == kForeignKeyFailure) return fail(AppError::validation(std::string(in_use_message)));
    return fail(AppError::from_sqlite(del.error()));
}

Status require_class_and_location(db::Connection& c, std::optional<std::int64_t> class_id,
                                  std::optional<std::int64_t> location_id, std::string_view line) {
    const std::string lead = line.empty() ? std::string() : std::string(line) + " ";
    const std::string klass = lead.empty() ? "Class" : lead + "class";
    const std::string location = lead.empty() ? "Location" : lead + "location";
    return db::require_rows(c, {{"classes", class_id, klass}, {"locations", location_id, location}});
}

}  // namespace qv::ledger
