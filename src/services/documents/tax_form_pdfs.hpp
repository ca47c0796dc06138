// Prepared drafts of the federal payroll returns as A4 PDFs, to review
// before filing: Form 941 (page 2 Schedule B for a semiweekly depositor),
// Form 940 and Form 944/943. Each computes its figures afresh; a failure to
// compute them is returned unchanged before anything is drawn, a writer
// failure is Validation "Failed to save PDF: {}".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app_error.hpp"

namespace qv::db {
class Database;
}

namespace qv::documents {

// Quarter outside 1..4: Validation "Quarter must be 1–4".
Result<std::vector<std::uint8_t>> build_form_941_pdf(db::Database& db, std::int32_t year, std::int32_t quarter);

Result<std::vector<std::uint8_t>> build_form_940_pdf(db::Database& db, std::int32_t year);

// `form_name` "943" gives the agricultural title, "944" the Form 944 title;
// any other is refused ("Form {name} is not an annual payroll return this
// program makes: choose 943 or 944.").
Result<std::vector<std::uint8_t>> build_form_94x_pdf(db::Database& db, std::int32_t year,
                                                     std::string_view form_name);

}  // namespace qv::documents
