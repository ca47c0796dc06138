/*
 * Builds a small TrueType file from a larger face. It first extends the glyph list with the parts
 * of composite glyphs, which fixes the new numbering, then rewrites the outlines and their metrics
 * in that order. The copied header tables are patched to the new glyph count, and the table
 * directory is written ahead of the table data. The numbering must be complete before an outline
 * is rewritten, and the whole-file checksum must come last because it covers all the bytes.
 */
#include "services/documents/font_subset.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace qv::documents {

namespace font_subset_detail {

// TrueType numbers are big-endian: the bytes 01 02 read as 258. There is no bounds check, so the
// caller must know that at + 1 is inside the data.
std::uint16_t get16(const std::vector<std::uint8_t>& d, std::size_t at) {
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}
void put16(std::vector<std::uint8_t>& d, std::size_t at, std::uint16_t v) {
    d[at] = static_cast<std::uint8_t>(v >> 8);
    d[at + 1] = static_cast<std::uint8_t>(v);
}
void put32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
void append16(std::vector<std::uint8_t>& d, std::uint16_t v) {
    d.push_back(static_cast<std::uint8_t>(v >> 8));
    d.push_back(static_cast<std::uint8_t>(v));
}
void append32(std::vector<std::uint8_t>& d, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
}

// Sums the data as big-endian 32-bit words, wrapping on overflow. A short last word is filled with
// zero bytes: 00 00 00 01 02 gives 1 + 0x02000000. The result is therefore the same with or
// without the zero padding written later.
std::uint32_t table_checksum(const std::vector<std::uint8_t>& d) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < d.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k) word = (word << 8) | (i + k < d.size() ? d[i + k] : 0);
        sum += word;
    }
    return sum;
}

// Composite glyph component flags.
constexpr std::uint16_t kArgsAreWords = 0x0001;
constexpr std::uint16_t kHaveScale = 0x0008;
constexpr std::uint16_t kMoreComponents = 0x0020;
constexpr std::uint16_t kHaveXYScale = 0x0040;
constexpr std::uint16_t kHaveTwoByTwo = 0x0080;
constexpr std::uint16_t kHaveInstructions = 0x0100;

// The outline without its instructions and with each component's glyph id
// renumbered by `renumber`; empty when the outline is unreadable.
template <class Renumber>
std::vector<std::uint8_t> outline_for_subset(std::span<const std::uint8_t> src, Renumber&& renumber) {
    // A private copy is edited, so the face's own bytes stay as they are. An outline shorter than
    // the 10-byte glyph header, such as the empty one of a space, comes back empty.
    std::vector<std::uint8_t> g(src.begin(), src.end());
    if (g.size() < 10) return {};
    // Read as signed: a negative contour count marks a composite glyph.
    const auto contours = static_cast<std::int16_t>(get16(g, 0));
    if (contours >= 0) {
        // The header is followed by one 16-bit end point per contour, then the instruction length.
        // With 2 contours that length sits at byte 14.
        const std::size_t lengths_at = 10 + 2 * static_cast<std::size_t>(contours);
        if (lengths_at + 2 > g.size()) return {};
        const std::size_t instructions = get16(g, lengths_at);
        if (lengths_at + 2 + instructions > g.size()) return {};
        g.erase(g.begin() + static_cast<std::ptrdiff_t>(lengths_at + 2),
                g.begin() + static_cast<std::ptrdiff_t>(lengths_at + 2 + instructions));
        put16(g, lengths_at, 0);
        return g;
    }
    // Each component record holds flags, a glyph id, two offsets and an optional scale, so its
    // size must be worked out from the flags to find the next one. Word offsets with a single
    // scale take 4 + 4 + 2 = 10 bytes.
    std::size_t at = 10;
    for (;;) {
        if (at + 4 > g.size()) return {};
        auto flags = get16(g, at);
        put16(g, at + 2, renumber(get16(g, at + 2)));
        const bool more = flags & kMoreComponents;
        // Composite instructions follow the last component. Its flag is cleared here and the
        // resize below cuts the bytes off; doing one without the other would leave the glyph
        // inconsistent.
        if (!more && (flags & kHaveInstructions)) put16(g, at, static_cast<std::uint16_t>(flags & ~kHaveInstructions));
        at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        if (flags & kHaveScale) at += 2;
        else if (flags & kHaveXYScale) at += 4;
        else if (flags & kHaveTwoByTwo) at += 8;
        if (at > g.size()) return {};
        if (!more) break;
    }
    g.resize(at);
    return g;
}

}  // namespace font_subset_detail

