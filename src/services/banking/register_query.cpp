/*
 * Filters and orders register lines for a RegisterQuery, and derives the lowered keys that let
 * kept lines be searched and sorted without finishing them again. check_register_query comes
 * first, because the filter and order code below assumes known words and YYYY-MM-DD bounds and
 * does not test them again. A line becomes a RegisterLineFields of views, and RegisterLineTest
 * runs the date, kind and search tests on it. Ordering goes from lines to sort keys to positions,
 * and lines move only at the end. The searched texts are joined in one fixed order, which the
 * whole join and the join from parts must both keep.
 */
#include "services/banking/register_query.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <variant>

#include "util/dates.hpp"
#include "util/text.hpp"
#include "util/unicode_lower.hpp"

namespace qv::banking {

namespace {

// A word added here also needs a test in RegisterLineTest::shown, which lets every line through
// for a word it does not know, as it does for "all".
constexpr std::array<std::string_view, 7> kRegisterShows = {"all",       "payments", "deposits", "checks",
                                                            "uncleared", "to_print", "written"};
constexpr std::array<std::string_view, 7> kRegisterSorts = {"date", "num",      "payee",  "memo",
                                                            "category", "payment", "deposit"};

template <std::size_t N>
bool register_word_in(const std::array<std::string_view, N>& words, std::string_view w) {
    // The match is exact and case-sensitive, so an empty or capitalised word is refused.
    return std::find(words.begin(), words.end(), w) != words.end();
}

// The memo the screen shows: a register entry's own memo, else the memo or
// the entry's description.
std::string_view register_shown_memo(const models::BankRegisterLine& l) {
    // A register entry without a memo shows blank here; it does not fall back to the description
    // as other lines do.
    if (l.source_type && *l.source_type == "bank_register") return l.memo ? std::string_view(*l.memo) : "";
    if (l.memo && !l.memo->empty()) return *l.memo;
    return l.description;
}

// The number a reference sorts by in the num order.
double register_reference_number(std::optional<std::string_view> reference) {
    // A reference that is not a number sorts as 0, with the blank ones.
    const std::string_view ref = reference ? util::trim_blanks(*reference) : std::string_view{};
    double n = 0;
    const auto [p, ec] = std::from_chars(ref.data(), ref.data() + ref.size(), n);
    // The whole reference must be a number: "1042" sorts as 1042, "1042A" as 0. from_chars also
    // reads "inf" and "nan", and a NaN key would break the ordering std::stable_sort needs, so
    // non-finite values become 0 too.
    return (ec == std::errc() && p == ref.data() + ref.size() && std::isfinite(n)) ? n : 0.0;
}

// The variant's alternative depends on the column alone, never on the line. All keys of one query
// therefore compare as numbers or as texts, not by which alternative they hold.
RegisterSortKey register_sort_value(const models::BankRegisterLine& l, std::string_view key) {
    if (key == "num")
        return register_reference_number(l.reference ? std::optional<std::string_view>(*l.reference) : std::nullopt);
    if (key == "payee") return util::unicode_lower(l.payee.value_or(""));
    if (key == "memo") return util::unicode_lower(register_shown_memo(l));
    if (key == "category") return util::unicode_lower(l.category);
    if (key == "payment") return l.payment;
    if (key == "deposit") return l.deposit;
    return 0.0;
}

// A register_shown_memo of the fields.
std::string_view fields_shown_memo(const RegisterLineFields& l) {
    // Must choose as register_shown_memo does, or the memo order of RegisterLineTest::text_key
    // would part from that of register_sort_key.
    if (l.source_type && *l.source_type == "bank_register") return l.memo ? *l.memo : std::string_view{};
    if (l.memo && !l.memo->empty()) return *l.memo;
    return l.description;
}

// True when the full lowering changes only the ASCII capitals of `text`:
// every byte is ASCII or part of a well-formed character of the General
// Punctuation block (U+2000..U+206F: dashes, quotes, spaces, none with a
// lower case, and no capital sigma to look around).
bool lowers_as_ascii(std::string_view text) {
    // Read as unsigned, since a signed char would make bytes from 0x80 up negative and pass them
    // as ASCII.
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        if (b[i] < 0x80) {
            ++i;
            continue;
        }
        // The length test comes before the two following bytes are read, so a character cut off at
        // the end of the text is never read past.
        if (b[i] != 0xE2 || n - i < 3) return false;
        const unsigned char b1 = b[i + 1], b2 = b[i + 2];
        // E2 80 80 to E2 80 BF is U+2000 to U+203F, and E2 81 80 to E2 81 AF is U+2040 to U+206F.
        // An en dash (E2 80 93) passes; a euro sign (E2 82 AC) does not, which only costs the text
        // the full lowering.
        if (!(b1 == 0x80 || (b1 == 0x81 && b2 <= 0xAF)) || (b2 & 0xC0) != 0x80) return false;
        i += 3;
    }
    return true;
}

// `text` lowered into `out`, as util::unicode_lower lowers it; a text whose
// lowering is the ASCII one reuses the buffer.
void lower_into(std::string_view text, std::string& out) {
    if (lowers_as_ascii(text)) {
        out.assign(text);
        for (char& c : out) c = util::ascii_lower(c);
        return;
    }
    out = util::unicode_lower(text);
}

// The texts a search looks in, joined by single spaces (empty ones left
// out), into `out`.
void join_searched_texts(const RegisterLineFields& l, std::string& out) {
    out.clear();
    auto add = [&out](std::string_view part) {
        if (part.empty()) return;
        // The space goes in only between two texts that are there: reference "1042", no payee and
        // memo "Rent" begin the join as "1042 Rent", with no double space.
        if (!out.empty()) out += ' ';
        out += part;
    };
    add(l.reference.value_or(""));
    add(l.payee.value_or(""));
    add(fields_shown_memo(l));
    add(l.category);
    add(l.description);
    add(l.vendor_name.value_or(""));
    add(l.customer_name.value_or(""));
}

// The searched texts after the category (description, vendor's and
// customer's names), joined as join_searched_texts joins them, into `out`.
void join_rest_texts(const RegisterLineFields& l, std::string& out) {
    out.clear();
    // These three must stay the last three of join_searched_texts, in the same order, or the parts
    // would no longer rebuild the whole search text.
    for (auto part : {l.description, l.vendor_name.value_or(""), l.customer_name.value_or("")}) {
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
}

}  // namespace

std::optional<std::string> register_search_piece(std::string_view needle) {
    // An amount can match a line's payment or deposit while none of its texts holds the digits, so
    // no piece could rule a line out.
    if (register_search_amount(needle)) return std::nullopt;
    std::string_view longest;
    // Walks the runs between spaces; the last run ends at the needle's size, and the step past it
    // ends the loop. "acme supply co" gives "supply", and of runs equally long the first is kept.
    for (std::size_t at = 0; at <= needle.size();) {
        const std::size_t end = std::min(needle.find(' ', at), needle.size());
        if (end - at > longest.size()) longest = needle.substr(at, end - at);
        at = end + 1;
    }
    if (longest.empty()) return std::nullopt;
    // register_text_may_hold steps over bytes past ASCII without comparing them, so a piece
    // holding one would never be found and lines would be wrongly ruled out.
    for (const char c : needle)
        if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    return std::string(longest);
}

// The piece must be lowered already and not empty: its first byte is read unchecked, and only the
// text is lowered here.
bool register_text_may_hold(std::string_view text, std::string_view piece) {
    // The ASCII lowering walked for the piece; at the first byte past ASCII
    // the text goes to lowers_as_ascii (no match holds that byte, and every
    // match before it is one either way), and when it does lower so, the
    // walk goes on past it.
    const std::size_t n = text.size(), m = piece.size();
    bool ascii_checked = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            // True is the cautious answer: the line stays a candidate and the full search decides.
            if (!ascii_checked && !lowers_as_ascii(text)) return true;
            ascii_checked = true;
            continue;
        }
        // The length test also keeps text[i + k] within the text in the loop below.
        if (i + m > n || util::ascii_lower(text[i]) != piece[0]) continue;
        std::size_t k = 1;
        while (k < m && util::ascii_lower(text[i + k]) == piece[k]) ++k;
        if (k == m) return true;
    }
    return false;
}

