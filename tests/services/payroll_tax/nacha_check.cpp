/*
 * Splits the text into lines and reads fixed columns of each record, gathering deviations as
 * messages instead of stopping at the first. Reading goes from the file header and batch header
 * through the entries to the two control records and the filler. On the way it builds its own
 * entry count, routing hash and totals, which the control records are then compared with. Too few
 * lines or absent control records end the walk early, so the parsed fields can be incomplete when
 * problems is not empty.
 */
#include "services/payroll_tax/nacha_check.hpp"

namespace qv::test {

namespace {

// Positions count from 1, as in the record tables.
std::string field(const std::string& line, std::size_t from, std::size_t to) {
    // A line too short for the range gives an empty string rather than a partial one; from must be
    // at least 1. Columns 5 to 13 are 9 characters from offset 4.
    return line.size() >= to ? line.substr(from - 1, to - from + 1) : std::string();
}
bool all_digits(const std::string& s) {
    // A field cut off by a short line arrives empty; it must fail here, because std::stoll throws
    // on an empty string.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
// An empty string passes, so a blank area cut off by a short line shows up only through the length
// check.
bool all_spaces(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

NachaFile check_nacha(std::string_view text) {
    NachaFile f;
    auto problem = [&](std::string p) { f.problems.push_back(std::move(p)); };
    if (text.empty() || text.back() != '\n') problem("the text does not end with a line feed");
    if (text.find('\r') != std::string_view::npos) problem("carriage return");
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        // After a final line feed start equals the text size and the loop ends, so no empty last
        // line is added: "a\nb\n" gives two lines.
        f.lines.emplace_back(text.substr(start, (end == std::string_view::npos ? text.size() : end) - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    for (std::size_t i = 0; i < f.lines.size(); ++i)
        if (f.lines[i].size() != 94) problem("line " + std::to_string(i + 1) + " is not 94 characters");
    if (f.lines.size() % 10 != 0) problem("line count is not a multiple of ten");
    // Two headers and two control records are the least a file can hold; returning here keeps the
    // fixed indexes below within range.
    if (f.lines.size() < 4) {
        problem("too few records");
        return f;
    }
    const auto& h = f.lines[0];
    if (field(h, 1, 3) != "101") problem("file header type/priority");
    if (field(h, 4, 4) != " " || !all_digits(field(h, 5, 13))) problem("immediate destination");
    f.origin_field = field(h, 14, 23);
    if (!all_digits(field(h, 24, 33))) problem("creation date/time");
    f.modifier = field(h, 34, 34);
    if (field(h, 35, 40) != "094101") problem("record size/blocking/format");
    if (!all_spaces(field(h, 87, 94))) problem("reference code");

    const auto& b = f.lines[1];
    if (field(b, 1, 1) != "5") problem("batch header type");
    f.service_class = field(b, 2, 4);
    f.company_name = field(b, 5, 20);
    if (!all_spaces(field(b, 21, 40))) problem("discretionary data");
    f.company_id = field(b, 41, 50);
    if (field(b, 51, 53) != "PPD") problem("entry class");
    f.descriptive_date = field(b, 64, 69);
    f.effective_date = field(b, 70, 75);
    if (!all_spaces(field(b, 76, 78)) || field(b, 79, 79) != "1") problem("settlement/originator status");
    const std::string odfi = field(b, 80, 87);
    if (field(b, 88, 94) != "0000001") problem("batch number");

    std::size_t i = 2;
    std::int64_t hash = 0;
    bool debit_seen = false;
    // Stops at the first line that is not an entry, leaving i where the batch control is expected.
    for (; i < f.lines.size() && field(f.lines[i], 1, 1) == "6"; ++i) {
        const auto& e = f.lines[i];
        // The values follow the member order of NachaEntry; the closing 0 is the amount, set
        // below.
        NachaEntry n{field(e, 2, 3), field(e, 4, 11), field(e, 12, 12), field(e, 13, 29), field(e, 40, 54),
                     field(e, 55, 76), field(e, 80, 94), 0};
        if (!all_digits(field(e, 30, 39))) problem("entry amount");
        // Text that is not all digits counts as 0, which keeps std::stoll from throwing.
        n.amount = all_digits(field(e, 30, 39)) ? std::stoll(field(e, 30, 39)) : 0;
        if (!all_digits(n.routing8)) problem("entry routing");
        else hash += std::stoll(n.routing8);
        if (!all_spaces(field(e, 77, 78)) || field(e, 79, 79) != "0") problem("discretionary/addenda");
        // Must run before the push_back below, since the sequence is the present size plus one:
        // with 02100002 the third entry expects 021000020000003.
        const std::string expected_trace = odfi + std::string(7 - std::to_string(f.entries.size() + 1).size(), '0') +
                                           std::to_string(f.entries.size() + 1);
        if (n.trace != expected_trace) problem("trace number " + n.trace);
        const bool debit = n.code == "27" || n.code == "37";
        debit_seen = debit_seen || debit;
        (debit ? f.debit_total : f.credit_total) += n.amount;
        f.entries.push_back(std::move(n));
    }
    const std::string count6 = std::string(6 - std::to_string(f.entries.size()).size(), '0') +
                               std::to_string(f.entries.size());
    const std::string count8 = "00" + count6;
    // Only the low ten digits of the sum are kept: 12345678901 becomes 2345678901.
    std::string hash10 = std::to_string(hash % 10000000000LL);
    hash10.insert(0, 10 - hash10.size(), '0');
    auto twelve = [](std::int64_t v) {
        std::string s = std::to_string(v);
        return std::string(12 - s.size(), '0') + s;
    };
    // A single debit among the entries is enough to require 200.
    if (f.service_class != (debit_seen ? "200" : "220")) problem("service class");
    // Both i and i + 1 are indexed below, so two more lines must exist.
    if (i + 1 >= f.lines.size()) {
        problem("control records missing");
        return f;
    }
    const auto& c = f.lines[i];
    if (field(c, 1, 1) != "8" || field(c, 2, 4) != f.service_class) problem("batch control type/class");
    if (field(c, 5, 10) != count6) problem("batch entry count");
    if (field(c, 11, 20) != hash10) problem("batch entry hash");
    if (field(c, 21, 32) != twelve(f.debit_total) || field(c, 33, 44) != twelve(f.credit_total))
        problem("batch totals");
    if (field(c, 45, 54) != f.company_id || !all_spaces(field(c, 55, 79)) || field(c, 80, 87) != odfi ||
        field(c, 88, 94) != "0000001")
        problem("batch control tail");
    const auto& t = f.lines[i + 1];
    const std::size_t records = i + 2;
    // Rounds up to whole blocks of ten: 12 records make (12 + 9) / 10 = 2, written 000002.
    const std::string blocks = std::string(6 - std::to_string((records + 9) / 10).size(), '0') +
                               std::to_string((records + 9) / 10);
    if (field(t, 1, 7) != "9000001") problem("file control type/batch count");
    if (field(t, 8, 13) != blocks) problem("block count");
    if (field(t, 14, 21) != count8) problem("file entry count");
    if (field(t, 22, 31) != hash10) problem("file entry hash");
    if (field(t, 32, 43) != twelve(f.debit_total) || field(t, 44, 55) != twelve(f.credit_total))
        problem("file totals");
    if (!all_spaces(field(t, 56, 94))) problem("file control reserved");
    for (std::size_t k = records; k < f.lines.size(); ++k)
        if (f.lines[k] != std::string(94, '9')) problem("filler line " + std::to_string(k + 1));
    if (f.lines.size() - records >= 10) problem("too much filler");
    return f;
}

}  // namespace qv::test
