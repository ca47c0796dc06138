// The employees' W-2 statements of a tax year as one PDF: one US Letter page
// (216 × 279 mm) per employee, the form's boxes as a labelled list (not a
// facsimile of the printed form), titled as Copy C and closed by a notice
// that it is a prepared draft. Reads only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app_error.hpp"
#include "json/value.hpp"
#include "models/payroll/w2_report.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::documents {

// Social Security numbers print in full; `key` opens sealed ones. Errors: the
// W-2 figures' own; not found "No W-2 data for {year}" without employees; a
// validation error asking for the encryption password when any number stays
// sealed (a W-2 without its number is no W-2); "Failed to save PDF: {}".
// With `employee_id`, that employee's page alone (not found "No W-2 for
// employee {id} in {year}" when the year has none for them).
Result<std::vector<std::uint8_t>> build_w2_pdf(db::Database& db, const crypto::SessionKey* key,
                                               std::int32_t tax_year,
                                               std::optional<std::int64_t> employee_id = std::nullopt);

// The same copies with each Social Security number as its last four
// ("XXX-XX-1234"; none printed where the number can't be read), for one who
// may read payroll but not hold the numbers. Opens no sealed value. Errors:
// the W-2 figures' own; not found "No W-2 data for {year}" without employees;
// `employee_id` as build_w2_pdf's.
Result<std::vector<std::uint8_t>> build_w2_pdf_last_four(db::Database& db, std::int32_t tax_year,
                                                         std::optional<std::int64_t> employee_id = std::nullopt);

// The pages of a report as it is (one per employee, at most four box 12
// rows, boxes 18-20 only with local tax above 0.005).
Result<std::vector<std::uint8_t>> compose_w2_pdf(const models::W2Report& report);

// The report as the JSON value the host's W-2 reply carries: every field of
// the record under its key (a value tree, so its keys are sorted; optional
// texts absent are null, a non-finite number null).
json::Value w2_report_to_json(models::W2Report report);

}  // namespace qv::documents
