// Whether the open company file is an accountant's copy: such a file carries
// the single marker row 1 of table accountant_copy. Nothing here refuses
// anything; callers decide.
#pragma once

#include <optional>
#include <string>

namespace qv::db {
class Connection;
class Database;
}  // namespace qv::db

namespace qv::ledger {

// "{company_name}, exported {exported_at}" for a copy; none for an ordinary
// file, a file without the table, or when anything cannot be read. Never fails.
std::optional<std::string> read_accountant_copy_marker(db::Connection& conn);
// The same under the open company's connection lock.
std::optional<std::string> accountant_copy_notice(db::Database& db);

}  // namespace qv::ledger