// "$1,250.00" is read as 1250. "$" alone, "0", "-5" and "12 34" give none, as nothing is left, the
// value is not positive, or the number stops before the end.
std::optional<double> register_search_amount(std::string_view q) {
    std::string digits;
    for (char c : q)
        if (c != '$' && c != ',') digits += c;
    if (digits.empty()) return std::nullopt;
    double n = 0;
    const auto* end = digits.data() + digits.size();
    auto [p, ec] = std::from_chars(digits.data(), end, n);
    if (ec != std::errc() || p != end || !std::isfinite(n) || n <= 0) return std::nullopt;
    return n;
}

std::string register_search_needle(const models::RegisterQuery& q) {
    return util::unicode_lower(util::trim_blanks(q.search));
}

RegisterLineKeys register_line_keys(const RegisterLineFields& l) {
    RegisterLineKeys k;
    k.num = register_reference_number(l.reference);
    lower_into(l.payee.value_or(std::string_view{}), k.payee);
    lower_into(fields_shown_memo(l), k.memo);
    lower_into(l.category, k.category);
    std::string joined;
    join_searched_texts(l, joined);
    // Lowered before `joined` is filled again below with the rest texts.
    lower_into(joined, k.search);
    lower_into(l.reference.value_or(std::string_view{}), k.search_reference);
    join_rest_texts(l, joined);
    lower_into(joined, k.search_rest);
    // Lowering the parts apart usually gives the same text as lowering the join, and search_whole
    // then stays empty. A reader must take empty as "join the parts", not as "no search text".
    if (register_search_from_parts(k.search_reference, k.payee, k.memo, k.category, k.search_rest) != k.search)
        k.search_whole = k.search;
    k.kinds = register_line_kinds(l);
    return k;
}

