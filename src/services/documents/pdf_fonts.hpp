// The faces every PDF is set in, and the text of one document cut into runs
// of one font each.
//
// The faces are Liberation Sans and Liberation Sans Bold (metrically
// Helvetica's), with Droid Sans Fallback for the letters they lack, read once
// per program from Debian's font files (pdf_faces(), shared by every thread).
// Where Liberation Sans is missing the text is set in the built-in Helvetica
// in WinAnsi, where a letter outside it prints as "?".
//
// A PdfFontSet belongs to one document: it notes the letters the document
// draws and writes each face used as a subset of those letters (with every
// glyph a drawn glyph is built from), its widths and a ToUnicode map of
// bfchar entries, so text extracted from the page is the text written.
// Every width measured here is the one the document's widths give a viewer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "services/documents/truetype_face.hpp"

namespace qv::documents {

class PdfObjects;

// The font files embedded, at Debian's places ("" where missing).
struct PdfFontFiles {
    std::string regular;
    std::string bold;
    std::string fallback;
};
const PdfFontFiles& pdf_font_files();

// The faces read from those files, once per program; a face whose file is
// missing or unreadable is null.
struct PdfFaces {
    std::unique_ptr<TrueTypeFace> regular;
    std::unique_ptr<TrueTypeFace> bold;
    std::unique_ptr<TrueTypeFace> fallback;
    bool embedded() const { return regular && bold; }
};
const PdfFaces& pdf_faces();

// The fonts a document draws with, by their resource names /F1.. /F5.
enum class PdfFontSlot : std::uint8_t { regular, bold, fallback, helvetica, helvetica_bold };

class PdfFontSet {
public:
    PdfFontSet();
    ~PdfFontSet();
    PdfFontSet(const PdfFontSet&) = delete;
    PdfFontSet& operator=(const PdfFontSet&) = delete;

    // True when the text is set in the embedded faces (false: built-in
    // Helvetica in WinAnsi).
    bool embedded() const;

    // One piece of text in one font, as the bytes a content stream shows:
    // two-byte character ids for an embedded face, WinAnsi bytes for the
    // built-in one.
    struct Run {
        PdfFontSlot font;
        std::string codes;
    };
    // `text` (UTF-8) as it is drawn in the regular or the bold face, noting
    // each letter for the document's subsets: embedded, a tab as a space,
    // other controls dropped, a letter beyond the Basic Multilingual Plane as
    // "?", and a letter the face lacks in the fallback face when that has it
    // (else the face's missing-letter box, which still extracts as the
    // letter); built in, one run of to_win_ansi.
    std::vector<Run> runs(bool bold, std::string_view text);

    // The width of `text` in em as runs() draws it (each letter by the
    // advance width of the face drawing it, in whole thousandths of an em).
    // Needs no document; safe from any thread.
    static float width_em(bool bold, std::string_view text);

    // Writes every font used into `objects` and gives the font resources'
    // dictionary entries ("/F1 5 0 R /F3 9 0 R"; empty when none was used).
    std::string write(PdfObjects& objects) const;

private:
    struct Used;
    Used& used(PdfFontSlot slot);
    std::vector<std::unique_ptr<Used>> used_;  // by slot, made on first use
};

}  // namespace qv::documents
