// The start-up step that needs the company database. The window shell calls
// it once on the main thread, after the data directory and the active
// company's folder are known and before any command is dispatched.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace qv::lib {

class AppState;

// In this order: applies a staged restore if one waits beside
// company_dir/"accounting.db" (one line on standard error: "Restore applied;
// the previous database is kept at {path}" or "Staged restore not applied:
// {message}"); opens the database (schema brought up to date); seeds the
// built-in default data (a failure only writes "Warning: Failed to seed
// default data: {error}"); then puts the states under management in `state`:
// the database, an empty session key, a locked app session, no host, no
// client connection, the company folder and the data directory.
//
// The only failure is a database that cannot be opened: the result is then
// "Failed to initialize database: {SQLite error}", `state` is left without a
// database, and the caller stops the program with that message.
std::expected<void, std::string> setup_hook(AppState& state, const std::filesystem::path& company_dir,
                                            const std::filesystem::path& data_dir);

}  // namespace qv::lib
