#include "services/reports/general_ledger.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/connection.hpp"
#include "repositories/ledger/account_totals_rows.hpp"
#include "repositories/reports/general_ledger_openings_rows.hpp"
#include "repositories/reports/general_ledger_rows.hpp"
#include "repositories/reports/statement_rows.hpp"
#include "services/reports/fiscal_year.hpp"
#include "util/money.hpp"

namespace qv::reports {

namespace {

// One account of the range with what its section needs before its lines.
struct GlSection {
    repo::AccountTotals range;        // the account's totals in the range
    int sign = 1;                     // +1 debit-normal, -1 credit-normal
    std::int64_t opening_cents = 0;
    std::int64_t closing_cents = 0;
    // Lines read to find the range's lines through the account (its lines
    // through the end) or through the range's dates (every account's lines
    // of the range); the route reading fewer is taken.
    std::int64_t through_end_lines = 0;
    std::int64_t range_lines_all_accounts = 0;
    repo::GeneralLedgerRoute route() const {
        return range_lines_all_accounts < through_end_lines ? repo::GeneralLedgerRoute::ByDate
                                                            : repo::GeneralLedgerRoute::ByAccount;
    }
};

// Which sections want their opening balances: all of them, or (a page without
// collapsing) those with lines among the report's lines from `offset`, at most
// `limit` of them, as the range's line counts place them.
struct GlOpenings {
    std::int64_t offset = 0;
    std::int64_t limit = 0;
};

// The sections of the range, with opening and closing balances (both from
// the kept totals, as the trial balance reads them). The range's totals are
// read for every account; the openings only for the accounts of the sections
// that want them (`page`: those a page shows; none: all), so that a page
// reads the openings it shows: all history before the start for the balance
// sheet's accounts, the fiscal year before the start for revenue and expense.
// A section not wanted keeps opening 0 and counts no lines before the range.
//
// A revenue or expense account's history before its fiscal year counts only
// its lines, to choose how its own lines are found. With two sections wanted
// and some balance sheet account holding lines before the start, no section
// reads its lines on its own (one read over the range is cheaper than theirs
// together, see gl_range_lines, and a page of two sections walks the range),
// so that history is not read; its line count is then the fiscal year's.
Result<std::vector<GlSection>> gl_sections(db::Connection& conn, const GeneralLedgerQuery& q,
                                           std::optional<GlOpenings> page = std::nullopt) {
    std::vector<GlSection> out;
    if (q.start_date > q.end_date) return out;
    auto range = repo::account_totals(conn, q.start_date, q.end_date);
    if (!range) return fail(range.error());
    const auto income_statement = [](const repo::AccountTotals& t) {
        return t.category == "revenue" || t.category == "expense";
    };
    std::int64_t range_lines = 0;
    for (const auto& t : *range) range_lines += std::max<std::int64_t>(t.line_count, 0);
    std::vector<std::int64_t> wanted_balance, wanted_income;
    std::int64_t at = 0;
    for (const auto& t : *range) {
        if (t.line_count <= 0 || (q.account_id && *q.account_id != t.account_id)) continue;
        if (!page || (at < page->offset + page->limit && at + t.line_count > page->offset))
            (income_statement(t) ? wanted_income : wanted_balance).push_back(t.account_id);
        at += t.line_count;
    }
    const std::string fy_start = fiscal_year_start_date(q.start_date, repo::read_fiscal_year_start_month(conn));
    std::unordered_map<std::int64_t, double> all_history;
    std::unordered_map<std::int64_t, std::int64_t> lines_before;
    const auto read_history = [&](const std::vector<std::int64_t>& accounts) -> Result<void> {
        auto before = repo::general_ledger_history_before(conn, q.start_date, accounts);
        if (!before) return fail(before.error());
        for (const auto& [account, t] : *before) {
            all_history[account] = t.debit_total - t.credit_total;
            lines_before[account] = t.line_count;
        }
        return {};
    };
    if (auto read = read_history(wanted_balance); !read) return fail(read.error());
    const bool balance_lines_before = std::any_of(lines_before.begin(), lines_before.end(),
                                                  [](const auto& kv) { return kv.second > 0; });
    if (wanted_balance.size() + wanted_income.size() < 2 || !balance_lines_before)
        if (auto read = read_history(wanted_income); !read) return fail(read.error());
    std::unordered_map<std::int64_t, double> year_to_date;
    if (fy_start < q.start_date) {
        auto ytd =
            repo::account_totals_of(conn, repo::AccountTotalsQuery::dated_before(q.start_date, fy_start), wanted_income);
        if (!ytd) return fail(ytd.error());
        for (const auto& t : *ytd) {
            year_to_date[t.account_id] = t.debit_total - t.credit_total;
            lines_before.emplace(t.account_id, t.line_count);
        }
    }
    for (auto& t : *range) {
        if (t.line_count <= 0 || (q.account_id && *q.account_id != t.account_id)) continue;
        GlSection s;
        s.sign = t.normal_balance == "credit" ? -1 : 1;
        const auto& opening_map = income_statement(t) ? year_to_date : all_history;
        const auto it = opening_map.find(t.account_id);
        const double opening = it == opening_map.end() ? 0.0 : it->second;
        s.opening_cents = s.sign * to_cents(opening);
        s.closing_cents = s.opening_cents + s.sign * to_cents(t.debit_total - t.credit_total);
        const auto b = lines_before.find(t.account_id);
        s.through_end_lines = t.line_count + (b == lines_before.end() ? 0 : b->second);
        s.range_lines_all_accounts = range_lines;
        s.range = std::move(t);
        out.push_back(std::move(s));
    }
    return out;
}

models::GeneralLedgerAccount gl_account(const GlSection& s) {
    models::GeneralLedgerAccount a;
    a.account_number = s.range.account_number;
    a.account_name = s.range.account_name;
    a.opening_balance = from_cents(s.opening_cents);
    a.closing_balance = from_cents(s.closing_cents);
    return a;
}

models::GeneralLedgerEntry gl_entry(repo::GeneralLedgerLineRow&& l, std::int64_t running_cents) {
    models::GeneralLedgerEntry e;
    e.entry_date = std::move(l.entry_date);
    e.entry_number = std::move(l.entry_number);
    e.description = std::move(l.description);
    e.debit = l.debit;
    e.credit = l.credit;
    e.running_balance = from_cents(running_cents);
    e.source_type = std::move(l.source_type);
    e.source_id = l.source_id;
    e.class_name = std::move(l.class_name);
    return e;
}

bool gl_is_reversal(const repo::GeneralLedgerLineRow& l) { return l.source_type && *l.source_type == "reversal"; }

// Line k mirrors reversal line j: k's debit is j's credit and k's credit j's
// debit (within half a cent), and k moves money at all.
bool gl_mirrors(const repo::GeneralLedgerLineRow& k, const repo::GeneralLedgerLineRow& j) {
    return std::fabs(k.debit - j.credit) < 0.005 && k.debit + k.credit > 0.005 && std::fabs(k.credit - j.debit) < 0.005;
}

// The hidden-marks of the collapse rule.
std::vector<bool> gl_reversal_marks(const std::vector<repo::GeneralLedgerLineRow>& lines) {
    std::vector<bool> marked(lines.size(), false);
    for (std::size_t j = 1; j < lines.size(); ++j) {
        if (!gl_is_reversal(lines[j])) continue;
        auto candidate = [&](std::size_t k) {
            return !marked[k] && !gl_is_reversal(lines[k]) && gl_mirrors(lines[k], lines[j]);
        };
        std::optional<std::size_t> partner;
        if (const auto& reversed = lines[j].reverses_entry_id) {
            for (std::size_t k = j; k-- > 0;)
                if (lines[k].entry_id == *reversed && candidate(k)) {
                    partner = k;
                    break;
                }
        }
        if (!partner)
            for (std::size_t k = j; k-- > 0;)
                if (candidate(k)) {
                    partner = k;
                    break;
                }
        if (partner) marked[j] = marked[*partner] = true;
    }
    return marked;
}

// Each section's number of lines in the range (the kept totals' count), to
// size the lists the one pass over the range fills.
std::unordered_map<std::int64_t, std::int64_t> gl_expected_lines(const std::vector<GlSection>& sections) {
    std::unordered_map<std::int64_t, std::int64_t> out;
    out.reserve(sections.size());
    for (const auto& s : sections) out.emplace(s.range.account_id, s.range.line_count);
    return out;
}

// Whether the sections' lines are read in one pass over the range through
// the entries' date: when that reads fewer lines than the sections' own reads
// together (else each section reads its own).
bool gl_reads_range_once(const std::vector<GlSection>& sections) {
    if (sections.size() < 2) return false;
    std::int64_t own_reads = 0;
    for (const auto& s : sections) own_reads += std::min(s.through_end_lines, s.range_lines_all_accounts);
    return sections.front().range_lines_all_accounts < own_reads;
}

// The range's lines of every section, read once when gl_reads_range_once;
// none otherwise.
using GlRangeLines = std::unordered_map<std::int64_t, std::vector<repo::GeneralLedgerLineRow>>;
Result<std::optional<GlRangeLines>> gl_range_lines(db::Connection& conn, const GeneralLedgerQuery& q,
                                                   const std::vector<GlSection>& sections) {
    if (!gl_reads_range_once(sections)) return std::optional<GlRangeLines>{};
    auto lines = repo::read_general_ledger_range_lines(conn, q.start_date, q.end_date, gl_expected_lines(sections));
    if (!lines) return fail(lines.error());
    return std::optional<GlRangeLines>(std::move(*lines));
}

// The section's lines of the range in report order: taken from `range` when
// it was read, else read through the section's cheaper route.
Result<std::vector<repo::GeneralLedgerLineRow>> gl_section_lines(db::Connection& conn, const GeneralLedgerQuery& q,
                                                                 const GlSection& s, std::optional<GlRangeLines>& range) {
    if (range) {
        auto it = range->find(s.range.account_id);
        if (it == range->end()) return std::vector<repo::GeneralLedgerLineRow>{};
        return std::move(it->second);
    }
    return repo::read_general_ledger_lines(conn, s.range.account_id, q.start_date, q.end_date, 0, std::nullopt,
                                           s.route());
}

// Every line of the section (collapsed when asked) with its running balance.
Result<std::vector<models::GeneralLedgerEntry>> gl_all_entries(db::Connection& conn, const GeneralLedgerQuery& q,
                                                               const GlSection& s, std::optional<GlRangeLines>& range) {
    auto lines = gl_section_lines(conn, q, s, range);
    if (!lines) return fail(lines.error());
    std::vector<bool> marked;
    if (q.collapse_reversals) marked = gl_reversal_marks(*lines);
    std::vector<models::GeneralLedgerEntry> out;
    out.reserve(lines->size());
    std::int64_t running = s.opening_cents;
    for (std::size_t i = 0; i < lines->size(); ++i) {
        auto& l = (*lines)[i];
        running += s.sign * (to_cents(l.debit) - to_cents(l.credit));
        if (!marked.empty() && marked[i]) continue;
        out.push_back(gl_entry(std::move(l), running));
    }
    return out;
}

// The range's lines of the sections in report order: for each section, the
// places in `range.lines` of its lines (an account's lines come in its report
// order). Lines of accounts without a section are passed over.
std::vector<std::vector<std::size_t>> gl_lines_by_section(const std::vector<GlSection>& sections,
                                                          const repo::GeneralLedgerRange& range) {
    std::unordered_map<std::int64_t, std::size_t> section_of;
    section_of.reserve(sections.size());
    std::vector<std::vector<std::size_t>> out(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        section_of.emplace(sections[i].range.account_id, i);
        out[i].reserve(static_cast<std::size_t>(std::max<std::int64_t>(sections[i].range.line_count, 0)));
    }
    std::int64_t last_account = 0;
    std::vector<std::size_t>* last = nullptr;
    for (std::size_t k = 0; k < range.lines.size(); ++k) {
        const std::int64_t account = range.lines[k].account_id;
        if (!last || account != last_account) {
            const auto it = section_of.find(account);
            last = it == section_of.end() ? nullptr : &out[it->second];
            last_account = account;
            if (!last) continue;
        }
        last->push_back(k);
    }
    return out;
}

// Section `s` with its lines (`places` in `range.lines`) and their running
// balances, into `a` (its entries' room kept from the section before).
void gl_fill_section(const GlSection& s, const repo::GeneralLedgerRange& range, const std::vector<std::size_t>& places,
                     models::GeneralLedgerAccount& a) {
    a.account_number = s.range.account_number;
    a.account_name = s.range.account_name;
    a.opening_balance = from_cents(s.opening_cents);
    a.closing_balance = from_cents(s.closing_cents);
    a.entries.resize(places.size());
    std::int64_t running = s.opening_cents;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto& l = range.lines[places[i]];
        const auto& head = range.entries[l.entry];
        auto& e = a.entries[i];
        running += s.sign * (to_cents(l.debit) - to_cents(l.credit));
        e.entry_date = head.entry_date;
        e.entry_number = head.entry_number;
        e.description = head.description;
        e.debit = l.debit;
        e.credit = l.credit;
        e.running_balance = from_cents(running);
        e.source_type = head.source_type;
        e.source_id = head.source_id;
        e.class_name = range.class_names[l.class_name];
    }
}

// What the reads under the lock leave for the sections to be made from:
// without collapsing, through the entries' date, the sections and the
// range's lines in brief; otherwise the sections made whole.
struct GlRead {
    std::vector<GlSection> sections;
    std::optional<repo::GeneralLedgerRange> range;
    std::vector<models::GeneralLedgerAccount> accounts;  // when `range` is none
};

Result<GlRead> gl_read(db::Database& db, const GeneralLedgerQuery& q) {
    GlRead out;
    auto g = db::lock_connection(db);
    auto sections = gl_sections(g.conn(), q);
    if (!sections) return fail(sections.error());
    out.sections = std::move(*sections);
    if (!q.collapse_reversals && gl_reads_range_once(out.sections)) {
        auto range = repo::read_general_ledger_range_kept(g.conn(), q.start_date, q.end_date);
        if (!range) return fail(range.error());
        out.range = std::move(*range);
        return out;
    }
    auto range = gl_range_lines(g.conn(), q, out.sections);
    if (!range) return fail(range.error());
    out.accounts.reserve(out.sections.size());
    for (const auto& s : out.sections) {
        auto entries = gl_all_entries(g.conn(), q, s, *range);
        if (!entries) return fail(entries.error());
        auto a = gl_account(s);
        a.entries = std::move(*entries);
        out.accounts.push_back(std::move(a));
    }
    return out;
}

// Whether a page's slices (`wanted`: account id -> slice) are read through
// their accounts' own lines (repo::read_general_ledger_account_slices): when
// that costs less than `other`, the cost of the read it would replace, in
// lines of the range's walk. It reads each posted entry of the range (about a
// quarter of a walked line for each of the range's `range_lines`: an entry
// holds about three lines) and every line the page's accounts hold, of any
// date (about a walked line each; counted from the kept totals, and without
// them the route is not taken). So it pays for a few accounts over a long
// range (a year's first page of a ten-year book: a quarter of the walk's
// lines), not for the many accounts of a month's page, nor on a small book
// where each account holds few lines.
Result<bool> gl_reads_page_accounts(db::Connection& conn,
                                    const std::unordered_map<std::int64_t, repo::GeneralLedgerSlice>& wanted,
                                    std::int64_t range_lines, std::int64_t other) {
    constexpr std::int64_t kRangeLinesPerEntryRead = 4;
    const std::int64_t entries_cost = range_lines / kRangeLinesPerEntryRead;
    if (entries_cost >= other) return false;
    std::vector<std::int64_t> accounts;
    accounts.reserve(wanted.size());
    for (const auto& [account, slice] : wanted) accounts.push_back(account);
    auto counted = repo::general_ledger_kept_line_count(conn, accounts);
    if (!counted) return fail(counted.error());
    if (!*counted) return false;
    const std::int64_t account_lines = **counted;
    return entries_cost + account_lines < other;
}

}  // namespace

