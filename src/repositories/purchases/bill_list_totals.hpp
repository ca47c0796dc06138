// The bill list's four figures over every bill its filter selects. Runs on
// the caller's connection with the connection lock held by the caller.
#pragma once

#include <string_view>

#include "app_error.hpp"
#include "models/purchases/bill.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// The bills of `filter` (add_bill_filter; page and per_page are not looked
// at) on local day `today` ("YYYY-MM-DD"). A bill is open when its status
// (ASCII case ignored, as parse_bill_status reads it) is neither "paid" nor
// "void"; what it leaves owing is counted at home as its postings relieved
// it (aging_pass::home_open): a home bill (rate 1) its balance_due, a bill
// in another currency its total at its rate less each payment (with its
// discount) and the credits applied at that rate, each rounded to cents.
// Due This Week takes the open bills due from today through today + 7 days,
// Overdue those due before today (dates compared as text). Paid This Month
// adds the totals at their rate of the paid bills dated on or after the
// first of today's month. Every figure is summed in whole cents.
//
// Kept (the way every caller takes): with no filter but perhaps a status,
// the open bills of the statuses the program gives ("unpaid", "partial")
// are read from the dashboard's kept groups (db/open_due_totals.hpp: a row
// per status and due date), those in another currency again one by one;
// the paid ones of this month by the status index's range of dates; a
// "void" filter counts nothing. One vendor's figures (no other filter) come
// from its kept sums (db/vendor_balance_totals.hpp: a row per status and
// one per due date of its open home bills, its due dates from today on
// read), its open bills in another currency and its paid ones of this
// month read one by one. So the figures cost the due dates, not the
// bills. ByPass reads every bill the figures can count (what Kept must
// agree with to the cent; tests and benchmarks).
enum class BillTotalsWay { Kept, ByPass };
Result<models::BillListTotals> bill_list_totals(db::Connection& conn, const models::BillFilter& filter,
                                                std::string_view today, BillTotalsWay way = BillTotalsWay::Kept);

}  // namespace qv::repo
