// The faces of one libhpdf document and the text set in them: Liberation Sans
// and Liberation Sans Bold embedded as subsets (the built-in Helvetica in
// WinAnsi where those files are missing), Droid Sans Fallback for the letters
// they lack, loaded on first use; text cut into runs of one face each; and
// the width of a text by the metrics of the face that draws each run. The
// writer draws with these runs and every layout measures with them, so a
// measured width is the drawn one.
//
// A set belongs to one document and is not shared between threads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::documents {

class PdfFontSet {
public:
    // Loads the faces into `doc` (an HPDF_Doc; UTF-8 encodings are turned on
    // there when the embedded faces are used).
    explicit PdfFontSet(void* doc);

    // True when the text is set in the embedded faces (false: built-in
    // Helvetica in WinAnsi, where a letter outside it prints as "?").
    bool embedded() const { return embedded_; }
    // The HPDF_Font of the regular or the bold face.
    void* face(bool bold) const { return bold ? bold_ : regular_; }

    // One piece of text in one font: UTF-8 for the embedded faces, WinAnsi
    // bytes for the built-in one.
    struct Run {
        void* font;  // HPDF_Font
        std::string text;
    };
    // `text` (UTF-8) as it is drawn in the regular or the bold face:
    // embedded, a tab as a space, other controls dropped, a letter beyond the
    // Basic Multilingual Plane as "?", and a letter the face lacks in the
    // fallback face when that has it; built in, one run of to_win_ansi.
    std::vector<Run> runs(bool bold, std::string_view text);

    // The width of `text` in em as runs() draws it: each run measured by its
    // own font's advance widths (libhpdf's, in thousandths of an em).
    float width_em(bool bold, std::string_view text);

private:
    void* fallback();  // HPDF_Font, loaded on first use; null when absent

    void* doc_ = nullptr;
    void* regular_ = nullptr;
    void* bold_ = nullptr;
    void* regular_def_ = nullptr;  // HPDF_FontDef of each embedded face
    void* bold_def_ = nullptr;
    void* fallback_ = nullptr;
    void* fallback_def_ = nullptr;
    bool fallback_tried_ = false;
    bool embedded_ = false;
};

}  // namespace qv::documents
