// The invoice list's page of one status as of a day, in any of its orders
// but the invoice number's: each standing (the stored status with the
// overdue mark read away, which the marks never change) that can read as
// that status is walked in an index in the page's order
// (qv_perf_invoices_standing_dated by date, the standing/due, total and
// standing/balance indexes, the standing index by id; by customer, the
// customers in name order), its rows tested on their columns, and the walks
// merged, so a page reads the entries up to its last row and the rows it
// shows, however many invoices hold the status. A row costs what it shows:
// its invoice and customer rows once each, the status it reads as taken
// from the page's own test. The walks that hold no row (the lapsed marks'
// and the settled open ones, nearly always none) are looked for first and
// left out, in one read transaction with the page, so that a row passes
// through the merge of those that hold some.
#pragma once

#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/sales/invoice.hpp"

namespace qv::db {
class Connection;
}

namespace qv::repo {

// Whether the list of `filter` on `today` is such a page: a day given, a
// status chosen in any order of the list's but the invoice number's (or
// none chosen, by total or by balance: every stored status walked and
// merged), and no filter other than the invoice dates.
bool is_invoice_status_page(const models::InvoiceFilter& filter, std::string_view today);

// That page: the rows list_invoice_rows gives for the same filter and day,
// in the same order. A file without the index (a bulk write holding it back)
// is read the same way through the table's other indexes, slower.
Result<std::vector<models::InvoiceListRow>> list_invoice_status_page(db::Connection& conn,
                                                                     const models::InvoiceFilter& filter,
                                                                     std::string_view today);

// Whether the list of `filter` on `today` is the list of every status in
// the order of the status each row shows (as of the day), with no filter
// but the invoice dates and a page of at most a million rows' end.
bool is_every_status_by_status_page(const models::InvoiceFilter& filter, std::string_view today);

// Whether every invoice's stored status is one of the seven words (its
// standing, counted on the standing index's ranges between them, is one
// exactly when the status is); false when one is not.
Result<bool> invoices_hold_status_words_alone(db::Connection& conn);

// That list's page where every stored status is one of the seven words:
// the pages of each status in that word's order (each by id, as ties of one
// status go), read one after another only as far as the page's end, and
// cut; the rows list_invoice_rows gives. Call it inside one transaction.
Result<std::vector<models::InvoiceListRow>> list_every_status_by_status(db::Connection& conn,
                                                                        const models::InvoiceFilter& filter,
                                                                        std::string_view today);

}  // namespace qv::repo
