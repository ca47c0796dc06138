// The format choice of a statement file and the value readers its two
// readers share (numbers, days). No std::expected: compiled by the fuzz build.
#include <charconv>
#include <cmath>
#include <string>

#include "services/banking/statement_files.hpp"
#include "util/text.hpp"
#include "util/dates.hpp"
#include "util/unicode_space.hpp"
#include "util/written_amounts.hpp"

namespace qv::banking {

namespace {

// Amounts this size or more lose cents in a double.
constexpr double kStatementAmountLimit = 1e13;

// Only the name is lowered, so the suffix must be given in lower case: "MAY.QFX" ends with ".qfx",
// but no name ends with ".QFX".
bool statement_name_ends_with(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    return util::ascii_lower(name.substr(name.size() - suffix.size())) == suffix;
}

bool statement_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The tests run from the surest sign to the weakest. An OFX extension decides alone, a whole OFX
// tag in the content outranks a ".csv" name, and whatever shows no sign of OFX is read as CSV.
StatementReadResult parse_bank_statement(std::string_view content, std::string_view filename,
                                         const models::StatementColumnPicks& picks) {
    if (statement_name_ends_with(filename, ".ofx") || statement_name_ends_with(filename, ".qfx")) return parse_ofx_statement(content);
    if (content.find("<OFX>") != std::string_view::npos || content.find("<ofx>") != std::string_view::npos)
        return parse_ofx_statement(content);
    // Stands before the looser marks below, so a ".csv" file that merely mentions OFXHEADER in a
    // cell is still read as CSV.
    if (statement_name_ends_with(filename, ".csv")) return parse_csv_statement(content, picks);
    if (content.find("OFXHEADER") != std::string_view::npos || content.find("<OFX") != std::string_view::npos)
        return parse_ofx_statement(content);
    return parse_csv_statement(content, picks);
}

// Checks the whole text against a fixed grammar first and converts it only then: an optional sign,
// digits with at most one point, an optional exponent. Spaces, thousands marks, "inf" and "nan"
// therefore give none.
std::optional<double> read_plain_decimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t number_start = i;
    std::size_t digits = 0;
    while (i < text.size() && statement_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && statement_digit(text[i])) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together: "5." and ".5" pass, while "", "-"
    // and "." stop here. The body taken below is thus never empty when its front is read.
    if (digits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && statement_digit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // from_chars takes no leading "+" and no lone leading "."; the grammar
    // above already holds, so a "0" in front changes nothing of the value.
    std::string body(text.substr(number_start));
    if (body.front() == '.') body.insert(body.begin(), '0');
    double value = 0.0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    // An exponent the grammar lets through can still be too large for a double: "1e999" ends here
    // as out of range.
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    if (!std::isfinite(value) || std::fabs(value) >= kStatementAmountLimit) return std::nullopt;
    return negative ? -value : value;
}

// Whatever the shared reader does not class as a number gives none, and so does a number outside
// the statement limit.
std::optional<double> parse_statement_amount(std::string_view cell) {
    const util::WrittenAmount a = util::read_written_amount(cell);
    if (a.reading != util::WrittenAmount::Reading::Number || !is_statement_amount(a.value)) return std::nullopt;
    return a.value;
}

// A comma is only ever the decimal mark here: "12,50" fails the plain reading, becomes "12.50" and
// gives 12.5, and "1,234" gives 1.234. "1,234.50" and "1,2,3" give none.
std::optional<double> read_ofx_amount(std::string_view text) {
    if (auto plain = read_plain_decimal(text)) return plain;
    // OFX allows a decimal comma and has no thousands marks: one comma, no point.
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos ||
        text.find('.') != std::string_view::npos)
        return std::nullopt;
    std::string pointed(text);
    pointed[comma] = '.';
    return read_plain_decimal(pointed);
}

// The limit itself is refused, with either sign. read_plain_decimal makes the same test on its
// own, so the two must change together.
bool is_statement_amount(double value) { return std::isfinite(value) && std::fabs(value) < kStatementAmountLimit; }

bool is_real_statement_day(std::string_view date) { return dates::parse_civil_date(date).has_value(); }

}  // namespace qv::banking
