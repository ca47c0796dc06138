/*
 * Reads a W-2 wage file back and lists the ways it breaks the layout, without stopping at the
 * first. check_efw2 cuts the file into 514-byte lines and runs check_record on each record against
 * the position tables, then hands the sequence of identifiers to check_order and the whole read to
 * check_totals. They all append to one problems list, so an empty list means that the file passed.
 * Field access goes through efw2_field and efw2_number, which count positions from 1 as the tables
 * do.
 */
#include "services/payroll_tax/efw2_check.hpp"

#include <map>
#include <utility>

namespace qv::test {

namespace {
namespace efw2_reader {

// How a listed field must look.
enum class Fill {
    Literal,      // exactly `value`
    OneOf,        // a single character among `value`
    Text,         // printable ASCII left-justified, then spaces (may be all spaces)
    DigitsLeft,   // ASCII digits left-justified, then spaces
    Digits,       // every position an ASCII digit
    Zeros,        // every position "0"
};

// One row of a record table. Both ends are 1-based and inclusive, so {3, 11} is nine characters.
// Only Literal and OneOf read `value`; the other kinds leave it empty.
struct Field {
    std::size_t first;
    std::size_t last;
    Fill fill;
    std::string value = {};
};

using Layout = std::vector<Field>;

// Shorthand for the amount fields that must hold zeros and not blanks: {276, 286} becomes a Zeros
// field of eleven positions.
Layout zeros(std::initializer_list<std::pair<std::size_t, std::size_t>> ranges) {
    Layout out;
    for (auto [a, b] : ranges) out.push_back({a, b, Fill::Zeros});
    return out;
}

// Takes `a` by value and appends to that copy. The order of the rows affects only the order in
// which problems are listed.
Layout join(Layout a, const Layout& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The record tables of the 2026 layout.
const std::map<std::string, Layout>& layouts() {
    // Built on the first call and then shared, so the references and iterators that callers hold
    // stay valid. Leaving a range out of a table is a rule in itself: check_record wants spaces
    // there, as in RW 27-41. A field that the writer starts to fill must be added here, or each
    // such character is reported.
    static const std::map<std::string, Layout> tables = {
        {"RA",
         {{1, 2, Fill::Literal, "RA"},  {3, 11, Fill::Digits},          {12, 19, Fill::Text},
          {29, 29, Fill::OneOf, "01"},  {30, 35, Fill::Text},           {36, 37, Fill::Literal, "99"},
          {38, 94, Fill::Text},         {117, 138, Fill::Text},         {139, 160, Fill::Text},
          {161, 162, Fill::Text},       {163, 167, Fill::DigitsLeft},   {168, 171, Fill::DigitsLeft},
          {217, 273, Fill::Text},       {296, 317, Fill::Text},         {318, 339, Fill::Text},
          {340, 341, Fill::Text},       {342, 346, Fill::DigitsLeft},   {347, 350, Fill::DigitsLeft},
          {396, 422, Fill::Text},       {423, 437, Fill::DigitsLeft},
          {446, 485, Fill::Text},       {500, 500, Fill::Literal, "L"}}},
        {"RE",
         {{1, 2, Fill::Literal, "RE"},    {3, 6, Fill::Digits},           {8, 16, Fill::Digits},
          {26, 26, Fill::Literal, "0"},   {40, 96, Fill::Text},           {119, 140, Fill::Text},
          {141, 162, Fill::Text},         {163, 164, Fill::Text},         {165, 169, Fill::DigitsLeft},
          {170, 173, Fill::DigitsLeft},
          {174, 174, Fill::Literal, "N"}, {219, 219, Fill::OneOf, "RAFH"}, {221, 221, Fill::Literal, "0"},
          {222, 248, Fill::Text},         {249, 263, Fill::DigitsLeft},   {279, 318, Fill::Text}}},
        {"RW", join({{1, 2, Fill::Literal, "RW"}, {3, 11, Fill::Digits},       {12, 26, Fill::Text},
                     {42, 61, Fill::Text},         {88, 109, Fill::Text},       {110, 131, Fill::Text},
                     {132, 133, Fill::Text},       {134, 138, Fill::DigitsLeft}, {139, 142, Fill::DigitsLeft},
                     {188, 198, Fill::Digits},
                     {199, 209, Fill::Digits},     {210, 220, Fill::Digits},     {221, 231, Fill::Digits},
                     {232, 242, Fill::Digits},     {243, 253, Fill::Digits},     {254, 264, Fill::Digits},
                     {287, 297, Fill::Digits},     {298, 308, Fill::Digits},     {309, 319, Fill::Digits},
                     {364, 374, Fill::Digits},     {486, 486, Fill::Literal, "0"}, {488, 488, Fill::OneOf, "01"},
                     {489, 489, Fill::Literal, "0"}},
                    zeros({{276, 286}, {320, 330}, {331, 341}, {353, 363}, {375, 385}, {386, 396}, {408, 418},
                           {419, 429}, {430, 440}, {441, 451}, {452, 462}, {463, 473}, {474, 484}}))},
        {"RO", join({{1, 2, Fill::Literal, "RO"}, {45, 55, Fill::Digits}, {232, 242, Fill::Digits}},
                    zeros({{12, 22},   {23, 33},   {34, 44},   {56, 66},   {67, 77},   {78, 88},   {89, 99},
                           {111, 121}, {122, 132}, {133, 143}, {144, 154}, {155, 165}, {166, 176}, {177, 187},
                           {188, 198}, {199, 209}, {210, 220}, {221, 231}, {243, 253}, {275, 285}, {286, 296},
                           {297, 307}, {308, 318}, {319, 329}, {330, 340}, {341, 351}, {363, 373}, {374, 384}}))},
        {"RT", join({{1, 2, Fill::Literal, "RT"}, {3, 9, Fill::Digits},     {10, 24, Fill::Digits},
                     {25, 39, Fill::Digits},       {40, 54, Fill::Digits},   {55, 69, Fill::Digits},
                     {70, 84, Fill::Digits},       {85, 99, Fill::Digits},   {100, 114, Fill::Digits},
                     {145, 159, Fill::Digits},     {160, 174, Fill::Digits}, {175, 189, Fill::Digits},
                     {250, 264, Fill::Digits}},
                    zeros({{130, 144}, {190, 204}, {205, 219}, {235, 249}, {265, 279}, {280, 294}, {295, 309},
                           {310, 324}, {325, 339}, {340, 354}, {355, 369}, {370, 384}, {385, 399}, {400, 414}}))},
        {"RU", join({{1, 2, Fill::Literal, "RU"}, {3, 9, Fill::Digits}, {55, 69, Fill::Digits},
                     {310, 324, Fill::Digits}},
                    zeros({{10, 24},   {25, 39},   {40, 54},   {70, 84},   {85, 99},   {100, 114}, {115, 129},
                           {145, 159}, {160, 174}, {175, 189}, {190, 204}, {205, 219}, {220, 234}, {235, 249},
                           {250, 264}, {265, 279}, {280, 294}, {295, 309}, {325, 339}, {355, 369}, {370, 384},
                           {385, 399}, {400, 414}, {415, 429}, {430, 444}, {445, 459}, {460, 474}, {475, 489}}))},
        {"RF", {{1, 2, Fill::Literal, "RF"}, {8, 16, Fill::Digits}}},
    };
    return tables;
}

// Compares with ASCII directly, so it doesn't depend on the locale and accepts a negative char,
// which std::isdigit must not be given.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The problem with one field, or "".
std::string field_problem(const std::string& f, const Field& spec) {
    switch (spec.fill) {
        case Fill::Literal:
            return f == spec.value ? "" : "is not \"" + spec.value + "\"";
        case Fill::OneOf:
            // Looks at the first character alone, which is enough because the OneOf rows are one
            // position wide.
            return spec.value.find(f[0]) != std::string::npos ? "" : "is not one of \"" + spec.value + "\"";
        case Fill::Zeros:
            // A blank field fails here, since a space is not a zero.
            return f.find_first_not_of('0') == std::string::npos ? "" : "is not all zeros";
        case Fill::Digits:
            for (char c : f)
                if (!is_digit(c)) return "is not all digits";
            return "";
        case Fill::Text:
        case Fill::DigitsLeft: {
            bool tail = false;  // once a space follows the text, only spaces
            std::size_t i = 0;
            // Text may hold inner spaces (a replaced character); DigitsLeft may not.
            const auto end = f.find_last_not_of(' ');
            // A field that is blank from end to end passes as Text and as DigitsLeft, so neither
            // kind proves that a value was written.
            if (end == std::string::npos) return "";  // nothing written
            for (char c : f) {
                if (end != std::string::npos && i > end) tail = true;
                if (!tail) {
                    // A space between digits is caught here, because it lies before the last
                    // non-blank: "97 01" fails where "9701 " passes.
                    if (spec.fill == Fill::DigitsLeft && !is_digit(c)) return "is not digits then spaces";
                    // Also catches the bytes of UTF-8 letters: where char is signed they are
                    // negative and fall below 32, otherwise they are above 126.
                    if (spec.fill == Fill::Text && (c < 32 || c > 126)) return "holds a non-printable character";
                } else if (c != ' ') {
                    return "is not filled with spaces";
                }
                ++i;
            }
            return "";
        }
    }
    return "";
}

// Expects a record of exactly 512 characters, which check_efw2 guarantees; `index` counts from 0
// and is reported from 1.
void check_record(const std::string& r, std::size_t index, std::vector<std::string>& problems) {
    const std::string id = r.substr(0, 2);
    auto it = layouts().find(id);
    const std::string where = "record " + std::to_string(index + 1) + " (" + id + ")";
    // Without a table no position can be judged, so an unknown identifier gives one problem and
    // not hundreds.
    if (it == layouts().end()) {
        problems.push_back(where + ": unknown record identifier");
        return;
    }
    // One slot more than the record has characters, so that positions 1 to 512 index it directly;
    // slot 0 stays unused.
    std::vector<bool> listed(513, false);
    for (const auto& spec : it->second) {
        // Marked even when the field then fails, so that a bad field isn't reported a second time
        // as stray characters.
        for (std::size_t p = spec.first; p <= spec.last; ++p) listed[p] = true;
        const std::string f = efw2_field(r, spec.first, spec.last);
        if (auto why = field_problem(f, spec); !why.empty())
            problems.push_back(where + " positions " + std::to_string(spec.first) + "-" + std::to_string(spec.last) +
                               " \"" + f + "\" " + why);
    }
    // Position p is character p - 1 of the string. Each stray character gets its own problem.
    for (std::size_t p = 1; p <= 512; ++p)
        if (!listed[p] && r[p - 1] != ' ')
            problems.push_back(where + " position " + std::to_string(p) + " is not a space");
}

// Walks the identifiers once from left to right, with no backtracking, and reports the whole
// sequence if it doesn't fit.
void check_order(const std::string& kinds, std::vector<std::string>& problems) {
    // RA RE (RW (RO)?)+ RT (RU)? RF, with RU exactly when an RO was written.
    std::vector<std::string> k;
    // Steps by 3 because kinds() writes two characters and a space: "RA RE RW" gives RA at 0, RE
    // at 3 and RW at 6. An empty string gives no entries, and the first take then fails.
    for (std::size_t i = 0; i + 1 < kinds.size(); i += 3) k.push_back(kinds.substr(i, 2));
    std::size_t i = 0;
    // Moves on only when the next record is the wanted one, so an optional record can be tried
    // without losing the place.
    auto take = [&](const char* id) {
        if (i < k.size() && k[i] == id) {
            ++i;
            return true;
        }
        return false;
    };
    bool ok = take("RA") && take("RE") && take("RW");
    bool any_ro = false;
    if (ok) {
        // In the loop below, take("RO") has to stand before any_ro. The other way round, || would
        // skip the call once an RO had been seen, and the next RO would stay unread and break the
        // order.
        any_ro = take("RO");
        while (take("RW")) any_ro = take("RO") || any_ro;
        ok = take("RT");
        // Only the required RU is taken here. An RU with no RO before it is left in place, and
        // take("RF") then fails on it.
        if (ok && any_ro) ok = take("RU");
        // Having read every entry matters too: a record after RF leaves i short of the end.
        ok = ok && take("RF") && i == k.size();
    }
    if (!ok) problems.push_back("record order is \"" + kinds + "\"");
}

// Adds up the amounts in cents as read from the employee records and compares them with what the
// total records claim.
void check_totals(const Efw2Read& read, std::vector<std::string>& problems) {
    const auto rw = read.of("RW");
    const auto ro = read.of("RO");
    const auto rt = read.of("RT");
    const auto ru = read.of("RU");
    const auto rf = read.of("RF");
    if (rt.size() != 1 || rf.size() != 1) return;  // the order check reported it
    // Records a mismatch and carries on, so one wrong total doesn't hide another.
    auto expect = [&](const std::string& what, std::int64_t got, std::int64_t want) {
        if (got != want)
            problems.push_back(what + " is " + std::to_string(got) + ", the records add up to " + std::to_string(want));
    };
    expect("RT count (3-9)", efw2_number(rt[0], 3, 9), static_cast<std::int64_t>(rw.size()));
    expect("RF count (8-16)", efw2_number(rf[0], 8, 16), static_cast<std::int64_t>(rw.size()));
    // (RW field, RT field)
    const std::pair<std::pair<std::size_t, std::size_t>, std::pair<std::size_t, std::size_t>> rt_sums[] = {
        {{188, 198}, {10, 24}},   {{199, 209}, {25, 39}},   {{210, 220}, {40, 54}},   {{221, 231}, {55, 69}},
        {{232, 242}, {70, 84}},   {{243, 253}, {85, 99}},   {{254, 264}, {100, 114}}, {{287, 297}, {145, 159}},
        {{298, 308}, {160, 174}}, {{309, 319}, {175, 189}}, {{364, 374}, {250, 264}}};
    // For example, two RW records with 100000 and 50000 in 188-198 need 150000 in RT 10-24.
    for (const auto& [from, to] : rt_sums) {
        std::int64_t sum = 0;
        for (const auto& r : rw) sum += efw2_number(r, from.first, from.second);
        expect("RT " + std::to_string(to.first) + "-" + std::to_string(to.second),
               efw2_number(rt[0], to.first, to.second), sum);
    }
    // A missing RU is no fault here; check_order decides whether there had to be one.
    if (!ru.empty()) {
        expect("RU count (3-9)", efw2_number(ru[0], 3, 9), static_cast<std::int64_t>(ro.size()));
        std::int64_t simple = 0, tips = 0;
        for (const auto& r : ro) {
            simple += efw2_number(r, 45, 55);
            tips += efw2_number(r, 232, 242);
        }
        expect("RU 55-69", efw2_number(ru[0], 55, 69), simple);
        expect("RU 310-324", efw2_number(ru[0], 310, 324), tips);
    }
    // Position 488 of each RW: "1" exactly when its deferrals (its RO's SIMPLE IRA included) are above zero.
    for (std::size_t i = 0; i < read.records.size(); ++i) {
        const auto& r = read.records[i];
        if (r.substr(0, 2) != "RW") continue;
        std::int64_t deferrals = efw2_number(r, 287, 297) + efw2_number(r, 298, 308) + efw2_number(r, 309, 319);
        if (i + 1 < read.records.size() && read.records[i + 1].substr(0, 2) == "RO")
            deferrals += efw2_number(read.records[i + 1], 45, 55);
        // Position 488 is index 487. Both sides are reduced to yes or no, so a "1" without
        // deferrals is reported as well as deferrals without a "1".
        if ((r[487] == '1') != (deferrals > 0))
            problems.push_back("record " + std::to_string(i + 1) + " (RW) position 488 disagrees with its deferrals");
    }
}

}  // namespace efw2_reader
}  // namespace

using namespace efw2_reader;

// Returns copies, which stay usable after the Efw2Read is gone. All of `id` is compared with the
// first two characters, so a longer id matches nothing.
std::vector<std::string> Efw2Read::of(std::string_view id) const {
    std::vector<std::string> out;
    for (const auto& r : records)
        if (r.compare(0, 2, id) == 0) out.push_back(r);
    return out;
}

// check_order relies on this exact form, two characters per record with one space between.
std::string Efw2Read::kinds() const {
    std::string out;
    for (const auto& r : records) out += (out.empty() ? "" : " ") + r.substr(0, 2);
    return out;
}

// Positions 3 to 11 become substr(2, 9). `first` must be at least 1, and a record shorter than
// first - 1 characters makes substr throw.
std::string efw2_field(const std::string& record, std::size_t first, std::size_t last) {
    return record.substr(first - 1, last - first + 1);
}

// A character that isn't a digit counts as 0 but keeps its place: "1A3" reads as 103, and a blank
// field as 0. Bad digits are left for check_record to report, so the totals can still be worked
// out. The fields read here have at most 15 digits, which fit in 64 bits.
std::int64_t efw2_number(const std::string& record, std::size_t first, std::size_t last) {
    std::int64_t v = 0;
    for (char c : efw2_field(record, first, last)) v = v * 10 + (is_digit(c) ? c - '0' : 0);
    return v;
}

// A line is 512 characters and CR LF, 514 bytes. An empty file passes the size test, since 0 is a
// multiple of 514, but still fails in check_order.
Efw2Read check_efw2(std::string_view file) {
    Efw2Read out;
    if (file.size() % 514 != 0) out.problems.push_back("file size " + std::to_string(file.size()) + " is not n × 514");
    // Only whole lines are read. What remains at the end is covered by the size problem above, and
    // losing the last record usually shows up as a wrong order too.
    for (std::size_t at = 0; at + 514 <= file.size(); at += 514) {
        const std::string_view line = file.substr(at, 514);
        if (line.substr(512) != "\r\n")
            out.problems.push_back("line " + std::to_string(at / 514 + 1) + " does not end with CR LF at 513-514");
        // Kept even when the line end is wrong, so the record's fields are checked as well.
        out.records.emplace_back(line.substr(0, 512));
    }
    for (std::size_t i = 0; i < out.records.size(); ++i) {
        // A line break inside a record is named once, and the break leaves only this loop; the
        // fields are still checked after it.
        for (char c : out.records[i])
            if (c == '\r' || c == '\n') {
                out.problems.push_back("record " + std::to_string(i + 1) + " holds a line break");
                break;
            }
        check_record(out.records[i], i, out.problems);
    }
    check_order(out.kinds(), out.problems);
    check_totals(out, out.problems);
    return out;
}

}  // namespace qv::test
