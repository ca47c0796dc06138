/*
 * Books the return of a customer's unpaid check and takes such a booking back. A return validates
 * date, fees and kind first, then, inside one transaction, fills a ReturnedCheckBooking from a
 * received payment or a single invoice payment, adds the ledger accounts and memo, and passes it
 * to the routine that writes. The booking carries the state between these steps, so their order
 * matters. The return leaves negative payment rows linked to the originals and, on a receipt, a
 * bounced date; the undo looks for these same marks to decide whether there is anything to undo.
 */
#include "services/sales/returned_checks.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "json/value.hpp"
#include "models/items/service.hpp"
#include "models/ledger/account.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/sales/invoice.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/received_payment.hpp"
#include "models/sales/return_check.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "repositories/sales/payment_rows.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/sales/invoice_balance.hpp"
#include "services/sales/invoice_payments.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/received_payment_bodies.hpp"
#include "services/items/service_items.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/chart_of_accounts.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/posting.hpp"
#include "services/sales/statement_texts.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::sales {

namespace {

constexpr std::string_view kReturnAuditTable = "returned_checks";
// The fee service is looked up by this code and created under it when absent, so changing the code
// would make the next fee create a second service.
constexpr std::string_view kReturnFeeServiceCode = "RETURNED-CHECK";

// A fee in cents; a negative or non-finite one is refused in words, never dropped.
Result<double> returned_check_fee(double fee, std::string_view label) {
    // NaN compares false with everything, so the sign test alone would let it through; the finite
    // test has to stand beside it.
    if (!std::isfinite(fee) || fee < 0) return fail(AppError::validation(std::string(label) + " cannot be negative"));
    if (auto r = check_amount_limit(fee, label); !r) return fail(r.error());
    // Rounding here means a fee is either 0 or at least 0.01, which is what the later "above
    // 0.005" tests rely on: 0.004 becomes 0 and counts as no fee.
    return round_cents(fee);
}

// JSON has no notation for NaN or infinity, so such an amount goes into the audit values as null.
json::Value finite_or_null(double x) { return std::isfinite(x) ? json::Value(x) : json::Value(); }

// Callers pass 0 for the side that is not used; `order` counts from 1 within the entry.
models::JournalEntryLine returned_check_line(std::int64_t account, double debit, double credit, const std::string& memo,
                                     int order) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = memo;
    l.line_order = order;
    return l;
}

// The match is exact and case-sensitive. Later code tests only for "received_payment" and treats
// anything else as a single payment, so an unknown kind has to be stopped here.
Status returned_check_kind(std::string_view kind) {
    if (kind == "received_payment" || kind == "payment") return {};
    return fail(AppError::validation("Unknown payment kind: " + std::string(kind)));
}

// The bank the money comes back out of: the deposit's, else the payment's own.
Result<std::optional<std::int64_t>> returned_from_bank(db::Database& db, std::optional<std::int64_t> deposit_id,
                                                       std::optional<std::int64_t> own_bank) {
    // The result may be empty when the payment names no bank either; record_returned_check then
    // falls back to the default account 1010.
    if (!deposit_id) return own_bank;
    auto bank = deposit_bank_account_id(db, *deposit_id);
    if (!bank) return fail(bank.error());
    return std::optional<std::int64_t>(*bank);
}