Status each_general_ledger_section(db::Database& db, const GeneralLedgerQuery& q, const GeneralLedgerSections& to) {
    auto read = gl_read(db, q);
    if (!read) return fail(read.error());
    if (!read->range) {
        std::size_t lines = 0;
        for (const auto& a : read->accounts) lines += a.entries.size();
        if (to.size) to.size(read->accounts.size(), lines);
        for (auto& a : read->accounts)
            if (auto taken = to.each(a); !taken) return taken;
        return {};
    }
    const auto places = gl_lines_by_section(read->sections, *read->range);
    std::size_t lines = 0;
    for (const auto& p : places) lines += p.size();
    if (to.size) to.size(read->sections.size(), lines);
    models::GeneralLedgerAccount a;
    for (std::size_t i = 0; i < read->sections.size(); ++i) {
        gl_fill_section(read->sections[i], *read->range, places[i], a);
        if (auto taken = to.each(a); !taken) return taken;
    }
    return {};
}

Result<models::GeneralLedgerReport> compute_general_ledger(db::Database& db, const GeneralLedgerQuery& q) {
    models::GeneralLedgerReport r;
    r.start_date = std::string(q.start_date);
    r.end_date = std::string(q.end_date);
    auto done = each_general_ledger_section(
        db, q,
        GeneralLedgerSections{[&](std::size_t sections, std::size_t) { r.accounts.reserve(sections); },
                              [&](models::GeneralLedgerAccount& a) -> Status {
                                  r.accounts.push_back(std::move(a));
                                  return {};
                              }});
    if (!done) return fail(done.error());
    return r;
}

