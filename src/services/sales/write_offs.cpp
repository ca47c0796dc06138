/*
 * Books the uncollectible rest of an invoice as an applied credit with a journal entry behind it,
 * and undoes that booking. The two outer services check the request inside a transaction and hand
 * over to a _tx function, which writes or removes the ledger effect, the credit and its
 * application and lastly refreshes the invoice's balance. The rows are tied together by ids, which
 * fixes the order of the steps. The audit row is written only after the transaction has succeeded,
 * and its result doesn't change what the caller gets.
 */
#include "services/sales/write_offs.hpp"

#include <fmt/format.h>

#include <cmath>
#include <tuple>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/received_payment.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/invoice_balance.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/posting.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::sales {

namespace {

constexpr std::string_view kWriteOffAuditTable = "customer_credits";

// Tries numbers until one isn't in customer_credits. With WO-1001 and WO-1001-2 taken, k reaches 3
// and WO-1001-3 is returned. The credit must be inserted in the same transaction, or another
// write-off could take the number in between. A failed lookup ends the loop.
Result<std::string> free_write_off_number(db::Connection& conn, const std::string& invoice_number) {
    std::string candidate = "WO-" + invoice_number;
    for (int k = 2;; ++k) {
        auto taken = rows::mapped(conn.query_optional("SELECT 1 FROM customer_credits WHERE credit_number = ?1",
                                                      [](const db::Stmt& st) { return st.get_int64(0); }, candidate));
        if (!taken) return fail(taken.error());
        if (!*taken) return candidate;
        candidate = fmt::format("WO-{}-{}", invoice_number, k);
    }
}

}  // namespace

Result<std::int64_t> write_off_invoice_tx(db::Database& db, const WriteOffBooking& b) {
    std::string number;
    {
        // The guard lives only for this block. Posting the entry takes db rather than this
        // connection, so it starts without a guard held here.
        auto g = db::lock_connection(db);
        auto n = free_write_off_number(g.conn(), b.invoice_number);
        if (!n) return fail(n.error());
        number = std::move(*n);
    }
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = b.write_off_date;
    e.description = b.memo;
    e.source_type = "write_off";
    e.is_posted = true;
    // One amount on both sides keeps the entry balanced: writing off 80.00 debits bad debt 80.00
    // and credits the receivable 80.00.
    e.lines = {sales::make_journal_line(b.bad_debt_account_id, 1, b.memo, b.amount, 0),
               sales::make_journal_line(b.receivable_account_id, 2, b.memo, 0, b.amount)};
    auto entry = ledger::post_new_journal_entry(db, e, {.generated_number_prefix = "JE-"});
    if (!entry) return fail(entry.error());
    const std::string notes = b.user_memo ? "Written off: " + *b.user_memo : "Written off as a bad debt";
    std::int64_t credit_id = 0;
    {
        auto g = db::lock_connection(db);
        // ?4 fills both amount and applied_amount, so the credit has nothing left to apply
        // elsewhere. Here income_account_id holds the bad-debt account.
        if (auto i = rows::written(g->execute(
                "INSERT INTO customer_credits (credit_number, customer_id, credit_date, amount, applied_amount, "
                "income_account_id, status, notes, journal_entry_id, is_write_off) VALUES "
                "(?1, ?2, ?3, ?4, ?4, ?5, 'applied', ?6, ?7, 1)",
                number, b.customer_id, b.write_off_date, b.amount, b.bad_debt_account_id, notes, *entry));
            !i)
            return fail(i.error());
        // Must be read before the next insert on this connection, which would replace it.
        credit_id = g->last_insert_rowid();
        if (auto i = rows::written(g->execute("INSERT INTO customer_credit_applications (credit_id, invoice_id, amount, "
                                              "applied_date) VALUES (?1, ?2, ?3, ?4)",
                                              credit_id, b.invoice_id, b.amount, b.write_off_date));
            !i)
            return fail(i.error());
        // The entry had to be posted first because the credit stores its id, so the link back from
        // entry to credit can only be filled in now.
        if (auto u = rows::written(g->execute("UPDATE journal_entries SET source_id = ?1, customer_id = ?2 WHERE id = ?3",
                                              credit_id, b.customer_id, *entry));
            !u)
            return fail(u.error());
    }
    if (auto r = sales::refresh_invoice_balance(db, b.invoice_id); !r) return fail(r.error());
    return credit_id;
}

// Either optional id may be absent, and then the entry's reversal or the balance refresh is left
// out. The applications go before the credit they refer to, and the refresh comes last so that it
// sees the invoice without them.
Status reverse_write_off_tx(db::Database& db, std::int64_t credit_id, std::optional<std::int64_t> journal_entry_id,
                            std::optional<std::int64_t> invoice_id) {
    if (journal_entry_id)
        if (auto r = ledger::reverse_posted_entry(db, *journal_entry_id, "Write-off reversed: the customer paid"); !r)
            return fail(r.error());
    {
        auto g = db::lock_connection(db);
        if (auto d = rows::written(g->execute("DELETE FROM customer_credit_applications WHERE credit_id = ?1", credit_id));
            !d)
            return d;
        if (auto d = rows::written(g->execute("DELETE FROM customer_credits WHERE id = ?1", credit_id)); !d) return d;
    }
    if (invoice_id)
        if (auto r = sales::refresh_invoice_balance(db, *invoice_id); !r) return fail(r.error());
    return {};
}

