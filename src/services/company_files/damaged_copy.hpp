// The copy of damaged books. A checked backup cannot be made from books SQLite
// finds damaged (the copy reads every page and stops at the first bad one), so
// the copy the user is asked for is made byte for byte instead: the data file
// and its log as they are, under a name that marks them as a copy of damaged
// books ("{target}.damaged-copy", and "…-wal"). Such a copy is never listed,
// pruned or offered as a backup to restore.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace qv::db {
class Database;
}

namespace qv::company_files {

// "{target}.damaged-copy".
std::filesystem::path damaged_copy_path(const std::filesystem::path& target);

// Copies the open company's data file (and a log with content beside it) to
// damaged_copy_path(target), under the connection lock so that no write lands
// midway, and flushes the copies. The words name no SQLite text: the damage
// itself is what the person needs to know.
// Answers the words for the user in both outcomes: the copy made and where
// (the success), or why not even the plain copy could be made (the failure).
std::expected<std::string, std::string> copy_damaged_books(db::Database& db, const std::filesystem::path& target);

}  // namespace qv::company_files
