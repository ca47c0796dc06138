// Customer credits (credit memos): issuing one with or without lines (tax and
// restock included), voiding it, the vendor-prepayment void of the same
// shape, reading and listing, and the journal-line builder these share.
//
// Issuing runs its entry and its rows in one db::with_transaction (joining a
// caller's): a refused insert (a credit number already in use) leaves no
// entry behind. The *_tx bodies run inside the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/sales/customer_credit.hpp"

namespace qv::db {
class Database;
}
namespace qv::models {
struct TaxRate;
}

namespace qv::sales {

// A journal line with those values and nothing else (no id, entry, class,
// location, account number or name).
models::JournalEntryLine make_journal_line(std::int64_t account_id, int line_order, const std::string& description,
                                           double debit, double credit);

// Issues the credit and gives its id. A blank number takes the next of the
// latest "CC-" series (repositories/settings/series_numbers.hpp; "CC-1001" for
// the first); a number given is kept. Without lines: amount above 0 after
// rounding ("Credit amount must be positive"), Dr income (its own or 4000) /
// Cr 1100 "Customer credit {n}". With lines: the customer's exemption
// (NotFound "customer {id} not found"), each line checked and priced in list
// order, the total above 0, then insert_customer_credit_tx. `import_key`,
// when given, goes in with the credit row in external_ref (row_version 1, as
// a stamp after the insert leaves it; else 0).
Result<std::int64_t> issue_customer_credit_tx(db::Database& db, const models::CustomerCredit& credit,
                                              std::optional<std::string_view> import_key = std::nullopt);

// The body of a credit with lines, in one transaction (joining the
// caller's): the entry (post_journal_entry, "Credit memo {n}"), the credit
// row, the entry's source, the lines, the tax rows per jurisdiction
// (sales_tax::rewrite_credit_tax_rows), and the
// restocked products back into stock. `priced` holds the priced lines, the
// totals and the default income account; `import_key` as for
// issue_customer_credit_tx.
Result<std::int64_t> insert_customer_credit_tx(db::Database& db, const models::CustomerCredit& priced,
                                               const std::string& entry_description,
                                               const std::vector<models::JournalEntryLine>& lines,
                                               std::optional<std::string_view> import_key = std::nullopt);

// Voids a credit inside the caller's transaction: its entry reversed "Void
// credit memo {n}", restocked quantities taken back out, its tax rows deleted,
// status 'void' with voided_at now. Lines and applications stay.
Status void_customer_credit_tx(db::Database& db, std::int64_t credit_id, const std::string& credit_number,
                               std::optional<std::int64_t> journal_entry_id,
                               const std::vector<models::CustomerCreditLine>& lines);

// The guard of a credit's void and the void, in one transaction: an already
// void credit succeeds unchanged; a write-off "This is a bad-debt write-off;
// reverse it from the invoice instead."; more than 0.005 applied or refunded
// "Credit {n} has been applied or refunded ({a} applied, {r} refunded).
// Remove those first, then void it."
Status void_credit_memo(db::Database& db, std::int64_t credit_id);

// The vendor prepayment's void inside the caller's transaction: its entry
// reversed "Void prepayment {n}", then status 'void' with voided_at now.
Status void_vendor_prepayment_tx(db::Database& db, std::int64_t prepayment_id, const std::string& number,
                                 std::optional<std::int64_t> journal_entry_id);

// Credits of one customer (none: all) without lines, newest credit date
// first, then highest id; void credits and write-offs included.
Result<std::vector<models::CustomerCredit>> fetch_customer_credits(db::Database& db,
                                                                   std::optional<std::int64_t> customer_id);

// One credit with its lines; NotFound "credit {id} not found".
Result<models::CustomerCredit> load_customer_credit(db::Database& db, std::int64_t credit_id);

}  // namespace qv::sales
