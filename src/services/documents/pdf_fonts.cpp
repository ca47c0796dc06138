/*
 * Gathers the glyphs a document draws and writes them out as PDF font objects. note() files each
 * glyph of a shaped text under its face, together with the letters it stands for; write() then
 * turns each face with such glyphs into five linked objects: a Type0 font, its CIDFont, a
 * descriptor, the font file and a ToUnicode map. A document must therefore note its texts before
 * write() is called, as later glyphs are in neither the subset nor the widths. The built-in
 * Helvetica takes a shorter path, a flag set by note_builtin() and one Type1 object. The set
 * itself has no lock, while the cache of finished font files is shared by the whole program behind
 * a mutex.
 */
#include "services/documents/pdf_fonts.hpp"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "services/documents/pdf_objects.hpp"
#include "services/documents/pdf_writer.hpp"

namespace qv::documents {

namespace pdf_fonts_detail {

// The advance widths of WinAnsi codes 32-255 in the built-in Helvetica and
// Helvetica-Bold, in thousandths of an em (Liberation Sans's, rounded down:
// the faces share their metrics); 0 where the code has no letter.
constexpr std::array<std::uint16_t, 224> kHelvetica = {
    277, 277, 354, 556, 556, 889, 666, 190, 333, 333, 389, 583, 277, 333, 277, 277,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 277, 277, 583, 583, 583, 556,
    1015, 666, 666, 722, 722, 666, 610, 777, 722, 277, 500, 666, 556, 833, 722, 777,
    666, 777, 722, 666, 610, 722, 666, 943, 666, 666, 610, 277, 277, 277, 469, 556,
    333, 556, 556, 500, 556, 556, 277, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 277, 556, 500, 722, 500, 500, 500, 333, 259, 333, 583, 0,
    556, 0, 222, 556, 333, 1000, 556, 556, 333, 1000, 666, 333, 1000, 0, 610, 0,
    0, 222, 222, 333, 333, 350, 556, 1000, 333, 1000, 500, 333, 943, 0, 500, 666,
    277, 333, 556, 556, 556, 556, 259, 556, 333, 736, 370, 556, 583, 333, 736, 552,
    399, 548, 333, 333, 333, 576, 537, 333, 333, 333, 365, 556, 833, 833, 833, 610,
    666, 666, 666, 666, 666, 666, 1000, 722, 666, 666, 666, 666, 277, 277, 277, 277,
    722, 722, 777, 777, 777, 777, 777, 583, 777, 722, 722, 722, 722, 666, 666, 610,
    556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 277, 277, 277, 277,
    556, 556, 556, 556, 556, 556, 556, 548, 610, 556, 556, 556, 556, 500, 556, 500,
};
constexpr std::array<std::uint16_t, 224> kHelveticaBold = {
    277, 333, 474, 556, 556, 889, 722, 237, 333, 333, 389, 583, 277, 333, 277, 277,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 583, 583, 583, 610,
    975, 722, 722, 722, 722, 666, 610, 777, 722, 277, 556, 722, 610, 833, 722, 777,
    666, 777, 722, 666, 610, 722, 666, 943, 666, 666, 610, 333, 277, 333, 583, 556,
    333, 556, 610, 556, 610, 556, 333, 610, 610, 277, 277, 556, 277, 889, 610, 610,
    610, 610, 389, 556, 333, 610, 556, 777, 556, 556, 500, 389, 279, 389, 583, 0,
    556, 0, 277, 556, 500, 1000, 556, 556, 333, 1000, 666, 333, 1000, 0, 610, 0,
    0, 277, 277, 500, 500, 350, 556, 1000, 333, 1000, 556, 333, 943, 0, 500, 666,
    277, 333, 556, 556, 556, 556, 279, 556, 333, 736, 370, 556, 583, 333, 736, 552,
    399, 548, 333, 333, 333, 576, 556, 333, 333, 333, 365, 556, 833, 833, 833, 610,
    722, 722, 722, 722, 722, 722, 1000, 722, 666, 666, 666, 666, 277, 277, 277, 277,
    722, 722, 777, 777, 777, 777, 777, 583, 777, 722, 722, 722, 722, 666, 666, 610,
    556, 556, 556, 556, 556, 556, 889, 556, 556, 556, 556, 556, 277, 277, 277, 277,
    610, 610, 610, 610, 610, 610, 610, 548, 610, 610, 610, 610, 610, 556, 610, 556,
};

std::uint16_t helvetica_width(bool bold, unsigned char code) {
    // Both tables start at code 32, so a lower code would index outside them. "A" (65) reads entry
    // 33: 666 in the regular face, 722 in the bold.
    if (code < 32) return 0;
    return (bold ? kHelveticaBold : kHelvetica)[code - 32];
}

void append_hex(std::string& out, unsigned v, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Highest digit first, padded with zeros: 0x41 in 4 digits starts at shift 12 and gives
    // "0041". Bits above the asked digits are dropped.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

void append_utf16_hex(std::string& out, const std::u32string& text) {
    for (const char32_t c : text) {
        // A letter beyond 16 bits needs a surrogate pair. U+1F600 leaves v = 0xF600, whose upper
        // bits (0x3D) give D83D and whose lower ten (0x200) give DE00.
        if (c >= 0x10000) {
            const char32_t v = c - 0x10000;
            append_hex(out, 0xD800 + (v >> 10), 4);
            append_hex(out, 0xDC00 + (v & 0x3FF), 4);
        } else {
            append_hex(out, static_cast<unsigned>(c), 4);
        }
    }
}

// The ToUnicode map of each glyph id to its text, as bfchar entries in
// blocks of at most 100.
std::string to_unicode_cmap(const std::map<std::uint16_t, std::u32string>& texts) {
    std::string out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Glyphs without text are sorted out first, because the number of entries has to be written
    // ahead of each block. The pointers stay good since `texts` isn't changed here.
    std::vector<std::pair<std::uint16_t, const std::u32string*>> mapped;
    for (const auto& [gid, text] : texts)
        if (!text.empty()) mapped.emplace_back(gid, &text);
    // 250 mapped glyphs make blocks of 100, 100 and 50; with none mapped no block is written and
    // the map is still well formed.
    for (std::size_t i = 0; i < mapped.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, mapped.size() - i);
        out += std::to_string(n) + " beginbfchar\n";
        for (std::size_t k = i; k < i + n; ++k) {
            out += '<';
            append_hex(out, mapped[k].first, 4);
            out += "> <";
            append_utf16_hex(out, *mapped[k].second);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// Six capital letters naming one subset (the same glyphs, the same tag).
std::string subset_tag(const std::map<std::uint16_t, std::u32string>& glyphs, PdfFaceId face) {
    // The face's number goes into the start value, so the same glyph ids in two faces start from
    // different hashes. The noted texts don't count: two documents that draw the same glyphs get
    // the same tag even if their texts differ.
    std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(face);
    // The map yields ids in ascending order, so the order in which glyphs were drawn doesn't
    // change the tag. The product wraps at 64 bits, which is well defined for an unsigned type.
    for (const auto& [g, text] : glyphs) h = (h ^ g) * 1099511628211ull;
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + h % 26);
        h /= 26;
    }
    return tag;
}

// The subset of `face` holding `glyphs` and glyph 0 under their own ids,
// without hinting or layout tables; empty when hb-subset fails.
std::vector<std::uint8_t> subset_bytes(const PdfFace& face, const std::map<std::uint16_t, std::u32string>& glyphs) {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) return {};
    // The set belongs to `input`, as does `drop` below; both go with hb_subset_input_destroy and
    // must not be freed on their own.
    hb_set_t* keep = hb_subset_input_glyph_set(input);
    hb_set_add(keep, 0);
    for (const auto& [g, text] : glyphs) hb_set_add(keep, g);
    // Adds to the tables hb-subset drops anyway. Layout tables are of no use to a viewer here:
    // shaping is already done and the page names the resulting glyph ids directly.
    hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const auto tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                           HB_TAG('k', 'e', 'r', 'n'), HB_TAG('B', 'A', 'S', 'E'), HB_TAG('J', 'S', 'T', 'F'),
                           HB_TAG('M', 'A', 'T', 'H'), HB_TAG('v', 'h', 'e', 'a'), HB_TAG('v', 'm', 't', 'x')})
        hb_set_add(drop, tag);
    // Retaining the ids is what lets write() use Identity-H with an identity CIDToGIDMap. If the
    // subset were renumbered, the pages, the /W widths and the ToUnicode map would all point at
    // the wrong glyphs.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_face_t* subset = hb_subset_or_fail(face.face, input);
    hb_subset_input_destroy(input);
    if (!subset) return {};
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned len = 0;
    const char* data = hb_blob_get_data(blob, &len);
    // Copied before the blob is released, as `data` points into memory the blob holds.
    std::vector<std::uint8_t> out(reinterpret_cast<const std::uint8_t*>(data),
                                  reinterpret_cast<const std::uint8_t*>(data) + len);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    return out;
}

