// The text of a PDF document, page after page, through poppler, which lives in
// a library of its own loaded with the first document (pdf_text_poppler.cpp).
// Pure: no std::expected here, so the fuzz build could compile it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qv::util {

struct PdfText {
    bool ok = false;
    std::string text;   // UTF-8; pages separated by a line feed
    std::string error;  // when !ok: what went wrong, as a short phrase
    bool truncated = false;  // the text reached `max_bytes` and was cut there
};

// Extracts the text of every page, at most `max_bytes` bytes of it (cut at a
// UTF-8 character boundary). poppler's own error messages are silenced. When
// the reader's library cannot be loaded the answer is not ok and its error
// says so.
PdfText extract_pdf_text(std::span<const std::uint8_t> bytes, std::size_t max_bytes);

}  // namespace qv::util
