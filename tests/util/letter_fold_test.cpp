#include <gtest/gtest.h>

#include "util/letter_fold.hpp"

using qv::util::fold_fixed_width_text;
using qv::util::fold_latin_letter;

// Every Latin letter folds onto capitals: accents stripped (Latin-1, the
// Extended blocks, Vietnamese), letters with no accent spelt out; signs,
// digits and other scripts give nothing.
TEST(LetterFold, LatinLettersFoldOntoCapitals) {
    const std::pair<char32_t, std::string_view> cases[] = {
        {U'a', "A"}, {U'z', "Z"}, {U'Q', "Q"}, {U'\u00C0', "A"}, {U'\u00E5', "A"}, {U'\u00C7', "C"},
        {U'\u00E7', "C"}, {U'\u00C9', "E"}, {U'\u00EB', "E"}, {U'\u00CD', "I"}, {U'\u00EF', "I"},
        {U'\u00D1', "N"}, {U'\u00F1', "N"}, {U'\u00D2', "O"}, {U'\u00F6', "O"}, {U'\u00DA', "U"},
        {U'\u00FC', "U"}, {U'\u00DD', "Y"}, {U'\u00FD', "Y"}, {U'\u00FF', "Y"},
        // no accent to strip: Æ æ Ð ð Ø ø Þ þ ß ẞ Đ đ Ħ ı Ł ł Ŋ Œ œ Ŧ Ŀ ŉ ĸ Ə ƒ
        {U'\u00C6', "AE"}, {U'\u00E6', "AE"}, {U'\u00D0', "D"}, {U'\u00F0', "D"}, {U'\u00D8', "O"},
        {U'\u00F8', "O"}, {U'\u00DE', "TH"}, {U'\u00FE', "TH"}, {U'\u00DF', "SS"}, {U'\u1E9E', "SS"},
        {U'\u0110', "D"}, {U'\u0111', "D"}, {U'\u0126', "H"}, {U'\u0131', "I"}, {U'\u0141', "L"},
        {U'\u0142', "L"}, {U'\u014A', "N"}, {U'\u0152', "OE"}, {U'\u0153', "OE"}, {U'\u0166', "T"},
        {U'\u013F', "L"}, {U'\u0149', "N"}, {U'\u0138', "K"}, {U'\u018F', "E"}, {U'\u0192', "F"},
        // Latin Extended-A and -B with accents, ligatures, Vietnamese, a decomposed base (Ǿ is Ø with acute)
        {U'\u0100', "A"}, {U'\u0107', "C"}, {U'\u010D', "C"}, {U'\u011B', "E"}, {U'\u0144', "N"},
        {U'\u0151', "O"}, {U'\u0159', "R"}, {U'\u015A', "S"}, {U'\u0161', "S"}, {U'\u0163', "T"},
        {U'\u016F', "U"}, {U'\u017C', "Z"}, {U'\u017E', "Z"}, {U'\u0132', "IJ"}, {U'\u017F', "S"},
        {U'\u01FA', "A"}, {U'\u01FE', "O"}, {U'\u0219', "S"}, {U'\u021B', "T"}, {U'\uFB01', "FI"},
        {U'\u1EF1', "U"}, {U'\u1EA0', "A"}, {U'\u1E9B', "S"},
        // not letters, or not Latin
        {U'\u00D7', ""}, {U'\u00F7', ""}, {U'\u00BF', ""}, {U'1', ""}, {U'-', ""}, {U' ', ""},
        {U'\u00B2', ""}, {U'\u03A9', ""}, {U'\u0416', ""}, {U'\u4E2D', ""}, {U'\uFFFD', ""},
    };
    for (const auto& [c, want] : cases) EXPECT_EQ(fold_latin_letter(c), want) << std::hex << static_cast<unsigned>(c);
}

namespace {
bool keeps_digits(char32_t c) { return c >= '0' && c <= '9'; }
}  // namespace

// A text folds letter by letter, each letter starting where the one before
// ended (no blank for a spelt letter), cut at the width.
TEST(LetterFold, TextsFoldWithoutBlanksOrDroppedLetters) {
    const std::tuple<std::string_view, std::size_t, std::string_view> cases[] = {
        {"\xC5\x81ukasz", 20, "LUKASZ"},
        {"Wei\xC3\x9F", 20, "WEISS"},
        {"\xC3\x98rsted", 20, "ORSTED"},
        {"\xC3\x89mile Zo\xC3\xAB-Laufer", 20, "EMILE ZOE LAUFER"},
        {"Stra\xC3\x9F" "e 12", 20, "STRASSE 12"},
        {"\xC5\x92uvre", 3, "OEU"},
        {"Wei\xC3\x9F", 4, "WEIS"},
        {"a\xFF" "b", 20, "A B"},  // a malformed byte is one blank
        {"\xE4\xB8\xAD" "1", 20, " 1"},
    };
    for (const auto& [text, width, want] : cases)
        EXPECT_EQ(fold_fixed_width_text(text, width, keeps_digits), want) << text;
}

// A name goes into the fixed-width files only when every letter folds onto
// A-Z and at least one is there.
TEST(LetterFold, NamesInLatinLettersAloneFitTheFiles) {
    const std::pair<std::string_view, bool> cases[] = {
        {"Ann", true},
        {"\xC5\x81ukasz", true},                 // Łukasz
        {"Gro\xC3\x9F", true},                   // Groß
        {"\xC3\x9E\xC3\xB3r", true},             // Þór
        {"O'Brien-Smith Jr.", true},
        {"Ka\xCA\xBBiulani", true},              // the ʻokina is a mark
        {"\xCE\x91\xCE\xBB\xCE\xAD\xCE\xBE\xCE\xB7\xCF\x82", false},  // Αλέξης
        {"\xE7\x8E\x8B\xE8\x8A\xB3", false},   // 王芳
        {"Anna \xE7\x8E\x8B", false},            // a letter would be lost
        {"123", false},
        {"", false},
        {"  ", false},
    };
    for (const auto& [name, fits] : cases) EXPECT_EQ(qv::util::name_folds_to_latin(name), fits) << name;
}

