/*
 * Keeps an account's opening balance as one posted two-line journal entry against the equity
 * account, and reads all such entries back. An entry is known by its source text and the account's
 * id, so a new balance is set by deleting what stands under that pair and posting afresh. Checks
 * and lookups come first, then the replacement in one transaction, then the audit row. Amounts are
 * signed toward the account's normal side; replace_opening_entry turns that sign into debit or
 * credit, and read_opening_account_row turns it back.
 */
#include "services/ledger/opening_balance.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "db/connection.hpp"
#include "db/posted_lines.hpp"
#include "util/amount_limit.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "models/ledger/account.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/ledger/opening_balances.hpp"
#include "repositories/ledger/account_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/posting.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::ledger {

namespace {

constexpr std::string_view kEquityNumber = "3900";
// The queries in this file spell the same text out, so a change here must be made there too, or
// earlier entries would no longer be found.
constexpr std::string_view kSource = "opening_balance";

// The refusal for an account whose balance is entered another way.
std::optional<std::string_view> refusal_for_role(const std::optional<std::string>& role) {
    // Accounts are told apart by system role alone, so renaming or renumbering one doesn't lift
    // its refusal. An account without a role passes.
    if (!role) return std::nullopt;
    if (*role == "accounts_payable")
        return "Enter what you owed vendors as their unpaid bills, so each can be paid the ordinary way.";
    if (*role == "undeposited_funds")
        return "Checks in hand on the start date are best entered as the deposit that took them to the bank.";
    if (*role == "accounts_receivable")
        return "Enter what customers owed as their open invoices, so each can be paid when the money comes in.";
    return std::nullopt;
}

// Removes the account's earlier opening entries and posts the new one; runs
// inside the caller's transaction.
Status replace_opening_entry(db::Database& db, db::Connection& c, const models::Account& account, double amount,
                             std::string_view normal_balance, std::string_view date) {
    // Read without a check: the caller must have set the account's id.
    const std::int64_t id = *account.id;
    // Only whether a row came back matters; it decides if there is anything to delete.
    auto earlier = c.query_all("SELECT entry_date FROM journal_entries WHERE source_type = 'opening_balance' AND "
                               "source_id = ?1",
                               [](db::Stmt& st) { return st.get_text(0); }, id);
    if (!earlier) return fail(AppError::from_sqlite(earlier.error()));
    if (!earlier->empty())
        if (auto r = delete_source_entries(db, kSource, id); !r) return r;
    // This comes after the delete, so entering 0 clears an earlier opening balance. The caller has
    // rounded to cents, so the smallest amount that goes on to be posted is 0.01.
    if (std::fabs(amount) < 0.005) return {};

    auto equity = account_id_for_default_number(db, kEquityNumber);
    if (!equity) return fail(equity.error());
    const std::string description = "Opening balance — " + account.account_number + " " + account.name;
    // A positive amount goes on the normal side and a negative one on the other. Checking (debit)
    // with 500 gives true == true, a debit of 500; overdrawn at -200 it gives true == false, a
    // credit of 200. A loan (credit) with 500 gives false == true, a credit of 500.
    const bool on_debit = (normal_balance == "debit") == (amount > 0);
    const double size = std::fabs(amount);

    models::JournalEntry e;
    e.entry_date = std::string(date);
    e.description = description;
    e.source_type = std::string(kSource);
    e.source_id = id;
    e.is_posted = true;
    models::JournalEntryLine own;
    own.account_id = id;
    own.description = description;
    own.debit_amount = on_debit ? size : 0.0;
    own.credit_amount = on_debit ? 0.0 : size;
    own.line_order = 1;
    models::JournalEntryLine other;
    other.account_id = *equity;
    other.description = description;
    // The equity line mirrors the account's line, so the two sides are equal to the cent whatever
    // the sign was.
    other.debit_amount = own.credit_amount;
    other.credit_amount = own.debit_amount;
    other.line_order = 2;
    e.lines = {own, other};
    auto posted = post_new_journal_entry(db, e, PostOptions{"OB-"});
    if (!posted) return fail(posted.error());
    return {};
}

// Columns are read by position, so the order here must follow the SELECT in read_opening_balances.
DbResult<models::OpeningBalanceRow> read_opening_account_row(const db::Stmt& st) {
    rows::RowReader r(st);
    models::OpeningBalanceRow row;
    row.account_id = r.integer(0);
    row.account_number = r.text(1);
    row.name = r.text(2);
    row.category = r.text(3);
    const std::string normal = r.text(4);
    const double net = r.real(5);
    // `net` is debit less credit. A loan entered as 500 is stored as a credit, reads as -500 and
    // is turned back to 500; an overdrawn checking account reads as -200 and stays so.
    row.amount = round_cents(normal == "credit" ? -net : net);
    row.date = r.text(6);
    row.journal_entry_id = r.integer(7);
    return r.finish(std::move(row));
}

}  // namespace

