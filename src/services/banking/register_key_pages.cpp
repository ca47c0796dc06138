#include "services/banking/register_key_pages.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "db/register_keys.hpp"
#include "repositories/banking/register_window.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_query.hpp"
#include "services/banking/register_rows.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"
#include "util/text.hpp"
#include "util/utf8.hpp"

namespace qv::banking {

namespace {

// A line of the page, in the page's order.
struct KeyedLine {
    std::int64_t line_id = 0;
    std::string date;
    std::int64_t entry_id = 0;
    // What the line's day adds up to through it (its kept day_cents and
    // day_rest), when it was read with the line; else it is looked up.
    std::optional<RegisterRunning> day_sums = std::nullopt;
};

// A column order's kept key and the index that holds it.
struct KeyColumn {
    std::string_view column;
    std::string_view index;
    bool text = false;
    bool amount = false;  // held in cents (db::register_amount_key)
    // The column of the text's number that the index holds in its place,
    // or empty when the index holds the key itself.
    std::string_view word = {};
};

std::optional<KeyColumn> key_column(std::string_view sort) {
    if (sort == "num") return KeyColumn{"num_key", db::kRegisterByNum, false, false, {}};
    if (sort == "payee") return KeyColumn{"payee_key", db::kRegisterByPayee, true, false, {}};
    if (sort == "memo") return KeyColumn{"memo_key", db::kRegisterByMemo, true, false, "memo_word"};
    if (sort == "category") return KeyColumn{"category_key", db::kRegisterByCategory, true, false, "category_word"};
    if (sort == "payment") return KeyColumn{"credit", db::kRegisterByPayment, false, true, {}};
    if (sort == "deposit") return KeyColumn{"debit", db::kRegisterByDeposit, false, true, {}};
    return std::nullopt;
}

// Among lines of one key the register's own order, newest first, as the
// whole register's stable sort keeps them.
constexpr std::string_view kNewestFirst = "day DESC, entry_id DESC, line_id DESC";

// The columns of a held line HeldSearch reads, in this order.
constexpr std::string_view kSearchedColumns =
    "search_reference, payee_key, memo_word, category_word, search_rest, search_whole, debit, credit";

// The search's test on held lines: the needle in a line's lowered search
// text, byte for byte (its parts joined as register_search_from_parts joins
// them, the memo's and the category's texts read by their numbers, each
// once), or the amount within half a cent of its payment or deposit (held
// in cents: a whole count over 100 is the amount the books hold, to the
// bit).
class HeldSearch {
public:
    HeldSearch(db::Connection& conn, std::string needle, std::optional<double> amount)
        : conn_(conn), needle_(std::move(needle)), amount_(amount) {}

    // The line whose kSearchedColumns are the row's from column `first` on.
    Result<bool> matches(const db::Stmt& st, int first) {
        if (amount_) {
            const double debit = st.get_double(first + 6), credit = st.get_double(first + 7);
            if (std::abs(credit / 100.0 - *amount_) < 0.005 || std::abs(debit / 100.0 - *amount_) < 0.005)
                return true;
        }
        if (!st.is_null(first + 5)) return st.text_view(first + 5).find(needle_) != std::string_view::npos;
        auto memo = word(st.get_int64(first + 2));
        if (!memo) return fail(memo.error());
        auto category = word(st.get_int64(first + 3));
        if (!category) return fail(category.error());
        const std::string_view rest = st.is_null(first + 4) ? *memo : st.text_view(first + 4);
        joined_.clear();
        for (const std::string_view part : {st.text_view(first), st.text_view(first + 1), *memo, *category, rest}) {
            if (part.empty()) continue;
            if (!joined_.empty()) joined_ += ' ';
            joined_ += part;
        }
        return joined_.find(needle_) != std::string::npos;
    }

