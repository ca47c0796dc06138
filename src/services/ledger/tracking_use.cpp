/*
 * Turns the two optional ids into row checks with the right labels and leaves the lookup itself to
 * db::require_rows.
 */
#include "services/ledger/tracking_use.hpp"

#include <string>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"

namespace qv::ledger {

Status require_class_and_location(db::Connection& c, std::optional<std::int64_t> class_id,
                                  std::optional<std::int64_t> location_id, std::string_view line) {
    const std::string lead = line.empty() ? std::string() : std::string(line) + " ";
    const std::string klass = lead.empty() ? "Class" : lead + "class";
    const std::string location = lead.empty() ? "Location" : lead + "location";
    return db::require_rows(c, {{"classes", class_id, klass}, {"locations", location_id, location}});
}

}  // namespace qv::ledger
