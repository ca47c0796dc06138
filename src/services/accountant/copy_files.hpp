// The accountant's copy: the passphrase suggestion, the export of a stripped,
// marked and sealed copy of the open books, reading its header, and opening
// it as a company of its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app_error.hpp"
#include "models/accountant/accountant_files.hpp"

namespace qv::db {
class Database;
}

namespace qv::accountant {

namespace fs = std::filesystem;

// Four groups of five characters of "abcdefghjkmnpqrstuvwxyz23456789" joined
// by "-" (23 characters), each pick uniform (multiply-and-reject, no modulo
// bias). Never fails.
std::string suggest_accountant_passphrase();

// Writes the sealed copy of the open company to `path` and records its
// copy_id in the business's accountant_copies_sent. The copy is taken with
// VACUUM INTO into a staging file in `company_dir` (leftover staging files of
// earlier exports are removed first), stripped of the office's people,
// secrets, employees' identifiers and backup schedule, marked, compacted and
// sealed; the target is only replaced by a complete file and the staging
// files are removed after any outcome. The open company is changed only by
// the final insert.
Result<models::Manifest> export_accountant_copy(db::Database& db, const fs::path& company_dir, const fs::path& path,
                                                std::string_view passphrase);

// The file's manifest, without a passphrase and without comparing versions.
Result<models::Manifest> peek_accountant_copy(const fs::path& path);

// Opens a copy as a new company "{name} (accountant's copy)" of the data
// directory `root` and makes it the active one; answers its id. The caller
// asks for the restart. Any failure after the new folder exists removes it
// (except a failed registry save); the registry changes only at the end.
// Texts: "Company registry not found." and the other plain sentences of the
// open; the container's and the passphrase's refusals with their kinds.
Result<std::string> open_accountant_copy(const fs::path& root, const fs::path& path, std::string_view passphrase);

// Tests only: makes the next export fail at one of its steps.
enum class CopyExportFault { None, VacuumInto, Strip };
void set_copy_export_fault_for_tests(CopyExportFault fault);

}  // namespace qv::accountant
