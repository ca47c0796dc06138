// The line readers shared by CSV and sheets, and the number readers.
#include <charconv>
#include <string>

#include "services/payroll_tax/tax_file_readers.hpp"
#include "services/payroll_tax/tax_file_text.hpp"

namespace qv::payroll_tax {

namespace {

using file_text::ascii_lower;
using file_text::contains;
using file_text::split_commas;
using util::trim_blanks;

// A whole decimal number: an optional sign, digits with at most one decimal
// point, at least one digit (0.04, 3360, -5, .5, 5.).
bool is_decimal_number(std::string_view s) {
    // Stands in front of from_chars, which would also read "1e5", "inf" and "nan"; here any
    // letter, blank or second point refuses the text.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool digit = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') digit = true;
        else if (s[i] == '.' && !point) point = true;
        else return false;
    }
    return digit;
}

std::optional<double> read_decimal(std::string_view s) {
    if (!is_decimal_number(s)) return std::nullopt;
    std::string text(s);
    // The check above guarantees at least one digit, so the text is not empty here.
    if (text[0] == '+') text.erase(0, 1);
    // from_chars takes neither "+" nor a bare leading or trailing point.
    const bool negative = !text.empty() && text[0] == '-';
    // The sign is set aside so that the point can be mended at the front: "-.5" becomes "0.5" and
    // is negated at the end.
    std::string body = negative ? text.substr(1) : text;
    if (!body.empty() && body[0] == '.') body = std::string("0") + body;
    if (!body.empty() && body.back() == '.') body.pop_back();
    double v = 0.0;
    auto [p, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    // A figure too large for a double comes back as an error code and reads as no number.
    if (ec != std::errc() || p != body.data() + body.size()) return std::nullopt;
    return negative ? -v : v;
}

std::string keep_only(std::string_view text, std::string_view allowed) {
    std::string out;
    for (char c : text)
        if ((c >= '0' && c <= '9') || allowed.find(c) != std::string_view::npos) out += c;
    return out;
}

// The key lines of the no-tax and federal-percentage templates.
bool read_key_line(const std::vector<std::string_view>& fields, models::ParsedTaxTableFile& out) {
    // Returns true only when the line was used up. "no_tax,false", or a federal percentage without
    // a readable number, returns false, and the caller then scans the line like any other.
    if (fields.size() < 2) return false;
    const std::string key = ascii_lower(trim_blanks(fields[0]));
    const std::string value = ascii_lower(trim_blanks(fields[1]));
    if (key == "no_tax" && value == "true") {
        out.tax_type = models::StateTaxType::NoTax;
        return true;
    }
    if (key == "federal_percentage") {
        if (auto rate = parse_rate_value(value)) {
            out.tax_type = models::StateTaxType::FederalPercentage;
            // The share of the federal tax travels in flat_rate, the same field a flat table uses
            // for its rate.
            out.flat_rate = rate;
            return true;
        }
    }
    return false;
}

// Positions of the columns in the header; -1 marks a column the header lacks, which field_at
// answers with none.
struct BracketColumns {
    int status = -1, lower = -1, upper = -1, base = -1, rate = -1;
};

// The leftmost column holding any of the words wins, whatever the order of the words. The header
// must already be lower-cased, as the words are.
int pick_column(const std::vector<std::string>& header, std::initializer_list<std::string_view> words) {
    for (std::size_t i = 0; i < header.size(); ++i)
        for (std::string_view w : words)
            if (contains(header[i], w)) return static_cast<int>(i);
    return -1;
}

std::optional<std::string_view> field_at(const std::vector<std::string_view>& fields, int column) {
    // A line shorter than the header lands here too, so its missing fields read as absent.
    if (column < 0 || static_cast<std::size_t>(column) >= fields.size()) return std::nullopt;
    return trim_blanks(fields[static_cast<std::size_t>(column)]);
}

}  // namespace

models::ParsedTaxTableFile new_parsed_file(std::string_view state_code, std::int32_t tax_year) {
    models::ParsedTaxTableFile f;
    std::string code(state_code);
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    f.state_code = std::move(code);
    f.tax_year = tax_year;
    return f;
}

std::optional<double> parse_loose_number(std::string_view text) { return read_decimal(keep_only(text, "-.")); }

std::optional<double> parse_rate_value(std::string_view text) {
    auto v = read_decimal(keep_only(text, "."));
    if (!v) return std::nullopt;
    // Only figures above 1 are divided: 4.5 gives 0.045, 3360 gives 33.6. The flat-rate reader
    // relies on the second case to tell a deduction from a rate.
    return *v > 1.0 ? *v / 100.0 : *v;
}

void read_flat_rate_lines(const std::vector<std::string>& lines, models::ParsedTaxTableFile& out) {
    // Set once a whole line is done, not at its first figure. Within the first line that gives a
    // rate the last one counts: "2,4.5" leaves 0.045, and later lines no longer change it.
    bool rate_fixed = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = split_commas(lines[i]);
        if (read_key_line(fields, out)) {
            rate_fixed = rate_fixed || out.flat_rate.has_value();
            continue;
        }
        bool line_gave_rate = false;
        for (std::string_view raw : fields) {
            const std::string_view field = trim_blanks(raw);
            // Text that merely contains digits, such as "Tier 2", is passed over; a field needs a
            // "%" or must be a number as a whole.
            if (!contains(field, "%") && !is_decimal_number(field)) continue;
            const auto value = parse_rate_value(field);
            if (!value) continue;
            // In the template 0.04 is a rate, while 3360 comes back as 33.6 and is taken as the
            // deduction. Written without a decimal, 99 still counts as a rate and 100 does not.
            if (*value < 1.0) {
                if (!rate_fixed) {
                    out.flat_rate = *value;
                    line_gave_rate = true;
                }
            } else if (!out.standard_deduction) {
                // Read again from the field, because `value` has been divided by 100: 3360 is
                // kept, not 33.6.
                out.standard_deduction = read_decimal(keep_only(field, "."));
            }
        }
        rate_fixed = rate_fixed || line_gave_rate;
    }
    // The type is looked at after all lines, since a key line may have set one that needs no rate
    // of its own. A type not set at all counts as flat.
    const bool wants_rate = !out.tax_type || *out.tax_type == models::StateTaxType::FlatRate;
    if (wants_rate && !out.flat_rate) out.errors.emplace_back("Could not detect flat rate from CSV");
}

