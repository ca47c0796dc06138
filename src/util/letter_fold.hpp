// Folding Latin letters onto the unaccented capitals A-Z, for the fixed-width
// bank and wage files whose fields take upper-case ASCII only. The ACH writer
// and the EFW2 writer share this one table, so a name reads the same in both.
#pragma once

namespace qv::util {

// The unaccented capital of a Latin letter: 'a'-'z' and 'A'-'Z' give 'A'-'Z';
// the accented letters of Latin-1, either case, give their base letter
// (À-Å A, Ç C, È-Ë E, Ì-Ï I, Ñ N, Ò-Ö O, Ù-Ü U: "é" and "É" give 'E').
// Any other code point gives 0, among them digits, punctuation, the signs ×
// and ÷, and the Latin-1 letters without a one-letter base (Æ, Ð, Ø, Ý, Þ,
// ß, ÿ and their other cases), which a caller writes as it writes any
// character its field cannot carry.
constexpr char unaccented_capital(char32_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c);
    if (c < 0xC0 || c > 0xFF || c == 0xD7 || c == 0xF7) return 0;
    const char32_t u = c >= 0xE0 ? c - 0x20 : c;  // lower case 0xE0-0xFE onto upper 0xC0-0xDE
    if (u >= 0xC0 && u <= 0xC5) return 'A';
    if (u == 0xC7) return 'C';
    if (u >= 0xC8 && u <= 0xCB) return 'E';
    if (u >= 0xCC && u <= 0xCF) return 'I';
    if (u == 0xD1) return 'N';
    if (u >= 0xD2 && u <= 0xD6) return 'O';
    if (u >= 0xD9 && u <= 0xDC) return 'U';
    return 0;
}

}  // namespace qv::util
