#include "services/documents/pdf_writer.hpp"

#include <hpdf.h>
#include <hpdf_fontdef.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "services/documents/pdf_fonts.hpp"
#include "services/documents/utf8_walk.hpp"

namespace qv::documents {

namespace {

// The characters of WinAnsi's 0x80-0x9F range.
struct WinAnsiExtra {
    char32_t cp;
    unsigned char code;
};
constexpr WinAnsiExtra kWinAnsiExtras[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

// Errors of libhpdf are recorded, never thrown or jumped over: every call
// after a failure simply does nothing, and bytes() reports the first one.
void record_hpdf_error(HPDF_STATUS error_no, HPDF_STATUS detail_no, void* user_data) {
    auto* first = static_cast<HPDF_STATUS*>(user_data);
    if (*first == 0) *first = error_no;
    (void)detail_no;
}

// The first of `candidates` that is a file, else "".
std::string first_file(std::initializer_list<const char*> candidates) {
    std::error_code ec;
    for (const char* c : candidates)
        if (std::filesystem::is_regular_file(c, ec)) return c;
    return {};
}

}  // namespace

const PdfFontFiles& pdf_font_files() {
    static const PdfFontFiles files{
        first_file({"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"}),
        first_file({"/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
                    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"}),
        first_file({"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
                    "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf"}),
    };
    return files;
}

std::string to_win_ansi(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto cp = next_code_point(text, pos);
        pos += cp.length;
        const char32_t c = cp.value;
        if (c == U'\t') {
            out += ' ';
        } else if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
        } else {
            char mapped = '?';
            for (const auto& e : kWinAnsiExtras) {
                if (e.cp == c) mapped = static_cast<char>(e.code);
            }
            out += mapped;
        }
    }
    return out;
}

PdfDocument::PdfDocument(std::string_view title) {
    auto* status = new HPDF_STATUS(0);
    HPDF_Doc doc = HPDF_New(&record_hpdf_error, status);
    doc_ = doc;
    status_ = status;
    if (!doc) return;
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    // The information title is PDFDocEncoding, which agrees with WinAnsi on
    // ASCII and Latin-1 only.
    auto win_title = to_win_ansi(title);
    for (auto& ch : win_title) {
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x80 && u <= 0x9F) ch = '?';
    }
    HPDF_SetInfoAttr(doc, HPDF_INFO_TITLE, win_title.c_str());
    HPDF_SetInfoAttr(doc, HPDF_INFO_PRODUCER, "Quorvane");
    fonts_ = std::make_unique<PdfFontSet>(doc);
    regular_ = {fonts_->face(false), false};
    bold_ = {fonts_->face(true), true};
}

bool PdfDocument::embeds_fonts() const { return fonts_ && fonts_->embedded(); }

PdfDocument::~PdfDocument() {
    if (doc_) HPDF_Free(static_cast<HPDF_Doc>(doc_));
    delete static_cast<HPDF_STATUS*>(status_);
}

PdfLayer PdfDocument::add_page(float width_mm, float height_mm) {
    if (!doc_) return {this, nullptr};
    HPDF_Page page = HPDF_AddPage(static_cast<HPDF_Doc>(doc_));
    if (page) {
        HPDF_Page_SetWidth(page, width_mm * kPointsPerMm);
        HPDF_Page_SetHeight(page, height_mm * kPointsPerMm);
    }
    pages_.push_back(page);
    return {this, page};
}

void PdfDocument::text(PdfLayer layer, PdfFont font, float size_pt, float x_mm, float y_mm, std::string_view text) {
    auto* page = static_cast<HPDF_Page>(layer.page);
    if (!page || !font.font || text.empty()) return;
    if (!fonts_) return;
    const auto pieces = fonts_->runs(font.bold, text);
    if (pieces.empty()) return;
    // Each run continues where the one before it ended (a shown text moves
    // the text position on by its own width).
    HPDF_Page_BeginText(page);
    HPDF_Page_MoveTextPos(page, x_mm * kPointsPerMm, y_mm * kPointsPerMm);
    for (const auto& run : pieces) {
        HPDF_Page_SetFontAndSize(page, static_cast<HPDF_Font>(run.font), size_pt);
        HPDF_Page_ShowText(page, run.text.c_str());
    }
    HPDF_Page_EndText(page);
}

void PdfDocument::line(PdfLayer layer, float x1_mm, float y1_mm, float x2_mm, float y2_mm, float r, float g, float b,
                       float width_pt) {
    auto* page = static_cast<HPDF_Page>(layer.page);
    if (!page) return;
    HPDF_Page_SetRGBStroke(page, r, g, b);
    HPDF_Page_SetLineWidth(page, width_pt);
    HPDF_Page_MoveTo(page, x1_mm * kPointsPerMm, y1_mm * kPointsPerMm);
    HPDF_Page_LineTo(page, x2_mm * kPointsPerMm, y2_mm * kPointsPerMm);
    HPDF_Page_Stroke(page);
}

void PdfDocument::image(PdfLayer layer, const RgbImage& img, float x_mm, float y_mm, float dpi) {
    auto* page = static_cast<HPDF_Page>(layer.page);
    if (!page || img.width == 0 || img.height == 0 || dpi <= 0) return;
    HPDF_Image image = HPDF_LoadRawImageFromMem(static_cast<HPDF_Doc>(doc_), img.pixels.data(), img.width,
                                                img.height, HPDF_CS_DEVICE_RGB, 8);
    if (!image) return;
    const float w_pt = static_cast<float>(img.width) * 72.0f / dpi;
    const float h_pt = static_cast<float>(img.height) * 72.0f / dpi;
    HPDF_Page_DrawImage(page, image, x_mm * kPointsPerMm, y_mm * kPointsPerMm, w_pt, h_pt);
}

void PdfDocument::save_state(PdfLayer layer) {
    if (auto* page = static_cast<HPDF_Page>(layer.page)) HPDF_Page_GSave(page);
}

void PdfDocument::restore_state(PdfLayer layer) {
    if (auto* page = static_cast<HPDF_Page>(layer.page)) HPDF_Page_GRestore(page);
}

void PdfDocument::translate(PdfLayer layer, float dx_pt, float dy_pt) {
    if (auto* page = static_cast<HPDF_Page>(layer.page)) HPDF_Page_Concat(page, 1, 0, 0, 1, dx_pt, dy_pt);
}

Result<std::vector<std::uint8_t>> PdfDocument::bytes() {
    auto* doc = static_cast<HPDF_Doc>(doc_);
    auto* first_error = static_cast<HPDF_STATUS*>(status_);
    if (!doc) return fail(AppError::validation("Failed to save PDF: the PDF writer could not start"));
    if (*first_error == 0) HPDF_SaveToStream(doc);
    if (*first_error != 0) {
        return fail(AppError::validation(fmt::format("Failed to save PDF: PDF writer error 0x{:04X}", *first_error)));
    }
    std::vector<std::uint8_t> out(HPDF_GetStreamSize(doc));
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
    HPDF_ResetStream(doc);
    if (HPDF_ReadFromStream(doc, out.data(), &size) != HPDF_OK && size == 0) {
        return fail(AppError::validation(fmt::format("Failed to save PDF: PDF writer error 0x{:04X}",
                                                     HPDF_GetError(doc))));
    }
    out.resize(size);
    return out;
}

}  // namespace qv::documents
