// The company's connection to the SimpleFIN bank-feed bridge, as read. The
// mapping record (SimplefinAccountMapping) lives with the bank account.
#pragma once

#include <optional>
#include <string>

#include "json/declare.hpp"

namespace qv::models {

// `access_url` is a credential (the bridge's URL with its secret): the store
// hands it to the bank feed unchanged and it is never put in a reply, a log
// line or an audit value. Empty once disconnected. Written only.
struct SimplefinConnection {
    std::string access_url;
    bool is_active = false;  // true exactly for a stored 1
    std::optional<std::string> last_synced_at;
    std::optional<std::string> created_at;
    std::optional<std::string> updated_at;
};
QV_JSON_RECORD_DECLARE(SimplefinConnection);

}  // namespace qv::models
