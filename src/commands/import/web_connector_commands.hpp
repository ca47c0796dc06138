// The bodies of the Web Connector commands, registered by
// register_web_connector_commands (web_connector_register.cpp).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "json/raw_json.hpp"
#include "lib/command_binding.hpp"
#include "models/import/qbwc_records.hpp"

namespace qv::commands::web_connector {

// These bodies are not in an unnamed namespace because the registration, in another source file,
// takes their addresses. The key in each lib::Arg is part of the parameter's type, so a key
// changed only here or only in the definition makes two different functions, and the link fails.
Result<std::vector<models::QbwcConnection>> qbwc_cmd_list(db::Database& db);
Result<models::QwcFile> qbwc_cmd_read_file(lib::Arg<"content", std::string> content);
Result<models::QbwcConnection> qbwc_cmd_add(db::Database& db, net::SessionKey& key,
                                            lib::Arg<"content", std::string> content,
                                            lib::Arg<"password", std::string> password);
Result<models::QbwcConnection> qbwc_cmd_update(db::Database& db, net::SessionKey& key,
                                               lib::Arg<"id", std::int64_t> id,
                                               lib::Arg<"password", std::optional<std::string>> password,
                                               lib::Arg<"runEveryMinutes", std::optional<std::int32_t>> minutes,
                                               lib::Arg<"isActive", bool> active);
Status qbwc_cmd_delete(db::Database& db, lib::Arg<"id", std::int64_t> id);
// Both sync commands answer errors as plain text, while the others return a Result or Status.
std::expected<models::QbwcSyncResult, std::string> qbwc_cmd_run(db::Database& db, net::SessionKey& key,
                                                                 lib::Arg<"id", std::int64_t> id);
// The reply is finished JSON text, an array of [id, result] pairs.
std::expected<json::RawJson, std::string> qbwc_cmd_run_due(db::Database& db, net::SessionKey& key);

}  // namespace qv::commands::web_connector
