#include "util/letter_fold.hpp"

#include <cstdint>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace qv::util {

namespace {

// Latin letters that carry no accent to strip (no compatibility
// decomposition reaches A-Z), both cases, with the capitals they are spelt
// with. Those that decompose (Ǿ is Ø with an acute) reach this table through
// their base letter.
struct SpeltLetter {
    char32_t letter;
    std::string_view spelt;
};
constexpr SpeltLetter kSpeltLetters[] = {
    // Latin-1
    {0x00C6, "AE"}, {0x00E6, "AE"}, {0x00D0, "D"}, {0x00F0, "D"}, {0x00D8, "O"}, {0x00F8, "O"},
    {0x00DE, "TH"}, {0x00FE, "TH"}, {0x00DF, "SS"},
    // Latin Extended-A
    {0x0110, "D"}, {0x0111, "D"}, {0x0126, "H"}, {0x0127, "H"}, {0x0131, "I"}, {0x0138, "K"},
    {0x013F, "L"}, {0x0140, "L"}, {0x0141, "L"}, {0x0142, "L"}, {0x0149, "N"}, {0x014A, "N"}, {0x014B, "N"}, {0x0152, "OE"}, {0x0153, "OE"},
    {0x0166, "T"}, {0x0167, "T"},
    // Latin Extended-B
    {0x0180, "B"}, {0x0181, "B"}, {0x0182, "B"}, {0x0183, "B"}, {0x0186, "O"}, {0x0187, "C"}, {0x0188, "C"},
    {0x0189, "D"}, {0x018A, "D"}, {0x018B, "D"}, {0x018C, "D"}, {0x018E, "E"}, {0x018F, "E"}, {0x0190, "E"},
    {0x0191, "F"}, {0x0192, "F"}, {0x0193, "G"}, {0x0194, "G"}, {0x0195, "HV"}, {0x0196, "I"}, {0x0197, "I"},
    {0x0198, "K"}, {0x0199, "K"}, {0x019A, "L"}, {0x019B, "L"}, {0x019C, "M"}, {0x019D, "N"}, {0x019E, "N"},
    {0x019F, "O"}, {0x01A2, "OI"}, {0x01A3, "OI"}, {0x01A4, "P"}, {0x01A5, "P"}, {0x01A6, "R"}, {0x01AB, "T"},
    {0x01AC, "T"}, {0x01AD, "T"}, {0x01AE, "T"}, {0x01B1, "U"}, {0x01B2, "V"}, {0x01B3, "Y"}, {0x01B4, "Y"},
    {0x01B5, "Z"}, {0x01B6, "Z"}, {0x01B7, "ZH"}, {0x01B8, "ZH"}, {0x01B9, "ZH"}, {0x01BA, "ZH"},
    {0x01DD, "E"}, {0x01E4, "G"}, {0x01E5, "G"}, {0x01F6, "HV"}, {0x01F7, "W"}, {0x021C, "GH"}, {0x021D, "GH"},
    {0x0220, "N"}, {0x0221, "D"}, {0x0222, "OU"}, {0x0223, "OU"}, {0x0224, "Z"}, {0x0225, "Z"}, {0x0234, "L"},
    {0x0235, "N"}, {0x0236, "T"}, {0x0237, "J"}, {0x0238, "DB"}, {0x0239, "QP"}, {0x023A, "A"}, {0x023B, "C"},
    {0x023C, "C"}, {0x023D, "L"}, {0x023E, "T"}, {0x023F, "S"}, {0x0240, "Z"}, {0x0243, "B"}, {0x0244, "U"},
    {0x0246, "E"}, {0x0247, "E"}, {0x0248, "J"}, {0x0249, "J"}, {0x024A, "Q"}, {0x024B, "Q"}, {0x024C, "R"},
    {0x024D, "R"}, {0x024E, "Y"}, {0x024F, "Y"},
    // Latin Extended Additional and the capital sharp s
    {0x1E9E, "SS"}, {0x1EFA, "LL"}, {0x1EFB, "LL"},
};

std::string_view spelt_letter(char32_t c) {
    for (const auto& s : kSpeltLetters)
        if (s.letter == c) return s.spelt;
    return {};
}

bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char ascii_capital(char32_t c) { return static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c); }

// The compatibility decomposition of `c` (ICU's NFKD), or none when ICU has none.
bool decompose(char32_t c, icu::UnicodeString& out) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status) || nfkd == nullptr) return false;
    return nfkd->getDecomposition(static_cast<UChar32>(c), out);
}

}  // namespace

std::string fold_latin_letter(char32_t c) {
    if (ascii_letter(c)) return std::string(1, ascii_capital(c));
    if (c < 0x80) return {};
    if (const std::string_view spelt = spelt_letter(c); !spelt.empty()) return std::string(spelt);
    icu::UnicodeString parts;
    if (!decompose(c, parts)) return {};
    // Each part of the decomposition: a letter A-Z or one of the table's,
    // or an accent (a combining mark), which is stripped. Anything else (a
    // digit of "²", a letter of another script) makes the whole no letter.
    std::string out;
    for (int32_t i = 0; i < parts.length();) {
        const UChar32 p = parts.char32At(i);
        i += U16_LENGTH(p);
        if (ascii_letter(static_cast<char32_t>(p))) out += ascii_capital(static_cast<char32_t>(p));
        else if (u_getCombiningClass(p) != 0 || u_charType(p) == U_NON_SPACING_MARK) continue;
        else if (const std::string_view spelt = spelt_letter(static_cast<char32_t>(p)); !spelt.empty()) out += spelt;
        else return {};
    }
    return out;
}

std::string fold_fixed_width_text(std::string_view text, std::size_t width, bool (*keep)(char32_t)) {
    std::string out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length && out.size() < width;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);  // a malformed sequence gives c < 0
        if (c < 0) {
            out += ' ';
            continue;
        }
        const auto cp = static_cast<char32_t>(c);
        if (keep(cp)) {
            out += static_cast<char>(cp);
            continue;
        }
        const std::string letters = fold_latin_letter(cp);
        out += letters.empty() ? std::string(" ") : letters;
    }
    if (out.size() > width) out.resize(width);
    return out;
}

namespace {

// How the letters of a text fold: whether it has any, and whether one does not fold.
struct LetterFolds {
    bool any_letter = false;
    bool unfolded_letter = false;
};

LetterFolds letter_folds(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    LetterFolds out;
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        // Modifier letters (the ʻokina of a Hawaiian name) are marks in a name, not letters of it.
        if (c < 0 || !u_isalpha(c) || u_charType(c) == U_MODIFIER_LETTER) continue;
        if (fold_latin_letter(static_cast<char32_t>(c)).empty()) {
            out.unfolded_letter = true;
            return out;
        }
        out.any_letter = true;
    }
    return out;
}

}  // namespace

bool name_folds_to_latin(std::string_view text) {
    const LetterFolds f = letter_folds(text);
    return f.any_letter && !f.unfolded_letter;
}

bool letters_fold_to_latin(std::string_view text) { return !letter_folds(text).unfolded_letter; }

}  // namespace qv::util