// The embedded file of a subset, compressed, as a stream writes it.
struct FontFile {
    std::vector<std::uint8_t> packed;  // Flate data; the plain subset when compression failed
    std::size_t length = 0;            // the subset's own size (/Length1)
    bool deflated = false;
};

// The font file of `glyphs` of a face, made once per program for each set of
// glyphs (a document printed after its download, a run of documents of the
// same letters share it); up to 64 sets are kept, all dropped when full.
std::shared_ptr<const FontFile> font_file(PdfFaceId id, const PdfFace& face,
                                          const std::map<std::uint16_t, std::u32string>& glyphs) {
    // The ids alone decide the bytes of the file, so the noted texts are left out of the key; the
    // ToUnicode map, which depends on them, is written for each document in write(). The vector is
    // filled from a map and so is sorted, which makes equal sets compare equal.
    struct Key {
        PdfFaceId face;
        std::vector<std::uint16_t> glyphs;
        bool operator<(const Key& o) const { return std::tie(face, glyphs) < std::tie(o.face, o.glyphs); }
    };
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<const FontFile>> made;
    Key key{id, {}};
    key.glyphs.reserve(glyphs.size());
    for (const auto& [g, text] : glyphs) key.glyphs.push_back(g);
    {
        // The lock is let go before subsetting and compressing, so that a slow face doesn't hold
        // up other threads. Two threads may then build the same file at once; both results serve.
        std::lock_guard lock(mutex);
        if (const auto it = made.find(key); it != made.end()) return it->second;
    }
    auto file = std::make_shared<FontFile>();
    const auto subset = subset_bytes(face, glyphs);
    file->length = subset.size();
    file->packed = pdf_deflate(subset);
    file->deflated = !file->packed.empty();
    if (!file->deflated) file->packed = subset;  // kept plain rather than lost
    std::lock_guard lock(mutex);
    // Dropping the entries only gives up the cache's own references: a document still writing one
    // of these files keeps it through its shared pointer.
    if (made.size() >= 64) made.clear();
    // When another thread stored the same key in the meantime, its entry stays and this caller
    // uses the file it made itself. The key may be moved from here, so this has to be its last
    // use.
    made.emplace(std::move(key), file);
    return file;
}

