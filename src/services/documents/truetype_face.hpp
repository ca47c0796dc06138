// A TrueType font file read once and kept whole in memory, with what the PDF
// writer needs of it: the glyph of each Basic Multilingual Plane letter (a
// table of 65,536 glyph ids built from the file's Unicode character map),
// each glyph's advance width, its outline bytes and the glyphs a composite
// glyph is built from, and the file's metrics for a font descriptor.
//
// A face is immutable once loaded: share it between threads and documents.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::documents {

class TrueTypeFace {
public:
    // The face in the file at `path`, or null when the file is missing or is
    // not a TrueType font with glyph outlines (head, hhea, maxp, hmtx, loca,
    // glyf and a Unicode character map all present and consistent).
    static std::unique_ptr<TrueTypeFace> load(const std::string& path);
    // A face from a file's bytes, with or without a character map (a face
    // without one draws every letter as glyph 0; a subset has none).
    static std::unique_ptr<TrueTypeFace> parse(std::vector<std::uint8_t> bytes);

    // The glyph drawing `c`; 0 (the missing-letter box) when the face has none
    // or `c` is beyond U+FFFF.
    std::uint16_t glyph(char32_t c) const { return c <= 0xFFFF ? glyph_of_[c] : 0; }
    // The advance width of `gid` in thousandths of an em, rounded down (the
    // figure a PDF widths array gives the viewer, so a measured text is as
    // wide as the drawn one).
    std::uint16_t advance_thousandths(std::uint16_t gid) const;
    // The advance width and left side bearing in font units.
    std::uint16_t advance_units(std::uint16_t gid) const;
    std::int16_t left_side_bearing(std::uint16_t gid) const;

    std::uint16_t glyph_count() const { return glyph_count_; }
    // The glyph's outline bytes in the glyf table (empty for a blank glyph
    // such as the space).
    std::span<const std::uint8_t> outline(std::uint16_t gid) const;
    // The glyphs a composite glyph names directly (none for a simple one);
    // ids at or beyond glyph_count() are left out.
    std::vector<std::uint16_t> components(std::uint16_t gid) const;

    // The PostScript name (name id 6), letters, digits and "-" only; the
    // fallback "Font" when the file names none.
    const std::string& postscript_name() const { return postscript_name_; }
    std::uint16_t units_per_em() const { return units_per_em_; }
    // In font units: the bounding box of all glyphs, ascender, descender
    // (negative) and capital height (the ascender where the file gives none).
    std::int16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    std::int16_t ascender = 0, descender = 0, cap_height = 0;
    // The italic angle in degrees (post table; 0 upright).
    float italic_angle = 0;

    // The raw table with `tag` ("head", "OS/2", ...), empty when absent.
    std::span<const std::uint8_t> table(std::string_view tag) const;

private:
    TrueTypeFace() = default;
    static std::unique_ptr<TrueTypeFace> read_file(const std::string& path);
    bool read();
    bool read_cmap();

    struct Table {
        char tag[4];
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::vector<std::uint8_t> bytes_;
    std::vector<Table> tables_;
    std::vector<std::uint16_t> glyph_of_;  // 65,536 entries
    std::vector<std::uint32_t> loca_;      // glyph_count_ + 1 offsets into glyf
    std::span<const std::uint8_t> glyf_;
    std::span<const std::uint8_t> hmtx_;
    std::uint16_t glyph_count_ = 0;
    std::uint16_t long_metrics_ = 0;
    std::uint16_t units_per_em_ = 1000;
    std::string postscript_name_ = "Font";
    bool has_character_map_ = false;
};

}  // namespace qv::documents