Result<models::GeneralLedgerPage> compute_general_ledger_page(db::Database& db, const GeneralLedgerQuery& q,
                                                              std::int64_t offset, std::int64_t limit) {
    models::GeneralLedgerPage page;
    page.start_date = std::string(q.start_date);
    page.end_date = std::string(q.end_date);
    auto g = db::lock_connection(db);
    auto& conn = g.conn();
    // Collapsed counts are known only after reading every section, so
    // collapsing wants every opening; otherwise only the page's.
    auto sections = q.collapse_reversals ? gl_sections(conn, q) : gl_sections(conn, q, GlOpenings{offset, limit});
    if (!sections) return fail(sections.error());
    const std::int64_t page_end = offset + limit;
    // Collapsing reads every section; without it only the page's lines are
    // read: each section's on its own (through its cheaper route: the prefix
    // before the page, then the page's lines), or, when the page spans
    // sections or one walk over the range's lines costs less than those
    // reads, all sections' slices in one walk over the range (which reads an
    // account and two amounts per line, about a quarter of a full line);
    // and either of those through the page's accounts' own lines instead
    // when that reads less (gl_reads_page_accounts).
    std::optional<GlRangeLines> range;
    std::optional<std::unordered_map<std::int64_t, repo::GeneralLedgerSliceLines>> slices;
    if (q.collapse_reversals) {
        auto read = gl_range_lines(conn, q, *sections);
        if (!read) return fail(read.error());
        range = std::move(*read);
    } else if (!sections->empty()) {
        std::unordered_map<std::int64_t, repo::GeneralLedgerSlice> wanted;
        std::int64_t at = 0, own_reads = 0;
        for (const auto& s : *sections) {
            const std::int64_t n = s.range.line_count;
            const std::int64_t first = std::max(offset, at), last = std::min(page_end, at + n);
            if (first < last) {
                wanted[s.range.account_id] = {first - at, last - first};
                own_reads += (offset > at ? 2 : 1) * std::min(s.through_end_lines, s.range_lines_all_accounts);
            }
            at += n;
        }
        constexpr std::int64_t kWalkLinesPerRead = 4;
        const std::int64_t range_lines = sections->front().range_lines_all_accounts;
        if (!wanted.empty()) {
            const bool walk = wanted.size() > 1 || range_lines < kWalkLinesPerRead * own_reads;
            auto by_accounts = gl_reads_page_accounts(conn, wanted, range_lines,
                                                      walk ? range_lines : kWalkLinesPerRead * own_reads);
            if (!by_accounts) return fail(by_accounts.error());
            if (*by_accounts) {
                auto read = repo::read_general_ledger_account_slices(conn, q.start_date, q.end_date, wanted);
                if (!read) return fail(read.error());
                slices = std::move(*read);
            } else if (walk) {
                auto read = repo::read_general_ledger_range_slices(conn, q.start_date, q.end_date, wanted);
                if (!read) return fail(read.error());
                slices = std::move(*read);
            }
        }
    }
    std::int64_t position = 0;  // report lines before the current section
    // Sections with no lines after collapsing sit at their position; they go
    // with the page holding that position, or the last page when at the end.
    std::vector<std::pair<std::int64_t, models::GeneralLedgerAccount>> placed_empty;
    for (const auto& s : *sections) {
        if (!q.collapse_reversals) {
            const std::int64_t n = s.range.line_count;
            const std::int64_t first = std::max(offset, position);
            const std::int64_t last = std::min(page_end, position + n);
            if (first < last) {
                const std::int64_t skip = first - position;
                std::int64_t before = 0;
                std::vector<repo::GeneralLedgerLineRow> lines;
                if (slices) {
                    auto& slice = (*slices)[s.range.account_id];
                    before = slice.net_cents_before;
                    lines = std::move(slice.lines);
                } else {
                    auto prefix = repo::net_cents_of_first_general_ledger_lines(conn, s.range.account_id,
                                                                                q.start_date, q.end_date, skip,
                                                                                s.route());
                    if (!prefix) return fail(prefix.error());
                    before = *prefix;
                    auto read = repo::read_general_ledger_lines(conn, s.range.account_id, q.start_date, q.end_date,
                                                                skip, last - first, s.route());
                    if (!read) return fail(read.error());
                    lines = std::move(*read);
                }
                auto a = gl_account(s);
                std::int64_t running = s.opening_cents + s.sign * before;
                for (auto& l : lines) {
                    running += s.sign * (to_cents(l.debit) - to_cents(l.credit));
                    a.entries.push_back(gl_entry(std::move(l), running));
                }
                page.accounts.push_back(std::move(a));
            }
            position += n;
            continue;
        }
        // Collapsed counts are known only after reading; sections past the
        // page are still read to count the report's lines.
        auto entries = gl_all_entries(conn, q, s, range);
        if (!entries) return fail(entries.error());
        const auto n = static_cast<std::int64_t>(entries->size());
        if (n == 0) {
            placed_empty.emplace_back(position, gl_account(s));
            continue;
        }
        const std::int64_t first = std::max(offset, position);
        const std::int64_t last = std::min(page_end, position + n);
        if (first < last) {
            auto a = gl_account(s);
            a.entries.assign(std::make_move_iterator(entries->begin() + (first - position)),
                             std::make_move_iterator(entries->begin() + (last - position)));
            page.accounts.push_back(std::move(a));
        }
        position += n;
    }
    page.total_lines = position;
    const bool last_page = page_end >= position;
    if (!last_page) page.next_offset = page_end;
    if (!placed_empty.empty()) {
        // Put each empty section before the first section that starts at or
        // after its position, keeping account-number order.
        std::vector<models::GeneralLedgerAccount> merged;
        std::size_t e = 0;
        auto empty_on_page = [&](std::int64_t at) {
            return at >= offset && (at < page_end || last_page);
        };
        for (auto& a : page.accounts) {
            while (e < placed_empty.size() && placed_empty[e].second.account_number < a.account_number) {
                if (empty_on_page(placed_empty[e].first)) merged.push_back(std::move(placed_empty[e].second));
                ++e;
            }
            merged.push_back(std::move(a));
        }
        for (; e < placed_empty.size(); ++e)
            if (empty_on_page(placed_empty[e].first)) merged.push_back(std::move(placed_empty[e].second));
        page.accounts = std::move(merged);
    }
    return page;
}

}  // namespace qv::reports