// The /W entries of `glyphs`: runs of consecutive ids share one array.
std::string widths_of(const PdfFace& face, const std::map<std::uint16_t, std::u32string>& glyphs) {
    std::string w;
    // No glyph id can equal -2, so the first glyph always opens an array, and a value still at -2
    // after the loop means there was nothing to close.
    int next = -2;
    for (const auto& [g, text] : glyphs) {
        // Glyphs 3, 4 and 7 with widths 277, 556 and 666 come out as "3 [277 556] 7 [666]": 4
        // follows on from 3, while 7 isn't the expected 5 and so closes the array and opens
        // another.
        if (g != next) {
            if (next != -2) w += "] ";
            w += std::to_string(g) + " [";
        } else {
            w += ' ';
        }
        w += std::to_string(face.advance_thousandths(g));
        next = g + 1;
    }
    if (next != -2) w += ']';
    return w;
}

}  // namespace pdf_fonts_detail

// The glyphs of one face. `glyphs` and `known` are kept in step by add(): the map gives the sorted
// ids and texts for writing, the bits a quick test while noting. `known` grows to the highest id
// seen, so to 65536 entries at most.
struct PdfFontSet::Used {
    std::map<std::uint16_t, std::u32string> glyphs;  // each drawn glyph and its text
    std::vector<bool> known;                         // by glyph id: in `glyphs`

    void add(std::uint16_t gid, std::u32string text) {
        if (gid >= known.size()) known.resize(std::size_t{gid} + 1, false);
        // The first text wins; a later one for the same glyph is dropped without notice.
        if (known[gid]) return;
        known[gid] = true;
        glyphs.emplace(gid, std::move(text));
    }
    bool has(std::uint16_t gid) const { return gid < known.size() && known[gid]; }
};

// Defined here, as the destructor is, because the header only declares Used, and the unique_ptrs
// in used_ need the complete type to delete it.
PdfFontSet::PdfFontSet() = default;
PdfFontSet::~PdfFontSet() = default;

bool PdfFontSet::embedded() const { return pdf_faces_embedded(); }

