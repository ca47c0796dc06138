/*
 * Turns an amount, a date and address parts into the text a check prints, and draws the face at
 * fixed positions. The drawing routine places the variable text first and stops there unless
 * labels are wanted. The alignment shift is kept apart: it is applied by saving and translating
 * the graphics state and dropped by restoring it, so the drawing code uses unshifted positions
 * throughout.
 */
#include "services/documents/check_face.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "models/settings/company_settings.hpp"
#include "services/banking/check_alignment.hpp"
#include "services/documents/layout.hpp"
#include "services/documents/text_measure.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/unicode_space.hpp"

namespace qv::documents {

namespace {

// Indexed by the number itself. The empty entry only holds the place of zero, which
// check_group_words never looks up.
constexpr std::array<std::string_view, 20> kCheckUnitWords = {
    "",        "One",     "Two",       "Three",    "Four",     "Five",    "Six",
    "Seven",   "Eight",   "Nine",      "Ten",      "Eleven",   "Twelve",  "Thirteen",
    "Fourteen", "Fifteen", "Sixteen",  "Seventeen", "Eighteen", "Nineteen"};
constexpr std::array<std::string_view, 10> kCheckTensWords = {"",      "",      "Twenty",  "Thirty", "Forty",
                                                              "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
constexpr std::array<std::string_view, 4> kCheckScaleWords = {"", " Thousand", " Million", " Billion"};

// Whole cents of max(amount, 0), as the money helper rounds them (halves away
// from zero, saturating).
std::uint64_t check_cents(double amount) {
    // Written as a negated test so that NaN, for which every comparison is false, also gives 0;
    // amount <= 0 would let it through to the cast.
    if (!(amount > 0)) return 0;
    return static_cast<std::uint64_t>(to_cents(amount));
}

// Needs g below 1000, or the hundreds lookup could run past the table; zero gives an empty string.
// For 234 it writes "Two Hundred ", then 34 is above 19 and splits into "Thirty" and "-Four".
std::string check_group_words(std::uint64_t g) {
    std::string out;
    if (g >= 100) {
        out += kCheckUnitWords[g / 100];
        out += " Hundred";
        if (g % 100 != 0) out += ' ';
    }
    const auto r = g % 100;
    if (r > 19) {
        out += kCheckTensWords[r / 10];
        if (r % 10 != 0) {
            out += '-';
            out += kCheckUnitWords[r % 10];
        }
    } else if (r >= 1) {
        out += kCheckUnitWords[r];
    }
    return out;
}

std::vector<std::string> check_address_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= lets the text after the last newline be read as a line too; setting start to end + 1
    // then ends the loop. Empty text makes one pass whose blank line is dropped.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const auto line = util::trim_unicode_space(text.substr(start, end - start));
        if (!line.empty()) lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::string amount_in_words(double amount) {
    const auto cents = check_cents(amount);
    const auto c = cents % 100;
    // Below one dollar no group would be collected and the words before "and" would be empty.
    if (cents <= 99) return fmt::format("Zero and {:02}/100", c);
    auto dollars = cents / 100;
    std::vector<std::string> groups;
    // Groups come out lowest first, hence the reverse walk below. A zero group is skipped along
    // with its scale word: 1000005 dollars splits into 5, 0 and 1 and reads "One Million Five".
    for (std::size_t i = 0; i < kCheckScaleWords.size() && dollars > 0; ++i, dollars /= 1000) {
        const auto g = dollars % 1000;
        if (g != 0) groups.push_back(check_group_words(g) + std::string(kCheckScaleWords[i]));
    }
    std::string out;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        if (!out.empty()) out += ' ';
        out += *it;
    }
    return fmt::format("{} and {:02}/100", out, c);
}

std::string check_amount_figures(double amount) {
    const auto text = fmt::format("{:.2f}", std::fabs(amount));
    const auto point = text.find('.');
    const std::string digits = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? "00" : text.substr(point + 1);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three. "1234567" gets one at i =
        // 1 with six left and at i = 4 with three left, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return fmt::format("{}{}.{}", amount < 0 ? "-" : "", grouped, fraction);
}

std::string check_words_line(std::string_view words) {
    // The loop measures the line with the next star already added, so a star never takes it to the
    // limit. Words that are already too wide get just the trailing space.
    std::string line = std::string(words) + " ";
    while (pdf_text_width_mm(line + "*", 10.0f) < kCheckWordsLineMm) line += '*';
    return line;
}

std::string format_check_date(std::string_view text) {
    const auto d = dates::parse_civil_date(util::trim_unicode_space(text));
    if (!d) return std::string(text);
    return fmt::format("{:02}/{:02}/{:04}", d->month, d->day, d->year);
}

std::string city_state_zip(const std::optional<std::string>& city, const std::optional<std::string>& state,
                           const std::optional<std::string>& postal_code) {
    std::string out;
    // Each separator depends on what is already in out, so a missing city gives "IL 62701" with no
    // leading comma.
    if (text_filled(city)) out = *city;
    if (text_filled(state)) out += out.empty() ? *state : ", " + *state;
    if (text_filled(postal_code)) out += out.empty() ? *postal_code : " " + *postal_code;
    return out;
}

std::pair<float, float> check_alignment_offset(db::Database& db) {
    auto a = banking::load_check_alignment(db);
    if (!a) return {0.0f, 0.0f};
    // A point is 1/72 inch, and y grows upward on the page, so a downward offset changes sign:
    // 0.25 down becomes -18 points.
    return {static_cast<float>(a->offset_right * 72.0), static_cast<float>(a->offset_down * -72.0)};
}

void begin_check_offset(PdfLayer layer, float dx_pt, float dy_pt) {
    // Saved even when there is no shift, because end_check_offset restores unconditionally and
    // needs a matching save.
    layer.doc->save_state(layer);
    if (dx_pt != 0.0f || dy_pt != 0.0f) layer.doc->translate(layer, dx_pt, dy_pt);
}

void end_check_offset(PdfLayer layer) { layer.doc->restore_state(layer); }

bool check_labels_enabled(db::Database& db) {
    auto a = banking::load_check_alignment(db);
    return a && a->print_labels;
}

void draw_check_face(PdfLayer layer, PdfFont regular, PdfFont bold, const models::CompanySettings& company,
                     const CheckFace& face) {
    draw_text(layer, regular, 10, 176.276f, 255.524f, format_check_date(face.date));
    draw_text(layer, bold, 11, 31.75f, 243.078f, face.payee);
    draw_text(layer, bold, 11, 176.276f, 243.078f, "**" + check_amount_figures(face.amount));
    draw_text(layer, regular, 10, 31.75f, 232.41f, check_words_line(amount_in_words(face.amount)));

    const auto address = check_address_lines(face.address);
    if (!address.empty()) {
        std::vector<std::string> block{face.payee};
        block.insert(block.end(), address.begin(), address.end());
        const auto n = block.size();
        for (std::size_t i = 0; i < n; ++i) {
            // The last line stays 2.68 in below the top and each earlier one sits 0.16 in higher.
            // In a block of three the payee, i = 0, lands at 2.68 - 0.32 = 2.36 in, so extra lines
            // move the start up and not the end down.
            const float y = kLetterHeightMm - 25.4f * (2.68f - 0.16f * static_cast<float>(n - 1 - i));
            draw_text(layer, regular, 9, 31.75f, y, block[i]);
        }
    }
    if (!util::trim_unicode_space(face.memo).empty()) draw_text(layer, regular, 9, 17.526f, 204.216f, face.memo);
    if (!face.print_labels) return;

    draw_text(layer, bold, 11, 6.35f, 269.24f, company.company_name);
    // Counts the lines drawn, not those tried, so without a street line the place moves up to 0.56
    // in and leaves no gap.
    int k = 0;
    for (const auto& line : {company.address_line1.value_or(""),
                             city_state_zip(company.city, company.state, company.postal_code)}) {
        if (util::trim_unicode_space(line).empty()) continue;
        draw_text(layer, regular, 8, 6.35f, kLetterHeightMm - 25.4f * (0.56f + 0.14f * static_cast<float>(k)), line);
        ++k;
    }
    draw_text_right(layer, bold, 11, 200.66f, 268.732f, "No. " + face.check_number);
    draw_text(layer, regular, 7, 163.83f, 255.524f, "DATE");
    draw_horizontal_line(layer, 175.26f, 200.66f, 254.254f);
    draw_text(layer, regular, 7, 6.35f, 245.618f, "PAY TO THE");
    draw_text(layer, regular, 7, 6.35f, 242.824f, "ORDER OF");
    draw_horizontal_line(layer, 30.48f, 167.64f, 241.808f);
    draw_text(layer, bold, 11, 172.212f, 243.078f, "$");
    draw_horizontal_line(layer, 175.26f, 200.66f, 241.808f);
    draw_horizontal_line(layer, 6.35f, 186.69f, 231.14f);
    draw_text(layer, regular, 7, 187.96f, 232.41f, "DOLLARS");
    draw_text(layer, regular, 7, 6.35f, 204.216f, "MEMO");
    draw_horizontal_line(layer, 16.51f, 106.68f, 202.946f);
    draw_horizontal_line(layer, 124.46f, 200.66f, 202.946f);
    draw_text(layer, regular, 7, 148.59f, 199.898f, "AUTHORIZED SIGNATURE");
}

}  // namespace qv::documents
