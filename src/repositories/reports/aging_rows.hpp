// The aging: one statement of open items whose only parameter ?1 is the
// as-of date, built from one template and a side's open-items query, summed
// by party here, then each party's name by the side's party join and name.
// The caller holds the connection lock.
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

// The side's parts. `open_items` yields (party, due, open) per open document
// as of ?1; `party_join` joins the party table to `d`, the parties' summed
// rows (by `d.party`); `name` names the party (never NULL: a NULL name fails
// the row).
struct AgingSide {
    std::string_view open_items;
    std::string_view party_join;
    std::string_view name;
};

// Invoices less late fees not yet posted, payments and credit applications,
// and unapplied customer credits (negative, due on ?1); customers named by
// their report name ("Customer {id}" when nameless).
AgingSide receivables_aging_side();
// Bills less payments with their discounts and vendor credit applications,
// and unapplied vendor credits; vendors by company name.
AgingSide payables_aging_side();

// The items statement: each open item's party, bucket by julianday(?1) −
// julianday(due) (0 current, 1 for 1–30 days, 2 for 31–60, 3 for 61–90, 4
// over 90; NULL when the date gives none) and open amount rounded to cents,
// in the order the side's items come.
std::string aging_sql(const AgingSide& side);

// The party's name by id (?1), through the side's join: no row when the party
// has none in its table.
std::string aging_party_name_sql(const AgingSide& side);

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
