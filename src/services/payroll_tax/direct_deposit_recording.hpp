// The shared last step of every ACH file: one transaction that redraws the
// file ID modifier under the same hold of the connection as the row's insert,
// runs the caller's inserts and marks, and writes the file as its last step.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app_error.hpp"
#include "models/payroll/direct_deposit.hpp"
#include "services/payroll_tax/ach_file.hpp"

namespace qv::db {
class Database;
}

namespace qv::payroll_tax {

// `record` gets the final text and answers the new file id. A failed write
// is "Couldn't save the file: {error}"; a failed commit removes the written
// file again.
Result<std::int64_t> record_ach_file(db::Database& db, AchFile& file, std::string& text,
                                     const std::optional<std::string>& file_path,
                                     const std::function<Result<std::int64_t>(const std::string& text)>& record);

// The made file's row as listed (`pay_run_id` none: the prenote files);
// not found `what` when it is missing.
Result<models::DirectDepositFile> listed_file_row(db::Database& db, std::optional<std::int64_t> pay_run_id,
                                                  std::int64_t file_id, const char* what);

}  // namespace qv::payroll_tax
