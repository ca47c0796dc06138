// The check face and the drawing steps every check page shares: the words
// and figures of the amount, the US date of the face, the place line, the
// alignment shift and the labels switch.
//
// Checks are US Letter pages (215.9 × 279.4 mm); positions are millimetres
// from the bottom-left corner, whole hundredths of an inch. Every mark of a
// check page, vouchers included, is drawn between begin_check_offset and
// end_check_offset so the user's printer offsets move it all together.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "services/documents/pdf_writer.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct CompanySettings;
}

namespace qv::documents {

inline constexpr float kLetterWidthMm = 215.9f;
inline constexpr float kLetterHeightMm = 279.4f;
// The top lines of the two vouchers below the check.
inline constexpr float kFirstVoucherTopMm = 182.0f;
inline constexpr float kSecondVoucherTopMm = 89.0f;
// The words line is filled with "*" up to this width at 10 pt.
inline constexpr float kCheckWordsLineMm = 153.67f;

// The amount in words, cents rounded halves away from zero: "Zero and 50/100",
// "One Thousand Two Hundred Thirty-Four and 56/100". Negative amounts and NaN
// read as zero; only the groups below a trillion dollars are spelled.
std::string amount_in_words(double amount);
// The amount in figures: two decimals, thousands grouped, "-" before a
// negative amount: 1234567.891 -> "1,234,567.89".
std::string check_amount_figures(double amount);
// The words, one space and as many "*" as keep the line under 153.67 mm at 10 pt.
std::string check_words_line(std::string_view words);

// A "%Y-%m-%d" date (blanks around it allowed) as "%m/%d/%Y"; any other text
// unchanged, untrimmed.
std::string format_check_date(std::string_view text);
// "Springfield, IL 62701": the city, ", " and the state when both are there,
// then the postal code after one space when anything came before it. Absent
// and empty parts are skipped.
std::string city_state_zip(const std::optional<std::string>& city, const std::optional<std::string>& state,
                           const std::optional<std::string>& postal_code);

// The stored offsets in points: (offset_right × 72, offset_down × −72); no
// shift when the settings cannot be read.
std::pair<float, float> check_alignment_offset(db::Database& db);
// Saves the graphics state, then translates by (dx, dy) points only when a
// shift is not zero. end_check_offset restores it.
void begin_check_offset(PdfLayer layer, float dx_pt, float dy_pt);
void end_check_offset(PdfLayer layer);
// print_labels of the stored alignment; false when it cannot be read.
bool check_labels_enabled(db::Database& db);

// What one check face prints.
struct CheckFace {
    double amount = 0.0;
    std::string payee;
    std::string address;  // lines separated by "\n"; blank lines are dropped
    std::string date;     // as stored; printed through format_check_date
    std::string memo;
    std::string check_number;
    bool print_labels = false;
};

// Draws the face at its fixed positions (the caller has begun the shift):
// date, payee, "**" and the figures, the words line, the address block under
// it (payee name then the address lines, growing upward from 2.68 in below
// the top; only when the address has a line) and the memo; with labels the
// company block, "No. {n}", the captions and the rules of blank stock.
void draw_check_face(PdfLayer layer, PdfFont regular, PdfFont bold, const models::CompanySettings& company,
                     const CheckFace& face);

}  // namespace qv::documents