// Fills label, customer, amount, bank account and payments of a received payment.
Status settle_received(db::Database& db, std::int64_t id, ReturnedCheckBooking& b, std::string& customer_name) {
    // The lambda limits the connection guard to this one load; it is released before the helpers
    // below take the lock themselves.
    auto r = [&] {
        auto g = db::lock_connection(db);
        return repo::load_received_payment(g.conn(), id);
    }();
    if (!r) return fail(r.error());
    const auto& n = r->receipt_number;
    // The bounced date is set by an earlier return, so a second return of the same receipt stops
    // here, before anything is written.
    if (r->bounced_at) return fail(AppError::validation(n + " has already been returned."));
    // The return voids the leftover credit at 0, which is right only while the credit is
    // untouched. With 50 left on account and 30 remaining, 50 > 30.005 refuses; with 50 remaining
    // it passes, and the half cent absorbs rounding noise.
    if (r->credit_id && r->unapplied_amount > r->credit_remaining + 0.005)
        return fail(AppError::validation("Part of what " + n +
                                         " left on account has since been applied to an invoice or refunded. Undo "
                                         "that first, then return the check."));
    // Without a deposit there is no bank balance to take the money back out of, so crediting the
    // bank would book a withdrawal that did not happen.
    if (!r->deposit_id && r->to_undeposited_funds)
        return fail(AppError::validation(n +
                                         " is still waiting in Undeposited Funds, so it never reached the bank. "
                                         "Remove it instead."));
    auto bank = returned_from_bank(db, r->deposit_id, r->bank_account_id);
    if (!bank) return fail(bank.error());
    b.bank_account_id = *bank;
    // Collects the invoice payments to reverse, in the receipt's line order. One that fails to
    // load or was voided refuses the whole return, so a receipt is not reversed in part.
    for (const auto& line : r->lines) {
        auto p = sales::load_payment(db, line.payment_id);
        if (!p) return fail(p.error());
        if (p->voided_at)
            return fail(AppError::validation("Invoice " + line.invoice_number + " was voided after " + n +
                                             " paid it. Its refund already gave that part back."));
        // A row that itself reverses another payment is left out; negating it would add the money
        // back.
        if (p->returns_payment_id) continue;
        b.payments.push_back(std::move(*p));
    }
    // This label ends up in the entry memo, the fee memo and the fee invoice's notes: reference
    // 1042 on PMT-1000 reads "check 1042 (PMT-1000)", and without a reference just "PMT-1000".
    b.check_description = r->reference_number ? "check " + *r->reference_number + " (" + n + ")" : n;
    b.customer_id = r->customer_id;
    customer_name = r->customer_name;
    b.amount = r->amount;
    // May be empty; settled_at_home then takes the receipt's amount as home dollars.
    b.settled_entry_id = r->journal_entry_id;
    return {};
}

// The receipt number a payment row belongs to ("" when it cannot be read).
std::string receipt_number_of(db::Database& db, std::int64_t received_payment_id) {
    // The number is wanted for a refusal text alone, so a load error turns into an empty string
    // and does not replace that refusal.
    auto g = db::lock_connection(db);
    auto r = repo::load_received_payment(g.conn(), received_payment_id);
    return r ? r->receipt_number : std::string();
}

// A payment that belongs to a receipt shares the receipt's entry and bounced date, so returning or
// undoing it by itself would leave the two out of step. Payments without a receipt pass.
Status refuse_part_of_receipt(db::Database& db, const models::Payment& p) {
    if (!p.received_payment_id) return {};
    const std::string n = receipt_number_of(db, *p.received_payment_id);
    return fail(AppError::validation("This is part of payment " + n + ", which paid more than one invoice. Return " +
                                     n + " from Receive Payment."));
}

// Fills the booking of one invoice payment.
Status settle_payment(db::Database& db, std::int64_t id, ReturnedCheckBooking& b, std::string& customer_name) {
    auto p = sales::load_payment(db, id);
    if (!p) return fail(p.error());
    // This check comes first so that a part of a receipt is answered with the pointer to its
    // receipt, whatever other state the row is in.
    if (auto s = refuse_part_of_receipt(db, *p); !s) return s;
    // Reversal rows are stored with the negated amount and a link to the payment they reverse;
    // either sign is enough to refuse. The negated comparison also catches a NaN amount.
    if (p->returns_payment_id || !(p->amount > 0))
        return fail(AppError::validation("This row already records a returned check."));
    if (p->returned) return fail(AppError::validation("This check has already been returned."));
    if (p->voided_at) return fail(AppError::validation("The invoice this paid was voided and the payment refunded."));
    if (!p->deposit_id && p->to_undeposited_funds)
        return fail(AppError::validation("This payment is still waiting in Undeposited Funds, so it never reached "
                                         "the bank. Delete the payment instead."));
    auto bank = returned_from_bank(db, p->deposit_id, p->bank_account_id);
    if (!bank) return fail(bank.error());
    b.bank_account_id = *bank;
    auto inv = repo::load_invoice(db, p->invoice_id);
    if (!inv) return fail(inv.error());
    // A reference of blanks counts as none, so the label falls back to the invoice number and does
    // not read "check  (invoice ...)".
    const auto ref = p->reference_number ? util::trim_blanks(*p->reference_number) : std::string_view{};
    b.check_description = !ref.empty() ? "check " + std::string(ref) + " (invoice " + inv->invoice_number + ")"
                                       : "payment on invoice " + inv->invoice_number;
    b.customer_id = inv->customer_id;
    customer_name = customer_display_name(db, inv->customer_id);
    b.amount = p->amount;
    {
        // Finds the entry that booked this payment: the oldest one with the payment as its source
        // that is not itself a reversal. If there is none, the entry id stored on the payment is
        // used, which may be empty too.
        auto g = db::lock_connection(db);
        auto entry = rows::mapped(g->query_optional(
            "SELECT id FROM journal_entries WHERE source_type = 'payment' AND source_id = ?1 AND "
            "reverses_entry_id IS NULL ORDER BY id LIMIT 1",
            [](const db::Stmt& st) { return st.get_int64(0); }, p->id.value_or(0)));
        if (!entry) return fail(entry.error());
        b.settled_entry_id = *entry ? *entry : p->journal_entry_id;
    }
    // The payment is moved into the booking last, because the lines above still read its fields.
    b.payments.push_back(std::move(*p));
    return {};
}

