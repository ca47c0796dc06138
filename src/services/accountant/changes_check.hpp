// The check of an accountant's changes file against the open books, and the
// import it allows. The check decides with the ledger's own money rule, so an
// entry it lets through is one the posting accepts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/accountant/accountant_files.hpp"

namespace qv::db {
class Database;
}

namespace qv::accountant {

struct OpenedChanges;

// The check of an opened file, under one hold of the connection lock (inside
// the caller's transaction when there is one). File problems: an accountant's
// copy; a copy these books never sent. Per entry not imported before: a date
// that is no real day or lies in the closed period; per entry: an amount
// outside the money limit, lines that do not balance to the cent after
// rounding (or none); per line: an account not found. An entry counts as
// imported when (copy_id, entry_number) is recorded, or when its number is
// that of a journal entry an earlier import created. Database kind on failure.
Result<models::ChangesPreview> check_opened_changes(db::Database& db, const OpenedChanges& opened);

// Opens the file (once) and checks it.
Result<models::ChangesPreview> check_accountant_changes(db::Database& db, const std::filesystem::path& path,
                                                        std::string_view passphrase);

// Posts every entry of the check not imported before, in order, through the
// ledger's posting (numbers "ACC-" + 8 upper-case hex digits, redrawn on a
// clash), each followed by its accountant_entries_imported row and its audit
// row. Refuses a line without a matched account. Opens no transaction: the
// caller's transaction makes it all or nothing.
Result<std::vector<std::int64_t>> apply_accountant_changes(db::Database& db,
                                                           const std::vector<models::PreviewEntry>& entries,
                                                           std::string_view copy_id);

// Opens the file once, then checks and posts inside one transaction, so the
// verdict and the posting see the same books. Refused with the first file
// problem, else the first problem of the first entry that has one. Answers
// the new journal entries' ids in file order.
Result<std::vector<std::int64_t>> import_accountant_changes(db::Database& db, const std::filesystem::path& path,
                                                            std::string_view passphrase);

}  // namespace qv::accountant
