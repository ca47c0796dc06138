// The estimate document built from the stored estimate.
#pragma once

#include <cstdint>

#include "services/documents/document_builders.hpp"

namespace qv::documents {

// load_estimate (with its expiry rule: NotFound "Estimate {id} not found"),
// then the estimate's customer, then the company settings; the first failure
// is the error. Writes nothing but the expiry.
Result<PdfBytes> build_estimate_pdf(db::Database& db, std::int64_t estimate_id);

}  // namespace qv::documents