// Finds the fee service or creates it on first use. The first fee charged becomes its default
// price; later fees of another size still bill correctly, since the invoice line sets its own unit
// price.
Result<std::int64_t> returned_check_fee_service(db::Database& db, double fee) {
    auto found = items::load_service_by_code(db, kReturnFeeServiceCode);
    if (!found) return fail(found.error());
    if (*found && (*found)->id) return *(*found)->id;
    models::Service s;
    s.code = std::string(kReturnFeeServiceCode);
    s.name = "Returned check fee";
    s.description = "Charged when a customer's check is returned unpaid";
    s.default_price = fee;
    // A missing 4200 account does not stop the return; the service is then created without an
    // income account.
    if (auto income = ledger::account_id_for_default_number(db, "4200")) s.income_account_id = *income;
    s.is_taxable = false;
    s.is_active = true;
    return items::insert_service(db, s);
}

// Bills the customer's fee as a one-line invoice dated on the return date, with the due date
// worked out from the customer and that date. It runs inside the return's transaction, so a
// failure here fails the return as well.
Result<models::Invoice> returned_check_fee_invoice(db::Database& db, const ReturnedCheckBooking& b) {
    auto service = returned_check_fee_service(db, b.customer_fee);
    if (!service) return fail(service.error());
    auto due = sales::invoice_due_date(db, b.customer_id, b.return_date);
    if (!due) return fail(due.error());
    models::Invoice inv;
    inv.customer_id = b.customer_id;
    inv.invoice_date = b.return_date;
    inv.due_date = *due;
    inv.status = models::InvoiceStatus::Sent;
    inv.notes = "Fee for returned " + b.check_description;
    // Currency and rate are left blank rather than copied from the returned check, whose amount
    // may be in its invoice's currency.
    inv.currency_code.clear();
    inv.exchange_rate = 0;
    models::InvoiceLineItem line;
    line.service_id = *service;
    line.description = "Returned check fee";
    line.quantity = 1;
    line.unit_price = b.customer_fee;
    line.line_order = 1;
    inv.line_items.push_back(std::move(line));
    return sales::save_new_invoice(db, std::move(inv));
}

}  // namespace

Result<std::int64_t> deposit_bank_account_id(db::Database& db, std::int64_t deposit_id) {
    auto g = db::lock_connection(db);
    return rows::mapped(g->query_row("SELECT bank_account_id FROM deposits WHERE id = ?1",
                                     [](const db::Stmt& st) { return st.get_int64(0); }, deposit_id));
}

std::string customer_display_name(db::Database& db, std::int64_t customer_id) {
    auto c = sales::customer_address_lines(db, customer_id);
    return c ? c->name : std::string();
}

// Takes the load result itself, so a caller can wrap the load call and pass on one uniform
// refusal.
Result<models::Account> require_fee_account(Result<models::Account> loaded) {
    if (!loaded) return fail(AppError::validation("The fee's account no longer exists"));
    return loaded;
}

Result<std::optional<std::string>> received_payment_bounced_at(db::Database& db, std::int64_t id) {
    auto g = db::lock_connection(db);
    // The query yields two nested optionals: the outer is empty when there is no such row, the
    // inner when the column is NULL. Both are flattened to an empty result below.
    auto r = rows::mapped(g->query_optional("SELECT bounced_at FROM received_payments WHERE id = ?1",
                                            [](const db::Stmt& st) { return st.get_optional_text(0); }, id));
    if (!r) return fail(r.error());
    if (!*r) return std::optional<std::string>();
    return **r;
}

