// Printing the checks of vendor payments (Pay Bills): the pages laid out and
// the payments marked printed, under the one rule of check prints
// (services/documents/check_print_record.hpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "services/documents/check_documents.hpp"

namespace qv::db {
class Database;
}

namespace qv::purchases {

// build_vendor_checks_pdf's pages (with its refusals) and every payment
// marked printed, kept only with `record` (see documents::run_check_print).
Result<documents::CheckPdfBytes> print_vendor_checks(db::Database& db, const std::vector<std::int64_t>& ids,
                                                     bool record);

// The same with the pages written to `file_path` before anything is kept
// (Validation "Failed to save PDF: {}"; an existing file stays whole).
Status print_vendor_checks_to_file(db::Database& db, const std::vector<std::int64_t>& ids,
                                   const std::string& file_path, bool record);

}  // namespace qv::purchases
