#include "services/banking/register_unheld_search.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "services/banking/register_unheld_texts.hpp"
#include "util/text.hpp"
#include "util/unicode_lower.hpp"

namespace qv::banking {

namespace {

bool all_ascii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// `piece` (lowered) in ASCII `text`, its capitals lowered as they are met.
bool ascii_holds(std::string_view text, std::string_view piece) {
    const std::size_t n = text.size(), m = piece.size();
    if (m > n) return false;
    for (std::size_t i = 0; i + m <= n; ++i) {
        std::size_t k = 0;
        while (k < m && util::ascii_lower(text[i + k]) == piece[k]) ++k;
        if (k == m) return true;
    }
    return false;
}

std::string_view text_of(sqlite3_value* v) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view{};
}

// qv_register_may_hold(text, piece) and qv_register_may_cross(text,
// needle): register_text_lowered_may_hold and register_part_may_match; a
// NULL text holds nothing.
template <bool (*Test)(std::string_view, std::string_view)>
void sql_text_test(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    sqlite3_result_int(ctx, Test(text_of(argv[0]), text_of(argv[1])) ? 1 : 0);
}

// qv_register_line_may_match(walk, entry, debit, credit, amount), called
// for each line of one walk of an account's lines in entry order (`walk` a
// number no other walk on the thread was given): 1 when the line's entry is
// the line before it's (an entry of more than one line on the account), or
// when `amount` is not NULL and the debit or credit (NULL: 0) is within half
// a cent of it (the register's own test, on the amounts as it reads them);
// else 0. Every line of the walk must reach it (it remembers the last
// entry), so it is the walk's only condition.
void sql_line_may_match(sqlite3_context* ctx, int, sqlite3_value** argv) {
    thread_local std::int64_t walk = -1, previous = 0;
    const std::int64_t this_walk = sqlite3_value_int64(argv[0]), entry = sqlite3_value_int64(argv[1]);
    if (this_walk != walk) {
        walk = this_walk;
        previous = entry - 1;  // never an id met
    }
    const bool second = entry == previous;
    previous = entry;
    bool near = false;
    if (sqlite3_value_type(argv[4]) != SQLITE_NULL) {
        const double amount = sqlite3_value_double(argv[4]);
        near = std::abs(sqlite3_value_double(argv[3]) - amount) < 0.005 ||
               std::abs(sqlite3_value_double(argv[2]) - amount) < 0.005;
    }
    sqlite3_result_int(ctx, second || near ? 1 : 0);
}

// qv_register_amount_may_lead(walk, want, key, asc, counted), called for
// each line of one walk (`walk` as above): 1 when `counted` and `key` is
// among the `want` best of the counted keys met so far in the walk (the
// largest, or with `asc` the smallest; one equal to the worst of those
// too), else 0. Every line the walk holds is counted once, so each line
// whose key is as good as the want-th best of them all comes out, and few
// others (some hundreds over a walk of 100,000 in no order).
void sql_amount_may_lead(sqlite3_context* ctx, int, sqlite3_value** argv) {
    thread_local std::int64_t walk = -1;
    thread_local std::vector<double> best;  // a heap, its worst on top
    const std::int64_t this_walk = sqlite3_value_int64(argv[0]);
    const auto want = static_cast<std::size_t>(std::max<sqlite3_int64>(sqlite3_value_int64(argv[1]), 1));
    const bool asc = sqlite3_value_int64(argv[3]) != 0;
    if (this_walk != walk) {
        walk = this_walk;
        best.clear();
    }
    if (sqlite3_value_int64(argv[4]) == 0) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const double key = sqlite3_value_double(argv[2]);
    // The heap's order: the worst key first (the largest kept when asc).
    const auto worse_last = [asc](double a, double b) { return asc ? a < b : b < a; };
    if (best.size() >= want && (asc ? key > best.front() : key < best.front())) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    best.push_back(key);
    std::push_heap(best.begin(), best.end(), worse_last);
    if (best.size() > want) {
        std::pop_heap(best.begin(), best.end(), worse_last);
        best.pop_back();
    }
    sqlite3_result_int(ctx, 1);
}

// The functions on the connection, registered once (a second registration
// would make SQLite prepare every cached statement again).
bool ensure_text_tests(db::Connection& conn) {
    if (conn.query_row("SELECT qv_register_may_hold('', '') + qv_register_may_cross('', '') + "
                       "qv_register_line_may_match(0, 0, 0, 0, NULL) + qv_register_amount_may_lead(0, 1, 0, 0, 0)",
                       [](db::Stmt& s) { return s.get_int64(0); }))
        return true;
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    return sqlite3_create_function_v2(conn.raw(), "qv_register_may_hold", 2, flags, nullptr,
                                      sql_text_test<register_text_lowered_may_hold>, nullptr, nullptr,
                                      nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(conn.raw(), "qv_register_may_cross", 2, flags, nullptr,
                                      sql_text_test<register_part_may_match>, nullptr, nullptr, nullptr) == SQLITE_OK &&
           // Not deterministic: it remembers the line before.
           sqlite3_create_function_v2(conn.raw(), "qv_register_line_may_match", 5, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                                      nullptr, sql_line_may_match, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_create_function_v2(conn.raw(), "qv_register_amount_may_lead", 5, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                                      nullptr, sql_amount_may_lead, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// "qv_register_may_hold(a, ?4) OR ..." over `columns`: texts a searched text
// is taken a part of (?4 the needle's first run).
std::string any_may_hold(std::initializer_list<std::string_view> columns) {
    std::string out;
    for (const auto c : columns) out += fmt::format("{}qv_register_may_hold({}, ?4)", out.empty() ? "" : " OR ", c);
    return out;
}
// "qv_register_may_cross(a, ?5) OR ..." over `columns`: texts searched
// whole (?5 the needle).
std::string any_may_cross(std::initializer_list<std::string_view> columns) {
    std::string out;
    for (const auto c : columns) out += fmt::format("{}qv_register_may_cross({}, ?5)", out.empty() ? "" : " OR ", c);
    return out;
}

}  // namespace

namespace {

// `text` lowered into `out` when it is ASCII but for general punctuation
// (U+2000-U+206F: dashes, quotes, spaces, each written in UTF-8 as E2 80 xx
// or E2 81 80-AF), none of which has a small letter: its ASCII capitals
// lowered, the rest kept as it is, as the full mapping gives it. False
// (`out` then undefined) for any other text.
bool lowered_ascii_and_punctuation(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(util::ascii_lower(text[i]));
            continue;
        }
        if (c != 0xE2 || i + 2 >= text.size()) return false;
        const auto second = static_cast<unsigned char>(text[i + 1]), third = static_cast<unsigned char>(text[i + 2]);
        if ((second != 0x80 && second != 0x81) || (third & 0xC0) != 0x80 || (second == 0x81 && third > 0xAF))
            return false;
        out.append(text.substr(i, 3));
        i += 2;
    }
    return true;
}

}  // namespace

bool register_text_lowered_alone(std::string_view text, std::string& out) {
    if (all_ascii(text)) {
        out.assign(text);
        for (char& c : out) c = util::ascii_lower(c);
        return true;
    }
    // A register entry's description ("Check #12 \u2014 Vendor") without
    // the trip through UTF-16.
    if (lowered_ascii_and_punctuation(text, out)) return true;
    if (text.find("\xCE\xA3") != std::string_view::npos) return false;  // U+03A3
    out = util::unicode_lower(text);
    return true;
}

namespace {

// The entries whose split's category ("Split (N accounts)", lowered: the
// other lines N, more than one) may hold `piece`: every register or
// bank-feed entry for a piece of "split" or "accounts)", those of more than
// N lines for a number N (after "(" or not: a count holding its digits is
// at least their value); none for any other piece.
struct SplitRule {
    bool any = false;              // some entries
    std::int64_t more_than = -1;   // lines, or -1: every register or bank-feed entry
};
SplitRule split_may_hold(std::string_view piece) {
    if (std::string_view("split").find(piece) != std::string_view::npos ||
        std::string_view("accounts)").find(piece) != std::string_view::npos)
        return SplitRule{true, -1};
    std::string_view digits = piece;
    if (digits.starts_with('(')) digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return SplitRule{true, std::stoll(std::string(digits))};
}

// split_may_hold's entries as SQL on `je`, or empty for none.
std::string split_may_hold_sql(const SplitRule& rule) {
    constexpr std::string_view kSplitKinds = "je.source_type IN ('bank_register', 'bank_transaction')";
    if (!rule.any) return {};
    if (rule.more_than < 0) return std::string(kSplitKinds);
    return fmt::format("({} AND (SELECT COUNT(*) FROM journal_entry_lines o WHERE o.journal_entry_id = je.id) > {})",
                       kSplitKinds, rule.more_than);
}

// The test of a kept text (lowered): register_text_lowered_may_hold of
// `piece` or, searched whole, register_part_may_match of `needle`, each
// text tested once a search.
class KeptTextTest {
public:
    KeptTextTest(const UnheldTexts& kept, std::string_view needle, std::string_view piece)
        : kept_(kept), needle_(needle), piece_(piece), known_(kept.texts(), 0) {}
    bool operator()(std::uint32_t ref) {
        const std::uint32_t text = ref / 2;
        const bool hold = (ref & 1) != 0;
        const std::uint8_t asked = hold ? 1 : 4;
        std::uint8_t& known = known_[text];
        if ((known & asked) == 0) {
            const std::string_view t = kept_.text(text);
            const bool yes = kept_.text_any[text] != 0 || (hold ? t.find(piece_) != std::string_view::npos
                                                                : register_lowered_part_may_match(t, needle_));
            known = static_cast<std::uint8_t>(known | asked | (yes ? asked * 2 : 0));
        }
        return (known & (asked * 2)) != 0;
    }

private:
    const UnheldTexts& kept_;
    std::string_view needle_, piece_;
    std::vector<std::uint8_t> known_;
};

// register_unheld_search_entries' entries from the kept texts (those after
// `after` through `last`), but for the other accounts' names.
std::vector<std::int64_t> kept_candidates(const UnheldTexts& kept, std::int64_t after, std::int64_t last,
                                          std::string_view needle, std::string_view first,
                                          std::optional<double> amount, const SplitRule& split) {
    std::vector<std::int64_t> out;
    KeptTextTest test(kept, needle, first);
    for (std::size_t k = kept.first_after(after); k < kept.size() && kept.ids[k] <= last; ++k) {
        const auto from = kept.line_at[k], to = kept.line_at[k + 1];
        bool may = to - from > 1;
        if (!may && amount)
            for (auto i = from; i < to && !may; ++i)
                may = std::abs(kept.credit[i] - *amount) < 0.005 || std::abs(kept.debit[i] - *amount) < 0.005;
        if (!may && split.any && kept.split_kind[k])
            may = split.more_than < 0 || static_cast<std::int64_t>(kept.split_lines[k]) > split.more_than;
        for (auto i = kept.text_at[k]; i < kept.text_at[k + 1] && !may; ++i) may = test(kept.text_ref[i]);
        if (may) out.push_back(kept.ids[k]);
    }
    return out;
}

// Adds the entry ids `st` gives (its first column) to `out`, then sorts
// `out` and drops repeats; fails with the statement's error.
Status add_entry_ids(db::Stmt& st, std::vector<std::int64_t>& out) {
    for (;;) {
        auto has = st.step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        out.push_back(st.get_int64(0));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return {};
}

}  // namespace

bool register_lowered_part_may_match(std::string_view lowered, std::string_view needle) {
    if (lowered.find(needle) != std::string_view::npos) return true;
    for (auto i = needle.find(' '); i != std::string_view::npos; i = needle.find(' ', i + 1))
        if (lowered.ends_with(needle.substr(0, i))) return true;
    return false;
}

bool register_part_may_match(std::string_view text, std::string_view needle) {
    thread_local std::string lowered;
    if (!register_text_lowered_alone(text, lowered)) return true;
    return register_lowered_part_may_match(lowered, needle);
}

Result<std::optional<std::vector<UnheldAmountLine>>> register_unheld_amount_top(db::Connection& conn,
                                                                                 std::int64_t ledger,
                                                                                 std::int64_t after, bool payment,
                                                                                 bool asc, std::int64_t want) {
    using Top = std::optional<std::vector<UnheldAmountLine>>;
    if (want <= 0 || !ensure_text_tests(conn)) return Top{};
    static std::atomic<std::int64_t> walks{0};
    // The drafts are few (most books have none): a line is told to be one
    // of theirs only when there are some.
    auto drafts = conn.query_row("SELECT EXISTS (SELECT 1 FROM journal_entries WHERE is_posted IS NOT 1)",
                                 [](db::Stmt& s) { return s.get_int64(0) != 0; });
    if (!drafts) return fail(AppError::from_sqlite(drafts.error()));
    const std::string_view counted =
        *drafts ? "jel.journal_entry_id NOT IN (SELECT id FROM journal_entries WHERE is_posted IS NOT 1)" : "1";
    // The function is the walk's only condition on the lines (a draft's
    // line reaches it uncounted); an entry is looked up for the lines it
    // lets through only (each such line comes out, its entry or none).
    auto st = conn.prepare(fmt::format(
        "SELECT je.entry_date, jel.journal_entry_id, jel.id, COALESCE(jel.debit_amount, 0), "
        "COALESCE(jel.credit_amount, 0), je.id IS NULL FROM journal_entry_lines jel INDEXED BY "
        "qv_perf_journal_lines_account_order LEFT JOIN journal_entries je ON je.id = jel.journal_entry_id WHERE jel.account_id = ?1 AND "
        "jel.journal_entry_id > ?2 AND (jel.credit_amount IS NULL OR jel.credit_amount IS NOT NULL) AND "
        "qv_register_amount_may_lead(?3, ?4, COALESCE(jel.{}_amount, 0), ?5, {})",
        payment ? "credit" : "debit", counted));
    if (!st) return Top{};  // the index is not in the file
    if (auto b = st->bind_all(ledger, after, ++walks, want, asc); !b) return fail(AppError::from_sqlite(b.error()));
    std::vector<UnheldAmountLine> out;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        if (st->get_int64(5) != 0) return Top{};  // a line of no entry
        out.push_back(UnheldAmountLine{st->get_text(0), st->get_int64(1), st->get_int64(2), st->get_double(3),
                                       st->get_double(4)});
    }
    // Fewer than the page: every unheld line is read.
    if (static_cast<std::int64_t>(out.size()) < want) return Top{};
    const auto key = [payment](const UnheldAmountLine& l) { return payment ? l.credit : l.debit; };
    std::vector<double> keys;
    keys.reserve(out.size());
    for (const auto& l : out) keys.push_back(key(l));
    const auto nth = keys.begin() + (want - 1);
    std::nth_element(keys.begin(), nth, keys.end(), [asc](double a, double b) { return asc ? a < b : b < a; });
    const double edge = *nth;
    std::erase_if(out, [&](const UnheldAmountLine& l) { return asc ? key(l) > edge : key(l) < edge; });
    return Top(std::move(out));
}

std::optional<std::vector<KeptAmountLine>> register_kept_amount_top(const UnheldTexts& kept, std::int64_t after,
                                                                    bool payment, bool asc, std::int64_t want) {
    const std::size_t from = kept.first_after(after);
    const auto key = [&](std::uint32_t i) { return payment ? kept.credit[i] : kept.debit[i]; };
    std::vector<double> keys;
    for (std::size_t k = from; k < kept.size(); ++k) {
        if (kept.day[k] == UnheldTexts::kOddDay) return std::nullopt;
        for (auto i = kept.line_at[k]; i < kept.line_at[k + 1]; ++i) keys.push_back(key(i));
    }
    if (want <= 0 || static_cast<std::int64_t>(keys.size()) < want) return std::nullopt;
    const auto nth = keys.begin() + (want - 1);
    std::nth_element(keys.begin(), nth, keys.end(), [asc](double a, double b) { return asc ? a < b : b < a; });
    const double edge = *nth;
    std::vector<KeptAmountLine> out;
    for (std::size_t k = from; k < kept.size(); ++k)
        for (auto i = kept.line_at[k]; i < kept.line_at[k + 1]; ++i)
            if (asc ? key(i) <= edge : key(i) >= edge)
                out.push_back(KeptAmountLine{kept.day[k], kept.ids[k], kept.line_id[i], kept.debit[i], kept.credit[i]});
    return out;
}

std::string register_unheld_piece(std::string_view needle) {
    std::string_view longest;
    for (std::size_t at = 0; at <= needle.size();) {
        const std::size_t end = std::min(needle.find(' ', at), needle.size());
        if (end - at > longest.size()) longest = needle.substr(at, end - at);
        at = end + 1;
    }
    return std::string(longest);
}

bool register_text_lowered_may_hold(std::string_view text, std::string_view piece) {
    if (all_ascii(text)) return all_ascii(piece) && ascii_holds(text, piece);
    if (text.find("\xCE\xA3") != std::string_view::npos) return true;  // U+03A3
    return util::unicode_lower(text).find(piece) != std::string::npos;
}

Result<std::optional<std::vector<std::int64_t>>> register_unheld_search_entries(db::Connection& conn,
                                                                                std::int64_t ledger,
                                                                                std::int64_t after, std::int64_t last,
                                                                                std::string_view needle,
                                                                                std::optional<double> amount,
                                                                                const UnheldTexts* kept) {
    using Entries = std::optional<std::vector<std::int64_t>>;
    // The needle's first run: every part a match starts in holds it (whole,
    // or up to the needle's first space).
    const std::string first(needle.substr(0, std::min(needle.find(' '), needle.size())));
    if (first.empty() || !ensure_text_tests(conn)) return Entries{};
    // The other accounts whose names (a category, searched whole) may match.
    auto named = conn.query_all("SELECT id FROM accounts WHERE id <> ?1 AND qv_register_may_cross(name, ?2)",
                                [](db::Stmt& s) { return s.get_int64(0); }, ledger, std::string(needle));
    if (!named) return Entries{};
    const SplitRule split = split_may_hold(first);
    // A category is the name of one of the entry's other lines' accounts.
    std::string named_lines;
    if (!named->empty()) {
        std::string ids;
        for (const auto id : *named) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
        named_lines = fmt::format(
            "SELECT journal_entry_id FROM journal_entry_lines INDEXED BY qv_perf_journal_lines_account_order WHERE "
            "account_id IN ({}) AND journal_entry_id > ?2 AND journal_entry_id <= ?3 AND (credit_amount IS NULL OR "
            "credit_amount IS NOT NULL)",
            ids);
    }
    if (kept && kept->ledger == ledger && kept->after <= after) {
        std::vector<std::int64_t> out = kept_candidates(*kept, after, last, needle, first, amount, split);
        if (!named_lines.empty()) {
            auto st = conn.prepare(named_lines);
            if (!st) return Entries{};  // the index is not in the file
            if (auto b = st->bind_all(ledger, after, last); !b) return fail(AppError::from_sqlite(b.error()));
            if (auto s = add_entry_ids(*st, out); !s) return fail(s.error());
        }
        return Entries(std::move(out));
    }
    // ?1 the account, ?2 and ?3 the entries' ids, ?4 the needle's first run,
    // ?5 the needle. The entries' own texts, each of a table read only for
    // the entries of its kind (a payment's reference...). A description is
    // searched whole but when parts are taken of it (a register entry's
    // without its details' type, a paycheck's); either way a description
    // that may be where a match starts holds the needle's first run, so
    // that one test of it (qv_register_may_hold) is all most entries cost.
    std::string own =
        "(qv_register_may_hold(je.description, ?4) AND CASE WHEN instr(je.description, 'Paycheck #') > 0 OR "
        "(je.source_type = 'bank_register' AND NOT EXISTS (SELECT 1 FROM bank_register_details dt WHERE "
        "dt.journal_entry_id = je.id AND dt.entry_type IS NOT NULL)) THEN 1 ELSE " +
        any_may_cross({"je.description"}) + " END)";
    own += " OR (je.vendor_id IS NOT NULL AND EXISTS (SELECT 1 FROM vendors v WHERE v.id = je.vendor_id AND (" +
           any_may_cross({"v.company_name"}) + ")))";
    // A customer's name is trimmed, or its first and last names joined.
    own += " OR (je.customer_id IS NOT NULL AND EXISTS (SELECT 1 FROM customers c WHERE c.id = je.customer_id AND (" +
           any_may_hold({"c.company_name", "c.first_name", "c.last_name"}) + ")))";
    // The kinds whose own rows hold texts, told apart by one test of most
    // entries' kind.
    std::string kinds = "(je.source_type = 'bill_payment' AND EXISTS (SELECT 1 FROM bill_payments bp WHERE bp.id = "
                        "je.source_id AND (" + any_may_cross({"bp.reference_number"}) + ")))";
    kinds += " OR (je.source_type = 'payment' AND EXISTS (SELECT 1 FROM payments p WHERE p.id = je.source_id AND (" +
             any_may_cross({"p.reference_number"}) + ")))";
    kinds += " OR (je.source_type = 'vendor_payment' AND EXISTS (SELECT 1 FROM vendor_payments vp WHERE "
             "vp.journal_entry_id = je.id AND (" + any_may_cross({"vp.check_number"}) + ")))";
    // A pay run's line shows its own description (an entry with more than
    // one line on the account too: those are the next part's), a paycheck's
    // in parts.
    kinds += " OR (je.source_type IN ('payroll', 'paycheck_void', 'payroll_void') AND EXISTS (SELECT 1 FROM "
             "journal_entry_lines l WHERE l.journal_entry_id = je.id AND l.account_id = ?1 AND ((instr(l.description, "
             "'Paycheck #') > 0 AND " + any_may_hold({"l.description"}) + ") OR " + any_may_cross({"l.description"}) +
             ")))";
    own += " OR (je.source_type IN ('bill_payment', 'payment', 'vendor_payment', 'payroll', 'paycheck_void', "
           "'payroll_void') AND (" + kinds + "))";
    if (const auto sql = split_may_hold_sql(split); !sql.empty()) own += " OR " + sql;
    std::vector<std::int64_t> out;
    // The account's lines from the index that holds their amounts alone, in
    // entry order (each reaching the test, which remembers the entry before):
    // the entries of more than one, and those near the amount. Only those
    // come out of SQLite.
    {
        static std::atomic<std::int64_t> walks{0};
        auto st = conn.prepare(
            "SELECT journal_entry_id FROM journal_entry_lines INDEXED BY qv_perf_journal_lines_account_order WHERE "
            "account_id = ?1 AND journal_entry_id > ?2 AND journal_entry_id <= ?3 AND (credit_amount IS NULL OR "
            "credit_amount IS NOT NULL) AND qv_register_line_may_match(?4, journal_entry_id, debit_amount, "
            "credit_amount, ?5) ORDER BY account_id, journal_entry_id, line_order, id");
        if (!st) return Entries{};  // the index is not in the file
        if (auto b = st->bind_all(ledger, after, last, ++walks, amount); !b)
            return fail(AppError::from_sqlite(b.error()));
        for (;;) {
            auto has = st->step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            if (!*has) break;
            const std::int64_t entry = st->get_int64(0);
            if (out.empty() || out.back() != entry) out.push_back(entry);
        }
    }
    std::string sql = fmt::format(
        "SELECT je.id FROM journal_entries je WHERE je.id > ?2 AND je.id <= ?3 AND je.is_posted = 1 AND ({}) "
        // A register entry's details (read in one walk of their own).
        "UNION ALL SELECT d.journal_entry_id FROM bank_register_details d WHERE d.journal_entry_id > ?2 AND "
        "d.journal_entry_id <= ?3 AND ({})",
        own, any_may_cross({"d.payee", "d.memo", "d.check_number"}));
    if (!named_lines.empty()) sql += " UNION ALL " + named_lines;
    auto st = conn.prepare(sql);
    if (!st) return Entries{};  // the index is not in the file
    if (auto b = st->bind_all(ledger, after, last, first, std::string(needle)); !b)
        return fail(AppError::from_sqlite(b.error()));
    if (auto s = add_entry_ids(*st, out); !s) return fail(s.error());
    return Entries(std::move(out));
}

}  // namespace qv::banking