namespace {

// What a check's own entry booked at home: the net credit on the receivables
// and on the exchange account (a gain positive), to cents.
struct SettledAtHome {
    double receivable = 0;
    double exchange = 0;
};

// Reads back what the original entry did, so the return can mirror it at the old rate. For an
// entry of Dr bank 110, Cr receivables 100, Cr exchange 10 the result is receivable 100 and
// exchange 10; for Dr bank 95, Dr exchange 5, Cr receivables 100 it is 100 and -5.
Result<SettledAtHome> settled_at_home(db::Database& db, const ReturnedCheckBooking& b, std::int64_t fx_account) {
    // The fallback for a check with no entry, or with an entry that has no lines: its own amount
    // as home dollars and no exchange difference.
    SettledAtHome out{round_cents(b.amount), 0};
    if (!b.settled_entry_id) return out;
    auto g = db::lock_connection(db);
    // CASE without ELSE gives NULL for other accounts, which SUM skips; COALESCE turns a sum over
    // no matching line into 0. The count tells an entry without lines apart from one whose sums
    // are really 0.
    auto row = rows::mapped(g->query_row(
        "SELECT COALESCE(SUM(CASE WHEN account_id = ?2 THEN credit_amount - debit_amount END), 0), "
        "COALESCE(SUM(CASE WHEN account_id = ?3 THEN credit_amount - debit_amount END), 0), COUNT(*) "
        "FROM journal_entry_lines WHERE journal_entry_id = ?1",
        [](const db::Stmt& st) {
            return std::tuple{st.get_double(0), st.get_double(1), st.get_int64(2)};
        },
        *b.settled_entry_id, b.receivable_account_id, fx_account));
    if (!row) return fail(row.error());
    const auto& [receivable, exchange, lines] = *row;
    if (lines == 0) return out;
    return SettledAtHome{round_cents(receivable), round_cents(exchange)};
}

}  // namespace

