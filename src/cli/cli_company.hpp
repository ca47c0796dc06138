// Finding and opening the company the import program works on: a company id
// given with --company (its folder must already hold the database), or the
// active company exactly as the desktop program's start finds it (creating
// the first company when there is no registry yet). Opening applies the
// desktop program's own schema steps.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace qv::db {
class Database;
}

namespace qv::cli {

// The opened company, or the message printed after "error: ":
//   "no company {id quoted} at {folder}. Run `quorvane-cli companies` to list them."
//       (also for an id that is not one plain folder name, such as "../x")
//   "could not resolve the active company: {reason}" (a registry that exists
//       but cannot be read is reported, never replaced)
//   "a restore is waiting for company {id}; open Quorvane to finish it, then import again."
//       (the program's next start replaces the live file; nothing is opened)
//   "could not open the company file: {reason}"
std::expected<std::shared_ptr<db::Database>, std::string> open_cli_company_database(
    const std::optional<std::string>& company_id);

// A text in double quotes, with '\' before '"' and '\', and control
// characters as escapes (\n, \r, \t, \0, others \u{hex}).
std::string quoted_text(std::string_view text);

}  // namespace qv::cli
