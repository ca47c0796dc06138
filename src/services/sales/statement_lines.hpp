// The working lines of a customer statement: one signed line per document
// row of the customer's history, read from the rows of the statement's
// queries, their order, and the two figures read as of the end date (aging of
// open invoices and credit still on account). The lines and the aging are
// read for one customer or, by the same queries with the customer test opened
// up, for every customer at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app_error.hpp"
#include "db/db_error.hpp"
#include "models/sales/customer_statement.hpp"

namespace qv::db {
class Connection;
class Database;
class Stmt;
}  // namespace qv::db

namespace qv::sales {

// Ranks order the lines of one day: returned checks, invoices, payments,
// credits and write-offs, refunds.
inline constexpr int kRankReturnedCheck = 0;
inline constexpr int kRankInvoice = 1;
inline constexpr int kRankPayment = 2;
inline constexpr int kRankCredit = 3;
inline constexpr int kRankRefund = 4;

struct StatementWorkLine {
    std::string date;
    std::string kind;
    std::string number;
    std::optional<std::string> detail;
    std::int64_t source_id = 0;
    double amount = 0;  // signed: positive raises what the customer owes; home currency, as posted
    int rank = 0;
    // The same in the document's own currency, and that currency when it is
    // not the home currency (none: a home document, own equals amount). An
    // invoice, its direct payments and their refunds are in the invoice's
    // currency; received payments, returned checks, credits and refunds of
    // credits are always at home.
    double own = 0;
    std::optional<std::string> currency;
};

// Row readers, one per statement query (positions as the queries select;
// "amount" at home, "own" in the invoice's currency, "code" the invoice's
// currency when foreign, else NULL):
// invoice        id, invoice_number, invoice_date, total, due_date, own total, code
// payment        id, payment_date, amount, invoice_number, method, reference, returning flag, own amount, code
// received       id, payment_date, amount, receipt_number, method, reference, invoice list
// returned check id, bounced_at, amount, receipt_number, reference
// voided payment id, voiding day, amount, receipt_number, invoice_number, own amount, code
// credit         id, credit_date, amount, credit_number, notes, write-off flag
// refund         id, refund (else credit) date, refunded_amount, credit_number, method, reference
DbResult<StatementWorkLine> statement_invoice_line(const db::Stmt& st);
DbResult<StatementWorkLine> statement_payment_line(const db::Stmt& st);
DbResult<StatementWorkLine> statement_received_payment_line(const db::Stmt& st);
DbResult<StatementWorkLine> statement_returned_check_line(const db::Stmt& st);
DbResult<StatementWorkLine> statement_voided_payment_line(const db::Stmt& st);
DbResult<StatementWorkLine> statement_credit_line(const db::Stmt& st);
DbResult<StatementWorkLine> statement_refund_line(const db::Stmt& st);

// Every working line of the customer's history (seven queries, no date
// filter), unsorted. The caller holds the connection lock.
Result<std::vector<StatementWorkLine>> collect_statement_lines(db::Connection& conn, std::int64_t customer_id);

// The working lines of every customer, by customer id (customers without a
// line are absent), unsorted: the same seven queries over all customers. Once
// sorted, a customer's lines are exactly those collect_statement_lines gives
// for that customer, in the same order: the queries are read in the same
// order, and within one query no two lines share date, rank and source id.
// The caller holds the connection lock.
using StatementLinesByCustomer = std::unordered_map<std::int64_t, std::vector<StatementWorkLine>>;
Result<StatementLinesByCustomer> collect_all_statement_lines(db::Connection& conn);

// Stable: by date (bytes), then rank, then source id, all ascending.
void sort_statement_lines(std::vector<StatementWorkLine>& lines);

// The aging of one customer twice over: at home (each invoice's open amount
// as its postings have it) and in the invoices' own amounts (meaningful when
// they share one currency).
struct StatementAgingFigures {
    models::StatementAging home;
    models::StatementAging own;
};

// Present balances (above half a cent) of the customer's posted invoices,
// whatever their status word, dated on or before
// `end_date`, bucketed by days past due at `end_date` (0 and less current,
// 1-30, 31-60, 61-90, over 90; a fractional day between two buckets counts in
// none), added up in invoice id order, each bucket rounded to cents.
Result<StatementAgingFigures> read_statement_aging(db::Connection& conn, std::int64_t customer_id,
                                                   std::string_view end_date);

// The same aging for every customer with such an invoice, by customer id (the
// others are all zero); each figure equals read_statement_aging's for that
// customer, bit for bit (same rows, same order of addition).
Result<std::unordered_map<std::int64_t, StatementAgingFigures>> read_all_statement_aging(db::Connection& conn,
                                                                                      std::string_view end_date);

// What remains today (unapplied, unrefunded) of the customer's credits dated on
// or before `end_date`, not void; unrounded.
Result<double> customer_unapplied_credit_as_of(db::Connection& conn, std::int64_t customer_id,
                                               std::string_view end_date);

}  // namespace qv::sales
