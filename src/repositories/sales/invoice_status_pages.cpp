#include "repositories/sales/invoice_status_pages.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "db/due_day_indexes.hpp"
#include "db/standing_as_of_sql.hpp"
#include "repositories/ledger/home_amount_sql.hpp"
#include "repositories/rows/built_query.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/paging.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "repositories/sales/invoice_rows.hpp"
#include "repositories/sales/invoice_status_sql.hpp"
#include "util/text.hpp"

namespace qv::repo {

namespace {

constexpr std::string_view kStatusPageDatedIndex = "qv_perf_invoices_standing_dated";
constexpr std::string_view kStatusPageOpenDueIndex = db::kKeyedDueIndex;
// The invoices by standing, then due day (the standing's as-of index, of
// every invoice): the few fallen due or due again of a standing are found
// here and sorted.
constexpr std::string_view kStatusPageStandingDueIndex = "qv_perf_invoices_standing_as_of";
constexpr std::string_view kStandingDueHeld = " AND " QV_STANDING_AS_OF_HELD_SQL("i.");
constexpr std::string_view kStatusPageBalanceIndex = db::kKeyedBalanceIndex;
constexpr std::string_view kStatusPageStandingIndex = "qv_perf_invoices_standing_rule";
constexpr std::string_view kStatusPageTotalIndex = "qv_perf_invoices_total_standing";

// One walk of a page: the invoices of a stored status, those of them that
// can read as the page's status (a condition on the index's columns, "" for
// all), and the index walked.
struct StatusWalk {
    std::string_view stored;
    std::string_view condition;  // over `i` with ?D for the day
    std::string_view index;
};

// The walks that find every invoice reading as `word` on a day (the overdue
// rule of invoice_status_as_of_sql, read from the standing, which the
// overdue marks never change): an overdue one keeps an open standing, fallen
// due, walked by date with those whose standing is overdue (a late fee
// keeps the mark), or, when `few_fallen_due`, found by their due day and
// sorted, so that the open invoices not yet due are not walked; an open or
// paid one may keep the standing overdue with its mark lapsed, settled
// (found by its balance) or due again (found by its due day, the settled
// ones aside): those are few, so they are sorted instead of walking every
// such invoice by date. Any other status is only ever its standing. By due
// day (`by_due`), an open standing's walk holds its invoices not yet due, a
// range of the due index in the page's order, and those fallen due that
// owe nothing are found by their balance and sorted (few: a payment in
// full makes an invoice paid), so that the walk never passes over the
// invoices fallen due; on the overdue page, its walk is the range fallen
// due. In an order whose index is not keyed first by the standing (by total, by customer)
// or is keyed by a due day (`one_walk`), the overdue page is one walk of
// every standing an overdue invoice keeps (stored "", each row tested on the
// whole rule): most of them read as overdue (in the keyed index, all but
// the lapsed marks), while the walk of those whose standing is overdue (the
// late fees' few) would pass over nearly every invoice.
std::vector<StatusWalk> status_walks(std::string_view word, bool few_fallen_due, bool by_due = false,
                                     bool one_walk = false) {
    if (word == "overdue" && one_walk && !few_fallen_due) return {{"", "", kStatusPageDatedIndex}};
    if (word == "overdue" && few_fallen_due)
        return {{"sent", "i.due_date < ?D", kStatusPageStandingDueIndex},
                {"viewed", "i.due_date < ?D", kStatusPageStandingDueIndex},
                {"partial", "i.due_date < ?D", kStatusPageStandingDueIndex},
                {"overdue", "", kStatusPageDatedIndex}};
    const std::string_view fallen_due = by_due ? "i.due_date < ?D" : "";
    if (word == "overdue")
        return {{"sent", fallen_due, kStatusPageDatedIndex},
                {"viewed", fallen_due, kStatusPageDatedIndex},
                {"partial", fallen_due, kStatusPageDatedIndex},
                {"overdue", "", kStatusPageDatedIndex}};
    const std::vector<StatusWalk> lapsed = {
        {"overdue", "i.balance_due <= 0.005", kStatusPageBalanceIndex},
        {"overdue", "(i.balance_due <= 0.005) IS NOT TRUE AND i.due_date >= ?D", kStatusPageStandingDueIndex}};
    std::vector<StatusWalk> walks;
    if (by_due && (word == "sent" || word == "viewed" || word == "partial"))
        walks = {{word, "i.due_date >= ?D", kStatusPageDatedIndex},
                 {word, "i.due_date < ?D AND i.balance_due <= 0.005", kStatusPageBalanceIndex},
                 {word, "i.due_date < ?D AND i.balance_due IS NULL", kStatusPageBalanceIndex}};
    else
        walks = {{word, "", kStatusPageDatedIndex}};
    if (word == "sent" || word == "viewed" || word == "partial" || word == "paid")
        walks.insert(walks.end(), lapsed.begin(), lapsed.end());
    return walks;
}

// The walks of the list of every status: each stored status whole in the
// page's order, and any other stored value (none the program writes) found
// by its ranges in the status index and sorted. (A standing other than the
// words is its stored status as it stands, db/schema, and the status index
// holds every invoice.)
constexpr std::string_view kStoredWords[] = {"draft", "sent", "viewed", "partial", "paid", "overdue", "void"};
constexpr std::string_view kOtherStoredSql =
    "(i.status IS NULL OR i.status < 'draft' OR (i.status > 'draft' AND i.status < 'overdue') OR "
    "(i.status > 'overdue' AND i.status < 'paid') OR (i.status > 'paid' AND i.status < 'partial') OR "
    "(i.status > 'partial' AND i.status < 'sent') OR (i.status > 'sent' AND i.status < 'viewed') OR "
    "(i.status > 'viewed' AND i.status < 'void') OR i.status > 'void')";
// In an index keyed by a due day (`keyed`), the walk of those keyed overdue
// (stored "", of every standing an overdue invoice keeps) stands for the
// standing overdue, and each other standing's walk holds those keyed as it.
std::vector<StatusWalk> every_status_walks(bool keyed) {
    std::vector<StatusWalk> walks;
    for (std::string_view word : kStoredWords)
        walks.push_back({keyed && word == "overdue" ? "" : word, "", kStatusPageDatedIndex});
    walks.push_back({"", kOtherStoredSql, ""});
    return walks;
}

// Whether fewer invoices keep the standing `stored` than `times` the rows up
// to a page's end `end` (or 100 for a whole list), counted in the
// standing.s as-of index up to that many; a count that fails says no.
bool holds_few(db::Connection& conn, std::string_view stored, std::int64_t end, std::int64_t times) {
    const std::int64_t rows = end > 0 ? end : 100;
    const std::int64_t most = rows > std::numeric_limits<std::int64_t>::max() / times ? rows : times * rows;
    auto n = conn.query_row(
        "SELECT COUNT(*) FROM (SELECT 1 FROM invoices INDEXED BY qv_perf_invoices_standing_as_of WHERE standing = ?1 "
        "AND " QV_STANDING_AS_OF_HELD_SQL("") " LIMIT ?2)",
        [](const db::Stmt& st) { return st.get_int64(0); }, stored, most);
    return n && *n < most;
}

// How many invoices of an open standing (sent, viewed or partial) are due before `today`,
// counted in the standing.s as-of index up to one past `most`; none known (a file
// without that index) counts as many.
std::int64_t open_fallen_due(db::Connection& conn, std::string_view today, std::int64_t most) {
    auto n = conn.query_row(
        "SELECT COUNT(*) FROM (SELECT 1 FROM invoices i INDEXED BY qv_perf_invoices_standing_as_of WHERE " QV_STANDING_AS_OF_HELD_SQL(
            "i.") " AND i.standing IN "
        "('sent', 'viewed', 'partial') AND i.due_date < ?1 LIMIT ?2)",
        [](const db::Stmt& st) { return st.get_int64(0); }, today, most + 1);
    return n ? *n : std::numeric_limits<std::int64_t>::max();
}

// The standings of the invoices that can read as overdue (a walk's stored "").
constexpr std::string_view kOverdueStandings = "('sent', 'viewed', 'partial', 'overdue')";

// Whether a stored status is open (sent, viewed, partial): it reads as itself
// or as overdue by its due day and balance alone.
bool open_word(std::string_view stored) { return stored == "sent" || stored == "viewed" || stored == "partial"; }

// The SQL of walk `w`'s stored status on the page of `status`: one of the
// status words, or the filter's own (the parameter `word`), never spliced
// from input.
std::string stored_word(const StatusWalk& w, std::string_view status, const std::string& word) {
    return w.stored == status ? word : "'" + std::string(w.stored) + "'";
}

// The condition that an invoice (prefix `col`) keeps walk `w`'s standing.
std::string standing_is(const StatusWalk& w, std::string_view status, const std::string& word, std::string_view col) {
    if (w.stored.empty()) return std::string(col) + "standing IN " + std::string(kOverdueStandings);
    return std::string(col) + "standing = " + stored_word(w, status, word);
}

// A walk's condition with its ?D made `day`.
std::string with_day(std::string_view condition, const std::string& day) {
    std::string cond(condition);
    if (const auto at = cond.find("?D"); at != std::string::npos) cond.replace(at, 2, day);
    return cond;
}

// The conditions of walk `w` of the page of `status` on invoices `i`, after
// WHERE: its stored status, its own condition and whether the row reads as
// the page's status; `day` and `word` are the parameters of the day and of
// the page's status.
std::string walk_conditions(const StatusWalk& w, std::string_view status, const std::string& day,
                            const std::string& word) {
    std::string q = standing_is(w, status, word, "i.");
    if (!w.condition.empty()) q += " AND " + with_day(w.condition, day);
    // Whether the row reads as the page's status, on what its stored status
    // leaves to test (for an open one, its due day and balance, both in the
    // walk's index).
    q += " AND " + invoice_stored_status_as_of_sql(w.stored, "i.", day, "standing") + " = " + word;
    if (w.index == kStatusPageStandingDueIndex) q += kStandingDueHeld;
    return q;
}

// Walk `w`'s own condition, after WHERE ("1" for none), with `day` the
// parameter of the day.
std::string own_condition(const StatusWalk& w, const std::string& day) {
    std::string cond = w.condition.empty() ? std::string("1") : with_day(w.condition, day);
    if (w.index == kStatusPageStandingDueIndex) cond += kStandingDueHeld;
    return cond;
}

// The keys (db/due_day_indexes.hpp) a walk of stored status `stored` on the
// page of `status` ("" for the list of every status) reads in an index
// keyed by `key_day`, on `today`: 0 for those keyed as their standing, 1
// for those keyed overdue; each row it may show has one of them. A marked
// standing is always keyed overdue, a settled one never. An open one on its
// own page reads as itself only where it owes nothing or is not yet due:
// key 0, unless the index's day is after today (the clock set back), when
// an invoice keyed overdue may not be due yet. On the overdue page it reads
// as overdue where keyed so (those fallen due since the index's day are
// found apart); in the list of every status, under either key. The overdue
// page's one walk of every standing an overdue invoice keeps (stored "")
// reads those keyed overdue; any other walk of several standings, none.
std::vector<int> walk_keys(std::string_view stored, std::string_view status, std::string_view key_day,
                           std::string_view today) {
    if (stored.empty()) return status == "overdue" ? std::vector<int>{1} : std::vector<int>{};
    if (stored == "overdue") return {1};
    if (!open_word(stored)) return {0};
    if (status.empty()) return {0, 1};
    if (status == "overdue") return {1};
    return key_day <= today ? std::vector<int>{0} : std::vector<int>{0, 1};
}

bool keyed_index(std::string_view index) {
    return index == db::kKeyedDatedIndex || index == db::kKeyedRuleIndex || index == db::kKeyedBalanceIndex ||
           index == db::kKeyedDueIndex;
}

// The term that an invoice (prefix `col`) of the standing `standing` (its
// SQL: a word or a parameter) has one of `keys` in an index keyed by
// `key_day` ("" for none): keyed as that standing, overdue, or either.
std::string keys_term(std::string_view col, const std::vector<int>& keys, std::string_view key_day,
                      const std::string& standing) {
    if (keys.empty()) return "";
    const std::string key = " AND " + db::day_key_sql(col, key_day);
    if (keys.size() > 1) return key + " IN (" + standing + ", 'overdue')";
    return keys[0] == 1 ? key + " = 'overdue'" : key + " = " + standing;
}

// Leaves out of `walks` (the page of `status` on `today`, each walk named by
// its index) those that hold no row, so that the merge of the rest carries
// each row through fewer steps. The page's own stored status is always
// walked; the others are looked for in one statement, each in its index
// with its own conditions (found by their due day or balance, they are few)
// — on the overdue page, the open invoices fallen due only when `fallen_due`
// (their count, up to one past the page's last row) says they are few, and
// none of them when it is 0. A look that fails leaves every walk.
void leave_out_empty_walks(db::Connection& conn, std::vector<StatusWalk>& walks, std::string_view status,
                           std::string_view today, std::int64_t fallen_due, bool few_fallen_due,
                           const db::DueDayIndexDays* key_days) {
    const auto own = [&](const StatusWalk& w) {
        return (w.stored == status || w.stored.empty()) && w.index == kStatusPageDatedIndex;
    };
    if (status == "overdue" && fallen_due == 0) {
        std::erase_if(walks, [&](const StatusWalk& w) { return !own(w); });
        return;
    }
    if (status == "overdue" && !few_fallen_due) return;
    std::string look;
    int looked = 0;
    for (const StatusWalk& w : walks) {
        if (own(w)) continue;
        look += looked++ ? ", " : "SELECT ";
        const std::optional<std::string> key_day = key_days ? key_days->of(w.index) : std::nullopt;
        look += "EXISTS (SELECT 1 FROM invoices i INDEXED BY " + std::string(w.index) + " WHERE " +
                walk_conditions(w, status, "?1", "?2") +
                (key_day
                     ? keys_term("i.", walk_keys(w.stored, status, *key_day, today), *key_day,
                                 stored_word(w, status, "?2"))
                     : std::string()) +
                ")";
    }
    if (looked == 0) return;
    auto held = conn.query_row(
        look,
        [&](const db::Stmt& st) {
            std::vector<bool> v;
            for (int k = 0; k < looked; ++k) v.push_back(st.get_int64(k) != 0);
            return v;
        },
        today, status);
    if (!held) return;
    std::size_t k = 0;
    std::erase_if(walks, [&](const StatusWalk& w) { return !own(w) && !(*held)[k++]; });
}

// The rows up to a page's last (its offset and size), or 0 for every row.
std::int64_t page_end(const models::InvoiceFilter& filter) { return rows::page_end(filter.page, filter.per_page); }

// The order of a status page: the key each row is sorted by (over invoices
// `i` and customers `c`; empty for the invoice id alone), the collation it
// compares in, and the index whose walk of one stored status gives its rows
// in that order (the id breaking ties, as the rowid does after an index's
// columns). By customer, the customers are walked in name order instead and
// each one's invoices of the stored status read through the customer index.
struct PageOrder {
    std::string_view key;
    std::string_view collate;
    std::string_view index;
    bool by_customer = false;
};

// The order of `sort_by` (absent: the list's default, newest date first);
// nullopt for an order no index walk gives (the invoice number's natural
// order), which takes the list's general read.
std::optional<PageOrder> page_order(const std::optional<std::string>& sort_by) {
    if (!sort_by || *sort_by == "date") return PageOrder{"i.invoice_date", "", kStatusPageDatedIndex};
    if (*sort_by == "due") return PageOrder{"i.due_date", "", kStatusPageOpenDueIndex};
    if (*sort_by == "total") return PageOrder{"i.total", "", kStatusPageTotalIndex};
    if (*sort_by == "balance") return PageOrder{"i.balance_due", "", kStatusPageBalanceIndex};
    // Every row of a status page shows the page's status: the ties' order,
    // the id, is the page's.
    if (*sort_by == "status") return PageOrder{"", "", kStatusPageStandingIndex};
    if (*sort_by == "customer")
        return PageOrder{kCustomerListedNameSql, " COLLATE NOCASE", "qv_perf_customers_listed_name", true};
    return std::nullopt;
}


// Whether the overdue page of `filter` walks, in its order, an index keyed by
// `today` or a later day (`key_days`):
// the open invoices keyed overdue are those fallen due
// (with those of a later day's not yet due, the clock set back, tested on
// their rows), so it is one statement, with no count or look before it.
bool overdue_walks_keys(const models::InvoiceFilter& filter, std::string_view today,
                        const db::DueDayIndexDays& key_days) {
    if (filter.status != std::optional<std::string>("overdue")) return false;
    const std::optional<PageOrder> order = page_order(filter.sort_by);
    if (!order || !keyed_index(order->index)) return false;
    const std::optional<std::string> key_day = key_days.of(order->index);
    return key_day && *key_day >= today;
}

bool ascending(const models::InvoiceFilter& filter) {
    // The default order is newest first; a named one follows its direction.
    return filter.sort_by && filter.sort_dir && util::ascii_iequal(*filter.sort_dir, "asc");
}

}  // namespace

bool is_invoice_status_page(const models::InvoiceFilter& filter, std::string_view today) {
    // Without a status, only the order no index of its own gives: by
    // balance, each stored status walked in the index of it and the
    // balance. (By total the list's general read walks the total index.)
    const bool merged = filter.status || filter.sort_by == std::optional<std::string>("balance");
    return merged && !today.empty() && page_order(filter.sort_by) && !filter.customer_id && !filter.search &&
           !filter.overdue_only.value_or(false);
}

namespace {

// The page of `filter`, with `key_days` the days the indexes keyed by one
// were made for.
Result<std::vector<models::InvoiceListRow>> read_status_page(db::Connection& conn,
                                                             const models::InvoiceFilter& filter,
                                                             std::string_view today,
                                                             const db::DueDayIndexDays& key_days) {
    const PageOrder order = *page_order(filter.sort_by);
    const std::string dir = ascending(filter) ? " ASC" : " DESC";
    // The list of every status: each row shows the status it reads as.
    const bool every = !filter.status;
    // The first page is the merge itself, each walk reading its rows whole
    // as the merge takes them; a later one is found on the indexes first
    // (the rows it passes over read no further) and then read.
    const bool first_page = !filter.page || *filter.page <= 1;
    // The overdue page finds the open invoices fallen due by their due day
    // when there are no more of them than the rows up to its last: sorting
    // those costs less than walking every open invoice to find them. (Walked
    // under their key, they are found alone.)
    const std::int64_t end = page_end(filter);
    const bool counted = filter.status == std::optional<std::string>("overdue") && end > 0 &&
                         !overdue_walks_keys(filter, today, key_days);
    const std::int64_t fallen_due =
        counted ? open_fallen_due(conn, today, end) : std::numeric_limits<std::int64_t>::max();
    const bool few_fallen_due = fallen_due <= end;
    // Each row carries its key (when the order has one) for the merge and
    // for the later page's second read; ties go by id.
    const std::string key_column = order.key.empty() ? "" : ", " + std::string(order.key) + " AS sort_key";
    const auto merge_order = [&](std::string_view of) {
        std::string o = " ORDER BY ";
        if (!order.key.empty()) o += std::string(of) + "sort_key" + std::string(order.collate) + dir + ", ";
        return o + std::string(of) + "id" + dir;
    };
    const auto read = [&](bool named) {
        rows::BuiltQuery q(first_page ? "" : "WITH page AS MATERIALIZED (");
        const std::string day = "?" + std::to_string(q.bind_next(std::string(today)));
        const std::string word = every ? std::string() : "?" + std::to_string(q.bind_next(*filter.status));
        const std::string page_status = filter.status.value_or("");
        int from = 0, to = 0;
        if (filter.date_from) from = q.bind_next(*filter.date_from);
        if (filter.date_to) to = q.bind_next(*filter.date_to);
        // Every row of a status's page reads as the page's status (the
        // walks' own test), so that is the status it shows; a row of the
        // list of every status shows what its stored status reads as.
        const auto shown = [&](const std::string& status) {
            return "SELECT i.id AS id, i.invoice_number, i.customer_id, " + std::string(kCustomerListedNameSql) +
                   " AS customer_name, i.invoice_date AS invoice_date, i.due_date, " + status +
                   " AS status, i.total, i.balance_due, i.currency_code, "
                   QV_INVOICE_HOME_OPEN_SQL("i") ", " QV_HOME_AMOUNT_SQL("i.total", "i");
        };
        const auto shown_of = [&](const StatusWalk& w) {
            if (!every) return shown(word);
            return shown(w.stored.empty() ? invoice_status_as_of_sql("i.", day, "standing")
                                          : invoice_stored_status_as_of_sql(w.stored, "i.", day, "standing"));
        };
        // One walk per stored status, each in the page's order: the merge of
        // the walks (a compound ordered as its parts are) stops at the
        // page's last row.
        // In an index keyed by a due day, the overdue page is one walk of
        // those keyed overdue.
        // (Each walk reads an index by its own day: during a new day's
        // making, some are made for it and some not yet.)
        const auto day_of = [&](std::string_view index) {
            return named ? key_days.of(index) : std::nullopt;
        };
        const std::optional<std::string> order_day =
            day_of(order.by_customer ? db::kKeyedCustomerIndex : order.index);
        const bool keyed = order_day.has_value();
        std::vector<StatusWalk> walks =
            every ? every_status_walks(keyed && keyed_index(order.index))
                  : status_walks(page_status, few_fallen_due && named, order.index == kStatusPageOpenDueIndex,
                                 order.index == kStatusPageTotalIndex || order.by_customer ||
                                     (keyed && keyed_index(order.index)));
        // Keyed by an earlier day, the overdue page's walk of those keyed
        // overdue leaves out the open invoices fallen due since: found by
        // their due day and sorted (the days since the index was made hold
        // few).
        std::string fallen_since;
        if (keyed && page_status == "overdue" && *order_day < today && !few_fallen_due &&
            (keyed_index(order.index) || order.by_customer)) {
            fallen_since = "i.standing IN ('sent', 'viewed', 'partial') AND i.balance_due > 0.005 AND i.due_date >= '" +
                           *order_day + "' AND i.due_date < ?D";
            walks.push_back({"", fallen_since, kStatusPageStandingDueIndex});
        }
        if (named && !every) leave_out_empty_walks(conn, walks, page_status, today, fallen_due, few_fallen_due,
                                                       &key_days);
        bool first = true;
        for (const StatusWalk& w : walks) {
            // A walk of a standing whole goes in the page's order; the
            // others (a condition of their own narrows them to a few) are
            // found through their own index and sorted.
            // In an index not keyed first by the standing (by total), the walk
            // of the page's own standing passes over the invoices of the
            // others in the same proportion at any size of the books, so it
            // is walked unless all its rows fit before the page's end (or
            // the whole list is asked for), when they are found in the
            // standing index and sorted. Another standing merged with it
            // that holds few invoices (under 64 times the page's end) is
            // sorted likewise: its walk would pass over every other invoice
            // looking for its next row.
            const bool own = !every && w.stored == page_status;
            const bool sorted_few =
                order.index == kStatusPageTotalIndex && !w.stored.empty() &&
                (own ? end == 0 || holds_few(conn, w.stored, end, 1) : holds_few(conn, w.stored, end, 64));
            const bool in_order = w.index == kStatusPageDatedIndex && !sorted_few;
            const bool by_customer = in_order && order.by_customer;
            const std::string_view walked = in_order                              ? order.index
                                            : w.index == kStatusPageDatedIndex ? kStatusPageStandingIndex
                                                                               : w.index;
            // In an index keyed by a due day, the keys the walk reads: each
            // one walked in the page's order, or both found at once when
            // sorted.
            const std::optional<std::string> key_day = day_of(by_customer ? db::kKeyedCustomerIndex : walked);
            const bool every_keyed = every && keyed && keyed_index(order.index);
            const std::vector<int> keys =
                !key_day      ? std::vector<int>{}
                : every_keyed ? std::vector<int>{w.stored.empty() ? 1 : 0}
                              : walk_keys(w.stored, every ? "" : page_status, *key_day, today);
            // An arm's key: none (-1), one of them, or both (2).
            const auto key_term = [&](std::string_view col, int k) -> std::string {
                if (k < 0) return "";
                return keys_term(col, k > 1 ? std::vector<int>{0, 1} : std::vector<int>{k}, *key_day,
                                 stored_word(w, page_status, word));
            };
            // One key that settles the walk's standing: a walk of those keyed
            // overdue in the list of every status, or of those keyed as their
            // own standing there or on its page (an open one reads as itself
            // on the index's own day alone).
            const bool key_settles =
                key_day && keys.size() == 1 && !by_customer &&
                (w.stored.empty() ? every && keys[0] == 1
                                  : keys[0] == 0 && (every || !open_word(w.stored) || *key_day == today));
            std::vector<int> arms;
            if (keys.empty()) arms = {-1};
            else if (keys.size() == 1) arms = keys;
            else if (in_order) arms = keys;
            else arms = {2};
            for (const int k : arms) {
                if (!first) q.append(" UNION ALL ");
                first = false;
                q.append((first_page ? shown_of(w) : std::string("SELECT i.id AS id")) + key_column);
                if (by_customer) {
                    // Every invoice has its customer (the key is enforced): the
                    // customers in name order lead, as the list's general read
                    // by customer has them, each one's invoices of the stored
                    // status found by a look in the customer index. (Joined on
                    // the customer's key itself, the planner may first sift every
                    // invoice into a filter of customers, or index them all by
                    // status, which costs what the table holds, however short
                    // the page; each is then read by its id alone.)
                    q.append(" FROM customers c");
                    if (named) q.append(" INDEXED BY " + std::string(order.index));
                    // An open standing's test is made there too, on the index's
                    // due day and balance, so that the marked invoices it holds
                    // are passed over without reading their rows.
                    // (Keyed overdue, an invoice keeps one of the standings the
                    // walk of several holds: only the key is looked for.)
                    const std::string standing =
                        w.stored.empty() && k == 1 ? "" : " AND " + standing_is(w, page_status, word, "j.");
                    const std::string reads_as =
                        open_word(w.stored)
                            ? " AND " + invoice_stored_status_as_of_sql(w.stored, "j.", day, "standing") + " = " + word
                            : std::string();
                    // (The invoice date's range too: only the invoices of the
                    // range are read.)
                    std::string dated;
                    if (from) dated += " AND j.invoice_date >= ?" + std::to_string(from);
                    if (to) dated += " AND j.invoice_date <= ?" + std::to_string(to);
                    // (In the customer index by name: with the dates, the
                    // planner may else walk the quarter's invoices of the
                    // status for every customer.)
                    const std::string look_index =
                        named ? " INDEXED BY " + std::string(db::kKeyedCustomerIndex) : std::string();
                    q.append(" CROSS JOIN invoices i NOT INDEXED ON i.id IN (SELECT j.id FROM invoices j" + look_index +
                             " WHERE j.customer_id = c.id" + standing + key_term("j.", k) + reads_as + dated + ")");
                } else {
                    q.append(" FROM invoices i");
                    if (named && !walked.empty()) q.append(" INDEXED BY " + std::string(walked));
                    if (order.by_customer)
                        q.append(" CROSS JOIN customers c ON c.id = i.customer_id");
                    else if (first_page)
                        q.append(" LEFT JOIN customers c ON c.id = i.customer_id");
                }
                if (key_settles)
                    // The key says the standing, and that the row reads as
                    // the page's status: the walk tests only its own
                    // condition, on the index's columns, so the rows it
                    // passes over are never read.
                    q.append(" WHERE " + own_condition(w, day));
                else if (by_customer && w.condition.empty() && !w.stored.empty() && w.stored != "overdue")
                    // The customer's look tested the standing and the status
                    // already: a later page tests nothing on the rows it passes over. (A
                    // kept mark's lapse is tested on the row.)
                    q.append(" WHERE 1");
                else if (every)
                    q.append(!w.stored.empty()   ? " WHERE i.standing = '" + std::string(w.stored) + "'"
                             : w.index.empty() ? " WHERE " + std::string(w.condition)
                                               : " WHERE i.standing IN " + std::string(kOverdueStandings));
                else if (w.stored.empty() && k == 1 && *key_day <= today)
                    // Keyed overdue by today or an earlier day, an invoice reads
                    // as overdue but where it keeps a mark that has lapsed (a
                    // lapsed mark never reads as overdue): a test on the
                    // index's columns.
                    q.append(" WHERE (i.standing IS NOT 'overdue' OR " +
                             invoice_mark_lapsed_sql("i.", day, "standing") + " IS NOT TRUE)");
                else
                    // (Walked by total, the standing, due day and balance tested
                    // are the total index's own: the rows passed over are never
                    // read.)
                    q.append(" WHERE " + walk_conditions(w, page_status, day, word));
                if (!by_customer) q.append(key_term("i.", k));
                if (from) q.append(" AND i.invoice_date >= ?" + std::to_string(from));
                if (to) q.append(" AND i.invoice_date <= ?" + std::to_string(to));
            }
        }
        q.append(merge_order(""));
        q.append(rows::pagination_clause(filter.page, filter.per_page));
        if (!first_page)
            q.append(") " + shown(every ? invoice_status_as_of_sql("i.", day, "standing") : word) +
                     " FROM page p CROSS JOIN invoices i ON i.id = p.id "
                     "LEFT JOIN customers c ON c.id = i.customer_id" + merge_order("p."));
        return q.query_all(conn, &read_invoice_list_row);
    };
    auto rows = read(true);
    if (!rows && rows.error().message.starts_with("no such index")) rows = read(false);
    return rows::mapped(std::move(rows));
}

}  // namespace

bool is_every_status_by_status_page(const models::InvoiceFilter& filter, std::string_view today) {
    constexpr std::int64_t kLongest = 1'000'000;
    return !filter.status && filter.sort_by == std::optional<std::string>("status") && !today.empty() &&
           !filter.customer_id && !filter.search && !filter.overdue_only.value_or(false) &&
           page_end(filter) <= kLongest;
}

Result<bool> invoices_hold_status_words_alone(db::Connection& conn) {
    auto other = conn.query_row("SELECT EXISTS (SELECT 1 FROM invoices i WHERE " + std::string(kOtherStoredSql) + ")",
                                [](const db::Stmt& st) { return st.get_int64(0) != 0; });
    if (!other) return rows::mapped(std::move(other));
    return !*other;
}

Result<std::vector<models::InvoiceListRow>> list_every_status_by_status(db::Connection& conn,
                                                                        const models::InvoiceFilter& filter,
                                                                        std::string_view today) {
    // The words in the order of their text (the shown status sorts as text).
    std::vector<std::string_view> words(std::begin(kStoredWords), std::end(kStoredWords));
    std::sort(words.begin(), words.end());
    if (!ascending(filter)) std::reverse(words.begin(), words.end());
    const std::int64_t end = page_end(filter);
    std::vector<models::InvoiceListRow> rows;
    for (std::string_view word : words) {
        if (end > 0 && static_cast<std::int64_t>(rows.size()) >= end) break;
        models::InvoiceFilter one = filter;
        one.status = std::string(word);
        // The rows still wanted, from this status's first; every row of it
        // when the whole list is asked for.
        one.page.reset();
        one.per_page.reset();
        if (end > 0) {
            one.page = 1;
            one.per_page = static_cast<std::int32_t>(end - static_cast<std::int64_t>(rows.size()));
        }
        auto part = list_invoice_status_page(conn, one, today);
        if (!part) return fail(part.error());
        rows.insert(rows.end(), std::make_move_iterator(part->begin()), std::make_move_iterator(part->end()));
    }
    if (end == 0) return rows;
    const rows::PageWindow w = rows::page_window(filter.page, filter.per_page);
    if (w.offset >= static_cast<std::int64_t>(rows.size())) return std::vector<models::InvoiceListRow>{};
    rows.erase(rows.begin(), rows.begin() + w.offset);
    if (static_cast<std::int64_t>(rows.size()) > w.limit) rows.resize(static_cast<std::size_t>(w.limit));
    return rows;
}

Result<std::vector<models::InvoiceListRow>> list_invoice_status_page(db::Connection& conn,
                                                                     const models::InvoiceFilter& filter,
                                                                     std::string_view today) {
    // A status only ever its stored self is one walk, read as it stands; the
    // others' looks for empty walks and the page read one state of the books.
    // The list of every status, and the overdue page walked under its key,
    // are one statement.
    const db::DueDayIndexDays key_days = db::due_day_index_days(conn);
    const bool one_statement = !filter.status || status_walks(*filter.status, false).size() == 1 ||
                               overdue_walks_keys(filter, today, key_days);
    if (one_statement) return read_status_page(conn, filter, today, key_days);
    return db::with_transaction(conn, [&]() { return read_status_page(conn, filter, today, key_days); });
}

}  // namespace qv::repo
