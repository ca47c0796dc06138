/*
 * Reads a TrueType font from memory and answers questions about its glyphs. read checks the table
 * directory and the sizes and offsets that the later lookups rely on, then read_cmap fills a table
 * from character to glyph. The metric and outline methods do little checking of their own, so they
 * depend on a successful read. hmtx_ and glyf_ are views into bytes_, which must stay unchanged as
 * long as the face is used.
 */
#include "services/documents/truetype_face.hpp"

#include <cstring>
#include <fstream>
#include <iterator>

namespace qv::documents {

namespace truetype_read {

// Big-endian reads that give 0 past the end of the data.
std::uint16_t u16(std::span<const std::uint8_t> d, std::size_t at) {
    // A field past the end reads as 0, so a caller that must tell a missing field from a true zero
    // has to check the size itself.
    if (at + 2 > d.size()) return 0;
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}
std::int16_t s16(std::span<const std::uint8_t> d, std::size_t at) { return static_cast<std::int16_t>(u16(d, at)); }
std::uint32_t u32(std::span<const std::uint8_t> d, std::size_t at) {
    if (at + 4 > d.size()) return 0;
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           d[at + 3];
}

// Composite glyph component flags.
constexpr std::uint16_t kArgsAreWords = 0x0001;
// The three scale flags tell how much follows a component's arguments: one 2-byte number, two (x
// and y) or four (a 2 by 2 matrix).
constexpr std::uint16_t kHaveScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHaveXYScale = 0x0040;
constexpr std::uint16_t kHaveTwoByTwo = 0x0080;

// Characters kept in a PostScript name; others are dropped, so "Noto Sans" would become
// "NotoSans".
bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace truetype_read

using truetype_read::s16;
using truetype_read::u16;
using truetype_read::u32;

// Null when the path is empty, the file cannot be opened or parse refuses it; a font without a
// character map is still accepted.
std::unique_ptr<TrueTypeFace> TrueTypeFace::read_file(const std::string& path) {
    if (path.empty()) return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(std::move(bytes));
}

// Also refuses a font without a usable Unicode character map, in which no character would find its
// glyph.
std::unique_ptr<TrueTypeFace> TrueTypeFace::load(const std::string& path) {
    auto face = read_file(path);
    if (face && !face->has_character_map_) return nullptr;
    return face;
}

std::unique_ptr<TrueTypeFace> TrueTypeFace::parse(std::vector<std::uint8_t> bytes) {
    std::unique_ptr<TrueTypeFace> face(new TrueTypeFace);
    // The bytes move in before read, which stores views into them.
    face->bytes_ = std::move(bytes);
    if (!face->read()) return nullptr;
    return face;
}

// The range needs no check here, as read refuses a font with a table that leaves the file. An
// absent table gives an empty span, which callers detect by its size.
std::span<const std::uint8_t> TrueTypeFace::table(std::string_view tag) const {
    for (const auto& t : tables_)
        if (std::string_view(t.tag, 4) == tag) return std::span<const std::uint8_t>(bytes_).subspan(t.offset, t.length);
    return {};
}

bool TrueTypeFace::read() {
    const std::span<const std::uint8_t> d(bytes_);
    const auto version = u32(d, 0);
    if (version != 0x00010000 && version != 0x74727565) return false;  // TrueType outlines ("true")
    const std::uint16_t count = u16(d, 4);
    for (std::uint16_t i = 0; i < count; ++i) {
        // The records follow a 12-byte header, 16 bytes each: tag, checksum, offset, length. The
        // third starts at 44. The checksum is not checked.
        const std::size_t rec = 12 + 16 * std::size_t{i};
        if (rec + 16 > d.size()) return false;
        Table t{};
        std::memcpy(t.tag, &d[rec], 4);
        t.offset = u32(d, rec + 8);
        t.length = u32(d, rec + 12);
        // Widened before adding: in 32 bits an offset of 0xFFFFFFF0 and a length of 0x20 would
        // wrap to 0x10 and pass.
        if (std::size_t{t.offset} + t.length > d.size()) return false;
        tables_.push_back(t);
    }
    const auto head = table("head");
    const auto hhea = table("hhea");
    const auto maxp = table("maxp");
    hmtx_ = table("hmtx");
    glyf_ = table("glyf");
    const auto loca = table("loca");
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || hmtx_.empty() || loca.empty()) return false;
    units_per_em_ = u16(head, 18);
    // advance_thousandths divides by this.
    if (units_per_em_ == 0) return false;
    x_min = s16(head, 36);
    y_min = s16(head, 38);
    x_max = s16(head, 40);
    y_max = s16(head, 42);
    const bool long_offsets = s16(head, 50) != 0;
    ascender = s16(hhea, 4);
    descender = s16(hhea, 6);
    long_metrics_ = u16(hhea, 34);
    glyph_count_ = u16(maxp, 4);
    // At least one long metric keeps `long_metrics_ - 1` in advance_units from wrapping; no more
    // than the glyph count keeps the subtraction below from going negative.
    if (glyph_count_ == 0 || long_metrics_ == 0 || long_metrics_ > glyph_count_) return false;
    // The first glyphs have an advance and a bearing (4 bytes), the rest a bearing alone (2
    // bytes): 10 glyphs with 4 long metrics need 16 + 12 = 28 bytes.
    if (hmtx_.size() < 4 * std::size_t{long_metrics_} + 2 * std::size_t(glyph_count_ - long_metrics_)) return false;
    // One entry more than there are glyphs, since a glyph ends where the next one starts.
    loca_.resize(std::size_t{glyph_count_} + 1);
    const std::size_t entry = long_offsets ? 4 : 2;
    if (loca.size() < entry * loca_.size()) return false;
    for (std::size_t g = 0; g < loca_.size(); ++g) {
        // Short offsets are stored halved: an entry of 50 means byte 100.
        loca_[g] = long_offsets ? u32(loca, 4 * g) : 2u * u16(loca, 2 * g);
        // Offsets that do not fall and stay inside the table let outline subtract and cut without
        // checks.
        if (loca_[g] > glyf_.size() || (g > 0 && loca_[g] < loca_[g - 1])) return false;
    }
    cap_height = ascender;
    // The capital height is in the OS/2 table from version 2 on; otherwise the ascender stands in.
    if (const auto os2 = table("OS/2"); os2.size() >= 90 && u16(os2, 0) >= 2) cap_height = s16(os2, 88);
    // The angle is a signed 16.16 fixed-point number: 0xFFF40000 is -12 degrees.
    if (const auto post = table("post"); post.size() >= 8)
        italic_angle = static_cast<float>(static_cast<std::int32_t>(u32(post, 4))) / 65536.0f;
    if (const auto name = table("name"); name.size() >= 6) {
        const std::uint16_t records = u16(name, 2);
        const std::uint16_t strings = u16(name, 4);
        for (std::uint16_t i = 0; i < records; ++i) {
            const std::size_t r = 6 + 12 * std::size_t{i};
            const auto platform = u16(name, r);
            // Name 6 is the PostScript name. The first record that yields a character wins; one
            // that leaves the table is passed over without refusing the font.
            if (u16(name, r + 6) != 6) continue;
            const std::size_t len = u16(name, r + 8);
            const std::size_t at = std::size_t{strings} + u16(name, r + 10);
            if (at + len > name.size()) continue;
            std::string ps;
            // Windows names are UTF-16BE, Macintosh ones single bytes.
            const std::size_t step = platform == 3 || platform == 0 ? 2 : 1;
            // With two-byte text `k` stands on the low byte of each pair, and the high byte must
            // be 0 for the character to count.
            for (std::size_t k = step - 1; k < len; k += step) {
                const char c = static_cast<char>(name[at + k]);
                if (truetype_read::name_char(c) && (step == 1 || name[at + k - 1] == 0)) ps += c;
            }
            if (!ps.empty()) {
                postscript_name_ = ps;
                break;
            }
        }
    }
    // A missing map does not fail the read; load is where it matters.
    has_character_map_ = read_cmap();
    return true;
}

bool TrueTypeFace::read_cmap() {
    // One entry for each code up to 0xFFFF, 0 meaning no glyph.
    glyph_of_.assign(0x10000, 0);
    const auto cmap = table("cmap");
    if (cmap.size() < 4) return false;
    // The best Unicode subtable: a full one (format 12) before a BMP one (4).
    std::size_t best = 0;
    int best_rank = 0;
    const std::uint16_t count = u16(cmap, 2);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::size_t rec = 4 + 8 * std::size_t{i};
        const auto platform = u16(cmap, rec);
        const auto encoding = u16(cmap, rec + 2);
        const std::size_t at = u32(cmap, rec + 4);
        // An offset outside the table reads as format 0 and gets rank 0, so the subspan below
        // starts inside the table.
        const auto format = u16(cmap, at);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        if (!unicode) continue;
        const int rank = format == 12 ? 2 : format == 4 ? 1 : 0;
        if (rank > best_rank) {
            best_rank = rank;
            best = at;
        }
    }
    if (best_rank == 0) return false;
    const auto sub = cmap.subspan(best);
    auto set = [this](std::uint32_t c, std::uint32_t g) {
        if (c <= 0xFFFF && g < glyph_count_) glyph_of_[c] = static_cast<std::uint16_t>(g);
    };
    if (best_rank == 2) {
        const std::uint32_t groups = u32(sub, 12);
        for (std::uint32_t i = 0; i < groups; ++i) {
            const std::size_t g = 16 + 12 * std::size_t{i};
            if (g + 12 > sub.size()) break;
            const auto first = u32(sub, g), last = u32(sub, g + 4), start = u32(sub, g + 8);
            // The limit of 0xFFFF also ends the loop when `last` is 0xFFFFFFFF, which `c` could
            // not pass. A group from 0x41 with start glyph 36 gives 0x43 glyph 38.
            for (std::uint32_t c = first; c <= last && c <= 0xFFFF; ++c) set(c, start + (c - first));
        }
        return true;
    }
    // The field holds twice the number of segments. Two unused bytes follow the end codes, so 3
    // segments put the starts at 22, the deltas at 28 and the ranges at 34.
    const std::size_t segments = u16(sub, 6) / 2;
    const std::size_t ends = 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                      ranges = deltas + 2 * segments;
    for (std::size_t s = 0; s < segments; ++s) {
        const std::uint32_t end = u16(sub, ends + 2 * s);
        const std::uint32_t start = u16(sub, starts + 2 * s);
        const std::uint16_t delta = u16(sub, deltas + 2 * s);
        const std::uint16_t range = u16(sub, ranges + 2 * s);
        for (std::uint32_t c = start; c <= end && c != 0xFFFF; ++c) {
            std::uint32_t g = 0;
            if (range == 0) {
                // The sum is meant to wrap at 65536: 0x41 with delta 0xFFE3 gives glyph 36.
                g = static_cast<std::uint16_t>(c + delta);
            } else {
                // The range offset counts from its own place in the array. With ranges at 34,
                // segment 1 and an offset of 4, the segment's third character is read at 34 + 2 +
                // 4 + 4 = 44.
                const std::size_t at = ranges + 2 * s + range + 2 * (c - start);
                g = u16(sub, at);
                if (g != 0) g = static_cast<std::uint16_t>(g + delta);
            }
            set(c, g);
        }
    }
    return true;
}

