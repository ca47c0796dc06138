/*
 * Enters what customers owed, and what was owed to vendors, as ordinary invoices and bills, and
 * later moves the balance left on the opening equity account to another equity account. Each
 * document has one line for the whole amount, aimed at opening equity: a bill line names the
 * account itself, while an invoice line gets there through a service whose income account it is.
 * Requests are checked first; the writing then runs in one transaction, which looks the equity
 * account up again for the id it uses. Numbering, saving and posting are left to the sales,
 * purchases and posting services.
 */
#include "services/ledger/opening_documents.hpp"

#include <cmath>
#include <optional>
#include <string>

#include "db/connection.hpp"
#include "models/items/service.hpp"
#include "models/ledger/account.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/ledger/opening_balances.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "models/sales/invoice.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/items/service_items.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/opening_balance.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/bills.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::ledger {

namespace {

constexpr std::string_view kOpeningEquityNumber = "3900";
// The key by which opening_service_id finds its service again; with another code here, the next
// opening invoice would create a second service.
constexpr std::string_view kOpeningServiceCode = "OPENING-BALANCE";
constexpr std::string_view kOpeningDocumentNotes = "Owed when the books started here";
constexpr std::string_view kOpeningLineText = "Opening balance";
constexpr std::string_view kEquityMoveText = "Opening Balance Equity moved to its place";

// The trimmed text, or none when nothing but blanks is left.
std::optional<std::string> non_blank(const std::optional<std::string>& text) {
    // Text made up of blanks counts as not given, so a field filled with spaces is treated like an
    // empty one.
    if (!text) return std::nullopt;
    const std::string_view t = util::trim_blanks(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// The amount still owed, in cents, when it is above 0.
Result<double> owed_amount(double amount, std::string_view label, std::string_view refusal) {
    if (auto r = check_amount_limit(amount, label); !r) return fail(r.error());
    const double owed = round_cents(amount);
    // Tested after rounding, so 0.004 becomes 0.00 and is refused like a negative amount. Written
    // as "not above 0" so that a NaN, which fails every comparison, is refused too.
    if (!(owed > 0.0)) return fail(AppError::validation(std::string(refusal)));
    return owed;
}

// The opening service's id, created with its fixed values or put back on
// Opening Balance Equity and made non-taxable; inside the caller's
// transaction.
Result<std::int64_t> opening_service_id(db::Database& db, std::int64_t equity_id) {
    auto found = items::load_service_by_code(db, kOpeningServiceCode);
    if (!found) return fail(found.error());
    // An existing service is put right before each opening invoice. If someone had changed its
    // income account or made it taxable, the invoice would miss opening equity or come out above
    // the amount owed. Its name, description and price are left as they are.
    if (*found && (*found)->id) {
        const std::int64_t id = *(*found)->id;
        auto g = db::lock_connection(db);
        auto w = g->execute("UPDATE services SET income_account_id = ?1, is_taxable = 0 WHERE id = ?2", equity_id, id);
        if (!w) return fail(AppError::from_sqlite(w.error()));
        return id;
    }
    models::Service s;
    s.code = std::string(kOpeningServiceCode);
    s.name = "Opening balance";
    s.description = "What a customer owed when the books started here";
    // The price stays at 0 because each opening invoice sets its own unit price on the line.
    s.default_price = 0.0;
    s.income_account_id = equity_id;
    s.is_taxable = false;
    s.is_active = true;
    return items::insert_service(db, s);
}

}  // namespace

// The date, the amount and the equity account are checked before the transaction opens, so a bad
// request is refused without writing anything. Returns the saved invoice's id.
Result<std::int64_t> enter_opening_invoice(db::Database& db, const models::OpeningInvoice& request) {
    if (auto r = parse_calendar_date_field(request.date, "Invoice date"); !r) return fail(r.error());
    auto owed = owed_amount(request.amount, "Amount", "Enter what was still owed on the invoice");
    if (!owed) return fail(owed.error());
    if (auto equity = find_default_account_id(db, kOpeningEquityNumber); !equity) return fail(equity.error());

    std::string due_date;
    // A due date given by the user is taken as it stands; a missing or blank one is worked out
    // from the customer and the invoice date.
    if (request.due_date && !util::trim_blanks(*request.due_date).empty()) {
        due_date = *request.due_date;
    } else {
        auto due = sales::invoice_due_date(db, request.customer_id, request.date);
        if (!due) return fail(due.error());
        due_date = std::move(*due);
    }
    const std::optional<std::string> number = non_blank(request.number);

    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // The number is counted in the same transaction that saves the invoice, so the check and
        // the save belong together. Without a number nothing is counted, and the invoice goes to
        // save_new_invoice with its number empty.
        if (number) {
            auto used = sales::count_invoices_with_number(c, *number);
            if (!used) return fail(used.error());
            if (*used > 0) return fail(AppError::validation("Invoice number " + *number + " is already used"));
        }
        auto equity = account_id_for_default_number(db, kOpeningEquityNumber);
        if (!equity) return fail(equity.error());
        // Needs the equity id from the step above, and must come before the line is built, which
        // refers to the service. If the save fails later, a service created here is rolled back
        // with it.
        auto service = opening_service_id(db, *equity);
        if (!service) return fail(service.error());

        models::Invoice inv;
        inv.customer_id = request.customer_id;
        inv.invoice_number = number.value_or(std::string());
        inv.invoice_date = request.date;
        inv.due_date = due_date;
        inv.status = models::InvoiceStatus::Sent;
        inv.currency_code.clear();
        inv.exchange_rate = 0.0;
        // A memo replaces both standard texts, the notes here and the line's description below.
        inv.notes = request.memo ? *request.memo : std::string(kOpeningDocumentNotes);
        models::InvoiceLineItem line;
        line.service_id = *service;
        line.description = request.memo ? *request.memo : std::string(kOpeningLineText);
        // One unit at the owed amount, on a service that is not taxable, so an invoice for 250.00
        // still owed has a single line of 250.00.
        line.quantity = 1.0;
        line.unit_price = *owed;
        line.line_order = 1;
        inv.line_items.push_back(std::move(line));

        auto saved = sales::save_new_invoice(db, std::move(inv));
        if (!saved) return fail(saved.error());
        if (!saved->id) return fail(AppError::not_found("invoice"));
        return *saved->id;
    });
}

