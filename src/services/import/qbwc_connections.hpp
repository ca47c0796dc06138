// Web Connector connections: the .qwc reader with its address rule, and the
// store behind the connection commands and the sync. Every operation runs its
// statements under the company connection's lock; adding and changing each
// run in one transaction, after the password has been sealed outside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "json/value.hpp"
#include "models/import/qbwc_records.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::imports {

// Accepted (nothing), or the refusal, quoting `address` as given:
//   "{address} isn't a web address."  not http(s), unparsable, or any user
//       name or password before the host (they would go out in the clear);
//   "{address} isn't secure (http://). ..."  http to a host other than
//       exactly localhost, 127.0.0.1 or [::1].
// The address is trimmed and its ASCII letters lowered before it is parsed.
std::optional<std::string> check_qbwc_address(std::string_view address);

// The .qwc contents, or a validation error with the reader's or the address
// check's message.
Result<models::QwcFile> parse_qwc_file(std::string_view text);

// "Not found: Web Connector connection {id} not found" when there is none.
Result<models::QbwcConnection> load_qbwc_connection(db::Database& db, std::int64_t id);
Result<std::vector<models::QbwcConnection>> list_qbwc_connection_rows(db::Database& db);

// Adds the file's connection, or refreshes the one with the same address and
// user name (descriptive columns and password; schedule, on/off and the last
// sync kept). The password is required (trimmed non-empty) and stored as
// typed, sealed when the company's encryption is on.
Result<models::QbwcConnection> store_qwc_connection(db::Database& db, const crypto::SessionKey& key,
                                                    std::string_view qwc_text, std::string_view password);

// Sets the interval (absent: only by hand; 0 or less refused) and the on/off
// flag, and the password when one is given that is not blank. All or nothing.
Result<models::QbwcConnection> store_qbwc_schedule(db::Database& db, const crypto::SessionKey& key,
                                                   std::int64_t id, const std::optional<std::string>& password,
                                                   std::optional<std::int32_t> run_every_minutes, bool is_active);

// Removing an id that does not exist: NotFound "Web Connector connection {id}
// not found".
Status remove_qbwc_connection(db::Database& db, std::int64_t id);

// The connection's JSON value (for the LAN host's replies).
json::Value qbwc_connection_json(const models::QbwcConnection& connection);

}  // namespace qv::imports
