// The aging: a side's open items as of a date, summed by party here, then
// each party's name by the side's party join and name. A side reads its items
// with its own reader, or as the rows of its open-items statement (whose only
// parameter ?1 is the as-of date), bucketed by the same rule. The caller
// holds the connection lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/db_error.hpp"
#include "models/reports/aging.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db

namespace qv::repo {

struct AgingItem;

// Appends the open items as of a date (see aging_items.hpp).
using AgingItemsReader = DbResult<void> (*)(db::Connection&, std::string_view as_of, std::vector<AgingItem>&);

// The side's parts. `open_items` yields (party, due, open) per open document
// as of ?1; `party_join` joins the party table to `d`, the parties' summed
// rows (by `d.party`); `name` names the party (never NULL: a NULL name fails
// the row). With `read_items`, the items are read by it instead of by
// `open_items`, and in the order it gives them. With `party_table` (the
// party table with the alias `name` reads, as "customers c NOT INDEXED": with
// statistics the planner would otherwise walk a small index in its order and
// sort) and `party_id` (its id, as "c.id"), parties close together are named
// in one pass over a range of ids rather than each by its own.
struct AgingSide {
    std::string_view open_items;
    std::string_view party_join;
    std::string_view name;
    AgingItemsReader read_items = nullptr;
    std::string_view party_table = {};
    std::string_view party_id = {};
};

// Invoices less late fees not yet posted, payments and credit applications,
// and unapplied customer credits (negative, due on the date); customers named
// by their report name ("Customer {id}" when nameless). Read by its reader.
AgingSide receivables_aging_side();
// Bills less payments with their discounts and vendor credit applications,
// and unapplied vendor credits; vendors by company name. Read by its reader.
AgingSide payables_aging_side();

// The party's name by id (?1), through the side's join: no row when the party
// has none in its table.
std::string aging_party_name_sql(const AgingSide& side);

// Each party's (id, name) with an id from ?1 to ?2, in id order (for a side
// with a party table).
std::string aging_party_range_sql(const AgingSide& side);

// (party, name, current, 1–30, 31–60, 61–90, over 90, total), each amount
// rounded to cents.
DbResult<models::AgingRow> read_aging_row(const db::Stmt& st);

// The report's rows: items open by more than half a cent summed by party into
// the five buckets, parties whose total is within half a cent dropped, each
// party then named from its row in its table (a party without one is left
// out); largest total first, equal totals by party id; amounts rounded to
// cents.
DbResult<std::vector<models::AgingRow>> select_aging_rows(db::Connection& c, const AgingSide& side,
                                                          std::string_view as_of);

}  // namespace qv::repo