    // The memo or category text numbered `id`, read once.
    Result<std::string_view> word(std::int64_t id) {
        if (const auto at = words_.find(id); at != words_.end()) return std::string_view(at->second);
        if (!read_word_) {
            auto st = conn_.prepare(fmt::format("SELECT word FROM {} WHERE id = ?1", db::kRegisterWords));
            if (!st) return fail(AppError::from_sqlite(st.error()));
            read_word_.emplace(std::move(*st));
        }
        read_word_->reset();
        if (auto b = read_word_->bind_all(id); !b) return fail(AppError::from_sqlite(b.error()));
        auto has = read_word_->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return fail(AppError::database("The register's kept text is missing: " + std::to_string(id)));
        return std::string_view(words_.emplace(id, read_word_->get_text(0)).first->second);
    }

private:
    db::Connection& conn_;
    std::string needle_;
    std::optional<double> amount_;
    std::optional<db::Stmt> read_word_;
    std::unordered_map<std::int64_t, std::string> words_;  // node-based: a text's view lasts the search
    std::string joined_;
};

// Of a statement whose rows are (line id, day, entry id) then the
// kSearchedColumns, the rows `search` matches, in the statement's order:
// `take` of them (-1 all) after the first `skip`. Stops once the page is
// full.
Status take_matching_rows(db::Stmt& st, HeldSearch& search, std::int64_t take, std::int64_t skip,
                          std::vector<KeyedLine>& out) {
    while (take != 0) {
        auto has = st.step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return {};
        auto match = search.matches(st, 3);
        if (!match) return fail(match.error());
        if (!*match) continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        out.push_back(KeyedLine{st.get_int64(0), db::register_day_text(st.get_int64(1)), st.get_int64(2)});
        if (take > 0) --take;
    }
    return {};
}

// True when a line whose memo or category is `word` may hold `needle`
// (not blank at either end) in that text or across one of its edges (a
// line's texts are joined by single spaces): the needle in the word; or,
// at one of the needle's spaces, the needle's part before it an end of the
// word, its part after it a start of the word, or the word whole between
// that space and a later one.
bool word_may_hold(std::string_view word, std::string_view needle) {
    if (word.empty()) return false;
    if (word.find(needle) != std::string_view::npos) return true;
    for (auto i = needle.find(' '); i != std::string_view::npos; i = needle.find(' ', i + 1)) {
        const std::string_view before = needle.substr(0, i), after = needle.substr(i + 1);
        if (before.empty() || after.empty()) return true;
        if (word.ends_with(before) || word.starts_with(after)) return true;
        for (auto j = needle.find(' ', i + 1); j != std::string_view::npos; j = needle.find(' ', j + 1))
            if (needle.substr(i + 1, j - i - 1) == word) return true;
    }
    return false;
}

// The numbers of the memo and category texts word_may_hold says may hold
// the needle, as an SQL list ("1, 4"); empty for none.
Result<std::string> words_holding(db::Connection& conn, std::string_view needle) {
    auto st = conn.prepare(fmt::format("SELECT id, word FROM {}", db::kRegisterWords));
    if (!st) return fail(AppError::from_sqlite(st.error()));
    std::string out;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return out;
        if (word_may_hold(st->text_view(1), needle))
            out += (out.empty() ? "" : ", ") + std::to_string(st->get_int64(0));
    }
}

// A From or To date as SQL text: the date read strictly and written again
// (digits and dashes only), so that nothing of the query's own text is in
// the SQL; none when it is no such date.
std::optional<std::string> date_literal(std::string_view text) {
    const auto d = dates::parse_civil_date(text);
    if (!d) return std::nullopt;
    return "'" + dates::format_civil_date(*d) + "'";
}

// A From or To date as the held lines' day, in SQL (a number).
std::optional<std::string> day_literal(std::string_view text) {
    const auto d = dates::parse_civil_date(text);
    if (!d) return std::nullopt;
    const auto day = db::register_day_number(dates::format_civil_date(*d));
    if (!day) return std::nullopt;
    return std::to_string(*day);
}

// A held line's day of its date text (as a held line's date is written).
std::int64_t day_of(const std::string& date) { return db::register_day_number(date).value_or(-1); }

// The query's days on a held line, as SQL after a condition: its date
// within From and To (text order, as the pass compares them).
// register_keys_answer has checked the dates.
// `day`: the column of the day (a name, or one qualified by its table's).
std::string days_sql(const models::RegisterQuery& q, std::string_view day = "day") {
    std::string out;
    if (const auto from = day_literal(q.from)) out += fmt::format(" AND {} >= {}", day, *from);
    if (const auto to = day_literal(q.to)) out += fmt::format(" AND {} <= {}", day, *to);
    return out;
}

// The query's Show kind on a held line, likewise.
std::string kind_sql(const models::RegisterQuery& q) {
    std::string out;
    if (q.show == "payments") out += " AND credit > 0";
    if (q.show == "deposits") out += " AND debit > 0";
    if (q.show == "checks") out += fmt::format(" AND (kinds & {}) <> 0", kRegisterKindCheck);
    if (q.show == "written") out += fmt::format(" AND (kinds & {}) <> 0", kRegisterKindWritten);
    if (q.show == "to_print") out += fmt::format(" AND (kinds & {}) <> 0", kRegisterKindToPrint);
    // Cleared is the reconciliations' now (no kept key holds it): at most
    // one reconciliation item holds a line.
    if (q.show == "uncleared")
        out += " AND NOT EXISTS (SELECT 1 FROM bank_reconciliation_items i JOIN bank_reconciliations r ON r.id = "
               "i.reconciliation_id WHERE i.journal_entry_line_id = line_id AND r.status = 'finalized')";
    return out;
}

// Both: what of a held line the query shows besides its search.
std::string shown_sql(const models::RegisterQuery& q) { return days_sql(q) + kind_sql(q); }

// Lines a searched page in the register's order reads in that order before
// it asks the full-text table (about 0.2 µs each).
constexpr int kWalkFirst = 20000;
// A needle the full-text table finds in this many held lines or more is
// looked for by that walk first when the walk costs less than its
// candidates read narrow (walk_first_pays; the walk stops at the page's
// last).
constexpr std::int64_t kCommonNeedle = 1000;

// A text as one quoted full-text string, its quotes doubled, so that no
// search text is read as a query's words.
std::string fts_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The needle's trigrams (of code points), each once, in order.
std::vector<std::string> needle_trigrams(std::string_view needle) {
    std::vector<std::size_t> starts;  // of each code point
    for (std::size_t i = 0; i < needle.size(); ++i)
        if ((static_cast<unsigned char>(needle[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(needle.size());
    std::vector<std::string> grams;
    for (std::size_t k = 0; k + 3 < starts.size(); ++k)
        grams.emplace_back(needle.substr(starts[k], starts[k + 3] - starts[k]));
    std::sort(grams.begin(), grams.end());
    grams.erase(std::unique(grams.begin(), grams.end()), grams.end());
    return grams;
}

// The lines holding every trigram of the needle, as a full-text query, when
// one can find them: three characters or more of well-formed text (a
// shorter one has no trigram). The table keeps no places, so these are the
// lines that may hold the needle (each line holding it among them), each
// still checked against its text.
std::optional<std::string> trigram_phrase(std::string_view needle) {
    if (util::utf8_error(needle)) return std::nullopt;
    if (util::count_code_points(needle) < 3) return std::nullopt;
    std::string out;
    for (const auto& g : needle_trigrams(needle)) out += (out.empty() ? "" : " AND ") + fts_string(g);
    return out;
}

// How many held lines a trigram is counted in, at most: past it the trigram
// is common, and lists so many lines that the phrase costs more than its
// rarest trigrams' lines checked one by one.
constexpr std::int64_t kTrigramCap = 4096;
// The needle's trigrams counted, at most (spread over the needle).
constexpr std::size_t kTrigramsCounted = 8;

// How many held lines the full-text query `match` finds, counted up to
// `bound`: its lines stepped through (about 55 ns each; a COUNT over a
// LIMIT takes half as much again).
Result<std::int64_t> count_text_lines(db::Connection& conn, const std::string& match, std::int64_t bound) {
    auto st = conn.prepare(fmt::format("SELECT 1 FROM {0} WHERE {0} MATCH ?1", db::kRegisterText));
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(match); !b) return fail(AppError::from_sqlite(b.error()));
    std::int64_t n = 0;
    while (n < bound) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        ++n;
    }
    return n;
}

// What the full-text table is asked for a needle's candidates: every line
// holding its rarest trigram (and its next rarest) when one is in fewer than
// kTrigramCap lines, else the whole phrase. Either holds every line the
// needle is in (a line holding the needle holds each of its trigrams); the
// phrase's every trigram is read in full, so a needle made of common
// trigrams with one rare one (a payee's name and its number) costs that
// rare one's lines instead of all of theirs. HeldSearch tells which match.
Result<std::optional<std::string>> candidate_match(db::Connection& conn, std::string_view needle) {
    using Match = std::optional<std::string>;
    auto phrase = trigram_phrase(needle);
    if (!phrase) return Match{};
    const std::vector<std::string> grams = needle_trigrams(needle);
    if (grams.size() < 2) return Match(std::move(*phrase));
    std::vector<std::string> counted;
    for (std::size_t k = 0; k < std::min(grams.size(), kTrigramsCounted); ++k)
        counted.push_back(grams[k * grams.size() / std::min(grams.size(), kTrigramsCounted)]);
    // Whether a trigram is in kTrigramCap lines or more is asked first (the
    // line at that place, skipping the ones before it: about half the cost
    // of counting them); only a rarer one's lines are counted.
    auto past_cap = conn.prepare(fmt::format("SELECT rowid FROM {0} WHERE {0} MATCH ?1 LIMIT 1 OFFSET {1}",
                                             db::kRegisterText, kTrigramCap - 1));
    if (!past_cap) return fail(AppError::from_sqlite(past_cap.error()));
    std::vector<std::pair<std::int64_t, std::string>> rare;
    for (const auto& g : counted) {
        past_cap->reset();
        const std::string one = fts_string(g);
        if (auto b = past_cap->bind_all(one); !b) return fail(AppError::from_sqlite(b.error()));
        auto common = past_cap->step();
        if (!common) return fail(AppError::from_sqlite(common.error()));
        if (*common) continue;
        auto n = count_text_lines(conn, one, kTrigramCap);
        if (!n) return fail(n.error());
        rare.emplace_back(*n, one);
    }
    if (rare.empty()) return Match(std::move(*phrase));
    std::sort(rare.begin(), rare.end());
    if (rare.size() == 1) return Match(rare[0].second);
    return Match(rare[0].second + " AND " + rare[1].second);
}

// A full-text candidate costs a lookup of its held line (about 4 µs), one
// held line tested in a walk of them all about 0.35 µs: a search whose
// candidates are more than this share of the account's lines walks them all.
constexpr std::int64_t kCandidatesPerWalkedLine = 12;  // a twelfth

// How many held lines of account `ledger` the full-text query `match` (of
// candidate_match) and the texts numbered `words` (words_holding) find,
// counted up to `bound` each.
Result<std::int64_t> count_candidates(db::Connection& conn, std::int64_t ledger, const std::string& match,
                                      const std::string& words, std::int64_t bound) {
    auto found = count_text_lines(conn, match, bound);
    if (!found) return fail(found.error());
    std::int64_t n = *found;
    if (words.empty()) return n;
    for (const auto& [index, column] : {std::pair{db::kRegisterByMemo, "memo_word"},
                                        std::pair{db::kRegisterByCategory, "category_word"}}) {
        auto more = conn.query_row(
            fmt::format("SELECT COUNT(*) FROM (SELECT 1 FROM {} INDEXED BY {} WHERE account_id = ?1 AND {} IN ({}) "
                        "LIMIT ?2)",
                        db::kRegisterLines, index, column, words),
            [](db::Stmt& st) { return st.get_int64(0); }, ledger, bound);
        if (!more) return fail(AppError::from_sqlite(more.error()));
        n += *more;
    }
    return n;
}

// The held lines a search may find (?1 the account, ?5 the amount or NULL,
// ?6 the full-text query of candidate_match), as (cand_day, cand_entry,
// cand_line) once each: those the full-text table finds (their entries
// from the journal, those entries' days from the kept days), those whose
// memo or category is one of the texts numbered `words` (words_holding;
// none when empty) and those whose payment or deposit is near the amount
// (an amount of a cent or more: a payment or deposit of 0 is in no index).
// HeldSearch then tells which do match.
std::string searched_candidates_sql(const std::string& words) {
    std::string out = fmt::format(
        "SELECT e.day AS cand_day, jel.journal_entry_id AS cand_entry, jel.id AS cand_line FROM {0} CROSS JOIN "
        "journal_entry_lines jel ON jel.id = {0}.rowid CROSS JOIN {4} e ON e.entry_id = jel.journal_entry_id WHERE "
        "{0} MATCH ?6 UNION SELECT day, entry_id, line_id FROM {1} INDEXED BY {2} WHERE account_id = ?1 AND credit "
        "<> 0 AND credit BETWEEN ?5 * 100 - 1 AND ?5 * 100 + 1 UNION SELECT day, entry_id, line_id FROM {1} "
        "INDEXED BY {3} WHERE account_id = ?1 AND debit <> 0 AND debit BETWEEN ?5 * 100 - 1 AND ?5 * 100 + 1",
        db::kRegisterText, db::kRegisterLines, db::kRegisterByPayment, db::kRegisterByDeposit, db::kRegisterEntries);
    if (!words.empty())
        for (const auto& [index, column] : {std::pair{db::kRegisterByMemo, "memo_word"},
                                            std::pair{db::kRegisterByCategory, "category_word"}})
            out += fmt::format(" UNION SELECT day, entry_id, line_id FROM {} INDEXED BY {} WHERE account_id = ?1 AND "
                               "{} IN ({})",
                               db::kRegisterLines, index, column, words);
    return out;
}

// searched_candidates_sql's candidates as a list that may name a line more
// than once (each source's own, not made distinct: the caller drops the
// repeats), the full-text table's of account ?1 only (the journal says
// whose a line is), each within the query's days (`q`). With `amount_key`
// (an amount order's kept column: "credit" or "debit") each also gives its
// key as a fourth column and, as a fifth, 1 when that is the journal's
// amount (the full-text table's: the kept key is register_amount_key of it,
// so no kept line is read for it) or 0 when it is the kept key (the
// amounts' indexes hold it; a memo's or category's line reads it).
std::string candidate_places_sql(const std::string& words, const models::RegisterQuery& q,
                                 std::string_view amount_key = {}) {
    const std::string days = days_sql(q);
    const bool keyed = !amount_key.empty();
    const std::string journal_key =
        keyed ? fmt::format(", COALESCE(jel.{}_amount, 0) AS cand_key, 1 AS cand_journal", amount_key) : std::string();
    const std::string kept_key = keyed ? fmt::format(", {}, 0", amount_key) : std::string();
    std::string out = fmt::format(
        "SELECT e.day AS cand_day, jel.journal_entry_id AS cand_entry, jel.id AS cand_line{7} FROM {0} CROSS JOIN "
        "journal_entry_lines jel ON jel.id = {0}.rowid CROSS JOIN {4} e ON e.entry_id = jel.journal_entry_id WHERE "
        "{0} MATCH ?6 AND jel.account_id = ?1{5} UNION ALL SELECT day, entry_id, line_id{8} FROM {1} INDEXED BY {2} "
        "WHERE account_id = ?1 AND credit <> 0 AND credit BETWEEN ?5 * 100 - 1 AND ?5 * 100 + 1{6} UNION ALL SELECT "
        "day, entry_id, line_id{8} FROM {1} INDEXED BY {3} WHERE account_id = ?1 AND debit <> 0 AND debit BETWEEN ?5 * "
        "100 - 1 AND ?5 * 100 + 1{6}",
        db::kRegisterText, db::kRegisterLines, db::kRegisterByPayment, db::kRegisterByDeposit, db::kRegisterEntries,
        days_sql(q, "e.day"), days, journal_key, kept_key);
    if (!words.empty())
        for (const auto& [index, column] : {std::pair{db::kRegisterByMemo, "memo_word"},
                                            std::pair{db::kRegisterByCategory, "category_word"}})
            out += fmt::format(" UNION ALL SELECT day, entry_id, line_id{} FROM {} INDEXED BY {} WHERE account_id = ?1 "
                               "AND {} IN ({}){}",
                               kept_key, db::kRegisterLines, index, column, words, days);
    return out;
}

using Key = std::variant<double, std::string>;

Key read_key(const db::Stmt& st, int col, bool text) {
    if (text) return std::string(st.text_view(col));
    return st.get_double(col);
}

Status bind_key(db::Stmt& st, int index, const Key& key) {
    auto r = std::visit([&](const auto& k) { return st.bind(index, k); }, key);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return {};
}

// Appends the rows (line id, date, entry id) of a stepped statement.
Status take_rows(db::Stmt& st, std::vector<KeyedLine>& out) {
    for (;;) {
        auto has = st.step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return {};
        out.push_back(KeyedLine{st.get_int64(0), db::register_day_text(st.get_int64(1)), st.get_int64(2)});
    }
}

// One statement's rows, its parameters bound in order.
template <class... A>
Status rows_of(db::Connection& conn, const std::string& sql, std::vector<KeyedLine>& out, const A&... args) {
    auto st = conn.prepare(sql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(args...); !b) return fail(AppError::from_sqlite(b.error()));
    return take_rows(*st, out);
}

// A part of a column order's index, ascending, with no search (`part`: SQL
// after a condition, the index's own condition among it): the index holds
// the keys ascending with each key's lines oldest first, so the lines are
// read key by key, each key's lines from its newest one; a key whose lines
// all lie before the page is only counted. Up to `limit` lines after `skip`
// of the part's; `skip` is left less the part's lines when it had no more.
Status ascending_part(db::Connection& conn, std::int64_t ledger, const KeyColumn& key, std::string_view part,
                      const models::RegisterQuery& q, std::int64_t limit, std::int64_t& skip,
                      std::vector<KeyedLine>& out) {
    // The keys are walked by the Show kind alone: a key's days are after it
    // in the index, so each key's count and group seek the query's range of
    // days there, where a walk by them would read the key's lines before
    // the range to find the next key with one in it.
    const std::string keys = fmt::format("FROM {} INDEXED BY {} WHERE account_id = ?1{}{}", db::kRegisterLines,
                                         key.index, part, kind_sql(q));
    const std::string from = keys + days_sql(q);
    auto first = conn.prepare(fmt::format("SELECT {0} {1} ORDER BY {0} LIMIT 1", key.column, keys));
    auto next = conn.prepare(fmt::format("SELECT {0} {1} AND {0} > ?2 ORDER BY {0} LIMIT 1", key.column, keys));
    auto count = conn.prepare(fmt::format("SELECT COUNT(*) {} AND {} = ?2", from, key.column));
    auto group = conn.prepare(fmt::format("SELECT line_id, day, entry_id {} AND {} = ?2 ORDER BY {} LIMIT ?3 OFFSET ?4",
                                          from, key.column, kNewestFirst));
    for (auto* st : {&first, &next, &count, &group})
        if (!*st) return fail(AppError::from_sqlite(st->error()));
    std::optional<Key> at;
    const auto step_key = [&](db::Stmt& st) -> Status {
        auto has = st.step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        at = *has ? std::optional<Key>(read_key(st, 0, key.text)) : std::nullopt;
        return {};
    };
    if (auto b = first->bind_all(ledger); !b) return fail(AppError::from_sqlite(b.error()));
    if (auto r = step_key(*first); !r) return r;
    auto need = limit;
    while (at && need > 0) {
        bool counted_out = false;
        if (skip > 0) {
            count->reset();
            if (auto b = count->bind(1, ledger); !b) return fail(AppError::from_sqlite(b.error()));
            if (auto r = bind_key(*count, 2, *at); !r) return r;
            auto has = count->step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            const std::int64_t n = *has ? count->get_int64(0) : 0;
            if (n <= skip) {
                skip -= n;
                counted_out = true;
            }
        }
        if (!counted_out) {
            group->reset();
            if (auto b = group->bind(1, ledger); !b) return fail(AppError::from_sqlite(b.error()));
            if (auto r = bind_key(*group, 2, *at); !r) return r;
            if (auto b = group->bind(3, need); !b) return fail(AppError::from_sqlite(b.error()));
            if (auto b = group->bind(4, skip); !b) return fail(AppError::from_sqlite(b.error()));
            const auto before = out.size();
            if (auto r = take_rows(*group, out); !r) return r;
            need -= static_cast<std::int64_t>(out.size() - before);
            skip = 0;
        }
        next->reset();
        if (auto b = next->bind(1, ledger); !b) return fail(AppError::from_sqlite(b.error()));
        if (auto r = bind_key(*next, 2, *at); !r) return r;
        if (auto r = step_key(*next); !r) return r;
    }
    return {};
}

// A column order whose index holds each line's text by its number, with no
// search, either way: the texts are walked in the page's order (those some
// line of the account of the Show kind holds), and each text's lines read
// from the index by its number, newest first; a text whose lines all lie
// before the page is only counted. Up to `limit` lines after `skip`.
Status word_order_part(db::Connection& conn, std::int64_t ledger, const KeyColumn& key,
                       const models::RegisterQuery& q, bool asc, std::int64_t limit, std::int64_t skip,
                       std::vector<KeyedLine>& out) {
    const std::string kinds = kind_sql(q);
    const std::string lines = fmt::format("FROM {} INDEXED BY {} WHERE account_id = ?1{} AND {} = ", db::kRegisterLines,
                                          key.index, kinds, key.word);
    const std::string held = fmt::format("EXISTS (SELECT 1 {}w.id)", lines);
    const std::string_view dir = asc ? "ASC" : "DESC";
    auto first = conn.prepare(
        fmt::format("SELECT id, word FROM {} w WHERE {} ORDER BY word {} LIMIT 1", db::kRegisterWords, held, dir));
    auto next = conn.prepare(fmt::format("SELECT id, word FROM {} w WHERE word {} ?2 AND {} ORDER BY word {} LIMIT 1",
                                         db::kRegisterWords, asc ? ">" : "<", held, dir));
    const std::string from = lines + "?2" + days_sql(q);
    auto count = conn.prepare(fmt::format("SELECT COUNT(*) {}", from));
    auto group = conn.prepare(
        fmt::format("SELECT line_id, day, entry_id {} ORDER BY {} LIMIT ?3 OFFSET ?4", from, kNewestFirst));
    for (auto* st : {&first, &next, &count, &group})
        if (!*st) return fail(AppError::from_sqlite(st->error()));
    std::optional<std::pair<std::int64_t, std::string>> at;
    const auto step_word = [&](db::Stmt& st) -> Status {
        auto has = st.step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        at.reset();
        if (*has) at.emplace(st.get_int64(0), std::string(st.text_view(1)));
        return {};
    };
    if (auto b = first->bind_all(ledger); !b) return fail(AppError::from_sqlite(b.error()));
    if (auto r = step_word(*first); !r) return r;
    auto need = limit;
    while (at && need != 0) {
        bool counted_out = false;
        if (skip > 0) {
            count->reset();
            if (auto b = count->bind_all(ledger, at->first); !b) return fail(AppError::from_sqlite(b.error()));
            auto has = count->step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            const std::int64_t n = *has ? count->get_int64(0) : 0;
            if (n <= skip) {
                skip -= n;
                counted_out = true;
            }
        }
        if (!counted_out) {
            group->reset();
            if (auto b = group->bind_all(ledger, at->first, need, skip); !b)
                return fail(AppError::from_sqlite(b.error()));
            const auto before = out.size();
            if (auto r = take_rows(*group, out); !r) return r;
            if (need > 0) need -= static_cast<std::int64_t>(out.size() - before);
            skip = 0;
        }
        next->reset();
        if (auto b = next->bind_all(ledger, at->second); !b) return fail(AppError::from_sqlite(b.error()));
        if (auto r = step_word(*next); !r) return r;
    }
    return {};
}

// The parts of a column order with no search, in the page's order, as SQL
// after a condition: the whole order from its index when that holds every
// line; else the keys below the blank one and above it, each from the
// order's index (which holds no blank key), and the blank key's lines,
// which are read from the table in the register's order (newest first, as
// the lines of one key are). A text has no key below the blank one.
struct OrderPart {
    std::string sql;
    bool indexed = false;
};

std::vector<OrderPart> order_parts(const KeyColumn& key, bool asc) {
    if (!db::register_order_leaves_blank(key.column)) return {OrderPart{"", true}};
    const std::string held = " AND " + db::register_order_held_sql(key.column);
    const std::string_view blank = db::register_order_blank(key.column);
    std::vector<OrderPart> out;
    if (!key.text) out.push_back({fmt::format("{} AND {} < {}", held, key.column, blank), true});
    out.push_back({fmt::format(" AND {} = {}", key.column, blank), false});
    out.push_back({fmt::format("{} AND {} > {}", held, key.column, blank), true});
    if (!asc) std::reverse(out.begin(), out.end());
    return out;
}

// A page in a column order with no search: each part of the order in turn
// until the page is full (`limit` lines, -1 for every one, after `skip`).
// A part read by one statement is counted only when the page starts past
// it (it gave no line).
Status column_order_page(db::Connection& conn, std::int64_t ledger, const KeyColumn& key,
                         const models::RegisterQuery& q, std::int64_t limit, std::int64_t skip,
                         std::vector<KeyedLine>& out) {
    const bool asc = q.dir == "asc";
    const std::string shown = shown_sql(q);
    const std::string order = fmt::format("{} {}, {}", key.column, asc ? "ASC" : "DESC", kNewestFirst);
    std::int64_t need = limit;
    for (const auto& part : order_parts(key, asc)) {
        if (need == 0) break;
        const std::size_t before = out.size();
        if (part.indexed && !key.word.empty()) {
            if (auto r = word_order_part(conn, ledger, key, q, asc, need, skip, out); !r) return r;
        } else if (part.indexed && asc && need > 0) {
            if (auto r = ascending_part(conn, ledger, key, part.sql, q, need, skip, out); !r) return r;
        } else {
            // The blank key's lines by the table's own order (the register's);
            // a part of the index read from its end, or sorted (every line
            // ascending).
            const std::string from =
                part.indexed ? fmt::format("FROM {} INDEXED BY {} WHERE account_id = ?1{}{}", db::kRegisterLines,
                                           key.index, part.sql, shown)
                             : fmt::format("FROM {} WHERE account_id = ?1{}{}", db::kRegisterLines, part.sql, shown);
            if (auto r = rows_of(conn,
                                 fmt::format("SELECT line_id, day, entry_id {} ORDER BY {} LIMIT ?2 OFFSET ?3", from,
                                             part.indexed ? order : std::string(kNewestFirst)),
                                 out, ledger, need, skip);
                !r)
                return r;
            if (out.size() > before) {
                skip = 0;
            } else if (skip > 0) {
                auto n = conn.query_row(fmt::format("SELECT COUNT(*) {}", from),
                                        [](db::Stmt& st) { return st.get_int64(0); }, ledger);
                if (!n) return fail(AppError::from_sqlite(n.error()));
                skip -= std::min(*n, skip);
            }
        }
        if (need > 0) need -= static_cast<std::int64_t>(out.size() - before);
    }
    return {};
}

// The held lines of account ?1 a search reads, as SQL after "FROM": every
// held line the query shows, for no search or when a search can't narrow
// them; else its candidates (searched_candidates_sql, with its parameters:
// `match` is ?6, `amount` ?5), each still to be tested by HeldSearch.
// `candidates`: how many the full-text table and the texts find, counted
// up to the larger of kCommonNeedle and a twelfth of the account's lines.
// `words`: the texts' numbers (words_holding) the candidates are read by.
struct SearchedFrom {
    std::string sql;
    std::string needle;
    std::optional<double> amount;
    std::optional<std::string> match;
    std::string words;
    std::int64_t candidates = 0;
    std::int64_t lines = 0;  // the account's held lines, when a needle was counted
};

Result<SearchedFrom> searched_from(db::Connection& conn, std::int64_t ledger, const models::RegisterQuery& q) {
    SearchedFrom out;
    out.needle = register_search_needle(q);
    const std::string shown = shown_sql(q);
    out.sql = fmt::format("{} WHERE account_id = ?1{}", db::kRegisterLines, shown);
    if (out.needle.empty()) return out;
    out.amount = register_search_amount(out.needle);
    auto match = candidate_match(conn, out.needle);
    if (!match) return fail(match.error());
    out.match = std::move(*match);
    // An amount under a cent matches the lines whose payment or deposit is
    // 0, which no index holds: every held line is tested.
    if (out.amount && *out.amount < 0.01) out.match.reset();
    if (!out.match) return out;
    auto words = words_holding(conn, out.needle);
    if (!words) return fail(words.error());
    out.words = *words;
    auto lines = repo::register_line_count(conn, ledger);
    if (!lines) return fail(AppError::from_sqlite(lines.error()));
    out.lines = *lines;
    const std::int64_t many = std::max<std::int64_t>(*lines / kCandidatesPerWalkedLine, 1);
    auto found = count_candidates(conn, ledger, *out.match, *words, std::max(many, kCommonNeedle));
    if (!found) return fail(found.error());
    out.candidates = *found;
    if (*found >= many) {
        out.match.reset();
        return out;
    }
    out.sql = fmt::format("(SELECT {0}.* FROM ({1}) CROSS JOIN {0} ON account_id = ?1 AND day = cand_day AND "
                          "entry_id = cand_entry AND line_id = cand_line WHERE account_id = ?1{2})",
                          db::kRegisterLines, searched_candidates_sql(*words), shown);
    return out;
}

// A statement on searched_from's lines, its parameters bound.
Result<db::Stmt> searched_statement(db::Connection& conn, std::int64_t ledger, const SearchedFrom& from,
                                    const std::string& sql) {
    auto st = conn.prepare(sql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    auto bound = from.match ? st->bind_all(ledger, nullptr, nullptr, nullptr, from.amount, *from.match)
                            : st->bind_all(ledger);
    if (!bound) return fail(AppError::from_sqlite(bound.error()));
    return std::move(*st);
}

// A searched page in a column order: every match of the statement's rows
// (in any order; the key's column after the kSearchedColumns) with its key
// and place, put in the page's order (the key, then the register's order
// newest first: a whole order, no two lines alike), cut to `take` lines
// (-1 every one) after `skip`. Only the lines of the page are sorted into
// place and given their dates.
Status keyed_matches(db::Stmt& st, HeldSearch& search, const KeyColumn& key, bool asc, std::int64_t take,
                     std::int64_t skip, std::vector<KeyedLine>& out) {
    constexpr int kKeyColumn = 11;
    struct Found {
        Key key;
        std::int64_t day, entry_id, line_id;
    };
    std::vector<Found> found;
    for (;;) {
        auto has = st.step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        auto match = search.matches(st, 3);
        if (!match) return fail(match.error());
        if (!*match) continue;
        Key k;
        if (!key.word.empty()) {
            auto text = search.word(st.get_int64(kKeyColumn));
            if (!text) return fail(text.error());
            k = std::string(*text);
        } else {
            k = read_key(st, kKeyColumn, key.text);
        }
        found.push_back(Found{std::move(k), st.get_int64(1), st.get_int64(2), st.get_int64(0)});
    }
    const auto before = [asc](const Found& a, const Found& b) {
        if (a.key != b.key) return asc ? a.key < b.key : b.key < a.key;
        return std::tie(a.day, a.entry_id, a.line_id) > std::tie(b.day, b.entry_id, b.line_id);
    };
    const auto n = static_cast<std::int64_t>(found.size());
    const std::int64_t first = std::min(skip, n);
    const std::int64_t end = take < 0 ? n : std::min(n, first + take);
    std::partial_sort(found.begin(), found.begin() + end, found.end(), before);
    for (auto i = first; i < end; ++i) {
        const auto& f = found[static_cast<std::size_t>(i)];
        out.push_back(KeyedLine{f.line_id, db::register_day_text(f.day), f.entry_id});
    }
    return {};
}

// A search's candidate read narrow: its place and, in a column order, its
// key (a number, a payee's text, or a memo's or category's text as its rank
// among the candidates' texts).
struct Candidate {
    double key = 0.0;
    std::string text;
    std::int64_t day = 0, entry_id = 0, line_id = 0;
};

// The page among `candidates` (some of them named more than once), in the
// order `before` gives (a whole order: no two lines alike): put in that
// order a share at a time, and tested in it until the page (`take` lines,
// more than 0, after `skip`) is full. `test` reads a candidate's
// kSearchedColumns and its day sums (day_cents, day_rest) by its place (?1
// the account, then its day, entry and line), and gives no row for a line
// the query does not show; a candidate
// that does not match (a trigram's false hit, a text or an amount near the
// needle's) takes no place, before the page or on it.
template <class Before>
Status page_of_candidates(std::vector<Candidate>& candidates, const Before& before, db::Stmt& test,
                          std::int64_t ledger, HeldSearch& search, std::int64_t take, std::int64_t skip,
                          std::vector<KeyedLine>& out) {
    const std::size_t n = candidates.size();
    // A line named twice is alike in both: next to itself once in order.
    std::size_t share = static_cast<std::size_t>(skip + take) + 16;
    std::int64_t last_line = -1;
    for (std::size_t done = 0; done < n;) {
        const std::size_t end = std::min(n, done + share);
        std::partial_sort(candidates.begin() + static_cast<std::ptrdiff_t>(done),
                          candidates.begin() + static_cast<std::ptrdiff_t>(end), candidates.end(), before);
        for (; done < end; ++done) {
            const Candidate& c = candidates[done];
            if (c.line_id == last_line) continue;
            last_line = c.line_id;
            test.reset();
            if (auto b = test.bind_all(ledger, c.day, c.entry_id, c.line_id); !b)
                return fail(AppError::from_sqlite(b.error()));
            auto has = test.step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            if (!*has) continue;
            auto match = search.matches(test, 0);
            if (!match) return fail(match.error());
            if (!*match) continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            out.push_back(KeyedLine{c.line_id, db::register_day_text(c.day), c.entry_id,
                                    RegisterRunning{test.get_int64(8), test.get_double(9)}});
            if (--take == 0) return {};
        }
        share *= 2;
    }
    return {};
}

// A searched page with a full-text query (searched_from's `from.match`)
// from its candidates read narrow: their places (and, in a column order
// `key`, their keys) first, each line of the account within the query's
// days (and, in a column order, of its Show kind) once or more; then each
// read whole and tested in the page's order until the page (`take` lines,
// more than 0, after `skip`) is full. Costs a look-up or three a candidate
// (the journal's line, its entry's day, in a column order its kept key), and
// a read of its kept line for each one tested.
Status page_from_candidates(db::Connection& conn, std::int64_t ledger, const models::RegisterQuery& q,
                            const std::optional<KeyColumn>& key, const SearchedFrom& from, HeldSearch& search,
                            std::int64_t take, std::int64_t skip, std::vector<KeyedLine>& out) {
    // An amount order's key comes with the candidate's place (the journal's
    // amount, or the index's key); another column order's with the kept
    // line, which the Show kind is read from too. Else a candidate's kind is
    // read when it is tested.
    const bool amount_key = key && key->amount;
    const std::string places = candidate_places_sql(from.words, q, amount_key ? key->column : std::string_view());
    const bool joined = key && !amount_key;
    const std::string sql =
        amount_key ? fmt::format("SELECT cand_line, cand_day, cand_entry, cand_key, cand_journal FROM ({})", places)
        : key ? fmt::format("SELECT line_id, day, entry_id, {} FROM ({}) CROSS JOIN {} ON account_id = ?1 AND day = "
                          "cand_day AND entry_id = cand_entry AND line_id = cand_line WHERE account_id = ?1{}",
                          key->word.empty() ? key->column : key->word, places, db::kRegisterLines, kind_sql(q))
            : fmt::format("SELECT cand_line, cand_day, cand_entry FROM ({})", places);
    auto st = searched_statement(conn, ledger, from, sql);
    if (!st) return fail(st.error());
    std::vector<Candidate> candidates;
    candidates.reserve(static_cast<std::size_t>(std::max<std::int64_t>(from.candidates, 0)));
    std::vector<std::int64_t> word_ids;  // a memo's or category's text number, each candidate's
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        Candidate c;
        c.line_id = st->get_int64(0);
        c.day = st->get_int64(1);
        c.entry_id = st->get_int64(2);
        if (key && !key->word.empty()) word_ids.push_back(st->get_int64(3));
        else if (key && key->text) c.text = std::string(st->text_view(3));
        else if (amount_key) {
            const double k = st->get_double(3);
            c.key = st->get_int64(4) != 0 ? db::register_amount_key(k) : k;
        } else if (key) c.key = st->get_double(3);
        candidates.push_back(std::move(c));
    }
    if (key && !key->word.empty()) {
        // Each text's rank among the candidates' texts, in the texts' order.
        std::vector<std::int64_t> ids = word_ids;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        std::vector<std::pair<std::string_view, std::int64_t>> texts;
        texts.reserve(ids.size());
        for (const auto id : ids) {
            auto text = search.word(id);
            if (!text) return fail(text.error());
            texts.emplace_back(*text, id);
        }
        std::sort(texts.begin(), texts.end());
        std::unordered_map<std::int64_t, double> rank;
        rank.reserve(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) rank.emplace(texts[i].second, static_cast<double>(i));
        for (std::size_t i = 0; i < candidates.size(); ++i) candidates[i].key = rank.at(word_ids[i]);
    }
    auto test = conn.prepare(fmt::format("SELECT {}, day_cents, day_rest FROM {} WHERE account_id = ?1 AND day = ?2 "
                                         "AND entry_id = ?3 AND line_id = ?4{}",
                                         kSearchedColumns, db::kRegisterLines, joined ? std::string() : kind_sql(q)));
    if (!test) return fail(AppError::from_sqlite(test.error()));
    const bool asc = q.dir == "asc";
    if (key)
        return page_of_candidates(
            candidates,
            [asc](const Candidate& a, const Candidate& b) {
                if (a.key != b.key) return asc ? a.key < b.key : b.key < a.key;
                if (a.text != b.text) return asc ? a.text < b.text : b.text < a.text;
                return std::tie(a.day, a.entry_id, a.line_id) > std::tie(b.day, b.entry_id, b.line_id);
            },
            *test, ledger, search, take, skip, out);
    if (asc)
        return page_of_candidates(
            candidates,
            [](const Candidate& a, const Candidate& b) {
                return std::tie(a.day, a.entry_id, a.line_id) < std::tie(b.day, b.entry_id, b.line_id);
            },
            *test, ledger, search, take, skip, out);
    return page_of_candidates(
        candidates,
        [](const Candidate& a, const Candidate& b) {
            return std::tie(a.day, a.entry_id, a.line_id) > std::tie(b.day, b.entry_id, b.line_id);
        },
        *test, ledger, search, take, skip, out);
}

// A walk of a column order's index costs about 0.25 µs a line, a candidate
// read narrow by its id (its entry, its day, its kept key:
// page_from_candidates) about 2 µs: a searched
// page walks the order while it has walked fewer lines than
// kWalkedPerCandidate for each candidate that is not on the page, and
// kWalkedAnyway more whatever the candidates (some 0.25 ms); past that it
// reads every candidate.
constexpr std::int64_t kWalkedPerCandidate = 8;
constexpr std::int64_t kWalkedAnyway = 1000;
// A memo's or category's text met in a walk of its order (a seek for its
// lines), as lines walked.
constexpr std::int64_t kWalkedPerWord = 8;
// Each text of a memo or category order is counted before its lines are
// read, at about a third of a walk's cost a line; once one passes this many
// lines the walk is left for reading the candidates, so a count that finds
// it too many costs some 0.3 ms at most (reading 3,000 candidates narrow
// takes 6–7 ms). The parts of an order walked whole ahead of its blank key
// (an ascending page by payee, payment, deposit or check number) are only
// asked whether they pass the budget (at an eighth of a walk's cost a line,
// some 0.75 ms for 3,000 candidates' budget): such a part within it is
// walked whole, beside the budget of the parts before the blank key's. An
// amount's part ahead (every payment, or every deposit: most of the
// account's lines) is asked for this many lines at most, as a text is.
constexpr std::int64_t kCountedAhead = 4000;

// The ids of the held lines a search with a full-text query may find
// (searched_from's candidates): those the full-text table finds (of any
// account), and those of account `ledger` whose memo or category is one of
// from.words or whose payment or deposit is near the amount. Each once.
Result<std::unordered_set<std::int64_t>> candidate_ids(db::Connection& conn, std::int64_t ledger,
                                                       const SearchedFrom& from) {
    std::string sql = fmt::format(
        "SELECT rowid FROM {0} WHERE {0} MATCH ?3 UNION ALL SELECT line_id FROM {1} INDEXED BY {2} WHERE account_id "
        "= ?1 AND credit <> 0 AND credit BETWEEN ?2 * 100 - 1 AND ?2 * 100 + 1 UNION ALL SELECT line_id FROM {1} "
        "INDEXED BY {3} WHERE account_id = ?1 AND debit <> 0 AND debit BETWEEN ?2 * 100 - 1 AND ?2 * 100 + 1",
        db::kRegisterText, db::kRegisterLines, db::kRegisterByPayment, db::kRegisterByDeposit);
    if (!from.words.empty())
        for (const auto& [index, column] : {std::pair{db::kRegisterByMemo, "memo_word"},
                                            std::pair{db::kRegisterByCategory, "category_word"}})
            sql += fmt::format(" UNION ALL SELECT line_id FROM {} INDEXED BY {} WHERE account_id = ?1 AND {} IN ({})",
                               db::kRegisterLines, index, column, from.words);
    auto st = conn.prepare(sql);
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(ledger, from.amount, *from.match); !b) return fail(AppError::from_sqlite(b.error()));
    std::unordered_set<std::int64_t> out;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return out;
        out.insert(st->get_int64(0));
    }
}

// A searched page in a column order found by walking that order: its
// index read in the page's order (a memo or category order text by text,
// each text's lines newest first; another order key by key, each key's
// lines newest first), each line among the search's candidates tested
// against the search and the query's Show kind and days, until the page
// (`take` lines, more than 0, after `skip`) is full or no candidate is
// left. The lines of the blank key, which the order's index leaves out,
// are the candidates of the account no walk met: the order's other parts
// are walked whole before them, and those after them in the page's order
// are kept until they are placed.
class SearchedOrderWalk {
public:
    SearchedOrderWalk(db::Connection& conn, std::int64_t ledger, const KeyColumn& key, bool asc, HeldSearch& search,
                      std::int64_t take, std::int64_t skip, std::vector<KeyedLine>& out)
        : conn_(conn), ledger_(ledger), key_(key), asc_(asc), search_(search), take_(take), skip_(skip), out_(out) {}

