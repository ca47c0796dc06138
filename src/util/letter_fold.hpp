// Folding Latin letters onto the unaccented capitals A-Z, for the fixed-width
// bank and wage files whose fields take upper-case ASCII only. The ACH writer
// and the EFW2 writer share this one folding, so a name reads the same in
// both and no letter of a name is lost.
#pragma once

#include <string>
#include <string_view>

namespace qv::util {

// The capitals A-Z a letter is written as: 'a'-'z' and 'A'-'Z' give one
// capital; a Latin letter with accents gives its base letter with the accents
// stripped ("é", "Ǻ", "ự" give "E", "A", "U"); a Latin letter with no accent
// to strip gives the letters it is spelt with (Ł L, ß SS, Ø O, Æ AE, Þ TH,
// Đ D, Œ OE, Ħ H, ı I, Ŋ N, ĳ IJ, ﬁ FI and the rest of the Latin blocks).
// Empty for every other code point: digits, punctuation, signs, letters of
// other scripts, which a caller writes as it writes any character its field
// cannot carry.
std::string fold_latin_letter(char32_t c);

// `text` (UTF-8) in the characters a fixed-width field takes: each code point
// that `keep` accepts (it is asked first, so a field may keep digits or its
// punctuation) stays as it is, each other letter is folded
// (fold_latin_letter), anything else, a malformed byte included, becomes one
// space. Stops once `width` characters are written (the last fold may be cut).
// `keep` must accept only ASCII.
std::string fold_fixed_width_text(std::string_view text, std::size_t width, bool (*keep)(char32_t));

// Whether a name (UTF-8) can be written in those files as it reads: it has at
// least one letter that folds onto A-Z and no letter that doesn't (a letter
// of another script, "王", "Α"). Digits, blanks, punctuation and malformed
// bytes are no letters either way.
bool name_folds_to_latin(std::string_view text);

// Whether every letter of `text` (UTF-8) folds onto A-Z; a text without
// letters (a house number, an empty one) does. For fields such as an
// address, where letters are not required.
bool letters_fold_to_latin(std::string_view text);

}  // namespace qv::util
