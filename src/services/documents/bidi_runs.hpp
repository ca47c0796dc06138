// A small bidirectional ordering for the one-line texts of a document (a
// name, an address line, a label): each character's embedding level from its
// direction class, and the visual order of runs of one level.
//
// The paragraph's direction is its first strong character's (left to right
// when it has none). Numbers stay left to right inside right-to-left text, a
// single separator between two digits ("1,234.56") and currency or percent
// signs beside digits belonging to the number; other neutrals (spaces,
// punctuation) take the direction of the strong text on both sides when it
// agrees, else the paragraph's. Explicit embeddings and mirrored brackets
// are not handled.
#pragma once

#include <cstdint>
#include <vector>

namespace qv::documents {

// A character's direction class: strong left-to-right, strong right-to-left,
// a digit, a separator that joins two digits (",", ".", ":", "/", "+",
// "-", no-break space), a sign that sticks to a number ("$", "%", "€", ...),
// a mark that takes its base's class, or another neutral.
enum class BidiClass : std::uint8_t { left, right, digit, number_separator, number_sign, mark, neutral };

// The embedding level of each character (0 or 1 for the paragraph, 1 or 2
// for text against it): even levels run left to right.
std::vector<std::uint8_t> bidi_levels(const std::vector<BidiClass>& classes);

// The visual order (left to right) of runs with these levels, as indices
// into `levels`: from the highest level down to the lowest odd one, every
// maximal stretch of runs at that level or above is reversed.
std::vector<std::size_t> bidi_visual_order(const std::vector<std::uint8_t>& levels);

}  // namespace qv::documents