// Same checks as for an invoice, but the line carries the equity account directly, so no service
// is needed. Returns what create_bill_tx gives.
Result<std::int64_t> enter_opening_bill(db::Database& db, const models::OpeningBill& request) {
    if (auto r = parse_calendar_date_field(request.date, "Bill date"); !r) return fail(r.error());
    auto owed = owed_amount(request.amount, "Amount", "Enter what was still owed on the bill");
    if (!owed) return fail(owed.error());
    if (auto equity = find_default_account_id(db, kOpeningEquityNumber); !equity) return fail(equity.error());

    // The number is chosen inside the bill's transaction, so two opening
    // bills entered together never take the same next number.
    return db::with_transaction(db, [&]() -> Result<std::int64_t> {
        auto equity = account_id_for_default_number(db, kOpeningEquityNumber);
        if (!equity) return fail(equity.error());
        models::Bill bill;
        bill.vendor_id = request.vendor_id;
        if (auto given = non_blank(request.number)) {
            bill.bill_number = std::move(*given);
        } else {
            auto next = purchases::compute_next_bill_number(db);
            if (!next) return fail(next.error());
            bill.bill_number = std::move(*next);
        }
        bill.bill_date = request.date;
        // Without a due date the bill is due on its own date: one dated 2024-03-01 is due
        // 2024-03-01. Unlike the invoice, no terms are looked up.
        bill.due_date = request.due_date && !util::trim_blanks(*request.due_date).empty() ? *request.due_date
                                                                                           : request.date;
        bill.status = models::BillStatus::Unpaid;
        bill.currency_code.clear();
        bill.exchange_rate = 0.0;
        // The totals are filled in here and must agree with the single line below. For 250.00
        // owed, subtotal, total, balance due and line total are each 250.00, with tax and amount
        // paid at 0, since only the unpaid part is entered.
        bill.subtotal = *owed;
        bill.total = *owed;
        bill.balance_due = *owed;
        bill.tax_amount = 0.0;
        bill.amount_paid = 0.0;
        // The memo goes on the line only; unlike the invoice's, the bill's notes keep the standard
        // text.
        bill.notes = std::string(kOpeningDocumentNotes);
        models::BillLineItem line;
        // The line names opening equity rather than an expense account, so a cost from before the
        // start isn't charged to an expense account now.
        line.account_id = *equity;
        line.description = request.memo ? *request.memo : std::string(kOpeningLineText);
        line.quantity = 1.0;
        line.unit_price = *owed;
        line.line_total = *owed;
        line.line_order = 1;
        bill.line_items.push_back(std::move(line));
        return purchases::create_bill_tx(db, std::move(bill));
    });
}