int PdfFontSet::resource_number(PdfFaceId face) {
    const auto i = static_cast<int>(face);
    // Skips 4 and 5, which builtin_resource_number() gives to the built-in faces. The first three
    // faces get 1 to 3, arabic (3) gets 6, devanagari_bold (8) gets 11 and the first found face
    // (9) gets 12.
    return i < 3 ? i + 1 : i + 3;
}

// An empty string isn't the same as null: the glyph was noted, but its letters were given to
// another glyph of its cluster. The pointer stays good as long as the set does, since map entries
// neither move nor get replaced.
const std::u32string* PdfFontSet::glyph_text(PdfFaceId face, std::uint16_t gid) const {
    const auto& u = used_[static_cast<std::size_t>(face)];
    if (!u || gid >= u->known.size() || !u->known[gid]) return nullptr;
    const auto it = u->glyphs.find(gid);
    return it == u->glyphs.end() ? nullptr : &it->second;
}

void PdfFontSet::note_builtin(bool bold) { builtin_[bold ? 1 : 0] = true; }

void PdfFontSet::note(const ShapedText& shaped) {
    for (const auto& run : shaped.runs) {
        auto& slot = used_[static_cast<std::size_t>(run.face)];
        // A filled slot is also what makes write() put out this face.
        if (!slot) slot = std::make_unique<Used>();
        const PdfFace* face = pdf_face(run.face);
        // The clusters in logical order: each glyph's cluster start, the
        // next start (or the run's end) ending it.
        std::vector<std::uint32_t> starts;
        starts.reserve(run.glyphs.size());
        for (const auto& g : run.glyphs) starts.push_back(g.cluster);
        // Glyphs of a right-to-left run can come with falling clusters, so a cluster's end can't
        // be read from the next glyph. Clusters 6, 4, 4, 0 in a run ending at 8 give the starts 0,
        // 4, 6: cluster 4 ends at 6, and cluster 6 at the run's end.
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        const auto& gl = run.glyphs;
        for (std::size_t i = 0; i < gl.size();) {
            std::size_t j = i + 1;
            while (j < gl.size() && gl[j].cluster == gl[i].cluster) ++j;
            bool all_known = true;
            for (std::size_t k = i; k < j; ++k) all_known = all_known && slot->has(gl[k].gid);
            // add() ignores known glyphs anyway; skipping the whole cluster saves decoding and
            // matching its letters for text that has been seen before.
            if (!all_known) {
                const auto next = std::upper_bound(starts.begin(), starts.end(), gl[i].cluster);
                const std::uint32_t end = next == starts.end() ? run.end : *next;
                // Clusters and run ends are byte offsets into the UTF-8 text, not counts of
                // letters.
                std::u32string letters = code_points_of(std::string_view(shaped.text).substr(gl[i].cluster, end - gl[i].cluster));
                // A glyph that is a letter's own glyph stands for that letter;
                // the letters left go to the first other glyph (in logical order).
                std::vector<bool> matched(j - i, false);
                for (std::size_t k = i; k < j; ++k) {
                    for (auto& c : letters) {
                        if (c != 0 && face->glyph(c) == gl[k].gid) {
                            slot->add(gl[k].gid, std::u32string(1, c));
                            matched[k - i] = true;
                            // Zero marks the letter as used, so that a second glyph can't claim it
                            // and it stays out of `rest`. The break leaves each glyph with one
                            // letter at most.
                            c = 0;
                            break;
                        }
                    }
                }
                // For a ligature of "f" and "i" whose glyph is neither letter's own, nothing
                // matched above: `rest` is "fi", and the one glyph is noted with both letters.
                std::u32string rest;
                for (const auto c : letters)
                    if (c != 0) rest += c;
                for (std::size_t m = 0; m < j - i; ++m) {
                    // Right-to-left glyphs are stored in drawing order, so the cluster is walked
                    // backwards to reach its logical start first: with i = 2 and j = 5 the order
                    // is 4, 3, 2.
                    const std::size_t k = run.rtl ? j - 1 - m : i + m;
                    if (matched[k - i]) continue;
                    slot->add(gl[k].gid, rest);
                    // Further unmatched glyphs get an empty text, which to_unicode_cmap() leaves
                    // out; otherwise the same letters would be extracted once per glyph.
                    rest.clear();
                }
            }
            i = j;
        }
    }
}