// Expects a fully settled booking and an open transaction, since it stops at the first failed
// write and leaves the earlier ones to be rolled back. The journal entry is posted first because
// the payment rows and the receipt store its id.
Result<models::ReturnCheckResult> record_returned_check_tx(db::Database& db, const ReturnedCheckBooking& b) {
    const bool received = b.source_type == "received_payment";
    // Books without an exchange account booked no exchange difference.
    auto fx_lookup = ledger::account_id_for_default_number(db, "4900");
    // 0 stands for "no exchange account". No exchange line is then expected in the original entry,
    // and none is added below.
    const std::int64_t fx_account = fx_lookup ? *fx_lookup : 0;
    auto settled = settled_at_home(db, b, fx_account);
    if (!settled) return fail(settled.error());
    const double amount = settled->receivable;
    // What the bank took in is the receivable plus the exchange difference: 100 + 10 = 110 for a
    // gain, 100 - 5 = 95 for a loss. Deriving it this way keeps the new entry balanced.
    const double banked = round_cents(settled->receivable + settled->exchange);
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = b.return_date;
    e.description = b.memo;
    e.source_type = received ? "returned_received_payment" : "returned_check";
    e.source_id = b.source_id;
    e.is_posted = true;
    e.lines.push_back(returned_check_line(b.receivable_account_id, amount, 0, b.memo, 1));
    e.lines.push_back(returned_check_line(b.bank_ledger_account_id, 0, banked, b.memo, 2));
    // Takes the difference back on the opposite side. A gain of 10 is debited: Dr receivables 100,
    // Dr exchange 10, Cr bank 110. A loss of 5 is credited: Dr receivables 100, Cr bank 95, Cr
    // exchange 5.
    if (std::fabs(settled->exchange) > 0.005) {
        const double fx = settled->exchange;
        e.lines.push_back(returned_check_line(fx_account, fx > 0 ? fx : 0, fx < 0 ? -fx : 0,
                                              "Exchange difference taken back on returned " + b.check_description,
                                              static_cast<std::int32_t>(e.lines.size() + 1)));
    }
    // The fee gets its own debit and credit pair, so it balances by itself and shows on the bank
    // account apart from the check.
    if (b.fee_account_id) {
        const std::string fee_memo = "Bank fee for returned " + b.check_description;
        // The count is taken once, before either line is added, as the size grows with each push.
        // The pair is numbered 3 and 4, or 4 and 5 when an exchange line is present.
        const auto at = static_cast<std::int32_t>(e.lines.size());
        e.lines.push_back(returned_check_line(*b.fee_account_id, b.bank_fee, 0, fee_memo, at + 1));
        e.lines.push_back(returned_check_line(b.bank_ledger_account_id, 0, b.bank_fee, fee_memo, at + 2));
    }
    auto entry = ledger::post_new_journal_entry(db, e, {.generated_number_prefix = "JE-"});
    if (!entry) return fail(entry.error());
    models::ReturnCheckResult out;
    out.journal_entry_id = *entry;
    {
        // The guard covers the direct writes and ends with this block, before the balance and
        // invoice services are called.
        auto g = db::lock_connection(db);
        if (auto u = rows::written(
                g->execute("UPDATE journal_entries SET customer_id = ?1 WHERE id = ?2", b.customer_id, *entry));
            !u)
            return fail(u.error());
        // The original payments stay as they are; a payment of 100 gets a partner row of -100
        // dated on the return date. The link in returns_payment_id is what marks that row as a
        // reversal, and the entry id ties it to the return.
        for (const auto& p : b.payments) {
            if (auto i = rows::written(g->execute(
                    "INSERT INTO payments (invoice_id, payment_date, amount, payment_method, reference_number, notes, "
                    "bank_account_id, to_undeposited_funds, journal_entry_id, received_payment_id, "
                    "returns_payment_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8, ?9, ?10)",
                    p.invoice_id, b.return_date, -p.amount, p.payment_method, p.reference_number,
                    "Returned check — payment of " + p.payment_date, b.bank_account_id, *entry,
                    p.received_payment_id, p.id));
                !i)
                return fail(i.error());
            out.reopened_invoice_ids.push_back(p.invoice_id);
        }
        // A receipt carries state beyond its payment rows. A single payment has no such state, and
        // its negative row alone records the return.
        if (received) {
            // This date is what settle_received tests to refuse a second return and what the undo
            // reads.
            if (auto u = rows::written(g->execute("UPDATE received_payments SET bounced_at = ?1, "
                                                  "bounce_journal_entry_id = ?2 WHERE id = ?3",
                                                  b.return_date, *entry, b.source_id));
                !u)
                return fail(u.error());
            // A receipt without a leftover credit has a NULL credit_id, which equals no id, so the
            // update then changes no row and is not an error.
            if (auto u = rows::written(g->execute(
                    "UPDATE customer_credits SET amount = 0, status = 'void', updated_at = datetime('now') "
                    "WHERE id = (SELECT credit_id FROM received_payments WHERE id = ?1)",
                    b.source_id));
                !u)
                return fail(u.error());
        }
    }
    // Runs after the negative rows are in place, so the refreshed balances take them into account.
    for (std::int64_t invoice : out.reopened_invoice_ids)
        if (auto r = sales::refresh_invoice_balance(db, invoice); !r) return fail(r.error());
    // Without a fee the invoice id and number in the result keep their defaults.
    if (b.customer_fee > 0.005) {
        auto inv = returned_check_fee_invoice(db, b);
        if (!inv) return fail(inv.error());
        out.fee_invoice_id = inv->id;
        out.fee_invoice_number = inv->invoice_number;
    }
    // The audit row keeps the check's own amount, which can differ from the home amount posted
    // above when the invoice is in another currency.
    json::Value v = json::Value::object();
    v.set("source_type", json::Value(b.source_type));
    v.set("return_date", json::Value(b.return_date));
    v.set("amount", finite_or_null(b.amount));
    v.set("bank_fee", finite_or_null(b.bank_fee));
    v.set("customer_fee", finite_or_null(b.customer_fee));
    (void)ledger::write_audit_log(db, kReturnAuditTable, b.source_id, ledger::kAuditInsert, std::nullopt,
                                  json::write(v));
    return out;
}

