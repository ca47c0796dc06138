// Vendor prepayments and the vendor credit list.
#include <string>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/purchases/vendor_credit_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/vendor_credits.hpp"
#include "util/posting_description.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::purchases {

namespace {

// Text " 1042 " gives "1042", while "   " gives no value, so a blank field is stored as NULL and
// adds nothing to the description. The view points into the argument, hence the copy on return.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view t = util::trim_blanks(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// Builds one side of the entry; the caller passes 0 for the side that is not used.
models::JournalEntryLine prepayment_line(std::int64_t account, double debit, double credit, const std::string& text,
                                         std::int32_t order) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = text;
    l.line_order = order;
    return l;
}

}  // namespace

// The entry and the credit refer to each other, so the order is fixed: number, entry, credit row
// with the entry's id, then the entry updated with the credit's id. It takes amount, reference and
// memo from the prepared record itself, not from the raw prepayment nested in it.
Result<std::int64_t> insert_vendor_prepayment(db::Database& db, const PreparedPrepayment& p) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        auto next = repo::next_series_number(c, repo::DocumentSeries::VendorPrepayment);
        if (!next) return fail(next.error());
        const std::string number = std::move(*next);
        // Reference "1042", number "PRE-1001", vendor "Acme" and memo "deposit" give "Check #1042
        // — Prepayment PRE-1001 — Acme (deposit)". The same text serves the entry and both of its
        // lines.
        std::string text = util::posting_description(
            {p.reference_number ? "Check #" + *p.reference_number : std::string(), "Prepayment " + number, p.vendor_name},
            " — ");
        if (p.memo) text += " (" + *p.memo + ")";
        models::JournalEntry e;
        e.entry_number = ledger::new_entry_number("JE-");
        e.entry_date = p.prepayment.date;
        e.description = text;
        e.source_type = "vendor_prepayment";
        e.is_posted = true;
        // Both lines use the one rounded amount, so the entry balances: 250.00 debits payables and
        // credits the bank.
        e.lines.push_back(prepayment_line(p.payables_account_id, p.amount, 0.0, text, 1));
        e.lines.push_back(prepayment_line(p.bank_ledger_account_id, 0.0, p.amount, text, 2));
        auto entry = ledger::post_journal_entry(db, e, {.generated_number_prefix = "JE-"});
        if (!entry) return fail(entry.error());
        // The credit starts open with nothing applied, and the is_prepayment flag of 1 is what
        // void_prepayment later tests. The memo is stored in the notes column.
        if (auto w = rows::written(c.execute(
                "INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount, applied_amount, status, "
                "notes, journal_entry_id, is_prepayment, paid_from_bank_account_id, payment_method, "
                "reference_number) VALUES (?1, ?2, ?3, ?4, 0, 'open', ?5, ?6, 1, ?7, ?8, ?9)",
                number, p.prepayment.vendor_id, p.prepayment.date, p.amount, p.memo, *entry,
                p.prepayment.bank_account_id, p.prepayment.payment_method, p.reference_number));
            !w)
            return fail(w.error());
        // Read right after the credit's insert, because another insert on this connection would
        // replace the value.
        const std::int64_t id = c.last_insert_rowid();
        // The source id could not be set when the entry was posted, since the credit had no id
        // yet.
        if (auto w = rows::written(c.execute("UPDATE journal_entries SET source_id = ?1, vendor_id = ?2 WHERE id = ?3",
                                             id, p.prepayment.vendor_id, *entry));
            !w)
            return fail(w.error());
        return id;
    });
}

Result<std::vector<models::VendorCredit>> load_vendor_credits(db::Database& db,
                                                              std::optional<std::int64_t> vendor_id) {
    auto g = db::lock_connection(db);
    return repo::list_vendor_credit_records(g.conn(), vendor_id);
}

// Date and amount are checked before the transaction opens, as they need no database. The vendor
// and account lookups run inside it, together with the writes that depend on them.
Result<std::int64_t> record_prepayment(db::Database& db, const models::VendorPrepayment& prepayment) {
    if (auto d = parse_calendar_date_field(prepayment.date, "Date"); !d) return fail(d.error());
    PreparedPrepayment p;
    p.amount = round_cents(prepayment.amount);
    // The test follows rounding, so 0.004 becomes 0.00 and is refused. Written as a negation, it
    // also refuses a NaN.
    if (!(p.amount > 0)) return fail(AppError::validation("A prepayment needs an amount above zero."));
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
        // The value is nested: the query's result, the row, then the column. A missing vendor is
        // refused, but a vendor whose company name is NULL passes and gets an empty name.
        auto name = c.query_optional("SELECT company_name FROM vendors WHERE id = ?1",
                                     [](const db::Stmt& st) { return rows::read_opt_text(st, 0); },
                                     prepayment.vendor_id);
        if (!name || !*name)
            return fail(AppError::not_found("vendor " + std::to_string(prepayment.vendor_id) + " not found"));
        p.vendor_name = (*name)->value_or("");
        auto bank = banking::bank_ledger_account_id(db, prepayment.bank_account_id);
        if (!bank) return fail(bank.error());
        p.bank_ledger_account_id = *bank;
        auto payables = ledger::account_id_for_default_number(db, "2000");
        if (!payables) return fail(payables.error());
        p.payables_account_id = *payables;
        p.reference_number = trimmed_or_none(prepayment.reference_number);
        p.memo = trimmed_or_none(prepayment.memo);
        // This copy keeps the caller's unrounded amount and untrimmed texts; only its vendor,
        // date, bank account and payment method are used for storing.
        p.prepayment = prepayment;
        // The nested with_transaction joins this one, so the lookups and the writes succeed or
        // fail together.
        return insert_vendor_prepayment(db, p);
    });
}

Status void_prepayment(db::Database& db, std::int64_t credit_id) {
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto credit = repo::load_vendor_credit(c, credit_id);
        if (!credit) return fail(credit.error());
        if (!*credit) return fail(AppError::not_found("vendor credit " + std::to_string(credit_id) + " not found"));
        const auto& vc = **credit;
        if (!vc.is_prepayment) return fail(AppError::validation("Only a prepayment can be voided here."));
        // This test precedes the usage check and reports success, so a repeated void posts no
        // second reversal.
        if (vc.voided_at) return {};
        // Half a cent of tolerance absorbs floating-point residue: 0.004 applied still counts as
        // unused, 0.01 does not.
        if (vc.applied_amount > 0.005 || vc.refunded_amount > 0.005)
            return fail(AppError::validation(fmt::format(
                "Prepayment {} has been applied to bills or refunded ({:.2f} applied, {:.2f} refunded). Remove "
                "those first.",
                vc.credit_number, vc.applied_amount, vc.refunded_amount)));
        // A prepayment without an entry has nothing to reverse and is only marked void.
        if (vc.journal_entry_id) {
            auto rev = ledger::reverse_posted_entry(db, *vc.journal_entry_id, "Void prepayment " + vc.credit_number);
            if (!rev) return fail(rev.error());
        }
        // Setting voided_at is what makes the next call stop early. It shares the transaction with
        // the reversal, so neither can stand without the other.
        return rows::written(c.execute("UPDATE vendor_credits SET status = 'void', voided_at = datetime('now'), "
                                       "updated_at = datetime('now') WHERE id = ?1",
                                       credit_id));
    });
}

}  // namespace qv::purchases
