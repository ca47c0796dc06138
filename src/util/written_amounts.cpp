#include "util/written_amounts.hpp"

#include <charconv>
#include <cmath>
#include <system_error>
#include <vector>

#include "util/unicode_space.hpp"

namespace qv::util {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `text` with every currency sign taken out.
std::string without_currency_signs(std::string_view text) {
    static constexpr std::string_view kSigns[] = {"$", "\xC2\xA3", "\xE2\x82\xAC"};  // $ £ €
    // The first bytes of the signs: no sign starts anywhere else.
    static constexpr std::string_view kSignStarts = "$\xC2\xE2";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t next = text.find_first_of(kSignStarts, i);
        out.append(text.substr(i, next == std::string_view::npos ? std::string_view::npos : next - i));
        if (next == std::string_view::npos) break;
        i = next;
        bool sign = false;
        for (std::string_view s : kSigns)
            if (text.substr(i).starts_with(s)) {
                i += s.size();
                sign = true;
                break;
            }
        if (!sign) out += text[i++];
    }
    return out;
}

// The length of a thousands-group blank at the start of `text`: a blank, a
// no-break space, a narrow no-break or thin space, an apostrophe or a right
// single quote; 0 when none.
std::size_t group_blank_length(std::string_view text) {
    static constexpr std::string_view kBlanks[] = {" ", "'", "\xC2\xA0", "\xE2\x80\xAF", "\xE2\x80\x89",
                                                   "\xE2\x80\x99"};
    for (std::string_view b : kBlanks)
        if (text.starts_with(b)) return b.size();
    return 0;
}

// The digit runs of a number body and the marks between them: '.', ',' or
// 'g' (a grouping blank). Runs may be empty at either end. None when a
// character is neither a digit nor a mark.
// The runs are views of the body they were cut from.
struct Runs {
    std::vector<std::string_view> digits;  // one more than marks
    std::vector<char> marks;
};

std::optional<Runs> cut_runs(std::string_view body) {
    Runs r;
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < body.size();) {
        const char c = body[i];
        if (is_digit(c)) {
            ++i;
            continue;
        }
        std::size_t n = 0;
        if (c == '.' || c == ',') {
            n = 1;
        } else if ((n = group_blank_length(body.substr(i))) == 0) {
            return std::nullopt;
        }
        r.digits.push_back(body.substr(run_start, i - run_start));
        r.marks.push_back(n == 1 && (c == '.' || c == ',') ? c : 'g');
        i += n;
        run_start = i;
    }
    r.digits.push_back(body.substr(run_start));
    return r;
}

// The runs read with `decimal` as the decimal mark: "digits.fraction", or
// none when the grouping breaks the rule of the header comment.
std::optional<std::string> plain_form(const Runs& r, char decimal) {
    std::size_t decimal_at = r.marks.size();  // the index of the decimal mark among the marks
    for (std::size_t i = 0; i < r.marks.size(); ++i)
        if (r.marks[i] == decimal) {
            if (decimal_at != r.marks.size()) return std::nullopt;  // two decimal marks
            decimal_at = i;
        }
    if (decimal_at != r.marks.size() && decimal_at + 1 != r.marks.size()) return std::nullopt;  // not the last mark
    // Thousands groups: the runs up to the decimal mark.
    const std::size_t whole_runs = decimal_at + 1;
    std::string whole;
    for (std::size_t i = 0; i < whole_runs; ++i) {
        const std::string_view run = r.digits[i];
        if (whole_runs > 1) {
            if (i == 0 && (run.empty() || run.size() > 3 || run[0] == '0')) return std::nullopt;
            if (i > 0 && run.size() != 3) return std::nullopt;
        }
        whole += run;
    }
    std::string_view fraction;
    if (decimal_at != r.marks.size()) fraction = r.digits.back();
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (decimal_at != r.marks.size() && fraction.empty() && decimal != '.') return std::nullopt;
    if (whole.empty()) whole = "0";
    whole += '.';
    whole += fraction.empty() ? std::string_view("0") : fraction;
    return whole;
}

std::optional<double> finite_amount(std::string_view plain, bool negative, bool exponent) {
    double value = 0.0;
    const auto format = exponent ? std::chars_format::general : std::chars_format::fixed;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value, format);
    if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
}

// A plain number with an exponent: digits, an optional '.' fraction, 'e' or
// 'E', an optional sign, digits.
bool plain_exponent_form(std::string_view body) {
    std::size_t i = 0, digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && is_digit(body[i])) ++i, ++digits;
    }
    if (digits == 0 || i >= body.size() || (body[i] != 'e' && body[i] != 'E')) return false;
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < body.size() && is_digit(body[i])) ++i, ++exponent_digits;
    return exponent_digits > 0 && i == body.size();
}

std::string shortest(double value) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

WrittenAmount number(double value, std::optional<DecimalMark> shows = std::nullopt) {
    WrittenAmount a;
    a.reading = WrittenAmount::Reading::Number;
    a.value = value;
    a.shows = shows;
    return a;
}

