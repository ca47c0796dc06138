#include "repositories/reports/aging_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "db/connection.hpp"
#include "repositories/reports/aging_items.hpp"
#include "repositories/reports/aging_passes.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/sales/customer_name_sql.hpp"
#include "util/id_slots.hpp"
#include "util/money.hpp"

namespace qv::repo {

// CROSS JOIN keeps the party given first, its row then found by its id: with
// statistics of a small party table the planner would otherwise scan the
// party table for it.
AgingSide receivables_aging_side() {
    return AgingSide{"", "CROSS JOIN customers c ON c.id = d.party", kCustomerReportNameSql,
                     &read_receivable_aging_documents, "customers c NOT INDEXED", "c.id"};
}

AgingSide payables_aging_side() {
    return AgingSide{"", "CROSS JOIN vendors v ON v.id = d.party", "v.company_name", &read_payable_aging_documents,
                     "vendors v NOT INDEXED", "v.id"};
}

std::string aging_party_name_sql(const AgingSide& side) {
    std::string s = "SELECT ";
    s += side.name;
    s += " FROM (SELECT ?1 AS party) d ";
    s += side.party_join;
    return s;
}

std::string aging_party_range_sql(const AgingSide& side) {
    std::string s = "SELECT ";
    s += side.party_id;
    s += ", ";
    s += side.name;
    s += " FROM ";
    s += side.party_table;
    s += " WHERE ";
    s += side.party_id;
    s += " BETWEEN ?1 AND ?2 ORDER BY ";
    s += side.party_id;
    return s;
}

DbResult<models::AgingRow> read_aging_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::AgingRow row;
    row.id = r.integer(0);
    row.name = r.text(1);
    row.current = r.money(2);
    row.days_1_30 = r.money(3);
    row.days_31_60 = r.money(4);
    row.days_61_90 = r.money(5);
    row.over_90 = r.money(6);
    row.total = r.money(7);
    return r.finish(std::move(row));
}

DbResult<std::vector<models::AgingRow>> select_aging_rows(db::Connection& c, const AgingSide& side,
                                                          std::string_view as_of) {
    // One party's sums, added in the order its items come (documents by id,
    // then credits): current, 1–30, 31–60, 61–90, over 90, and the total,
    // which also holds an item whose due date gives no bucket.
    struct PartySums {
        std::int64_t party = 0;
        double bucket[5] = {0, 0, 0, 0, 0};
        double total = 0;
    };
    // Parties are table ids: a party's place is found by its id
    // (util/id_slots.hpp), directly for ids below 4,194,304.
    constexpr std::int64_t kDirectIds = std::int64_t{1} << 22;
    // The items are read first and summed after: the sums then have the
    // cache to themselves.
    std::vector<AgingItem> items;
    if (side.read_items) {
        if (auto r = side.read_items(c, as_of, items); !r) return std::unexpected(r.error());
    } else {
        // (party, due, open) rows: an item without a party joins no party
        // row; one without an open amount is not open.
        AgingBuckets buckets(c, as_of);
        auto read = aging_pass::each_row(c, side.open_items, as_of, [&](const db::Stmt& st) -> DbResult<void> {
            if (st.is_null(2)) return {};
            return aging_pass::add_document(items, buckets, st, 0, 1, st.get_double(2));
        });
        if (!read) return std::unexpected(read.error());
    }
    // The parties' places are given in id order (negative ids first, then
    // the direct ones, then the rest), so that the sums lie in the order the
    // parties are named and listed in: read back one after the other, where
    // places in the order the items came would make each read a cache miss.
    // First the parties seen, then their places, then the sums.
    util::IdSlots places(kDirectIds);  // by party id: 1 + the party's place in sums
    for (const AgingItem& item : items) places.set(item.party, 1);
    std::vector<PartySums> sums;
    sums.reserve(places.size());
    places.each_in_order([&](std::int64_t party, std::int32_t& place) {
        sums.push_back(PartySums{party});
        place = static_cast<std::int32_t>(sums.size());
    });
    for (const AgingItem& item : items) {
        PartySums& p = sums[static_cast<std::size_t>(places.get(item.party) - 1)];
        if (item.bucket >= 0) p.bucket[item.bucket] += item.open;
        p.total += item.open;
    }
    // The open parties (total beyond half a cent), in id order.
    std::vector<std::size_t> open_parties;
    open_parties.reserve(sums.size());
    for (std::size_t at = 0; at < sums.size(); ++at)
        if (aging_beyond_half_cent(sums[at].total)) open_parties.push_back(at);
    // Each open party named from its row, in party order.
    std::vector<models::AgingRow> named;
    named.reserve(open_parties.size());
    auto add_row = [&](const PartySums& p, const db::Stmt& st, int col) -> DbResult<void> {
        rows::RowReader r(st);
        models::AgingRow row;
        row.id = p.party;
        row.name = r.text(col);
        auto read = r.finish(std::move(row));
        if (!read) return std::unexpected(read.error());
        read->current = round_cents(p.bucket[0]);
        read->days_1_30 = round_cents(p.bucket[1]);
        read->days_31_60 = round_cents(p.bucket[2]);
        read->days_61_90 = round_cents(p.bucket[3]);
        read->over_90 = round_cents(p.bucket[4]);
        read->total = round_cents(p.total);
        named.push_back(std::move(*read));
        return {};
    };
    if (!open_parties.empty()) {
        const std::int64_t first = sums[open_parties.front()].party, last = sums[open_parties.back()].party;
        // Parties close together (most of the ids between the first and the
        // last) are named in one pass over that range of the party table;
        // scattered ones each by its id. Either way each row is found next
        // to the one before.
        const bool dense = !side.party_table.empty() && !side.party_id.empty() &&
                           static_cast<double>(last) - static_cast<double>(first) <
                               4.0 * static_cast<double>(open_parties.size());
        if (dense) {
            auto range = c.prepare(aging_party_range_sql(side));
            if (!range) return std::unexpected(range.error());
            if (auto b = range->bind_all(first, last); !b) return std::unexpected(b.error());
            std::size_t next = 0;
            while (next < open_parties.size()) {
                auto has = range->step();
                if (!has) return std::unexpected(has.error());
                if (!*has) break;
                const std::int64_t id = range->get_int64(0);
                while (next < open_parties.size() && sums[open_parties[next]].party < id) ++next;  // no row
                if (next < open_parties.size() && sums[open_parties[next]].party == id)
                    if (auto r = add_row(sums[open_parties[next++]], *range, 1); !r) return std::unexpected(r.error());
            }
        } else {
            auto name = c.prepare(aging_party_name_sql(side));
            if (!name) return std::unexpected(name.error());
            for (std::size_t at : open_parties) {
                if (auto b = name->bind(1, sums[at].party); !b) return std::unexpected(b.error());
                auto has = name->step();
                if (!has) return std::unexpected(has.error());
                // A party without a row in its table is left out.
                if (*has)
                    if (auto r = add_row(sums[at], *name, 0); !r) return std::unexpected(r.error());
                name->reset();
            }
        }
    }
    // Largest total first; parties of equal total by id, so the order never
    // depends on how the items came. Sorted by key and place (the rows are
    // already in id order, so the place breaks ties), each row moved once.
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(named.size());
    for (std::size_t k = 0; k < named.size(); ++k) order.emplace_back(-named[k].total, k);
    std::sort(order.begin(), order.end());
    std::vector<models::AgingRow> out;
    out.reserve(named.size());
    for (const auto& [key, k] : order) out.push_back(std::move(named[k]));
    return out;
}

}  // namespace qv::repo