// Measures only: nothing is noted, so a text that is also drawn still has to go through note() or
// note_builtin().
float PdfFontSet::width_em(bool bold, std::string_view text) {
    int thousandths = 0;
    if (!pdf_faces_embedded()) {
        // One byte per letter after the conversion. The cast matters for codes above 127, which
        // are negative where char is signed. "AB" in the regular face adds 666 and 666 and gives
        // 1.332 em.
        for (const char ch : to_win_ansi(text))
            thousandths += pdf_fonts_detail::helvetica_width(bold, static_cast<unsigned char>(ch));
    } else {
        thousandths = shape_pdf_text_kept(text, bold)->advance;
    }
    // Widths are summed as whole thousandths and divided once, so no float error builds up over a
    // long text.
    return static_cast<float>(thousandths) / 1000.0f;
}

std::string PdfFontSet::write(PdfObjects& objects) const {
    using namespace pdf_fonts_detail;
    std::string resources;
    for (int b = 0; b < 2; ++b) {
        if (!builtin_[b]) continue;
        const bool bold = b == 1;
        // The number is reserved first because the resource entry names it before the object is
        // written; the embedded faces below rely on the same for the references among their
        // objects.
        const int type1 = objects.reserve();
        resources += " /F" + std::to_string(builtin_resource_number(bold)) + " " + std::to_string(type1) + " 0 R";
        std::string dict = bold ? "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold"
                                : "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica";
        dict += " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 255 /Widths [";
        // Must give exactly one width for each code from /FirstChar to /LastChar, 224 in all,
        // matching the tables above.
        for (unsigned code = 32; code < 256; ++code) {
            if (code > 32) dict += ' ';
            dict += std::to_string(helvetica_width(bold, static_cast<unsigned char>(code)));
        }
        dict += "] >>";
        objects.object(type1, dict);
    }
    for (std::size_t s = 0; s < used_.size(); ++s) {
        const auto& u = used_[s];
        if (!u) continue;
        const auto id = static_cast<PdfFaceId>(s);
        const PdfFace& face = *pdf_face(id);
        const int type0 = objects.reserve();
        resources += " /F" + std::to_string(resource_number(id)) + " " + std::to_string(type0) + " 0 R";
        // The tag marks the font as a subset. The same name has to stand in the descriptor, the
        // CIDFont and the Type0 font, so it is built once.
        const std::string base = subset_tag(u->glyphs, id) + "+" + face.postscript_name;
        const int cid_font = objects.reserve();
        const int descriptor = objects.reserve();
        const int file = objects.reserve();
        const int cmap = objects.reserve();
        const auto subset = font_file(id, face, u->glyphs);
        // /Length1 is the size before compression. The filter is named only when the bytes really
        // are deflated, as font_file() may hand back the plain subset.
        objects.stream(file, " /Length1 " + std::to_string(subset->length) + (subset->deflated ? " /Filter /FlateDecode" : ""),
                       subset->packed, false);
        std::string d = "<< /Type /FontDescriptor /FontName /" + base + " /Flags 4 /FontBBox [";
        d += std::to_string(face.x_min) + " " + std::to_string(face.y_min) + " " + std::to_string(face.x_max) + " " +
             std::to_string(face.y_max) + "]";
        d += " /ItalicAngle ";
        append_pdf_number(d, face.italic_angle);
        d += " /Ascent " + std::to_string(face.ascender) + " /Descent " + std::to_string(face.descender) +
             " /CapHeight " + std::to_string(face.cap_height) + " /StemV 80 /FontFile2 " + std::to_string(file) +
             " 0 R >>";
        objects.object(descriptor, d);
        // /DW 0 gives no width to glyphs missing from /W. Each noted glyph is listed there; glyph
        // 0 is in the font file regardless, but in /W only if it was noted.
        objects.object(cid_font, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + base +
                                     " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                     " /FontDescriptor " + std::to_string(descriptor) + " 0 R /DW 0 /W [" +
                                     widths_of(face, u->glyphs) + "] /CIDToGIDMap /Identity >>");
        // Made afresh for each document even when the font file came from the cache, as the same
        // glyphs may stand for other letters there.
        objects.stream(cmap, "", to_unicode_cmap(u->glyphs));
        objects.object(type0, "<< /Type /Font /Subtype /Type0 /BaseFont /" + base +
                                  " /Encoding /Identity-H /DescendantFonts [" + std::to_string(cid_font) +
                                  " 0 R] /ToUnicode " + std::to_string(cmap) + " 0 R >>");
    }
    return resources;
}

}  // namespace qv::documents