// The reading of the commonest cells, digits with at most one point and
// perhaps a leading minus ("12", "-3.25"), without the general walk below,
// to the same result; none for any other text, and for one the general walk
// may read otherwise: a point followed by exactly three digits after one to
// three digits not starting with 0 ("1.250", which also reads as 1250).
std::optional<WrittenAmount> plain_decimal_amount(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view body = negative ? text.substr(1) : text;
    if (body.empty() || !is_digit(body.front()) || !is_digit(body.back())) return std::nullopt;
    std::size_t point = std::string_view::npos;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (is_digit(body[i])) continue;
        if (body[i] != '.' || point != std::string_view::npos) return std::nullopt;
        point = i;
    }
    if (point != std::string_view::npos && body.size() - point - 1 == 3 && point <= 3 && body.front() != '0')
        return std::nullopt;
    const auto value = finite_amount(body, negative, false);
    if (!value) return std::nullopt;
    return number(*value, point != std::string_view::npos ? std::optional(DecimalMark::Point) : std::nullopt);
}

}  // namespace

WrittenAmount read_written_amount(std::string_view text, std::optional<DecimalMark> column_mark) {
    if (auto plain = plain_decimal_amount(text)) return *plain;
    const std::string signless = without_currency_signs(trim_unicode_space(text));
    std::string_view rest = trim_unicode_space(signless);
    if (rest.empty()) {
        WrittenAmount blank = number(0.0);
        blank.blank = true;
        return blank;
    }
    // The sign: parentheses around, then a minus or plus in front or behind.
    bool negative = false;
    if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')') {
        negative = true;
        rest = trim_unicode_space(rest.substr(1, rest.size() - 2));
    }
    constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = negative || rest.front() == '-';
        rest = trim_unicode_space(rest.substr(1));
    } else if (rest.starts_with(kMinusSign)) {
        negative = true;
        rest = trim_unicode_space(rest.substr(kMinusSign.size()));
    } else if (!rest.empty() && (rest.back() == '-' || rest.back() == '+')) {
        negative = negative || rest.back() == '-';
        rest = trim_unicode_space(rest.substr(0, rest.size() - 1));
    }
    if (rest.empty()) return {};
    if (plain_exponent_form(rest)) {
        const auto v = finite_amount(rest, negative, true);
        return v ? number(*v) : WrittenAmount{};
    }
    const auto runs = cut_runs(rest);
    if (!runs) return {};
    const auto as_point = plain_form(*runs, '.');
    const auto as_comma = plain_form(*runs, ',');
    const auto point_value = as_point ? finite_amount(*as_point, negative, false) : std::nullopt;
    const auto comma_value = as_comma ? finite_amount(*as_comma, negative, false) : std::nullopt;
    if (!point_value && !comma_value) return {};
    bool has_mark = false;
    for (char m : runs->marks) has_mark = has_mark || m != 'g';
    if (!comma_value) return number(*point_value, has_mark ? std::optional(DecimalMark::Point) : std::nullopt);
    if (!point_value) return number(*comma_value, has_mark ? std::optional(DecimalMark::Comma) : std::nullopt);
    if (*point_value == *comma_value) return number(*point_value);
    if (column_mark) return number(*column_mark == DecimalMark::Point ? *point_value : *comma_value);
    WrittenAmount two;
    two.reading = WrittenAmount::Reading::TwoWays;
    two.with_point = *point_value;
    two.with_comma = *comma_value;
    return two;
}

void DecimalMarkVote::add(std::string_view text, const WrittenAmount& amount, std::size_t line) {
    if (amount.reading != WrittenAmount::Reading::Number || !amount.shows) return;
    std::optional<Shown>& first = *amount.shows == DecimalMark::Point ? point_ : comma_;
    if (!first) first = Shown{line, std::string(trim_unicode_space(text))};
}

std::optional<DecimalMark> DecimalMarkVote::mark() const {
    if (point_.has_value() == comma_.has_value()) return std::nullopt;
    return point_ ? DecimalMark::Point : DecimalMark::Comma;
}

std::string DecimalMarkVote::mixed_words(std::string_view column) const {
    if (!mixed()) return {};
    return std::string(column) + " writes its amounts with both decimal marks: \"" + point_->text + "\" on line " +
           std::to_string(point_->line) + " has a decimal point and \"" +
           comma_->text + "\" on line " + std::to_string(comma_->line) + " a decimal comma";
}

std::string undecided_amount_words(std::string_view text, const WrittenAmount& amount) {
    return two_readings_words(text, amount) + ", and no other amount in its column shows which mark the file uses";
}

std::string two_readings_words(std::string_view text, const WrittenAmount& amount) {
    const bool comma_in_text = text.find(',') != std::string_view::npos;
    return "\"" + std::string(trim_unicode_space(text)) + "\" could be " + shortest(amount.with_point) +
           (comma_in_text ? " (a comma between thousands)" : " (a decimal point)") + " or " +
           shortest(amount.with_comma) + (comma_in_text ? " (a decimal comma)" : " (a point between thousands)");
}

}  // namespace qv::util