std::string register_search_from_parts(std::string_view reference, std::string_view payee, std::string_view memo,
                                       std::string_view category, std::string_view rest) {
    std::string out;
    for (auto part : {reference, payee, memo, category, rest}) {
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

RegisterLineFields register_line_fields(const models::BankRegisterLine& l) {
    // Takes the optional by reference so that the view points into the line's own string; the line
    // must outlive the fields made from it.
    auto view = [](const std::optional<std::string>& s) {
        return s ? std::optional<std::string_view>(*s) : std::nullopt;
    };
    RegisterLineFields f;
    f.date = l.date;
    f.payment = l.payment;
    f.deposit = l.deposit;
    f.cleared = l.cleared;
    f.to_print = l.to_print;
    f.register_document = l.document_kind == "register";
    f.source_type = view(l.source_type);
    f.entry_type = view(l.entry_type);
    f.reference = view(l.reference);
    f.payee = view(l.payee);
    f.memo = view(l.memo);
    f.description = l.description;
    f.category = l.category;
    f.vendor_name = view(l.vendor_name);
    f.customer_name = view(l.customer_name);
    return f;
}

// The query is held by reference and read again for each line, so it must outlive the test and
// stay unchanged, as the needle and amount are worked out only here.
RegisterLineTest::RegisterLineTest(const models::RegisterQuery& q)
    : query_(q), needle_(register_search_needle(q)),
      text_order_(q.sort == "payee" || q.sort == "memo" || q.sort == "category") {
    if (!needle_.empty()) amount_ = register_search_amount(needle_);
}

bool RegisterLineTest::matches(const RegisterLineFields& l) {
    if (needle_.empty()) return true;
    join_searched_texts(l, joined_);
    lower_into(joined_, lowered_);
    if (lowered_.find(needle_) != std::string::npos) return true;
    // Within half a cent counts as equal, as the amounts are doubles: a search for "1250" finds a
    // payment of 1250.00 but not 1250.01. The text is tried first, so the same search also finds a
    // reference "A1250".
    return amount_ && (std::abs(l.payment - *amount_) < 0.005 || std::abs(l.deposit - *amount_) < 0.005);
}

bool RegisterLineTest::shown(const RegisterLineFields& l) {
    const auto& q = query_;
    // Dates compare as text, which is calendar order for YYYY-MM-DD. Both bounds are inclusive,
    // and an empty one leaves that side open.
    if (!q.from.empty() && l.date < q.from) return false;
    if (!q.to.empty() && l.date > q.to) return false;
    const std::string_view show = q.show;
    if (show == "payments" && !(l.payment > 0)) return false;
    if (show == "deposits" && !(l.deposit > 0)) return false;
    if (show == "checks" && !(register_line_kinds(l) & kRegisterKindCheck)) return false;
    if (show == "uncleared" && l.cleared) return false;
    if (show == "to_print" && !(register_line_kinds(l) & kRegisterKindToPrint)) return false;
    if (show == "written" && !(register_line_kinds(l) & kRegisterKindWritten)) return false;
    // The search comes last because it joins and lowers the line's texts, which the tests above
    // often spare.
    return matches(l);
}

std::int64_t register_line_kinds(const RegisterLineFields& l) {
    const std::string_view type = l.entry_type.value_or(std::string_view{});
    std::int64_t kinds = 0;
    // The bits are independent: a check written in the register and still to print is 1 + 2 + 4 =
    // 7. A line of another type with a reference is a check only when it has a payment, so a
    // deposit with a reference is not.
    if (type == "check" || (l.reference && !l.reference->empty() && l.payment > 0)) kinds |= kRegisterKindCheck;
    if (l.register_document && (type == "check" || type == "withdrawal")) kinds |= kRegisterKindWritten;
    if (l.to_print) kinds |= kRegisterKindToPrint;
    return kinds;
}

double RegisterLineTest::number_key(const RegisterLineFields& l) const {
    if (query_.sort == "num") return register_reference_number(l.reference);
    if (query_.sort == "payment") return l.payment;
    if (query_.sort == "deposit") return l.deposit;
    return 0.0;
}

std::string_view RegisterLineTest::text_key(const RegisterLineFields& l) {
    const std::string_view sort = query_.sort;
    // Any order but payee and memo falls to the category, so ask text_order() first. The result
    // lives in the buffer the search also writes, so a later shown() can overwrite it.
    lower_into(sort == "payee" ? l.payee.value_or(std::string_view{})
               : sort == "memo" ? fields_shown_memo(l)
                                : l.category,
               lowered_);
    return lowered_;
}

Status check_register_query(const models::RegisterQuery& q) {
    if (!register_word_in(kRegisterShows, q.show))
        return fail(AppError::validation("Unknown register view: " + q.show));
    if (!register_word_in(kRegisterSorts, q.sort))
        return fail(AppError::validation("Unknown register column: " + q.sort));
    if (q.dir != "asc" && q.dir != "desc")
        return fail(AppError::validation("Sort direction must be asc or desc, not " + q.dir));
    // Each bound is checked by itself; a "from" later than "to" passes and simply shows no line.
    for (const auto* bound : {&q.from, &q.to})
        if (!bound->empty() && !dates::parse_civil_date(*bound))
            return fail(AppError::validation("Register dates must be real dates as YYYY-MM-DD, not " + *bound));
    return {};
}

bool register_query_is_plain(const models::RegisterQuery& q) {
    return util::trim_blanks(q.search).empty() && q.from.empty() && q.to.empty() && q.show == "all" &&
           q.sort == "date" && q.dir == "desc";
}

bool register_query_reads_texts(const models::RegisterQuery& q) {
    const bool sorted_by_amount = q.sort == "date" || q.sort == "payment" || q.sort == "deposit";
    // "checks" and "written" read the entry type, reference or document. "to_print" and
    // "uncleared" do without, as each depends on a mark alone.
    return !util::trim_blanks(q.search).empty() || !sorted_by_amount || q.show == "checks" || q.show == "written";
}

bool register_line_shown(const models::BankRegisterLine& l, const models::RegisterQuery& q) {
    // Prepares the search anew on each call; for many lines, keep one RegisterLineTest instead.
    RegisterLineTest test(q);
    return test.shown(register_line_fields(l));
}

RegisterSortKey register_sort_key(const models::BankRegisterLine& line, const models::RegisterQuery& q) {
    return q.sort == "date" ? RegisterSortKey(0.0) : register_sort_value(line, q.sort);
}

std::vector<std::size_t> register_key_order(const std::vector<RegisterSortKey>& keys, const models::RegisterQuery& q) {
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (q.sort == "date") {
        // Reverses everything, so lines of the same day turn round too.
        if (q.dir == "asc") std::reverse(order.begin(), order.end());
        return order;
    }
    const bool asc = q.dir == "asc";
    std::stable_sort(order.begin(), order.end(), [&keys, asc](std::size_t a, std::size_t b) {
        // Descending swaps the operands instead of reversing an ascending result, which would turn
        // ties round. Keys 5, 9, 5 give positions 1, 0, 2 descending and 0, 2, 1 ascending: the
        // two fives keep their order both ways.
        return asc ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    return order;
}

std::vector<std::size_t> register_line_order(const std::vector<models::BankRegisterLine>& lines,
                                             const models::RegisterQuery& q) {
    std::vector<RegisterSortKey> keys;
    keys.reserve(lines.size());
    for (const auto& l : lines) keys.push_back(register_sort_key(l, q));
    return register_key_order(keys, q);
}

void sort_register_lines(std::vector<models::BankRegisterLine>& lines, const models::RegisterQuery& q) {
    // The order must be complete before any line is moved, since the keys are read from texts that
    // moving takes away. Each position occurs once in it, so no line is moved twice.
    const auto order = register_line_order(lines, q);
    std::vector<models::BankRegisterLine> out;
    out.reserve(lines.size());
    for (const auto i : order) out.push_back(std::move(lines[i]));
    lines = std::move(out);
}

}  // namespace qv::banking
