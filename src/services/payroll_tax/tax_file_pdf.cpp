// PDF tax tables: the document's text searched with fixed patterns (RE2, on
// the lower-cased text) for rates, a standard deduction and income ranges.
#include <cstdio>
#include <string>
#include <vector>

#include <re2/re2.h>

#include "services/payroll_tax/tax_file_readers.hpp"
#include "services/payroll_tax/tax_file_text.hpp"
#include "util/pdf_text.hpp"

namespace qv::payroll_tax {

namespace {

using file_text::contains;

// Every capture of group 1 (and 2) of `pattern`, left to right, no overlap.
std::vector<std::string> captures(const std::string& text, const RE2& pattern) {
    // Each match moves `input` past itself, which is what ends the loop. A pattern used here must
    // therefore consume at least one character; one that can match nothing would loop forever.
    std::vector<std::string> out;
    re2::StringPiece input(text);
    std::string group;
    while (RE2::FindAndConsume(&input, pattern, &group)) out.push_back(group);
    return out;
}

// The pattern needs two groups; RE2 reports no match when asked for more groups than a pattern
// has.
std::vector<std::pair<std::string, std::string>> capture_pairs(const std::string& text, const RE2& pattern) {
    std::vector<std::pair<std::string, std::string>> out;
    re2::StringPiece input(text);
    std::string a, b;
    while (RE2::FindAndConsume(&input, pattern, &a, &b)) out.emplace_back(a, b);
    return out;
}

std::optional<double> digits_number(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    // The patterns accept "[\d,]+", which a lone comma satisfies, so a capture may hold no digit
    // at all. "3,360" becomes 3360.
    if (digits.empty()) return std::nullopt;
    return parse_loose_number(digits);
}

std::string format_fixed(double v, int decimals) {
    // Room enough for what is printed here: rates of at most 15 percent and deductions of at most
    // 50000.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

}  // namespace

models::ParsedTaxTableFile read_tax_table_pdf(std::span<const std::uint8_t> bytes, std::string_view state_code,
                                              std::int32_t tax_year) {
    models::ParsedTaxTableFile out = new_parsed_file(state_code, tax_year);
    util::PdfText pdf = util::extract_pdf_text(bytes, kMaxPdfTextBytes);
    if (!pdf.ok) {
        out.errors.push_back("Could not extract text from PDF: " + pdf.error);
        return out;
    }
    // Text was extracted but holds only blanks. This is an error of its own, apart from a failed
    // extraction, and nothing is searched.
    if (util::trim_blanks(pdf.text).empty()) {
        out.errors.emplace_back("PDF appears to be empty or contains only images (OCR not supported)");
        return out;
    }
    if (pdf.truncated) out.warnings.emplace_back(kTooMuchPdfTextWarning);
    out.warnings.push_back("Extracted " + std::to_string(pdf.text.size()) + " characters from PDF");
    // The search words and patterns are all lower case and match case exactly, so they work on
    // this copy only.
    const std::string text = file_text::ascii_lower(pdf.text);
    // "rate" on its own counts as flat unless "bracket" occurs somewhere in the text.
    const bool flat = contains(text, "flat rate") || contains(text, "flat tax") || contains(text, "single rate") ||
                      (contains(text, "rate") && !contains(text, "bracket"));

    // Compiled on the first call and kept for later ones. Their order matters: results are
    // gathered pattern by pattern, so every figure with "%" comes before those found by the word
    // "percent" or after "rate", wherever they stand in the text.
    static const RE2 kRatePatterns[] = {RE2(R"((\d+\.?\d*)\s*%)"), RE2(R"((\d+\.?\d*)\s*percent)"),
                                        RE2(R"(rate\s*[:\s]+(\d+\.?\d*))"),
                                        RE2(R"(withholding\s+rate\s*[:\s]+(\d+\.?\d*))")};
    // The fuller phrase goes first, so a figure after "standard deduction" is ahead of one that
    // follows just "deduction", and the first in the list is the one used.
    static const RE2 kDeductionPatterns[] = {RE2(R"(standard\s+deduction[:\s]+\$?([\d,]+))"),
                                             RE2(R"(deduction[:\s]+\$?([\d,]+))")};
    static const RE2 kRangePattern(R"(\$?([\d,]+)\s*(?:to|and|but not over|-)\s*\$?([\d,]+))");

    std::vector<double> rates;
    for (const RE2& p : kRatePatterns) {
        for (const std::string& g : captures(text, p)) {
            auto v = parse_loose_number(g);
            if (!v) continue;
            double rate = *v > 1.0 ? *v / 100.0 : *v;
            // Keeps 0.1 to 15 percent: "4.5%" becomes 0.045 and stays, "20%" becomes 0.2 and is
            // dropped as some other percentage in the text.
            if (rate >= 0.001 && rate <= 0.15) rates.push_back(rate);
        }
    }
    std::vector<double> deductions;
    for (const RE2& p : kDeductionPatterns)
        for (const std::string& g : captures(text, p))
            if (auto v = digits_number(g); v && *v >= 100 && *v <= 50000) deductions.push_back(*v);
    std::vector<std::pair<double, double>> ranges;
    for (const auto& [a, b] : capture_pairs(text, kRangePattern)) {
        auto lower = digits_number(a);
        auto upper = digits_number(b);
        // "$10,000 to $40,000" gives 10000 and 40000. Pairs that fall or stay equal, or that start
        // at a million or more, are dropped.
        if (lower && upper && *lower < 1000000 && *lower < *upper) ranges.emplace_back(*lower, *upper);
    }

    // Flat wording wins even when ranges were found; the ranges are used only when there is no
    // such wording.
    if (flat || ranges.empty()) {
        out.tax_type = models::StateTaxType::FlatRate;
        if (!rates.empty()) {
            out.flat_rate = rates.front();
            out.warnings.push_back("Detected flat rate: " + format_fixed(rates.front() * 100.0, 2) + "%");
        } else {
            out.warnings.emplace_back("Could not detect tax rate from PDF");
        }
        if (!deductions.empty()) {
            out.standard_deduction = deductions.front();
            out.warnings.push_back("Detected standard deduction: $" + format_fixed(deductions.front(), 0));
        }
    } else {
        out.tax_type = models::StateTaxType::Bracketed;
        out.warnings.push_back("Detected " + std::to_string(ranges.size()) + " potential tax brackets");
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            models::ParsedTaxTableRow row;
            // Every row is entered as "single", since the patterns do not look for a filing
            // status.
            row.filing_status = "single";
            row.min_income = ranges[i].first;
            row.max_income = ranges[i].second;
            // Rates are paired with ranges by position alone. With three ranges and two rates the
            // third row has no rate, and such a row yields no bracket when the table is saved.
            if (i < rates.size()) row.rate = rates[i];
            out.rows.push_back(std::move(row));
        }
    }
    // The closing warning depends on a rate or rows; a deduction found alone still counts as
    // nothing extracted.
    if (out.flat_rate || !out.rows.empty())
        out.warnings.emplace_back("PDF extraction is approximate. Please verify the extracted values before importing.");
    else
        out.warnings.emplace_back(
            "Could not automatically extract tax table data. Please review the PDF manually and use CSV import or "
            "manual entry.");
    return out;
}

}  // namespace qv::payroll_tax