void read_bracket_lines(const std::vector<std::string>& lines, models::ParsedTaxTableFile& out) {
    if (lines.empty()) return;
    std::vector<std::string> header;
    for (std::string_view name : split_commas(lines[0])) header.push_back(ascii_lower(trim_blanks(name)));
    BracketColumns cols;
    cols.status = pick_column(header, {"status", "filing"});
    // "over" also occurs in "but not over". With the columns "over,but not over" the leftmost
    // match gives 0 for the lower bound, and "but not" gives 1 for the upper.
    cols.lower = pick_column(header, {"min", "over", "from"});
    cols.upper = pick_column(header, {"max", "but not", "to"});
    cols.base = pick_column(header, {"base", "plus"});
    cols.rate = pick_column(header, {"rate", "%", "percent"});

    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (trim_blanks(lines[i]).empty()) continue;
        const std::vector<std::string_view> fields = split_commas(lines[i]);
        models::ParsedTaxTableRow row;
        if (auto f = field_at(fields, cols.status)) row.filing_status = std::string(*f);
        if (auto f = field_at(fields, cols.lower)) row.min_income = parse_loose_number(*f);
        // An empty field reads as none, so the top bracket "single,40000,,1400,0.05" keeps no
        // upper bound.
        if (auto f = field_at(fields, cols.upper)) row.max_income = parse_loose_number(*f);
        if (auto f = field_at(fields, cols.base)) row.base_tax = parse_loose_number(*f);
        if (auto f = field_at(fields, cols.rate)) row.rate = parse_rate_value(*f);
        // A row with just a status or a base tax is dropped; a lower bound without a rate is kept,
        // and can still pass its status on when the table is saved.
        if (row.min_income || row.rate) out.rows.push_back(std::move(row));
    }
    if (out.rows.empty()) out.warnings.emplace_back("No bracket rows found in CSV");
}

}  // namespace qv::payroll_tax
