// Receipt files for the text-recognition tests: a PNG picture of text lines
// (a one-page text PDF rendered by poppler at 300 dpi), and PDFs with a text
// layer or with a picture only.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "services/documents/logo_image.hpp"
#include "services/documents/pdf_writer.hpp"
#include "support/tax_file_fixtures.hpp"

namespace qv::test {

inline void write_bytes_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Writes `lines` as a 300 dpi PNG picture; false when it could not be made.
inline bool write_receipt_png(const std::filesystem::path& png, const std::vector<std::string>& lines) {
    const auto pdf = make_text_pdf({lines});
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_raw_data(reinterpret_cast<const char*>(pdf.data()), static_cast<int>(pdf.size())));
    if (!doc || doc->pages() < 1) return false;
    std::unique_ptr<poppler::page> page(doc->create_page(0));
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    // The upper part of the page only: the text sits in its first few lines.
    const poppler::image img = renderer.render_page(page.get(), 300, 300, 0, 0, 1400, 500);
    return img.is_valid() && img.save(png.string(), "png");
}

// A one-page PDF whose only content is the PNG at `png` (no text layer),
// 400 pt wide with its bottom-left corner at (20, 400) pt on an A4 page.
inline void write_picture_pdf(const std::filesystem::path& pdf_path, const std::filesystem::path& png) {
    documents::PdfDocument pdf("picture");
    const auto page = pdf.add_page(210.0f, 297.0f);
    if (const auto image = documents::read_logo_image(png.string()); image && image->width > 0) {
        const float dpi = static_cast<float>(image->width) * 72.0f / 400.0f;
        pdf.image(page, *image, 20 / documents::kPointsPerMm, 400 / documents::kPointsPerMm, dpi);
    }
    if (auto bytes = pdf.bytes()) write_bytes_file(pdf_path, *bytes);
}

}  // namespace qv::test