Status move_opening_balance_equity(db::Database& db, std::int64_t target_account_id, std::string_view date) {
    if (auto r = parse_calendar_date_field(date, "Date"); !r) return r;
    auto equity = find_default_account_id(db, kOpeningEquityNumber);
    if (!equity) return fail(equity.error());
    // Moving the balance onto the same account would debit and credit it by the same amount and
    // leave it where it was.
    if (target_account_id == *equity) return fail(AppError::validation("Choose the equity account to move it to"));
    {
        auto g = db::lock_connection(db);
        auto category = g->query_row("SELECT at.category FROM accounts a JOIN account_types at ON "
                                     "at.id = a.account_type_id WHERE a.id = ?1",
                                     [](db::Stmt& st) { return st.get_text(0); }, target_account_id);
        if (!category) return fail(AppError::not_found("That account no longer exists"));
        // The test is on the category of the account's type, so any equity account will do, not
        // just the two named in the message.
        if (*category != "equity")
            return fail(AppError::validation(
                "Opening Balance Equity is moved to an equity account — Owner Capital or Retained Earnings."));
    }

    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        // Checked before the balance is read, so a date in a closed period is refused with a
        // message naming this action, even when there is nothing to move.
        if (auto r = ensure_open_period(c, date, "moving Opening Balance Equity"); !r) return r;
        // Read inside the transaction, so the amount moved is the balance as it stands at the time
        // of posting. It is the whole balance, not cut off at `date`.
        auto overview = read_opening_balances(db);
        if (!overview) return fail(overview.error());
        const double balance = round_cents(overview->equity_balance);
        if (std::fabs(balance) < 0.005) return fail(AppError::validation("Opening Balance Equity is already empty."));
        auto equity_id = account_id_for_default_number(db, kOpeningEquityNumber);
        if (!equity_id) return fail(equity_id.error());

        const double size = std::fabs(balance);
        // The entry takes the balance off opening equity and puts it on the target on the same
        // side. A credit balance of 1200 gives a debit of 1200 on opening equity and a credit of
        // 1200 on the target; a balance of -300 gives a credit of 300 and a debit of 300.
        const bool credit_balance = balance > 0;
        models::JournalEntry e;
        e.entry_date = std::string(date);
        e.description = std::string(kEquityMoveText);
        // Kept apart from "opening_balance" on purpose of lookup: read_opening_balances doesn't
        // list this entry as an account's opening balance, and setting the target's own opening
        // balance later doesn't delete it. Its lines still count toward the equity balance, which
        // is what brings that to 0.
        e.source_type = "opening_balance_close";
        e.source_id = target_account_id;
        e.is_posted = true;
        models::JournalEntryLine out;
        out.account_id = *equity_id;
        out.description = std::string(kEquityMoveText);
        out.debit_amount = credit_balance ? size : 0.0;
        out.credit_amount = credit_balance ? 0.0 : size;
        out.line_order = 1;
        models::JournalEntryLine in;
        in.account_id = target_account_id;
        in.description = std::string(kEquityMoveText);
        // The target's line is the mirror of the equity line, which keeps the entry balanced for
        // either sign.
        in.debit_amount = out.credit_amount;
        in.credit_amount = out.debit_amount;
        in.line_order = 2;
        e.lines = {out, in};
        auto posted = post_new_journal_entry(db, e, PostOptions{"OB-"});
        if (!posted) return fail(posted.error());
        return {};
    });
}

}  // namespace qv::ledger
