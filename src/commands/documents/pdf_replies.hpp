// The two answers every document command gives once its PDF is built: the
// file saved where the user chose, or the preview opened. A build failure
// answers the service error's text ("Not found: Invoice 12 not found"); the
// save answers "Failed to save PDF: {OS text}" and leaves an earlier file at
// the path as it was; the preview answers its helper's own texts unchanged.
//
// `build` makes the PDF and is called once, inside a missing-letters record
// (services/documents/missing_letters.hpp): when the document has letters
// no installed font can draw, the answer names them ({"missing_letters":
// "..."}); otherwise it is null. A PDF made earlier and handed in as bytes
// (a stored copy) names nothing.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app_error.hpp"
#include "models/documents/pdf_made.hpp"

namespace qv::commands {

using DocReply = std::expected<std::optional<models::PdfMade>, std::string>;
using PdfBuild = std::function<Result<std::vector<std::uint8_t>>()>;

DocReply save_built_pdf(const PdfBuild& build, const std::string& path);

// `name` becomes the preview file's name (made safe by the preview helper).
DocReply preview_built_pdf(const PdfBuild& build, const std::string& name);

}  // namespace qv::commands
