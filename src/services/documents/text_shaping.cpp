/*
 * Turns UTF-8 text into positioned glyphs. shape_pdf_text cleans the text into one Letter per code
 * point, then works out a direction level, a script and a face for each in parallel arrays.
 * Neighbours that agree in all three become a run, shape_run has HarfBuzz shape it, and the runs
 * are put into visual order at the end. Offsets in runs and glyphs refer to the cleaned text in
 * the result, not to the caller's text. shape_pdf_text_kept puts a shared, locked cache in front
 * of this.
 */
#include "services/documents/text_shaping.hpp"

#include <hb.h>

#include <mutex>
#include <span>
#include <unordered_map>

#include "services/documents/bidi_runs.hpp"
#include "services/documents/utf8_walk.hpp"

namespace qv::documents {

namespace text_shaping_detail {

struct Letter {
    char32_t cp;
    std::uint32_t at;  // byte offset in the cleaned text
    hb_script_t script;
    hb_unicode_general_category_t category;
};

// Common, inherited and unknown characters do not settle a script by themselves; they take one
// from their neighbours.
bool real_script(hb_script_t s) {
    return s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN;
}

bool is_letter(hb_unicode_general_category_t g) {
    return g == HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER || g == HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER ||
           g == HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER || g == HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER ||
           g == HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER;
}

bool is_mark(hb_unicode_general_category_t g) {
    return g == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK || g == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           g == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Single code points are tested before the categories: the two direction marks are format
// characters and '%' is punctuation, so by category they would come out neutral.
BidiClass bidi_class_of(const Letter& l) {
    switch (l.cp) {
        case 0x200E: return BidiClass::left;   // left-to-right mark
        case 0x200F: return BidiClass::right;  // right-to-left mark
        case U',': case U'.': case U':': case U'/': case U'+': case U'-': case 0xA0: case 0x066B: case 0x066C:
            return BidiClass::number_separator;
        case U'%': case U'#': case 0xB0: case 0x2030: case 0x066A: return BidiClass::number_sign;
        default: break;
    }
    if (is_letter(l.category))
        return hb_script_get_horizontal_direction(l.script) == HB_DIRECTION_RTL ? BidiClass::right : BidiClass::left;
    if (l.category == HB_UNICODE_GENERAL_CATEGORY_DECIMAL_NUMBER) return BidiClass::digit;
    if (l.category == HB_UNICODE_GENERAL_CATEGORY_CURRENCY_SYMBOL) return BidiClass::number_sign;
    if (is_mark(l.category)) return BidiClass::mark;
    return BidiClass::neutral;
}

// The faces that may draw a letter of `script`, best first.
std::span<const PdfFaceId> chain_of(hb_script_t script, bool bold) {
    using F = PdfFaceId;
    // The lists are static because the returned span points into them after the function has
    // ended.
    static constexpr F arabic[] = {F::arabic, F::regular, F::fallback};
    static constexpr F arabic_b[] = {F::arabic_bold, F::bold, F::fallback};
    static constexpr F hebrew[] = {F::hebrew, F::regular, F::fallback};
    static constexpr F hebrew_b[] = {F::hebrew_bold, F::bold, F::fallback};
    static constexpr F deva[] = {F::devanagari, F::regular, F::fallback};
    static constexpr F deva_b[] = {F::devanagari_bold, F::bold, F::fallback};
    static constexpr F other[] = {F::regular, F::fallback, F::arabic, F::hebrew, F::devanagari};
    static constexpr F other_b[] = {F::bold, F::fallback, F::arabic_bold, F::hebrew_bold, F::devanagari_bold};
    const auto list = [](const F* f, std::size_t n) { return std::span<const F>(f, n); };
    switch (script) {
        case HB_SCRIPT_ARABIC: return bold ? list(arabic_b, 3) : list(arabic, 3);
        case HB_SCRIPT_HEBREW: return bold ? list(hebrew_b, 3) : list(hebrew, 3);
        case HB_SCRIPT_DEVANAGARI: return bold ? list(deva_b, 3) : list(deva, 3);
        default: return bold ? list(other_b, 5) : list(other, 5);
    }
}

// Characters HarfBuzz hides when the face lacks them (Unicode's default
// ignorables): joiners and other format characters, variation selectors,
// the combining grapheme joiner, Hangul fillers, Mongolian variation
// selectors. They draw nothing, so no face lacking them draws a box.
bool draws_nothing(const Letter& l) {
    const char32_t c = l.cp;
    return l.category == HB_UNICODE_GENERAL_CATEGORY_FORMAT || c == 0x034F || c == 0x115F || c == 0x1160 ||
           c == 0x3164 || c == 0xFFA0 || (c >= 0x180B && c <= 0x180F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xE0000 && c <= 0xE0FFF);
}

bool face_has(PdfFaceId id, char32_t c) {
    const PdfFace* f = pdf_face(id);
    // Glyph 0 is the font's missing-letter glyph, so it counts as not having the character; so
    // does a face that could not be had.
    return f && f->glyph(c) != 0;
}

// One buffer per thread, reused for each run. The next call on the same thread clears it, so
// glyphs must be copied out first, as shape_run does. Clearing also resets direction, script and
// language, which is why they are set for each run.
hb_buffer_t* shaping_buffer() {
    struct Holder {
        hb_buffer_t* buffer = hb_buffer_create();
        ~Holder() { hb_buffer_destroy(buffer); }
    };
    thread_local Holder holder;
    hb_buffer_clear_contents(holder.buffer);
    return holder.buffer;
}

// One run shaped by HarfBuzz, with the text around it as context.
void shape_run(const std::string& text, ShapedRun& run, hb_script_t script) {
    const PdfFace* face = pdf_face(run.face);
    hb_buffer_t* buf = shaping_buffer();
    // HarfBuzz gets the whole text with the run marked by offset and length. It can then see the
    // letters on both sides when it picks joining forms, and its cluster values are byte offsets
    // in the whole text, not in the run.
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), run.begin,
                       static_cast<int>(run.end - run.begin));
    hb_buffer_set_direction(buf, run.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf, script);
    hb_buffer_set_language(buf, hb_language_get_default());
    hb_shape(face->font, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    run.glyphs.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        ShapedGlyph g;
        g.gid = static_cast<std::uint16_t>(info[i].codepoint);
        g.advance = static_cast<std::int16_t>(face->thousandths(pos[i].x_advance));
        g.x_offset = static_cast<std::int16_t>(face->thousandths(pos[i].x_offset));
        g.y_offset = static_cast<std::int16_t>(face->thousandths(pos[i].y_offset));
        g.cluster = info[i].cluster;
        run.glyphs.push_back(g);
    }
}

}  // namespace text_shaping_detail