Status set_account_opening_balance(db::Database& db, std::int64_t account_id, std::string_view date, double amount) {
    if (auto r = parse_calendar_date_field(date, "Opening balance date"); !r) return r;
    if (auto r = check_amount_limit(amount, "Opening balance"); !r) return r;
    // Rounded once here, so the entry and the audit row carry the same figure.
    amount = round_cents(amount);
    models::Account account;
    std::string normal_balance;
    {
        auto g = db::lock_connection(db);
        auto a = repo::load_account(g.conn(), account_id);
        if (!a) return fail(a.error());
        account = std::move(*a);
    }
    // replace_opening_entry takes the id from the account, so it is set before that call.
    account.id = account_id;
    auto equity = find_default_account_id(db, kEquityNumber);
    if (!equity) return fail(equity.error());
    if (auto refusal = refusal_for_role(account.system_role)) return fail(AppError::validation(std::string(*refusal)));
    // An entry here would debit and credit the same account and so change nothing.
    if (account_id == *equity)
        return fail(AppError::validation(
            "Opening Balance Equity is the other side of every opening balance; it isn't given one itself."));
    {
        auto g = db::lock_connection(db);
        // The normal side belongs to the account's type, not the account, hence the join.
        auto nb = g->query_row("SELECT at.normal_balance FROM accounts a JOIN account_types at ON "
                               "at.id = a.account_type_id WHERE a.id = ?1",
                               [](db::Stmt& st) { return st.get_text(0); }, account_id);
        if (!nb) return fail(AppError::from_sqlite(nb.error()));
        normal_balance = std::move(*nb);
    }

    auto done = db::with_transaction(db, [&](db::Connection& c) -> Status {
        return replace_opening_entry(db, c, account, amount, normal_balance, date);
    });
    if (!done) return done;

    // Written for a cleared balance as well, with opening_balance 0, so a removal leaves a trace
    // too.
    json::Value values = json::Value::object();
    values.set("as_of", json::Value(std::string(date)));
    values.set("opening_balance", json::Value(amount));
    (void)write_audit_log(db, "accounts", account_id, kAuditUpdate, std::string("{}"), json::write(values));
    return {};
}

Result<models::OpeningBalances> read_opening_balances(db::Database& db) {
    auto equity = find_default_account_id(db, kEquityNumber);
    if (!equity) return fail(equity.error());
    models::OpeningBalances out;
    out.equity_account_id = *equity;

    // The hold lasts to the end of the function, and every read below goes through `c`, so no
    // other user of the lock can change the books between two of them.
    auto g = db::lock_connection(db);
    db::Connection& c = g.conn();
    // Joining on the entry's source_id keeps the account's own line and drops the equity line, so
    // a two-line opening entry comes back as one row.
    auto accounts = rows::mapped(c.query_all(
        "SELECT a.id, a.account_number, a.name, at.category, at.normal_balance, "
        "l.debit_amount - l.credit_amount, je.entry_date, je.id "
        "FROM journal_entries je "
        "JOIN journal_entry_lines l ON l.journal_entry_id = je.id AND l.account_id = je.source_id "
        "JOIN accounts a ON a.id = l.account_id "
        "JOIN account_types at ON at.id = a.account_type_id "
        "WHERE je.source_type = 'opening_balance' "
        "ORDER BY a.account_number",
        read_opening_account_row));
    if (!accounts) return fail(accounts.error());
    out.accounts = std::move(*accounts);

    auto invoices = repo::list_opening_balance_invoices(c, *equity);
    if (!invoices) return fail(invoices.error());
    out.invoices = std::move(*invoices);
    auto bills = repo::list_opening_balance_bills(c, *equity);
    if (!bills) return fail(bills.error());
    out.bills = std::move(*bills);

    // Credit less debit, so a positive result is a credit balance; move_opening_balance_equity
    // relies on that sign. SUM over no lines is null, which COALESCE turns into 0.
    auto balance = c.query_row(
        "SELECT COALESCE(SUM(credit_amount - debit_amount), 0) FROM journal_entry_lines WHERE account_id = ?1 AND "
        QV_SQL_NOT_DRAFT(journal_entry_id),
        [](db::Stmt& st) { return st.get_double(0); }, *equity);
    if (!balance) return fail(AppError::from_sqlite(balance.error()));
    out.equity_balance = round_cents(*balance);

    // The latest date, account rows first, then invoice rows (text order).
    for (const auto& a : out.accounts)
        if (!out.as_of || a.date >= *out.as_of) out.as_of = a.date;
    // Dates written YYYY-MM-DD sort as text in calendar order, so "2024-02-01" replaces
    // "2024-01-31". With neither account nor invoice rows, as_of is left unset.
    for (const auto& i : out.invoices)
        if (!out.as_of || i.date >= *out.as_of) out.as_of = i.date;
    return out;
}

}  // namespace qv::ledger
