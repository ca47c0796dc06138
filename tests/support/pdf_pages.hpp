// Reading a PDF back for the document tests: page sizes, each word's text,
// font, size and position in millimetres (from the bottom-left corner, the
// position being the baseline start, estimated from poppler's box), the
// page's whole text, and, when the environment names a folder in
// QV_PDF_PAGES_DIR, the pages saved there as PNG pictures for a reader's look.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

namespace qv::test {

struct PdfWord {
    std::string text;
    std::string font;
    double size = 0;
    double x_mm = 0;
    double y_mm = 0;      // the baseline, about
    double right_mm = 0;  // where the word's last letter ends (its advance)
};

struct PdfPage {
    double width_mm = 0;
    double height_mm = 0;
    std::string text;
    std::vector<PdfWord> words;

    // The first word equal to `w`, or nullptr.
    const PdfWord* word(const std::string& w) const {
        for (const auto& x : words) {
            if (x.text == w) return &x;
        }
        return nullptr;
    }
    bool has(const std::string& s) const { return text.find(s) != std::string::npos; }
};

struct PdfRead {
    bool ok = false;
    std::string title;  // the information dictionary's, as UTF-8
    std::vector<PdfPage> pages;
    std::string all_text() const {
        std::string t;
        for (const auto& p : pages) t += p.text + "\n";
        return t;
    }
    bool has(const std::string& s) const { return all_text().find(s) != std::string::npos; }
};

// The document's two faces as poppler names them: an embedded subset is
// "XXXXXX+LiberationSans" ("...-Bold,Bold" for the bold face).
inline bool regular_face(const std::string& font) {
    return font.ends_with("+LiberationSans");
}
inline bool bold_face(const std::string& font) {
    return font.find("+LiberationSans-Bold") != std::string::npos;
}

inline PdfRead read_pdf(const std::vector<std::uint8_t>& bytes, const std::string& save_as = {}) {
    constexpr double kPt = 2.834646;
    PdfRead out;
    std::vector<char> data(bytes.begin(), bytes.end());
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_data(&data));
    if (!doc) return out;
    out.ok = true;
    const auto title = doc->info_key("Title").to_utf8();
    out.title.assign(title.begin(), title.end());
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        PdfPage p;
        const auto rect = page->page_rect();
        p.width_mm = rect.width() / kPt;
        p.height_mm = rect.height() / kPt;
        const auto text = page->text().to_utf8();
        p.text.assign(text.begin(), text.end());
        for (auto& box : page->text_list(poppler::page::text_list_include_font)) {
            PdfWord w;
            const auto t = box.text().to_utf8();
            w.text.assign(t.begin(), t.end());
            w.font = box.get_font_name();
            w.size = box.get_font_size();
            const auto bb = box.bbox();
            w.x_mm = bb.x() / kPt;
            w.right_mm = bb.right() / kPt;
            // The box bottom lies a descent below the baseline (0.21 em for Helvetica).
            w.y_mm = (rect.height() - bb.bottom()) / kPt + 0.21 * w.size / kPt;
            p.words.push_back(std::move(w));
        }
        const char* pages_dir = std::getenv("QV_PDF_PAGES_DIR");
        if (!save_as.empty() && pages_dir && *pages_dir) {
            const std::filesystem::path dir = std::filesystem::path(pages_dir) / save_as;
            std::filesystem::create_directories(dir);
            auto img = renderer.render_page(page.get(), 100, 100);
            img.save((dir / ("page-" + std::to_string(i + 1) + ".png")).string(), "png");
        }
        out.pages.push_back(std::move(p));
    }
    return out;
}

}  // namespace qv::test
