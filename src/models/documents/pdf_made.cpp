/*
 * Gives the list of undrawable letters its single JSON key.
 */
#include "models/documents/pdf_made.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(PdfMade, field("missing_letters", &Self::missing_letters));

}  // namespace qv::models
