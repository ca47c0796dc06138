// A register row as the register's reads give it: the SQL that reads the
// account's lines with their entries' texts, the reading of one such row,
// the finishing rules that turn it into a shown line, and the running
// balance. The page read and the query's pass share them, so a line reads
// and finishes the same way on every path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "db/connection.hpp"
#include "models/banking/bank_register.hpp"
#include "models/banking/register_description.hpp"
#include "services/banking/register_query.hpp"
#include "util/money.hpp"

namespace qv::banking {

// One row of the register query, before finishing.
struct RegisterRow {
    models::BankRegisterLine line;
    std::optional<std::string> line_description;
    std::optional<std::string> details_type;
    std::optional<std::int64_t> details_bank_account;
    std::optional<std::string> check_number;
    std::optional<std::string> bill_payment_reference;
    std::optional<std::int64_t> bill_id;
    std::optional<std::string> payment_reference;
    std::optional<std::int64_t> invoice_id;
    std::optional<std::string> vendor_payment_check;
    std::int64_t lines_on_bank = 0;   // the entry's lines on the bank's ledger account
    std::int64_t other_lines = 0;     // its lines on other accounts
    std::optional<std::string> other_account;  // the account of the largest of those
};

// Which of a register row's costlier columns a read fills; a column left
// out reads as a constant (false, none, no lines), so the row keeps its
// layout.
struct RegisterColumnChoice {
    bool voided = true;   // whether another entry reverses it
    bool cleared = true;  // whether a finalized reconciliation holds the line
    bool sides = true;    // the entry's lines on the bank and on others, the largest other one's account
};

// The columns of a register row (account ?1); what an entry needs beyond its
// own row (reversed, cleared, the other side, a vendor payment's check
// number) is a per-row probe of an index, so a page reads only its own
// entries.
std::string register_columns_sql(RegisterColumnChoice choice = {});

// The joins the columns read through.
inline constexpr std::string_view kRegisterJoinsSql =
    "LEFT JOIN vendors v ON v.id = je.vendor_id LEFT JOIN customers c ON c.id = je.customer_id "
    "LEFT JOIN bank_register_details d ON je.source_type = 'bank_register' AND d.journal_entry_id = je.id "
    "LEFT JOIN bill_payments bp ON je.source_type = 'bill_payment' AND bp.id = je.source_id "
    "LEFT JOIN payments p ON je.source_type = 'payment' AND p.id = je.source_id ";

inline constexpr std::string_view kRegisterOrderSql = "ORDER BY je.entry_date, je.id, jel.id";

// The outer loops of a read of days ?2 through ?3 of account ?1. By days:
// the entries of those days in date order (the entry date index), so the
// cost follows the days. By the account: its lines (the account index), then
// one sort; otherwise the planner may walk every entry of the company by
// date to skip the sort. The account's way is the cheaper one for an account
// with few lines among many other entries.
inline constexpr std::string_view kRegisterByDaysSql =
    "FROM journal_entries je CROSS JOIN journal_entry_lines jel ON jel.journal_entry_id = je.id ";
inline constexpr std::string_view kRegisterByAccountSql =
    "FROM journal_entry_lines jel CROSS JOIN journal_entries je ON je.id = jel.journal_entry_id ";
inline constexpr std::string_view kRegisterDatedSql = "AND je.entry_date >= ?2 AND je.entry_date <= ?3 ";

// The lines of days ?2 through ?3, entry by entry through those days, in
// register order. Both reads leave drafts' lines out (db/posted_lines.hpp),
// as the ledger's totals the page's window stands on do.
std::string register_days_sql(RegisterColumnChoice choice = {});

// Every line of the account through its own lines, in register order; with
// `dated`, only days ?2 through ?3.
std::string register_all_sql(bool dated = false, RegisterColumnChoice choice = {});

// Where a register row carries its journal line's id.
inline constexpr int kRegisterLineIdColumn = 31;

// The signed amount of the current row (debit minus credit), without reading
// the rest of it.
inline double register_row_amount(db::Stmt& st) { return st.get_double(5) - st.get_double(6); }

// The current row of a statement built on register_columns_sql.
RegisterRow read_register_row(db::Stmt& st);

// Applies the finishing rules to one row whose running balance after this
// line, rounded to cents, is `balance`. The balance is the only thing the
// rules take from the line's place in the register.
models::BankRegisterLine finish_register_row(RegisterRow& row, std::int64_t bank_account_id, double balance);

// One line of the account as the query's pass reads it: what
// finish_register_row reads of a row that the query's filter and order look
// at, as views valid until the pass moves on.
struct RegisterPassRow {
    std::int64_t entry_id = 0;
    std::int64_t line_id = 0;
    bool posted = true;  // the entry's is_posted is 1
    std::string_view date;
    double debit = 0.0;
    double credit = 0.0;
    bool cleared = false;
    bool to_print = false;
    std::optional<std::string_view> description;  // the entry's
    std::optional<std::string_view> source_type;
    std::optional<std::string_view> vendor_name;
    std::optional<std::string_view> customer_company;
    std::optional<std::string_view> customer_first;
    std::optional<std::string_view> customer_last;
    std::optional<std::string_view> details_type;
    std::optional<std::string_view> payee;
    std::optional<std::string_view> memo;
    std::optional<std::int64_t> details_bank_account;
    std::optional<std::string_view> check_number;
    std::optional<std::string_view> bill_payment_reference;
    std::optional<std::string_view> payment_reference;
    std::optional<std::string_view> vendor_payment_check;
    std::optional<std::string_view> line_description;  // read only when register_row_reads_line_description
    std::int64_t lines_on_bank = 0;
    std::int64_t other_lines = 0;
    std::optional<std::string_view> other_account;
};

// Whether the finishing rules look at the journal line's own description:
// for a pay run's line, and for an entry with more than one line on the bank.
bool register_row_reads_line_description(std::optional<std::string_view> source_type, std::int64_t lines_on_bank);

// Texts the finishing rules make for one line (a split's category, a
// customer's full name, what a register description says), kept from line
// to line so that a pass reuses them.
struct RegisterFieldTexts {
    std::string category;
    std::string customer;
    ParsedRegisterDescription parsed;
};

// The finishing rules, for the fields the query reads; finish_register_row
// applies the same function to a whole row, so both paths finish a line
// alike. The fields view the row's texts and `texts`.
RegisterLineFields register_pass_fields(const RegisterPassRow& row, std::int64_t bank_account_id,
                                        RegisterFieldTexts& texts);

// False only when no searched text register_pass_fields makes of the row may
// hold `piece` (register_search_piece's; register_text_may_hold of each text
// the searched ones are taken from): the line is then no match of the search,
// and need not be finished to tell.
bool register_row_may_hold(const RegisterPassRow& row, std::string_view piece);

// Each line of `line_ids` (journal lines on ledger account `ledger`) read in
// full and finished with the balance of the same place in `balances`, in
// that order; a line no longer there is a database error.
Result<std::vector<models::BankRegisterLine>> finish_register_lines(db::Connection& conn,
                                                                   std::int64_t bank_account_id, std::int64_t ledger,
                                                                   const std::vector<std::int64_t>& line_ids,
                                                                   const std::vector<double>& balances);

// list_bank_register's page under the caller's lock, oldest line first.
Result<std::vector<models::BankRegisterLine>> register_page_oldest_first(db::Connection& conn,
                                                                        std::int64_t bank_account_id,
                                                                        std::int64_t ledger, std::int64_t limit,
                                                                        std::int64_t offset);

// The journal line ids of every line list_bank_register_matching_by_pass
// gives for the query with no limit (its order aside), under the caller's
// lock: the one pass over the query's days, no line read in full.
Result<std::vector<std::int64_t>> register_matching_line_ids(db::Connection& conn, std::int64_t bank_account_id,
                                                             std::int64_t ledger, const models::RegisterQuery& query);

// The running balance, carried as whole cents plus what the amounts have
// beyond them (as the ledger's day totals keep it), so that a balance started
// from the totals and one summed line by line over the whole history are the
// same number, and a running sum that lands on half a cent rounds the same
// way however long the history.
struct RegisterRunning {
    std::int64_t cents = 0;
    double rest = 0.0;

    void add(double amount) {
        const std::int64_t c = to_cents(amount);
        cents += c;
        rest += amount - from_cents(c);
    }
    double rounded() const { return round_cents(from_cents(cents) + rest); }
};

}  // namespace qv::banking