    // True when the page is in `out`; false when the walk would go past
    // `budget` lines (`out` then holds some of the page's lines, or none).
    // The candidates are read once the parts walked whole are counted
    // within the budget.
    Result<bool> run(const SearchedFrom& from, const std::string& shown, std::int64_t budget) {
        budget_ = budget;
        const auto parts = order_parts(key_, asc_);
        std::size_t blank = 0;
        while (blank < parts.size() && parts[blank].indexed) ++blank;
        if (key_.word.empty()) {
            // The parts after the blank key's, walked whole before it, are
            // asked first whether they hold more lines than the budget (the
            // line past it, the ones before it skipped: about an eighth of a
            // walk's cost a line), so that parts past the budget are not
            // walked at all. Those within it are walked whole (their lines
            // counted as walked, beside the parts before the blank key's).
            for (std::size_t i = blank + 1; i < parts.size(); ++i) {
                auto past = conn_.query_optional(fmt::format("SELECT line_id FROM {} INDEXED BY {} WHERE account_id = "
                                                             "?1{} LIMIT 1 OFFSET ?2",
                                                             db::kRegisterLines, key_.index, parts[i].sql),
                                                 [](db::Stmt& st) { return st.get_int64(0); }, ledger_,
                                                 key_.amount ? std::min(budget_, kCountedAhead) : budget_);
                if (!past) return fail(AppError::from_sqlite(past.error()));
                if (*past) return false;
            }
        }
        auto test = conn_.prepare(fmt::format("SELECT {} FROM {} WHERE account_id = ?1 AND day = ?2 AND entry_id = "
                                              "?3 AND line_id = ?4{}",
                                              kSearchedColumns, db::kRegisterLines, shown));
        if (!test) return fail(AppError::from_sqlite(test.error()));
        test_.emplace(std::move(*test));
        if (!key_.word.empty()) {
            auto r = walk_words(from);
            if (!r) return fail(r.error());
            return *r != Walked::over_budget;
        }
        auto ids = candidate_ids(conn_, ledger_, from);
        if (!ids) return fail(ids.error());
        candidates_ = std::move(*ids);
        if (candidates_.empty()) return true;
        for (std::size_t i = 0; i < blank; ++i) {
            auto r = walk_part(parts[i], nullptr);
            if (!r) return fail(r.error());
            if (*r != Walked::whole) return *r != Walked::over_budget;
        }
        if (blank == parts.size()) return true;
        std::vector<std::vector<Place>> after(parts.size() - blank - 1);
        for (std::size_t i = blank + 1; i < parts.size(); ++i) {
            auto r = walk_part(parts[i], &after[i - blank - 1]);
            if (!r) return fail(r.error());
            if (*r == Walked::over_budget) return false;
        }
        auto blanks = blank_candidates();
        if (!blanks) return fail(blanks.error());
        for (const auto& part : after) blanks->insert(blanks->end(), part.begin(), part.end());
        for (const auto& p : *blanks) {
            auto full = offer(p);
            if (!full) return fail(full.error());
            if (*full) break;
        }
        return true;
    }

private:
    struct Place {
        std::int64_t day, entry_id, line_id;
    };
    enum class Walked { whole, page_full, over_budget };