// The returned pointer shares ownership, so a caller's result stays valid after the cache has been
// cleared.
std::shared_ptr<const ShapedText> shape_pdf_text_kept(std::string_view text, bool bold) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<const ShapedText>> kept[2];
    auto& by_text = kept[bold ? 1 : 0];
    std::string key(text);
    {
        std::lock_guard lock(mutex);
        if (const auto it = by_text.find(key); it != by_text.end()) return it->second;
    }
    // Shaping runs without the lock, so a long text does not hold up other threads. Two threads
    // may shape the same text at once; emplace then keeps the first entry and both callers hold
    // equal results.
    auto shaped = std::make_shared<const ShapedText>(shape_pdf_text(text, bold));
    std::lock_guard lock(mutex);
    if (by_text.size() >= 16384) by_text.clear();
    by_text.emplace(std::move(key), shaped);
    return shaped;
}

std::u32string code_points_of(std::string_view text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto cp = next_code_point(text, pos);
        pos += cp.length;
        out += cp.value;
    }
    return out;
}

ShapedText shape_pdf_text(std::string_view text, bool bold) {
    using namespace text_shaping_detail;
    ShapedText out;
    if (text.empty() || !pdf_faces_embedded()) return out;
    hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
    std::vector<Letter> letters;
    letters.reserve(text.size());
    out.text.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto cp = next_code_point(text, pos);
        pos += cp.length;
        char32_t c = cp.value;
        // This must come before the control test, which would drop the tab and join the words:
        // "a\tb" becomes "a b".
        if (c == U'\t') c = U' ';
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;  // controls print nothing
        // The offset is taken before the character is appended, so it is where the character
        // starts: in "éa" the letters are at 0 and 2.
        letters.push_back({c, static_cast<std::uint32_t>(out.text.size()), hb_unicode_script(uf, c),
                           hb_unicode_general_category(uf, c)});
        append_code_point(out.text, c);
    }
    const std::size_t n = letters.size();
    if (n == 0) return out;

    std::vector<BidiClass> classes(n);
    for (std::size_t i = 0; i < n; ++i) classes[i] = bidi_class_of(letters[i]);
    const auto levels = bidi_levels(classes);

    // Spaces, digits and marks take the script of the letters before them
    // (at the start, after them).
    std::vector<hb_script_t> script(n, HB_SCRIPT_LATIN);
    // HB_SCRIPT_INVALID marks characters before the first one with a script of its own; the
    // backward pass replaces it.
    hb_script_t last = HB_SCRIPT_INVALID;
    for (std::size_t i = 0; i < n; ++i) {
        if (real_script(letters[i].script)) last = letters[i].script;
        script[i] = last;
    }
    // Going backwards, the leading characters take the script that follows them: in "1 a" the
    // digit and the space become Latin. A text such as "12.50", with no script at all, becomes
    // Latin throughout.
    last = HB_SCRIPT_LATIN;
    for (std::size_t i = n; i-- > 0;) {
        if (script[i] == HB_SCRIPT_INVALID) script[i] = last;
        else last = script[i];
    }

    const PdfFaceId own = bold ? PdfFaceId::bold : PdfFaceId::regular;
    // A character that no face has keeps this one and is drawn as its missing-letter box.
    std::vector<PdfFaceId> face(n, own);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& l = letters[i];
        // Staying in the face before it avoids needless cuts, since a run ends where the face
        // changes. A format character such as a joiner follows even when that face lacks it; a
        // change of face there would part the letters it joins.
        const bool follows = !real_script(l.script) || l.category == HB_UNICODE_GENERAL_CATEGORY_FORMAT;
        if (follows && i > 0 && (l.category == HB_UNICODE_GENERAL_CATEGORY_FORMAT || face_has(face[i - 1], l.cp))) {
            face[i] = face[i - 1];
            continue;
        }
        bool has = false;
        // The chain is that of the resolved script, so a digit after Arabic letters tries the
        // Arabic face first.
        for (const auto f : chain_of(script[i], bold)) {
            if (face_has(f, l.cp)) {
                face[i] = f;
                has = true;
                break;
            }
        }
        // A letter none of them has: a face the installed fonts have for it.
        if (!has)
            if (const auto found = pdf_found_face(l.cp, bold)) face[i] = *found;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const auto& l = letters[i];
        if (draws_nothing(l) || face_has(face[i], l.cp)) continue;
        // The search keeps each character once, in the order of first appearance.
        if (out.missing.find(l.cp) == std::u32string::npos) out.missing += l.cp;
    }

    std::vector<ShapedRun> runs;
    std::vector<std::uint8_t> run_levels;
    std::vector<hb_script_t> run_scripts;
    for (std::size_t i = 0; i < n;) {
        // A run ends at the first character that differs in level, face or script, as HarfBuzz
        // shapes a run with one font, one direction and one script.
        std::size_t j = i + 1;
        while (j < n && levels[j] == levels[i] && face[j] == face[i] && script[j] == script[i]) ++j;
        ShapedRun run;
        run.face = face[i];
        // Odd levels read right to left, even ones left to right.
        run.rtl = levels[i] % 2 == 1;
        run.begin = letters[i].at;
        run.end = j < n ? letters[j].at : static_cast<std::uint32_t>(out.text.size());
        const bool script_rtl = hb_script_get_horizontal_direction(script[i]) == HB_DIRECTION_RTL;
        // Digits after Hebrew letters have taken the Hebrew script but can stand in a
        // left-to-right run. Where run and script disagree in direction like this, the run is
        // shaped as common script.
        run_scripts.push_back(script_rtl == run.rtl ? script[i] : HB_SCRIPT_COMMON);
        run_levels.push_back(levels[i]);
        runs.push_back(std::move(run));
        i = j;
    }
    for (std::size_t r = 0; r < runs.size(); ++r) shape_run(out.text, runs[r], run_scripts[r]);
    out.runs.reserve(runs.size());
    for (const auto r : bidi_visual_order(run_levels)) {
        // The advances are added before the run is moved, since the move takes its glyphs away.
        // The order names each run once, so none is read after its move.
        for (const auto& g : runs[r].glyphs) out.advance += g.advance;
        out.runs.push_back(std::move(runs[r]));
    }
    return out;
}

}  // namespace qv::documents
