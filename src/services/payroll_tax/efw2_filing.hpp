// Recording a made W-2 wage file in the filings register, and saving one
// where the user chose. A file on disk always has its register row: the row,
// the export audit row and, as the last step, the file written beside its
// path and renamed into place all happen in one transaction; a failure before
// the commit leaves neither row nor file (an existing file at the path stays
// as it was) and a failed commit removes the file it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/payroll_tax/efw2.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::payroll_tax {

// Inserts the "efw2" / "electronic" / "generated" row carrying the SHA-256
// of exactly `text` (joins a caller's transaction). The warnings come back
// unchanged; employee and record counts are both `record_count`.
Result<models::Efw2SaveResult> record_efw2_filing(db::Database& db, std::int32_t tax_year,
                                                  const std::string& file_name, std::string_view text,
                                                  double total_wages, std::vector<std::string> warnings,
                                                  std::int64_t record_count);

// write_efw2_file, then the recording above with the EXPORT audit row
// ("W-2 e-file for {year}, with Social Security numbers") and the file write.
// A write failure: "Failed to write file: {OS text}" (validation), no row.
Result<models::Efw2FileResult> save_efw2_file(db::Database& db, std::int32_t tax_year,
                                              const models::Efw2Options& options, const crypto::SessionKey* key,
                                              const std::string& file_path);

}  // namespace qv::payroll_tax
