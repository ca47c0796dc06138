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
// (a stored copy) names what its builder notes again
// (documents::note_missing_letters).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/documents/pdf_made.hpp"

namespace qv::documents {
class MissingLetters;
}

namespace qv::commands {

using DocReply = std::expected<std::optional<models::PdfMade>, std::string>;
using PdfBuild = std::function<Result<std::vector<std::uint8_t>>()>;

DocReply save_built_pdf(const PdfBuild& build, const std::string& path,
                        std::string_view write_failure = "Failed to save PDF: ");

// A print that writes its own file (and may keep marks with it): `print` is
// called once inside a missing-letters record and answered as a save is,
// its failure by the service error's text.
DocReply printed_pdf(const std::function<Status()>& print);

// The letters `missing` noted, for an answer that names them beside its own
// figures (a print's checks, a batch's count); none when every letter was
// drawn.
std::optional<std::string> missing_letters_of(const documents::MissingLetters& missing);

// `name` becomes the preview file's name (made safe by the preview helper).
DocReply preview_built_pdf(const PdfBuild& build, const std::string& name);

}  // namespace qv::commands