    // Tests the line: when it is shown and matches, it is the page's next
    // line (or one before the page). True once the page is full.
    Result<bool> offer(const Place& p) {
        test_->reset();
        if (auto b = test_->bind_all(ledger_, p.day, p.entry_id, p.line_id); !b)
            return fail(AppError::from_sqlite(b.error()));
        auto has = test_->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return false;
        auto match = search_.matches(*test_, 0);
        if (!match) return fail(match.error());
        if (!*match) return false;
        if (skip_ > 0) {
            --skip_;
            return false;
        }
        out_.push_back(KeyedLine{p.line_id, db::register_day_text(p.day), p.entry_id});
        return --take_ == 0;
    }

    // One more line walked; false past the budget.
    bool walked(std::int64_t n = 1) { return (walked_ += n) <= budget_; }

    // An indexed part of the order (`part`: order_parts' SQL), in the
    // page's order: the index read forward for an ascending page (each
    // key's lines oldest first, put newest first once the key's are all
    // met) or from its end. Each candidate met is offered, or kept in
    // `keep` in the page's order when given.
    Result<Walked> walk_part(const OrderPart& part, std::vector<Place>* keep) {
        const std::string_view dir = asc_ ? "ASC" : "DESC";
        auto st = conn_.prepare(fmt::format("SELECT line_id, day, entry_id, {0} FROM {1} INDEXED BY {2} WHERE "
                                            "account_id = ?1{3} ORDER BY {0} {4}, day {4}, entry_id {4}, line_id {4}",
                                            key_.column, db::kRegisterLines, key_.index, part.sql, dir));
        if (!st) return fail(AppError::from_sqlite(st.error()));
        if (auto b = st->bind_all(ledger_); !b) return fail(AppError::from_sqlite(b.error()));
        std::vector<Place> run;  // an ascending page's candidates of one key, oldest first
        Key run_key;
        const auto place = [&](const Place& p) -> Result<bool> {
            if (keep) {
                keep->push_back(p);
                return false;
            }
            return offer(p);
        };
        const auto flush = [&]() -> Result<bool> {
            for (auto it = run.rbegin(); it != run.rend(); ++it) {
                auto full = place(*it);
                if (!full || *full) return full;
            }
            run.clear();
            return false;
        };
        for (;;) {
            auto has = st->step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            if (!*has) break;
            if (!walked() && !keep) return Walked::over_budget;
            const std::int64_t line = st->get_int64(0);
            if (candidates_.erase(line) == 0) continue;
            const Place p{st->get_int64(1), st->get_int64(2), line};
            if (asc_) {
                // A run is the candidates of one key: the lines between
                // them are on no page.
                if (!run.empty()) {
                    const bool same = key_.text ? st->text_view(3) == std::get<std::string>(run_key)
                                                : st->get_double(3) == std::get<double>(run_key);
                    if (!same) {
                        auto full = flush();
                        if (!full) return fail(full.error());
                        if (*full) return Walked::page_full;
                    }
                }
                if (run.empty()) run_key = read_key(*st, 3, key_.text);
                run.push_back(p);
                continue;
            }
            auto full = place(p);
            if (!full) return fail(full.error());
            if (*full) return Walked::page_full;
            if (candidates_.empty() && !keep) return Walked::page_full;
        }
        auto full = flush();
        if (!full) return fail(full.error());
        return *full ? Walked::page_full : Walked::whole;
    }

