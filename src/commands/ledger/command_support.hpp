// Small helpers of the ledger command bodies: the managed database, replies
// and rejections. Internal to src/commands/ledger.
#pragma once

#include <string>

#include "app_error.hpp"
#include "json/json.hpp"
#include "lib/command_registry.hpp"

namespace qv::db {
class Database;
}

namespace qv::commands::ledger_detail {

// The reply of a successful call: the value's compact JSON.
template <class T>
lib::CommandReply reply(const T& value) {
    return lib::CommandReply{true, json::write(value)};
}
inline lib::CommandReply reply_null() { return lib::CommandReply{true, "null"}; }

// A rejection with the service error's display text, unchanged.
inline lib::CommandReply reject(const AppError& e) { return lib::CommandReply{false, format_app_error(e)}; }
// A rejection with a plain sentence.
inline lib::CommandReply reject_text(std::string text) { return lib::CommandReply{false, std::move(text)}; }

// The managed `db`; null when no company database is open.
db::Database* managed_db(const lib::CommandCall& call);
lib::CommandReply no_database();

}  // namespace qv::commands::ledger_detail
