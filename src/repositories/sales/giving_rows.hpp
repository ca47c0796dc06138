// Rows of the giving figures (donors of a period, one donor's gifts) and of
// invoice payment links. Lists fail on their first bad row; the caller holds
// the connection lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::db {
class Connection;
class Stmt;
}  // namespace qv::db
namespace qv::models {
struct GivingDonor;
struct GivingGift;
struct InvoicePaymentLink;
}  // namespace qv::models

namespace qv::repo {

// 0 customer id, 1 listed name, 2 e-mail (NULL or white space only: none;
// else kept untrimmed), 3 gift count, 4 total (an integer sum converted).
DbResult<models::GivingDonor> read_giving_donor_row(const db::Stmt& st);

// 0 source type, 1 id, 2 date, 3 amount, 4 document number (NULL fails the
// row), 5 reference, 6 description, 7 income account name, 8 value of goods or
// services given in return (dollars; 0 or less: none, and then 9 is dropped),
// 9 what they were. `deductible` is amount less that value, in cents.
DbResult<models::GivingGift> read_giving_gift_row(const db::Stmt& st);

// 0 id, 1 invoice_id, 2 link id, 3 intent id, 4 link_url (NULL fails), 5
// amount, 6 currency (NULL: "usd"), 7 status (NULL: "active"), 8 expires_at,
// 9 created_at. Empty texts stay empty.
DbResult<models::InvoicePaymentLink> read_payment_link_row(const db::Stmt& st);

// Donors with gifts (sales receipts and invoice payments, not voided) dated
// from `start` to `end` inclusive: largest total first, then by listed name.
// A receipt or payment counts for what it gave beyond the goods or services
// it paid for (see query_giving_gifts); one that only paid for them is no gift.
Result<std::vector<models::GivingDonor>> query_giving_donors(db::Connection& conn, std::string_view start,
                                                            std::string_view end);

// The customer's gifts in the period, by date then id. A sales receipt's
// itemized lines whose item is not a donation item (a ticket, a dinner, goods)
// are what was given in return; a receipt of no lines booked to a selling
// account (sales revenue, not contributions: "Fundraising Events") paid for
// what it sold. A payment on an invoice paid for goods or services in the
// share of the invoice's posted income on selling accounts (an auction lot
// to "Auction Proceeds"), named by the invoice's lines that are not donation
// items. A receipt or payment made only of such value is left off.
Result<std::vector<models::GivingGift>> query_giving_gifts(db::Connection& conn, std::int64_t customer_id,
                                                          std::string_view start, std::string_view end);

// The invoice's newest active link that has not expired; none when there is none.
Result<std::optional<models::InvoicePaymentLink>> load_active_payment_link(db::Connection& conn,
                                                                          std::int64_t invoice_id);

}  // namespace qv::repo