    // A memo or category order: its texts in the page's order, each one's
    // lines of the account newest first. Each text's lines are counted
    // first (up to what is left of the budget, at a third of a walk's cost
    // a line): a text with more ends the walk before any of them is read,
    // and one with none is not read. The candidates are read at the first
    // text walked.
    Result<Walked> walk_words(const SearchedFrom& from) {
        auto words = conn_.prepare(
            fmt::format("SELECT id FROM {} ORDER BY word {}", db::kRegisterWords, asc_ ? "ASC" : "DESC"));
        auto count = conn_.prepare(fmt::format("SELECT COUNT(*) FROM (SELECT 1 FROM {} INDEXED BY {} WHERE "
                                               "account_id = ?1 AND {} = ?2 LIMIT ?3)",
                                               db::kRegisterLines, key_.index, key_.word));
        auto group = conn_.prepare(fmt::format("SELECT line_id, day, entry_id FROM {} INDEXED BY {} WHERE account_id "
                                               "= ?1 AND {} = ?2 ORDER BY {}",
                                               db::kRegisterLines, key_.index, key_.word, kNewestFirst));
        for (auto* st : {&words, &count, &group})
            if (!*st) return fail(AppError::from_sqlite(st->error()));
        bool read_candidates = false;
        for (;;) {
            auto has = words->step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            if (!*has) return Walked::whole;
            if (!walked(kWalkedPerWord)) return Walked::over_budget;
            count->reset();
            if (auto b = count->bind_all(ledger_, words->get_int64(0), std::min(budget_ - walked_, kCountedAhead) + 1);
                !b)
                return fail(AppError::from_sqlite(b.error()));
            auto counted = count->step();
            if (!counted) return fail(AppError::from_sqlite(counted.error()));
            const std::int64_t n = *counted ? count->get_int64(0) : 0;
            if (n == 0) continue;
            if (n > budget_ - walked_ || n > kCountedAhead) return Walked::over_budget;
            if (!read_candidates) {
                auto ids = candidate_ids(conn_, ledger_, from);
                if (!ids) return fail(ids.error());
                candidates_ = std::move(*ids);
                read_candidates = true;
                if (candidates_.empty()) return Walked::page_full;
            }
            group->reset();
            if (auto b = group->bind_all(ledger_, words->get_int64(0)); !b)
                return fail(AppError::from_sqlite(b.error()));
            for (;;) {
                auto line = group->step();
                if (!line) return fail(AppError::from_sqlite(line.error()));
                if (!*line) break;
                if (!walked()) return Walked::over_budget;
                if (candidates_.erase(group->get_int64(0)) == 0) continue;
                auto full = offer(Place{group->get_int64(1), group->get_int64(2), group->get_int64(0)});
                if (!full) return fail(full.error());
                if (*full || candidates_.empty()) return Walked::page_full;
            }
        }
    }