// Checks that need no database come first and open no transaction. Those that depend on stored
// state run inside it, so that state cannot change between the check and the writes.
Result<models::ReturnCheckResult> record_returned_check(db::Database& db, const models::ReturnCheck& request) {
    if (auto d = parse_calendar_date_field(request.return_date, "Return date"); !d) return fail(d.error());
    ReturnedCheckBooking b;
    auto bank_fee = returned_check_fee(request.bank_fee, "The bank's fee");
    if (!bank_fee) return fail(bank_fee.error());
    auto customer_fee = returned_check_fee(request.customer_fee, "The customer's fee");
    if (!customer_fee) return fail(customer_fee.error());
    b.bank_fee = *bank_fee;
    b.customer_fee = *customer_fee;
    if (auto k = returned_check_kind(request.source_type); !k) return fail(k.error());
    b.source_type = request.source_type;
    b.source_id = request.source_id;
    b.return_date = request.return_date;
    return db::with_transaction(db, [&]() -> Result<models::ReturnCheckResult> {
        std::string customer_name;
        auto settled = request.source_type == "received_payment"
                           ? settle_received(db, request.source_id, b, customer_name)
                           : settle_payment(db, request.source_id, b, customer_name);
        if (!settled) return fail(settled.error());
        // Accepts a payment that names no bank account by using the default bank ledger account
        // 1010.
        auto bank_ledger = b.bank_account_id ? banking::bank_ledger_account_id(db, *b.bank_account_id)
                                             : ledger::account_id_for_default_number(db, "1010");
        if (!bank_ledger) return fail(bank_ledger.error());
        b.bank_ledger_account_id = *bank_ledger;
        // With no fee the request's fee account is ignored, even if one is given, and
        // fee_account_id stays empty, which keeps the fee lines out of the entry.
        if (b.bank_fee > 0.005) {
            if (!request.bank_fee_account_id)
                return fail(AppError::validation("Choose the expense account for the bank's fee (Bank Charges)."));
            // Debiting and crediting the same account would cancel out, and the fee would
            // disappear from the books.
            if (*request.bank_fee_account_id == b.bank_ledger_account_id)
                return fail(AppError::validation("Charge the bank's fee to an expense account, not to the bank itself."));
            auto fee = require_fee_account(ledger::load_account(db, *request.bank_fee_account_id));
            if (!fee) return fail(fee.error());
            b.fee_account_id = request.bank_fee_account_id;
        }
        // Unlike the exchange account, this one is required: the return has to put the debt back
        // on 1100.
        auto receivable = ledger::account_id_for_default_number(db, "1100");
        if (!receivable) return fail(receivable.error());
        b.receivable_account_id = *receivable;
        // The memo needs the label and the customer name, both filled in by the settle step above.
        b.memo = "Returned " + b.check_description + " from " + customer_name;
        return record_returned_check_tx(db, b);
    });
}

Status undo_returned_check(db::Database& db, std::string_view source_type, std::int64_t source_id) {
    if (auto k = returned_check_kind(source_type); !k) return k;
    const bool received = source_type == "received_payment";
    auto done = db::with_transaction(db, [&](db::Connection& conn) -> Status {
        if (!received) {
            // A row of a received payment comes back only with its receipt:
            // undoing it alone would leave the receipt's return entry behind.
            if (auto p = sales::load_payment(db, source_id); p)
                if (auto s = refuse_part_of_receipt(db, *p); !s) return s;
        }
        // Fetches the reversal rows that a return left for this source, paired with their
        // invoices; the pairs drive both the void check and the undo itself.
        auto rows_of = repo::fetch_reversing_payments(conn, received, source_id);
        if (!rows_of) return fail(rows_of.error());
        // A receipt that paid no invoice leaves no reversal rows, so its bounced date is the one
        // sign that it was returned. Both must be absent before the undo is refused.
        std::optional<std::string> bounced;
        if (received) {
            auto b = received_payment_bounced_at(db, source_id);
            if (!b) return fail(b.error());
            bounced = *b;
        }
        if (rows_of->empty() && !bounced) return fail(AppError::validation("That check hasn't been returned."));
        // All rows are checked before the undo writes anything, so one voided invoice blocks the
        // whole undo.
        for (const auto& [payment, invoice] : *rows_of) {
            (void)invoice;
            auto p = sales::load_payment(db, payment);
            if (!p) return fail(p.error());
            if (p->voided_at)
                return fail(AppError::validation(
                    "An invoice the check paid has since been voided, so the return can't be undone."));
        }
        return sales::undo_returned_check_tx(db, *rows_of, source_type, source_id);
    });
    if (!done) return done;
    // Reached only after the undo succeeded, so a refused request leaves no audit row. The old
    // values record just the kind; the source id is the audited row's id.
    json::Value old_values = json::Value::object();
    old_values.set("source_type", json::Value(std::string(source_type)));
    (void)ledger::write_audit_log(db, kReturnAuditTable, source_id, ledger::kAuditDelete, json::write(old_values),
                                  std::nullopt);
    return {};
}

}  // namespace qv::sales
