// Bringing an invoice's journal entry and its collected-tax rows in line with
// what the invoice now says. Both run inside the caller's transaction and
// rely on it to undo the steps already taken when a later one fails.
#pragma once

#include <cstdint>
#include <optional>

#include "app_error.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct Invoice;
}

namespace qv::sales {

// An invoice is posted while its status is sent, viewed, partial, paid or
// overdue. Posts a first entry (and links it), leaves an entry whose date and
// posting (keys and locations) are unchanged alone, or reverses the changed
// entry ("Reversal of Invoice {n}"), unlinks it and posts anew. A draft or
// void invoice with an entry: kept while the invoice has payment rows, else
// reversed and unlinked. Gives the id of a newly posted entry, none when no
// entry was posted. Posted entries are never edited.
Result<std::optional<std::int64_t>> sync_invoice_journal_entry(db::Database& db, std::int64_t invoice_id);
// The same for an invoice the caller has just loaded (repo::load_invoice, in
// this transaction, nothing of it written since), which is not read again
// unless its entry is reversed. On success `stored` is what the invoice row
// now says: reloaded after a reversal, the new entry's id set after a post.
Result<std::optional<std::int64_t>> sync_invoice_journal_entry(db::Database& db, models::Invoice& stored);
// Posts the entry of `invoice` (its id set, no entry yet) when its status is
// posted and it moves money; the entry's id, none when nothing was posted.
// Links nothing: a new invoice whose row is not yet written takes the id in
// its INSERT.
Result<std::optional<std::int64_t>> post_new_invoice_entry(db::Database& db, const models::Invoice& invoice);

// Rewrites the invoice's sales_tax_collected rows, one per jurisdiction of
// the rates of its lines (a taxed line without a rate is stamped with the
// invoice's, else the customer's, else the default rate), with the taxed
// freight (collected_tax_by_jurisdiction), in the home currency at the
// invoice's exchange rate; an unposted invoice has none.
Status record_invoice_sales_tax(db::Database& db, std::int64_t invoice_id);
// The same from the invoice as stored now, lines with their ids (for one
// just synced, the `stored` that sync_invoice_journal_entry left).
Status record_invoice_sales_tax(db::Database& db, const models::Invoice& stored);
// The same for an invoice just inserted under an id never used before (an
// AUTOINCREMENT id, and every sales_tax_collected row names an invoice that
// exists): it has no rows to take away, so none are looked for.
Status record_new_invoice_sales_tax(db::Database& db, const models::Invoice& stored);

Status link_invoice_journal_entry(db::Database& db, std::int64_t invoice_id, std::int64_t entry_id);
Status unlink_invoice_journal_entry(db::Database& db, std::int64_t invoice_id);

// Every payments row of the invoice (voided and returning rows included).
Result<std::int64_t> count_invoice_payments(db::Database& db, std::int64_t invoice_id);

}  // namespace qv::sales