    // The candidates left once the order's indexed parts are walked whole
    // that are lines of the account (of the blank key, then), newest first.
    Result<std::vector<Place>> blank_candidates() {
        auto st = conn_.prepare(fmt::format(
            "SELECT l.day, l.entry_id FROM journal_entry_lines jel CROSS JOIN {0} e ON e.entry_id = "
            "jel.journal_entry_id CROSS JOIN {1} l ON l.account_id = ?1 AND l.day = e.day AND l.entry_id = "
            "e.entry_id AND l.line_id = jel.id WHERE jel.id = ?2 AND l.{2} = {3}",
            db::kRegisterEntries, db::kRegisterLines, key_.column, db::register_order_blank(key_.column)));
        if (!st) return fail(AppError::from_sqlite(st.error()));
        std::vector<Place> out;
        for (const std::int64_t line : candidates_) {
            st->reset();
            if (auto b = st->bind_all(ledger_, line); !b) return fail(AppError::from_sqlite(b.error()));
            auto has = st->step();
            if (!has) return fail(AppError::from_sqlite(has.error()));
            if (*has) out.push_back(Place{st->get_int64(0), st->get_int64(1), line});
        }
        std::sort(out.begin(), out.end(), [](const Place& a, const Place& b) {
            return std::tie(a.day, a.entry_id, a.line_id) > std::tie(b.day, b.entry_id, b.line_id);
        });
        return out;
    }

