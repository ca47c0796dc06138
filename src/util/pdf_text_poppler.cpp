// The PDF reader built as a library of its own (libquorvane-pdf-text.so), the
// only code that calls poppler: util/pdf_text.cpp loads it the first time a
// document's text is asked for, so poppler and the libraries it pulls in
// (NSS, OpenJPEG, TIFF, ...) are not loaded when the program starts.
#include "util/pdf_text.hpp"

#include <climits>
#include <memory>
#include <mutex>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

namespace qv::util {

namespace {

void ignore_poppler_message(const std::string&, void*) {}

// Cuts `text` to at most `max` bytes without splitting a UTF-8 sequence.
void cut_at_boundary(std::string& text, std::size_t max) {
    if (text.size() <= max) return;
    std::size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

PdfText read_pdf_text_with_poppler(std::span<const std::uint8_t> bytes, std::size_t max_bytes) {
    static std::once_flag silence;
    std::call_once(silence, [] { poppler::set_debug_error_function(&ignore_poppler_message, nullptr); });
    PdfText out;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        out.error = "the file is too large";
        return out;
    }
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(
        reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
    if (!doc) {
        out.error = "the file is not a readable PDF document";
        return out;
    }
    if (doc->is_locked()) {
        out.error = "the document is protected by a password";
        return out;
    }
    const int pages = doc->pages();
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        if (!page) continue;
        const poppler::byte_array utf8 = page->text().to_utf8();
        if (!out.text.empty()) out.text += '\n';
        out.text.append(utf8.begin(), utf8.end());
        if (out.text.size() >= max_bytes) {
            out.truncated = out.text.size() > max_bytes || i + 1 < pages;
            cut_at_boundary(out.text, max_bytes);
            break;
        }
    }
    out.ok = true;
    return out;
}

}  // namespace
}  // namespace qv::util

// The library's one entry (util/pdf_text.cpp looks it up by this name). Both
// sides are built together, so the record crosses as it is.
extern "C" __attribute__((visibility("default"))) void qv_read_pdf_text(const std::uint8_t* data, std::size_t size,
                                                                        std::size_t max_bytes,
                                                                        qv::util::PdfText* out) {
    *out = qv::util::read_pdf_text_with_poppler(std::span<const std::uint8_t>(data, size), max_bytes);
}