std::vector<std::uint8_t> truetype_subset(const TrueTypeFace& face, const std::vector<std::uint16_t>& glyphs) {
    using namespace font_subset_detail;
    // Every glyph in its new order, the components appended as found.
    std::vector<std::uint16_t> order = glyphs;
    std::unordered_map<std::uint16_t, std::uint16_t> new_id;
    // A glyph listed twice keeps its first position as the target for components, though both
    // positions still get an outline.
    for (std::size_t i = 0; i < order.size(); ++i) new_id.emplace(order[i], static_cast<std::uint16_t>(i));
    // The list grows while it is scanned, so parts of parts are reached too. Admitting each new
    // part once ends the scan even if composites refer to each other. From {0, 5}, where 5 is
    // built from 3 and 7, the order becomes {0, 5, 3, 7}.
    for (std::size_t i = 0; i < order.size() && order.size() < 0xFFFF; ++i) {
        if (order[i] >= face.glyph_count()) continue;
        for (const auto part : face.components(order[i])) {
            if (new_id.emplace(part, static_cast<std::uint16_t>(order.size())).second) order.push_back(part);
        }
    }
    const auto renumber = [&](std::uint16_t old) -> std::uint16_t {
        const auto it = new_id.find(old);
        return it == new_id.end() ? 0 : it->second;
    };
    const auto count = static_cast<std::uint16_t>(order.size());

    std::vector<std::uint8_t> glyf, loca, hmtx;
    for (const auto old : order) {
        // Each entry is the glyph's start, and the entry after it marks its end. Two equal entries
        // in a row mean a blank glyph, which is how an unreadable outline comes out while keeping
        // its advance.
        append32(loca, static_cast<std::uint32_t>(glyf.size()));
        if (old < face.glyph_count()) {
            const auto g = outline_for_subset(face.outline(old), renumber);
            glyf.insert(glyf.end(), g.begin(), g.end());
            while (glyf.size() % 4) glyf.push_back(0);
            append16(hmtx, face.advance_units(old));
            append16(hmtx, static_cast<std::uint16_t>(face.left_side_bearing(old)));
        } else {
            append16(hmtx, 0);
            append16(hmtx, 0);
        }
    }
    append32(loca, static_cast<std::uint32_t>(glyf.size()));

    const auto copy = [&](std::string_view tag) {
        const auto t = face.table(tag);
        return std::vector<std::uint8_t>(t.begin(), t.end());
    };
    auto head = copy("head");
    // The field must be zero while both the head table's checksum and the whole-file checksum are
    // taken.
    put32(head, 8, 0);   // checkSumAdjustment, set below
    put16(head, 50, 1);  // long loca offsets
    auto hhea = copy("hhea");
    // Every glyph has its own advance and bearing pair in hmtx, so the metric count equals the
    // glyph count.
    put16(hhea, 34, count);
    auto maxp = copy("maxp");
    put16(maxp, 4, count);
    std::vector<std::uint8_t> post = copy("post");
    // A version 3 post table is its 32-byte header alone. A shorter table is emptied and then left
    // out of the file.
    if (post.size() >= 32) {
        post.resize(32);
        put32(post, 0, 0x00030000);  // no glyph names
    } else {
        post.clear();
    }
    auto os2 = copy("OS/2");

    struct Out {
        std::array<char, 4> tag;
        std::vector<std::uint8_t>* data;
    };
    // Directory entries must be in ascending byte order of their tags, capitals before small
    // letters; a new table has to be put in its sorted place.
    std::vector<Out> tables = {{{'O', 'S', '/', '2'}, &os2}, {{'g', 'l', 'y', 'f'}, &glyf},
                               {{'h', 'e', 'a', 'd'}, &head}, {{'h', 'h', 'e', 'a'}, &hhea},
                               {{'h', 'm', 't', 'x'}, &hmtx}, {{'l', 'o', 'c', 'a'}, &loca},
                               {{'m', 'a', 'x', 'p'}, &maxp}, {{'p', 'o', 's', 't'}, &post}};
    std::erase_if(tables, [](const Out& t) { return t.data->empty(); });
    const auto n = static_cast<std::uint16_t>(tables.size());
    // The header's binary search fields use the largest power of two not above n. For 7 tables
    // that is 4 with log2 2, giving 64, 2 and 48.
    std::uint16_t power = 1, log2 = 0;
    while (power * 2 <= n) {
        power = static_cast<std::uint16_t>(power * 2);
        ++log2;
    }
    std::vector<std::uint8_t> out;
    append32(out, 0x00010000);
    append16(out, n);
    append16(out, static_cast<std::uint16_t>(power * 16));
    append16(out, log2);
    append16(out, static_cast<std::uint16_t>(n * 16 - power * 16));
    std::size_t offset = 12 + 16 * std::size_t{n};
    std::size_t head_at = 0;
    for (const auto& t : tables) {
        out.insert(out.end(), t.tag.begin(), t.tag.end());
        append32(out, table_checksum(*t.data));
        append32(out, static_cast<std::uint32_t>(offset));
        // The directory records the true length, while the offset moves on by the length rounded
        // up to 4: a table of 10 bytes takes 12. The loop below must pad in the same way and keep
        // the same order, or the offsets will miss.
        append32(out, static_cast<std::uint32_t>(t.data->size()));
        if (std::string_view(t.tag.data(), 4) == "head") head_at = offset;
        offset += (t.data->size() + 3) / 4 * 4;
    }
    for (const auto& t : tables) {
        out.insert(out.end(), t.data->begin(), t.data->end());
        while (out.size() % 4) out.push_back(0);
    }
    put32(out, head_at + 8, 0xB1B0AFBAu - table_checksum(out));
    return out;
}

}  // namespace qv::documents