    db::Connection& conn_;
    std::int64_t ledger_;
    const KeyColumn& key_;
    bool asc_;
    HeldSearch& search_;
    std::unordered_set<std::int64_t> candidates_;  // those not yet met
    std::int64_t take_, skip_;
    std::vector<KeyedLine>& out_;
    std::optional<db::Stmt> test_;
    std::int64_t walked_ = 0, budget_ = 0;
};

// A candidate read narrow (page_from_candidates) costs about 1.4 µs (its
// place from the journal and the kept days), 2.1 µs with its kept key; one
// read again whole to be tested about 3 µs; one read whole and tested in
// one go about 2.5 µs: a column order's page of a third of the candidates or
// fewer reads them narrow.
constexpr std::int64_t kCandidatesPerTested = 3;

// True when a searched page in the register's order (`wanted` lines from its
// start) costs less walked from the start (about 0.3 µs a line) than read
// from its `candidates` narrow (about 1.4 µs each), among `lines` held
// lines: the walk reads about wanted * lines / candidates lines (the
// candidates hold the matches).
bool walk_first_pays(std::int64_t wanted, std::int64_t lines, std::int64_t candidates) {
    return 2.0 * static_cast<double>(wanted) * static_cast<double>(lines) <
           9.0 * static_cast<double>(candidates) * static_cast<double>(candidates);
}

// The page's lines in its order.
Status keyed_page(db::Connection& conn, std::int64_t ledger, const models::RegisterQuery& q, std::int64_t limit,
                  std::int64_t offset, std::vector<KeyedLine>& out) {
    const std::int64_t take = limit > 0 ? limit : -1;
    const std::int64_t skip = std::max<std::int64_t>(offset, 0);
    const std::string needle = register_search_needle(q);
    const auto key = key_column(q.sort);
    const bool asc = q.dir == "asc";
    const std::string shown = shown_sql(q);
    if (needle.empty() && key) return column_order_page(conn, ledger, *key, q, take, skip, out);
    // In the register's order (searched lines by a key are sorted once
    // read).
    const std::string order = !key && asc ? "day, entry_id, line_id" : std::string(kNewestFirst);
    if (needle.empty())
        return rows_of(conn,
                       fmt::format("SELECT line_id, day, entry_id FROM {} WHERE account_id = ?1{} ORDER BY {} "
                                   "LIMIT ?2 OFFSET ?3",
                                   db::kRegisterLines, shown, order),
                       out, ledger, take, skip);
    auto searched = searched_from(conn, ledger, q);
    if (!searched) return fail(searched.error());
    HeldSearch search(conn, needle, searched->amount);
    const std::string columns =
        fmt::format("line_id, day, entry_id, {}{}", kSearchedColumns, key ? fmt::format(", {}", key->word.empty()
                                                                                             ? key->column
                                                                                             : key->word)
                                                                          : std::string());
    if (searched->match && !key && limit > 0 && searched->candidates >= kCommonNeedle &&
        walk_first_pays(skip + take, searched->lines, searched->candidates)) {
        // In the register's order a needle many lines hold fills the page
        // within the first lines read, sooner than the candidates are all
        // read and sorted: the first kWalkFirst lines are read, and a full
        // page among them is the page (the matches among a prefix of the
        // order are the first matches).
        const std::size_t before = out.size();
        auto st = conn.prepare(fmt::format("SELECT {} FROM {} WHERE account_id = ?1{} ORDER BY {} LIMIT {}", columns,
                                           db::kRegisterLines, shown, order, kWalkFirst));
        if (!st) return fail(AppError::from_sqlite(st.error()));
        if (auto b = st->bind_all(ledger); !b) return fail(AppError::from_sqlite(b.error()));
        if (auto r = take_matching_rows(*st, search, take, skip, out); !r) return r;
        if (static_cast<std::int64_t>(out.size() - before) == take) return {};
        out.resize(before);
    }
    // A needle of three characters or more: only the lines the full-text
    // table, the texts' numbers and the amounts' indexes find are read
    // (unless they are many); a shorter one, every held line of the account
    // (in the register's order until the page is full).
    // A column order's matches are put in its order once found.
    if (key && searched->match && take > 0 && searched->candidates > skip + take) {
        // Many candidates for the page: the order is walked until the page
        // is full, while that costs less than reading them all.
        const std::size_t before = out.size();
        SearchedOrderWalk walk(conn, ledger, *key, asc, search, take, skip, out);
        auto walked = walk.run(*searched, shown,
                               kWalkedAnyway + (searched->candidates - skip - take) * kWalkedPerCandidate);
        if (!walked) return fail(walked.error());
        if (*walked) return {};
        out.resize(before);
    }
    if (searched->match && take > 0 && (!key || (skip + take) * kCandidatesPerTested <= searched->candidates))
        return page_from_candidates(conn, ledger, q, key, *searched, search, take, skip, out);
    auto st = searched_statement(conn, ledger, *searched,
                                 key ? fmt::format("SELECT {} FROM {}", columns, searched->sql)
                                     : fmt::format("SELECT {} FROM {} ORDER BY {}", columns, searched->sql, order));
    if (!st) return fail(st.error());
    if (key) return keyed_matches(*st, search, *key, asc, take, skip, out);
    return take_matching_rows(*st, search, take, skip, out);
}

// Past this many lines a page's balances come from one walk of the
// account's held amounts rather than from the totals and each line's own
// day sums (a lookup each).
constexpr std::size_t kBalancesByDay = 20000;

// Each line's running balance, as the whole register's walk gives it.
Result<std::vector<double>> balances_of(db::Connection& conn, std::int64_t ledger,
                                        const std::vector<KeyedLine>& lines) {
    std::vector<double> out;
    out.reserve(lines.size());
    if (lines.size() <= kBalancesByDay) {
        // The balance before each day the page touches, from the ledger's
        // totals, and what the line's day adds up to through it, kept with
        // the line: a page costs its own lines, however many share their days.
        std::vector<std::string> days;
        for (const auto& l : lines) days.push_back(l.date);
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        auto openings = repo::register_openings_before(conn, ledger, days);
        if (!openings) return fail(AppError::from_sqlite(openings.error()));
        if (*openings) {
            std::optional<db::Stmt> st;
            bool all_found = true;
            for (const auto& l : lines) {
                RegisterRunning sums;
                if (l.day_sums) {
                    sums = *l.day_sums;
                } else {
                    if (!st) {
                        auto made = conn.prepare(fmt::format("SELECT day_cents, day_rest FROM {} WHERE account_id = "
                                                             "?1 AND day = ?2 AND entry_id = ?3 AND line_id = ?4",
                                                             db::kRegisterLines));
                        if (!made) return fail(AppError::from_sqlite(made.error()));
                        st.emplace(std::move(*made));
                    }
                    st->reset();
                    if (auto b = st->bind_all(ledger, day_of(l.date), l.entry_id, l.line_id); !b)
                        return fail(AppError::from_sqlite(b.error()));
                    auto has = st->step();
                    if (!has) return fail(AppError::from_sqlite(has.error()));
                    if (!*has) {
                        all_found = false;
                        break;
                    }
                    sums = RegisterRunning{st->get_int64(0), st->get_double(1)};
                }
                const auto d = static_cast<std::size_t>(std::lower_bound(days.begin(), days.end(), l.date) - days.begin());
                const auto& o = (**openings)[d];
                out.push_back(RegisterRunning{o.cents + sums.cents, o.rest + sums.rest}.rounded());
            }
            if (all_found) return out;
            out.clear();
        }
    }
    // One walk of every held amount of the account, in the register's order,
    // keeping the balance after each wanted line.
    std::unordered_map<std::int64_t, double> found;
    found.reserve(lines.size());
    for (const auto& l : lines) found.emplace(l.line_id, 0.0);
    auto st = conn.prepare(fmt::format("SELECT line_id, debit, credit FROM {} WHERE account_id = ?1 "
                                       "ORDER BY day, entry_id, line_id",
                                       db::kRegisterLines));
    if (!st) return fail(AppError::from_sqlite(st.error()));
    if (auto b = st->bind_all(ledger); !b) return fail(AppError::from_sqlite(b.error()));
    RegisterRunning running;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        running.add(db::register_amount_of_key(st->get_double(1)) - db::register_amount_of_key(st->get_double(2)));
        if (const auto at = found.find(st->get_int64(0)); at != found.end()) at->second = running.rounded();
    }
    for (const auto& l : lines) out.push_back(found[l.line_id]);
    return out;
}