Result<std::int64_t> write_off_invoice_balance(db::Database& db, const models::WriteOff& request) {
    if (auto d = parse_calendar_date_field(request.write_off_date, "Write-off date"); !d) return fail(d.error());
    // Set inside the transaction and read after it, for the audit row.
    double written = 0;
    std::string invoice_number;
    auto id = db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto inv = repo::load_invoice(db, request.invoice_id);
        if (!inv) return fail(inv.error());
        const auto& n = inv->invoice_number;
        if (inv->status == models::InvoiceStatus::Draft)
            return fail(AppError::validation("Invoice " + n + " is a draft — it was never owed. Delete it instead."));
        if (inv->status == models::InvoiceStatus::Void) return fail(AppError::validation("Invoice " + n + " is void."));
        const double balance = inv->balance_due;
        if (balance <= 0.005) return fail(AppError::validation("Nothing is owed on invoice " + n + "."));
        // Without a requested amount the whole balance is taken. Rounding comes before the check,
        // so a request of 0.004 becomes 0.00 and is refused; the negated comparison refuses NaN as
        // well.
        const double amount = round_cents(request.amount.value_or(balance));
        if (!(amount > 0)) return fail(AppError::validation("The amount to write off must be positive."));
        // Half a cent of slack absorbs binary rounding: against a balance of 80.00, a request of
        // 80.00 passes and 80.01 is refused.
        if (amount > balance + 0.005)
            return fail(AppError::validation(
                fmt::format("{:.2f} is more than the {:.2f} still owed on invoice {}.", amount, balance, n)));
        auto bad_debt = ledger::account_id_for_default_number(db, "6750");
        if (!bad_debt) return fail(bad_debt.error());
        auto ar = ledger::account_id_for_default_number(db, "1100");
        if (!ar) return fail(ar.error());
        WriteOffBooking b;
        b.invoice_number = n;
        b.invoice_id = request.invoice_id;
        b.write_off_date = request.write_off_date;
        // A memo of blanks counts as none, so that neither the entry's description nor the
        // credit's notes end in an empty addition.
        if (request.memo) {
            const auto t = util::trim_blanks(*request.memo);
            if (!t.empty()) b.user_memo = std::string(t);
        }
        b.memo = b.user_memo ? "Bad debt written off — Invoice " + n + ": " + *b.user_memo
                             : "Bad debt written off — Invoice " + n;
        b.bad_debt_account_id = *bad_debt;
        b.amount = amount;
        b.receivable_account_id = *ar;
        b.customer_id = inv->customer_id;
        written = amount;
        invoice_number = n;
        return write_off_invoice_tx(db, b);
    });
    if (!id) return id;
    json::Value v = json::Value::object();
    // JSON has no NaN or infinity, so such an amount is written as null.
    v.set("amount", std::isfinite(written) ? json::Value(written) : json::Value());
    v.set("date", json::Value(request.write_off_date));
    v.set("write_off", json::Value(invoice_number));
    (void)ledger::write_audit_log(db, kWriteOffAuditTable, *id, ledger::kAuditInsert, std::nullopt, json::write(v));
    return id;
}

Status reverse_bad_debt_write_off(db::Database& db, std::int64_t credit_id) {
    auto done = db::with_transaction(db, [&](db::Connection& conn) -> Status {
        // The first application by id names the invoice; without one the column is NULL. A NULL
        // is_write_off reads as 0, so such a credit is refused below and not deleted.
        auto credit = rows::found_or(
            conn.query_optional(
                "SELECT journal_entry_id, (SELECT invoice_id FROM customer_credit_applications WHERE credit_id = cc.id "
                "ORDER BY id LIMIT 1), COALESCE(is_write_off, 0) = 1 FROM customer_credits cc WHERE id = ?1",
                [](const db::Stmt& st) {
                    return std::tuple{st.get_optional_int64(0), st.get_optional_int64(1), st.get_int64(2) != 0};
                },
                credit_id),
            "That write-off no longer exists.");
        if (!credit) return fail(credit.error());
        const auto& [entry, invoice, write_off] = *credit;
        if (!write_off) return fail(AppError::validation("That credit isn't a write-off."));
        // A credit without an application has no invoice to check, and reverse_write_off_tx then
        // skips the refresh too.
        if (invoice) {
            auto inv = repo::load_invoice(db, *invoice);
            if (!inv) return fail(inv.error());
            if (inv->status == models::InvoiceStatus::Void)
                return fail(AppError::validation("The invoice has since been voided."));
        }
        return reverse_write_off_tx(db, credit_id, entry, invoice);
    });
    if (!done) return done;
    (void)ledger::write_audit_log(db, kWriteOffAuditTable, credit_id, ledger::kAuditDelete,
                                  std::string(R"({"write_off_reversed":true})"), std::nullopt);
    return {};
}

}  // namespace qv::sales
