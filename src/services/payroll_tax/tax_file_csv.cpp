// CSV routing and the lenient Base64 decoder of the tax-table files.
#include <string>

#include "services/payroll_tax/tax_file_readers.hpp"
#include "services/payroll_tax/tax_file_text.hpp"
#include "util/text_lines.hpp"

namespace qv::payroll_tax {

namespace {

using file_text::ascii_lower;
using file_text::contains;

// The lines (LF, CR LF or a lone CR ends one; util/text_lines.hpp). At most
// `max` lines; `cut` tells whether more were there.
std::vector<std::string> split_lines(std::string_view text, std::size_t max, bool& cut) {
    std::vector<std::string> lines;
    cut = false;
    util::TextLines all(text);
    while (const auto line = all.next()) {
        // Tested only once a further line has been read, so a text of exactly `max` lines is not
        // reported as cut.
        if (lines.size() == max) {
            cut = true;
            break;
        }
        lines.emplace_back(*line);
    }
    return lines;
}

int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

models::ParsedTaxTableFile read_tax_table_csv(std::string_view text, std::string_view state_code,
                                              std::int32_t tax_year) {
    models::ParsedTaxTableFile out = new_parsed_file(state_code, tax_year);
    bool cut = false;
    std::vector<std::string> lines = split_lines(text, kMaxTaxFileLines, cut);
    // Comment lines before the first line (as the downloadable templates
    // have) are no header: the first real line is.
    std::size_t comments = 0;
    while (comments < lines.size() && !lines[comments].empty() && lines[comments][0] == '#') ++comments;
    // The skipped comments have already counted towards the line limit. If nothing is left after
    // them, the file is reported as empty.
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(comments));
    if (cut) out.warnings.emplace_back(kTooManyLinesWarning);
    if (lines.empty()) {
        out.errors.emplace_back("Empty file");
        return out;
    }
    const std::string first = ascii_lower(lines[0]);
    bool bracketed = false;
    // The header's words decide first, and "flat" with "rate" beats the bracket words: "Flat rate
    // over 5000" is read as flat.
    if (contains(first, "flat") && contains(first, "rate")) {
        bracketed = false;
    } else if (contains(first, "bracket") || contains(first, "threshold") || contains(first, "over")) {
        bracketed = true;
    } else {
        // With no telling words, up to five lines after the header are sampled. The count restarts
        // on each line, so one line with three or more numbers is needed: "single,0,10000,0,0.02"
        // has four, "flat_rate,0.04" has one.
        for (std::size_t i = 1; i < lines.size() && i <= 5; ++i) {
            int numeric = 0;
            for (std::string_view field : file_text::split_commas(lines[i]))
                if (parse_loose_number(field)) ++numeric;
            if (numeric > 2) {
                bracketed = true;
                break;
            }
        }
    }
    if (bracketed) {
        out.tax_type = models::StateTaxType::Bracketed;
        read_bracket_lines(lines, out);
    } else {
        // Set before the reader runs, because a key line in the file may still change it to no tax
        // or federal percentage.
        out.tax_type = models::StateTaxType::FlatRate;
        read_flat_rate_lines(lines, out);
    }
    return out;
}

DecodedBytes decode_base64_text(std::string_view text) {
    DecodedBytes out;
    std::string_view body = util::trim_blanks(text);
    // Trailing "=" after removing line ends (line ends may follow the padding).
    std::size_t end = body.size();
    while (end > 0 && (body[end - 1] == '=' || body[end - 1] == '\r' || body[end - 1] == '\n')) --end;
    body = body.substr(0, end);
    // Four characters give three bytes, and the extra 3 covers an incomplete last group, so the
    // vector does not grow while decoding.
    out.bytes.reserve(body.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int held = 0;
    for (char c : body) {
        if (c == '\r' || c == '\n') continue;
        const int v = base64_value(c);
        if (v < 0) {
            // Bytes decoded before the bad character are dropped, so a failed result carries no
            // partial data. An "=" or a blank inside the text ends up here too.
            out.bytes.clear();
            out.error = "Invalid base64 character";
            return out;
        }
        // Old bits run off the top of the unsigned value, and the mask below removes those still
        // above the byte. For "TQ" the values 19 and 16 make 1232 with 12 bits held; shifted right
        // by 4 that is 77, the letter "M", and the 4 bits left over are ignored.
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.bytes.push_back(static_cast<std::uint8_t>((bits >> held) & 0xFF));
        }
    }
    out.ok = true;
    return out;
}

}  // namespace qv::payroll_tax