// register_totals_from_keys once the account's lines are kept whole.
Result<std::optional<models::RegisterTotals>> totals_of_held(db::Connection& conn, std::int64_t ledger,
                                                              const models::RegisterQuery& q) {
    using Totals = std::optional<models::RegisterTotals>;
    auto searched = searched_from(conn, ledger, q);
    if (!searched) return fail(searched.error());
    const auto& from = *searched;
    // Each match's amounts, and whether its entry is voided (one a reversal
    // names: few, listed once), added up as a running balance carries them.
    const std::string sql = fmt::format(
        "SELECT debit, credit, entry_id IN (SELECT reverses_entry_id FROM journal_entries WHERE reverses_entry_id IS "
        "NOT NULL), {} FROM {}",
        kSearchedColumns, from.sql);
    auto st = searched_statement(conn, ledger, from, sql);
    if (!st) return fail(st.error());
    HeldSearch search(conn, from.needle, from.amount);
    models::RegisterTotals out;
    RegisterRunning deposits, payments;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) break;
        if (!from.needle.empty()) {
            auto match = search.matches(*st, 3);
            if (!match) return fail(match.error());
            if (!*match) continue;
        }
        ++out.lines;
        if (st->get_int64(2) != 0) continue;
        deposits.add(db::register_amount_of_key(st->get_double(0)));
        payments.add(db::register_amount_of_key(st->get_double(1)));
    }
    out.deposit_cents = to_cents(deposits.rounded());
    out.payment_cents = to_cents(payments.rounded());
    return Totals(out);
}

}  // namespace

Result<std::optional<models::RegisterTotals>> register_totals_from_keys_through(db::Connection& conn,
                                                                                std::int64_t ledger,
                                                                                const models::RegisterQuery& q,
                                                                                std::optional<std::int64_t> through) {
    using Totals = std::optional<models::RegisterTotals>;
    if (!register_keys_answer(q) || through != kRegisterKeptWhole) return Totals{};
    return db::with_transaction(conn, [&]() { return totals_of_held(conn, ledger, q); });
}

Result<std::optional<models::RegisterTotals>> register_totals_from_keys(db::Connection& conn, std::int64_t ledger,
                                                                        const models::RegisterQuery& q) {
    using Totals = std::optional<models::RegisterTotals>;
    if (!register_keys_answer(q)) return Totals{};
    return register_totals_from_keys_through(conn, ledger, q, refresh_register_keys_through(conn, ledger));
}

bool register_keys_answer(const models::RegisterQuery& q) {
    const bool searched = !util::trim_blanks(q.search).empty();
    const bool dated = !q.from.empty() || !q.to.empty();
    for (const auto* bound : {&q.from, &q.to})
        if (!bound->empty() && !date_literal(*bound)) return false;
    if (!check_register_query(q)) return false;
    return searched || dated || q.show != "all" || q.sort != "date";
}

Result<std::optional<std::vector<models::BankRegisterLine>>> register_page_from_keys_through(
    db::Connection& conn, std::int64_t bank_account_id, std::int64_t ledger, const models::RegisterQuery& q,
    std::int64_t limit, std::int64_t offset, std::optional<std::int64_t> through) {
    using Page = std::optional<std::vector<models::BankRegisterLine>>;
    if (!register_keys_answer(q) || through != kRegisterKeptWhole) return Page{};
    // The page's reads (some hundreds of statements) in one read transaction.
    return db::with_transaction(conn, [&]() -> Result<Page> {
        std::vector<KeyedLine> lines;
        if (auto r = keyed_page(conn, ledger, q, limit, offset, lines); !r) return fail(r.error());
        auto balances = balances_of(conn, ledger, lines);
        if (!balances) return fail(balances.error());
        std::vector<std::int64_t> ids;
        ids.reserve(lines.size());
        for (const auto& l : lines) ids.push_back(l.line_id);
        auto page = finish_register_lines(conn, bank_account_id, ledger, ids, *balances);
        if (!page) return fail(page.error());
        return Page(std::move(*page));
    });
}

Result<std::optional<std::vector<models::BankRegisterLine>>> register_page_from_keys(
    db::Connection& conn, std::int64_t bank_account_id, std::int64_t ledger, const models::RegisterQuery& q,
    std::int64_t limit, std::int64_t offset) {
    using Page = std::optional<std::vector<models::BankRegisterLine>>;
    if (!register_keys_answer(q)) return Page{};
    return register_page_from_keys_through(conn, bank_account_id, ledger, q, limit, offset,
                                           refresh_register_keys_through(conn, ledger));
}

}  // namespace qv::banking