std::uint16_t TrueTypeFace::advance_units(std::uint16_t gid) const {
    // Glyphs after the long metrics share the last advance.
    const std::size_t m = gid < long_metrics_ ? gid : long_metrics_ - 1;
    return u16(hmtx_, 4 * m);
}

std::int16_t TrueTypeFace::left_side_bearing(std::uint16_t gid) const {
    if (gid < long_metrics_) return s16(hmtx_, 4 * std::size_t{gid} + 2);
    return s16(hmtx_, 4 * std::size_t{long_metrics_} + 2 * std::size_t(gid - long_metrics_));
}

std::uint16_t TrueTypeFace::advance_thousandths(std::uint16_t gid) const {
    // Integer division rounds down: 1139 units of 2048 give 556.
    return static_cast<std::uint16_t>(std::uint32_t{advance_units(gid)} * 1000u / units_per_em_);
}

std::span<const std::uint8_t> TrueTypeFace::outline(std::uint16_t gid) const {
    if (gid >= glyph_count_) return {};
    // Equal neighbouring offsets give an empty outline, as for a space.
    return glyf_.subspan(loca_[gid], loca_[gid + 1] - loca_[gid]);
}

// The glyphs a composite glyph is built from, one level deep: a component may be composite itself,
// so a caller that needs them all must ask again for each. A simple glyph, whose contour count is
// not negative, gives none.
std::vector<std::uint16_t> TrueTypeFace::components(std::uint16_t gid) const {
    std::vector<std::uint16_t> out;
    const auto g = outline(gid);
    if (g.size() < 10 || s16(g, 0) >= 0) return out;
    std::size_t at = 10;
    for (;;) {
        if (at + 4 > g.size()) break;
        const auto flags = u16(g, at);
        const auto part = u16(g, at + 2);
        // Flags and glyph id take 4 bytes, the two arguments 4 more as words or 2 as bytes. With
        // word arguments and a single scale a component takes 10 bytes, so the second starts at
        // 20.
        at += 4 + ((flags & truetype_read::kArgsAreWords) ? 4 : 2);
        if (flags & truetype_read::kHaveScale) at += 2;
        else if (flags & truetype_read::kHaveXYScale) at += 4;
        else if (flags & truetype_read::kHaveTwoByTwo) at += 8;
        if (part < glyph_count_) out.push_back(part);
        if (!(flags & truetype_read::kMoreComponents)) break;
    }
    return out;
}

}  // namespace qv::documents
