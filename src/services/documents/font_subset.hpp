// A TrueType subset of a face for embedding in a PDF: the glyphs a document
// draws, renumbered from 0 in the order given, followed by every glyph a
// composite among them is built from (to any depth), so each drawn glyph is
// whole. The outlines lose their hinting instructions (a viewer scales them
// itself), and the file holds the tables a PDF viewer reads: head, hhea,
// maxp, hmtx, loca, glyf, post and OS/2 where the face has one.
#pragma once

#include <cstdint>
#include <vector>

#include "services/documents/truetype_face.hpp"

namespace qv::documents {

// `glyphs` are the face's glyph ids in their new order; the first should be
// 0 (the missing-letter box). An id at or beyond the face's glyph count is
// drawn blank.
std::vector<std::uint8_t> truetype_subset(const TrueTypeFace& face, const std::vector<std::uint16_t>& glyphs);

}  // namespace qv::documents
