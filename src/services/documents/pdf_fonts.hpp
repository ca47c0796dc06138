// The fonts of one document: which glyphs of which faces it draws, each
// written as a subset made by hb-subset (the glyphs keep their ids, so a
// page shows a face's own glyph ids: CIDFontType2, Identity-H, an identity
// CIDToGIDMap), its widths and a ToUnicode map from each glyph to the text
// it was shaped from, so text extracted from the page is the text written.
//
// Where the faces are not embedded (pdf_faces_embedded() false) the text is
// set in the built-in Helvetica and Helvetica-Bold in WinAnsi, where a
// letter outside it prints as "?".
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "services/documents/pdf_faces.hpp"
#include "services/documents/text_shaping.hpp"

namespace qv::documents {

class PdfObjects;

class PdfFontSet {
public:
    PdfFontSet();
    ~PdfFontSet();
    PdfFontSet(const PdfFontSet&) = delete;
    PdfFontSet& operator=(const PdfFontSet&) = delete;

    // True when the text is set in the embedded faces.
    bool embedded() const;

    // The resource name number of a face ("/F1" regular, "/F2" bold, "/F3"
    // the fallback, "/F6".. the script faces) and of the built-in
    // Helvetica ("/F4") and Helvetica-Bold ("/F5").
    static int resource_number(PdfFaceId face);
    static int builtin_resource_number(bool bold) { return bold ? 5 : 4; }

    // Notes every glyph of `shaped` for the subsets, with the text each
    // stands for (the first text noted for a glyph stays).
    void note(const ShapedText& shaped);
    // The text noted for a glyph of a face (null when none).
    const std::u32string* glyph_text(PdfFaceId face, std::uint16_t gid) const;
    // Notes a use of the built-in Helvetica (or its bold).
    void note_builtin(bool bold);

    // The width of `text` in em as the document draws it: the shaped
    // advances (text_shaping.hpp), or the built-in Helvetica's widths of its
    // WinAnsi bytes. Needs no document; safe from any thread.
    static float width_em(bool bold, std::string_view text);

    // Writes every font used into `objects` and gives the font resources'
    // dictionary entries ("/F1 5 0 R /F3 9 0 R"; empty when none was used).
    std::string write(PdfObjects& objects) const;

private:
    struct Used;
    std::array<std::unique_ptr<Used>, kPdfFaceCount> used_;
    bool builtin_[2] = {false, false};
};

}  // namespace qv::documents
