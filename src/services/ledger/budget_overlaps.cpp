#include "services/ledger/budget_overlaps.hpp"

#include <algorithm>
#include <set>

#include "models/ledger/budget.hpp"
#include "util/dates.hpp"

namespace qv::ledger {

namespace {

// Whether the spending of line `inner` lies wholly within what line `outer`
// counts: the same account, a period inside `outer`'s, and filters inside
// `outer`'s (a line without a class or location counts every one).
bool counted_within(const models::BudgetItem& outer, const models::BudgetItem& inner) {
    return outer.account_id == inner.account_id && outer.period_start <= inner.period_start &&
           inner.period_end <= outer.period_end && (!outer.class_id || outer.class_id == inner.class_id) &&
           (!outer.location_id || outer.location_id == inner.location_id);
}

bool filters_meet(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) {
    return !a || !b || *a == *b;
}

// Whether two lines count some postings alike: the same account, a day in
// both periods, a class and a location both count.
bool overlap(const models::BudgetItem& a, const models::BudgetItem& b) {
    return a.account_id == b.account_id && a.period_start <= b.period_end && b.period_start <= a.period_end &&
           filters_meet(a.class_id, b.class_id) && filters_meet(a.location_id, b.location_id);
}

// Each line another line wholly holds, with the holder: a line inside
// another's (for two alike, the later by id).
std::map<std::int64_t, std::int64_t> held_lines(const std::vector<models::BudgetItem>& items) {
    std::map<std::int64_t, std::int64_t> held;
    for (const auto& k : items) {
        if (!k.id) continue;
        for (const auto& j : items) {
            if (!j.id || *j.id == *k.id || !counted_within(j, k)) continue;
            if (counted_within(k, j) && *j.id > *k.id) continue;  // alike: the earlier one counts
            held[*k.id] = *j.id;
            break;
        }
    }
    return held;
}

// A period as day numbers, [first, last]; none when a date is not a civil date.
struct Days {
    std::int64_t first = 0;
    std::int64_t last = 0;
};
std::optional<Days> days_of(const models::BudgetItem& i) {
    const auto s = dates::parse_civil_date(i.period_start);
    const auto e = dates::parse_civil_date(i.period_end);
    if (!s || !e) return std::nullopt;
    return Days{dates::days_since_epoch(*s), dates::days_since_epoch(*e)};
}

std::string day_text(std::int64_t day) {
    const auto d = dates::date_from_days_since_epoch(day);
    return d ? dates::format_civil_date(*d) : std::string();
}

// One side of a cell on the class (or location) axis: a named one, or every
// one but those named (`rest`).
struct AxisCell {
    std::optional<std::int64_t> id;     // a named class / location
    std::set<std::int64_t> rest;        // without an id: every one but these
};

// The cells of a line's axis: its own filter alone, or, without one, each
// filter an earlier line names and the rest.
std::vector<AxisCell> axis_cells(const std::optional<std::int64_t>& own,
                                 const std::vector<std::optional<std::int64_t>>& others) {
    if (own) return {AxisCell{own, {}}};
    std::set<std::int64_t> named;
    for (const auto& o : others)
        if (o) named.insert(*o);
    std::vector<AxisCell> cells;
    for (const std::int64_t n : named) cells.push_back(AxisCell{n, {}});
    cells.push_back(AxisCell{std::nullopt, named});
    return cells;
}

bool filter_covers(const std::optional<std::int64_t>& filter, const AxisCell& cell) {
    return !filter || (cell.id && *cell.id == *filter);
}

// A cell's activity as signed slices with plain filters: every one less the
// named ones on each axis it takes the rest of.
std::vector<std::pair<int, std::optional<std::int64_t>>> axis_terms(const AxisCell& c) {
    if (c.id) return {{1, c.id}};
    std::vector<std::pair<int, std::optional<std::int64_t>>> t{{1, std::nullopt}};
    for (const std::int64_t n : c.rest) t.emplace_back(-1, n);
    return t;
}

// The count of line `k`, which no line holds, against the earlier unheld
// lines it overlaps: its cells (a run of days between any two lines' period
// edges, a class, a location) that no earlier line covers are its own.
BudgetLineCount count_against_earlier(const models::BudgetItem& k, const Days& kd,
                                      const std::vector<std::pair<const models::BudgetItem*, Days>>& earlier) {
    BudgetLineCount out;
    std::set<std::int64_t> cuts{kd.first, kd.last + 1};
    std::vector<std::optional<std::int64_t>> classes;
    std::vector<std::optional<std::int64_t>> locations;
    for (const auto& [p, pd] : earlier) {
        if (pd.first > kd.first) cuts.insert(pd.first);
        if (pd.last < kd.last) cuts.insert(pd.last + 1);
        classes.push_back(p->class_id);
        locations.push_back(p->location_id);
    }
    const auto class_cells = axis_cells(k.class_id, classes);
    const auto location_cells = axis_cells(k.location_id, locations);
    std::set<std::int64_t> counting;  // earlier lines that take a cell of this one
    for (auto at = cuts.begin(); std::next(at) != cuts.end(); ++at) {
        const std::int64_t first = *at;
        const std::int64_t last = *std::next(at) - 1;
        for (const auto& cc : class_cells) {
            for (const auto& lc : location_cells) {
                const models::BudgetItem* owner = nullptr;
                for (const auto& [p, pd] : earlier) {
                    if (pd.first > first || pd.last < last) continue;
                    if (!filter_covers(p->class_id, cc) || !filter_covers(p->location_id, lc)) continue;
                    if (!owner || *p->id < *owner->id) owner = p;
                }
                if (owner) {
                    counting.insert(*owner->id);
                    continue;
                }
                for (const auto& [cs, class_id] : axis_terms(cc))
                    for (const auto& [ls, location_id] : axis_terms(lc))
                        out.terms.push_back({cs * ls, BudgetSlice{day_text(first), day_text(last), class_id,
                                                                  location_id}});
            }
        }
    }
    for (const auto& [p, pd] : earlier) {
        if (!counting.contains(*p->id)) continue;
        out.elsewhere.push_back(CountedElsewhere{
            *p->id, BudgetSlice{day_text(std::max(kd.first, pd.first)), day_text(std::min(kd.last, pd.last)),
                                k.class_id ? k.class_id : p->class_id,
                                k.location_id ? k.location_id : p->location_id}});
    }
    return out;
}

}  // namespace

std::map<std::int64_t, BudgetLineCount> plan_budget_line_counts(const std::vector<models::BudgetItem>& items) {
    const auto held = held_lines(items);
    std::map<std::int64_t, BudgetLineCount> out;
    for (const auto& k : items) {
        if (!k.id) continue;
        BudgetLineCount& count = out[*k.id];
        if (const auto h = held.find(*k.id); h != held.end()) {
            count.held_by = h->second;
            continue;
        }
        const BudgetSlice own{k.period_start, k.period_end, k.class_id, k.location_id};
        const auto kd = days_of(k);
        std::vector<std::pair<const models::BudgetItem*, Days>> earlier;
        for (const auto& j : items) {
            if (!kd || !j.id || *j.id >= *k.id || held.contains(*j.id) || !overlap(j, k)) continue;
            if (const auto jd = days_of(j)) earlier.emplace_back(&j, *jd);
        }
        if (earlier.empty()) {
            count.terms.push_back({1, own});
            continue;
        }
        count = count_against_earlier(k, *kd, earlier);
    }
    return out;
}

}  // namespace qv::ledger
