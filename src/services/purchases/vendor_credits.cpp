// Issuing, applying and refunding vendor credits.
#include "services/purchases/vendor_credits.hpp"

#include <map>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/items/product.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/purchases/vendor_credit_rows.hpp"
#include "repositories/purchases/vendor_listed_name.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/items/products.hpp"
#include "services/items/stock.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/bills.hpp"
#include "util/amount_limit.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/posting_description.hpp"
#include "util/unicode_space.hpp"
#include "util/word_list.hpp"

namespace qv::purchases {

namespace {

// Half a cent of slack for comparing amounts held as doubles. With 100.00 remaining, 100.00 passes
// even if the stored figure is a hair lower, while 100.01 is above 100.005 and is refused.
constexpr double kCreditTolerance = 0.005;

// Callers put the amount on one side and pass 0.0 for the other; nothing here checks that, nor
// that the lines of an entry balance.
models::JournalEntryLine credit_line(std::int64_t account, double debit, double credit, const std::string& text,
                                     std::int32_t order) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = text;
    l.line_order = order;
    return l;
}

// The credit's entry, described by the credit and its vendor.
Result<models::JournalEntry> credit_entry(db::Connection& conn, const models::VendorCredit& c, const std::string& text) {
    auto vendor = repo::vendor_listed_name(conn, c.vendor_id);
    if (!vendor) return fail(AppError::from_sqlite(vendor.error()));
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = c.credit_date;
    e.description = util::posting_description({text, *vendor});
    // No source_id is set, because the entry is posted before the credit has a row. The link runs
    // the other way, through the credit's journal_entry_id.
    e.source_type = "vendor_credit";
    e.is_posted = true;
    return e;
}

// The plain credit's expense account: the record's, the vendor's default,
// the account numbered "6400".
Result<std::int64_t> plain_credit_account(db::Connection& conn, const models::VendorCredit& c) {
    if (c.expense_account_id) return *c.expense_account_id;
    auto vendor_default = rows::mapped(conn.query_optional(
        "SELECT default_expense_account_id FROM vendors WHERE id = ?1",
        [](const db::Stmt& st) { return rows::read_opt_integer(st, 0); }, c.vendor_id));
    if (!vendor_default) return fail(vendor_default.error());
    // Three layers are unwrapped: the query's result, the vendor row, and the column, which may be
    // null. A missing vendor row and a vendor without a default both fall through to the numbered
    // account.
    if (*vendor_default && **vendor_default) return ***vendor_default;
    auto numbered = rows::mapped(conn.query_optional("SELECT id FROM accounts WHERE account_number = '6400'",
                                                     [](const db::Stmt& st) { return rows::read_integer(st, 0); }));
    if (!numbered) return fail(numbered.error());
    if (*numbered) return **numbered;
    return fail(AppError::validation("Choose the expense account this credit reduces."));
}

// The account a returned stocked product credits: the one its bill lines
// debit (the inventory asset the purchase went to), so the return takes out
// of that account what the purchase put in and cost of goods sold stays as
// the sales and the valuation make it. The latest line of a bill that is not
// void wins, this vendor's bills before other vendors'; a product never
// billed takes its own asset account, else the inventory account "1200".
Result<std::int64_t> stocked_product_account(db::Database& db, db::Connection& conn, const models::Product& product,
                                             std::int64_t vendor_id) {
    // Dereferences product.id, so the caller must have checked it, as price_credit_lines does. The
    // comparison `b.vendor_id = ?2` yields 1 or 0 and is sorted descending, so this vendor's
    // January bill beats another vendor's March bill; on equal dates the higher line id wins.
    // COALESCE keeps bills with a null status, which a bare `<>` would drop.
    auto billed = rows::mapped(conn.query_optional(
        "SELECT bli.account_id FROM bill_line_items bli JOIN bills b ON b.id = bli.bill_id "
        "WHERE bli.product_id = ?1 AND COALESCE(b.status, '') <> 'void' "
        "ORDER BY b.vendor_id = ?2 DESC, b.bill_date DESC, bli.id DESC LIMIT 1",
        [](const db::Stmt& st) { return rows::read_integer(st, 0); }, *product.id, vendor_id));
    if (!billed) return fail(billed.error());
    if (*billed) return **billed;
    if (product.asset_account_id) return *product.asset_account_id;
    return ledger::account_id_for_default_number(db, "1200");
}

// Prices the lines of an itemized credit and gives them their accounts: a
// line's own account, else a stocked product's purchase account, else the
// product's expense account, else `fallback`.
Status price_credit_lines(db::Database& db, db::Connection& conn, std::vector<models::VendorCreditLine>& lines,
                          std::int64_t vendor_id, std::int64_t fallback) {
    for (auto& l : lines) {
        // The negated comparison also refuses NaN, which `l.quantity <= 0` would let through.
        if (!(l.quantity > 0)) return fail(AppError::validation("\"" + l.description + "\": enter how many were sent back"));
        if (l.unit_cost < 0) return fail(AppError::validation("\"" + l.description + "\": the cost cannot be negative"));
        // Whatever amount came with the line is overwritten. Each line is rounded before anything
        // is summed, so the total equals the stored line amounts: 3 at 1.333 is 3.999 and becomes
        // 4.00.
        l.amount = round_cents(l.quantity * l.unit_cost);
        // A line with its own account is finished here, so its product is not loaded and the "no
        // longer exists" refusal cannot come from this function.
        if (l.account_id) continue;
        if (l.product_id) {
            auto product = items::load_product(db, *l.product_id);
            if (!product)
                return fail(AppError::validation("\"" + l.description + "\": that product no longer exists"));
            if (product->track_inventory && product->id) {
                auto account = stocked_product_account(db, conn, *product, vendor_id);
                if (!account) return fail(account.error());
                l.account_id = *account;
                continue;
            }
            if (product->expense_account_id) {
                l.account_id = product->expense_account_id;
                continue;
            }
        }
        // Reached by lines without a product and by products that gave no account above. After
        // this loop each line has an account, which issue_itemized relies on when it dereferences
        // account_id.
        l.account_id = fallback;
    }
    return {};
}

// Prices the lines, posts one entry that debits payables and credits the lines' accounts, then
// stores the credit, its lines and the stock movements. `c` is taken by value because the amount,
// account and entry id are filled in on the way. It must run inside the caller's transaction: a
// stock movement that fails at the end comes after the entry and the credit are already written.
Result<std::int64_t> issue_itemized(db::Database& db, db::Connection& conn, models::VendorCredit c,
                                    std::int64_t payables, std::optional<std::string_view> import_key) {
    // Found even when each line names its own account, because it is also stored as the credit's
    // expense account below.
    std::int64_t fallback = 0;
    if (c.expense_account_id) {
        fallback = *c.expense_account_id;
    } else {
        auto cogs = ledger::account_id_for_default_number(db, "5000");
        if (!cogs) return fail(cogs.error());
        fallback = *cogs;
    }
    if (auto p = price_credit_lines(db, conn, c.lines, c.vendor_id, fallback); !p) return fail(p.error());
    // Summing whole cents keeps the entry balanced to the cent: lines of 10.10 and 20.20 add up as
    // 1010 + 2020 = 3030, and 30.30 is debited to payables against the same cents credited by
    // account.
    std::int64_t total = 0;
    // Lines sharing an account are merged into one entry line, and the map's order puts the entry
    // lines in ascending account id.
    std::map<std::int64_t, std::int64_t> by_account;
    for (const auto& l : c.lines) {
        total += to_cents(l.amount);
        by_account[*l.account_id] += to_cents(l.amount);
    }
    // A single line may cost nothing, but a credit made only of such lines stops here.
    if (total <= 0) return fail(AppError::validation("Credit amount must be positive"));
    // The total of the lines replaces the amount given in the request.
    c.amount = from_cents(total);
    c.expense_account_id = fallback;
    const std::string text = "Vendor credit " + c.credit_number;
    auto made = credit_entry(conn, c, text);
    if (!made) return fail(made.error());
    models::JournalEntry& e = *made;
    e.lines.push_back(credit_line(payables, c.amount, 0.0, text, 1));
    std::int32_t order = 2;
    // Accounts that add up to zero get no entry line and use up no order number. Their credit
    // lines are still stored below and still move stock.
    for (const auto& [account, cents] : by_account)
        if (cents != 0) e.lines.push_back(credit_line(account, 0.0, from_cents(cents), text, order++));
    // Posted before the credit is inserted, since the credit's row carries the entry's id.
    auto entry = ledger::post_journal_entry(db, e, {.generated_number_prefix = "JE-"});
    if (!entry) return fail(entry.error());
    c.journal_entry_id = *entry;
    auto id = repo::insert_vendor_credit(conn, c, import_key);
    if (!id) return id;
    for (const auto& l : c.lines) {
        if (auto w = repo::insert_vendor_credit_line(conn, *id, l); !w) return fail(w.error());
        if (!l.product_id) continue;
        // The quantity is negated because the goods leave: 3 sent back moves the stock by -3. The
        // movement refers to the credit's new id, so the credit has to be inserted first.
        auto moved = items::adjust_product_stock(db, *l.product_id, "vendor_return", -l.quantity,
                                                 std::string("vendor_credit"), *id,
                                                 "Returned to vendor — credit " + c.credit_number);
        if (!moved) return fail(moved.error());
    }
    return id;
}

// Issues a credit without lines: one debit to payables, one credit to the expense account, and no
// stock movement. Like the itemized path, it works on its own copy of the credit and needs the
// caller's transaction.
Result<std::int64_t> issue_plain(db::Database& db, db::Connection& conn, models::VendorCredit c,
                                 std::int64_t payables, std::optional<std::string_view> import_key) {
    c.amount = round_cents(c.amount);
    // Tested after rounding, so 0.004 becomes 0.00 and is refused; NaN fails the comparison too.
    if (!(c.amount > 0)) return fail(AppError::validation("Credit amount must be positive"));
    auto account = plain_credit_account(conn, c);
    if (!account) return fail(account.error());
    // The account actually used is written back, so the stored credit shows it even when it came
    // from the vendor's default or from "6400".
    c.expense_account_id = *account;
    const std::string text = "Vendor credit " + c.credit_number;
    auto made = credit_entry(conn, c, text);
    if (!made) return fail(made.error());
    models::JournalEntry& e = *made;
    e.lines.push_back(credit_line(payables, c.amount, 0.0, text, 1));
    e.lines.push_back(credit_line(*account, 0.0, c.amount, text, 2));
    auto entry = ledger::post_journal_entry(db, e, {.generated_number_prefix = "JE-"});
    if (!entry) return fail(entry.error());
    c.journal_entry_id = *entry;
    return repo::insert_vendor_credit(conn, c, import_key);
}

// Separates a failed read from a missing credit, which becomes NotFound. Applying and refunding
// call it inside their transactions, so the figures they check are the ones they then add to.
Result<repo::VendorCreditFigures> credit_figures(db::Connection& conn, std::int64_t credit_id) {
    auto f = repo::read_vendor_credit_figures(conn, credit_id);
    if (!f) return fail(f.error());
    if (!*f) return fail(AppError::not_found("Vendor credit " + std::to_string(credit_id) + " not found"));
    return std::move(**f);
}

}  // namespace

Result<std::int64_t> issue_vendor_credit_tx(db::Database& db, const models::VendorCredit& request,
                                            std::optional<std::string_view> import_key) {
    // closed_period_first is handed a finished result, not a callback: the lambda is called on the
    // spot by the `()` at its end, so with_transaction has already returned, or an earlier check
    // has refused, before that function starts.
    return ledger::closed_period_first(db, request.credit_date, "vendor_credit", [&]() -> Result<std::int64_t> {
        if (auto d = parse_calendar_date_field(request.credit_date, "Credit date"); !d) return fail(d.error());
        if (auto r = check_amount_limit(request.amount, "Amount"); !r) return fail(r.error());
        return db::with_transaction(db, [&](db::Connection& c) -> Result<std::int64_t> {
            // A copy is needed because the request is const and the credit may still receive its
            // number.
            models::VendorCredit credit = request;
            // A number made only of spaces, Unicode ones included, counts as blank. The next
            // series number is drawn inside the transaction that stores the credit.
            if (util::trim_unicode_space(credit.credit_number).empty()) {
                auto next = repo::next_series_number(c, repo::DocumentSeries::VendorCredit);
                if (!next) return fail(next.error());
                credit.credit_number = std::move(*next);
            }
            if (auto r = db::require_rows(c, {{"vendors", credit.vendor_id, "Vendor"},
                                              {"accounts", credit.expense_account_id, "Expense account"}});
                !r)
                return fail(r.error());
            // Runs after the numbering, so a drawn number is checked for duplicates just like a
            // typed one.
            if (auto r = db::require_unused(c, "vendor_credits", "credit_number", credit.credit_number,
                                            "Credit number");
                !r)
                return fail(r.error());
            auto payables = ledger::account_id_for_default_number(db, "2000");
            if (!payables) return fail(payables.error());
            // The presence of lines alone picks the path. The request's amount becomes the
            // credit's amount only on the plain one.
            if (credit.lines.empty()) return issue_plain(db, c, credit, *payables, import_key);
            return issue_itemized(db, c, credit, *payables, import_key);
        });
    }());
}

namespace {

// The refusal of an amount beyond a credit's remaining balance. A credit used
// in full on bills (an application sent again) names them, oldest first.
Status refuse_beyond_vendor_credit(db::Connection& c, std::int64_t credit_id, const repo::VendorCreditFigures& credit) {
    const std::string plain = "Amount exceeds the credit's remaining balance";
    // Listing bills explains the refusal only if applications alone used up the credit. With
    // something still remaining, or any part refunded, the general message is given.
    if (credit.remaining() > kCreditTolerance || credit.refunded_amount > kCreditTolerance)
        return fail(AppError::validation(plain));
    // Grouping by bill names a bill once even if the credit was applied to it several times, and
    // MIN(a.id) places it by its first application.
    auto bills = c.query_all(
        "SELECT b.bill_number FROM vendor_credit_applications a JOIN bills b ON b.id = a.bill_id "
        "WHERE a.credit_id = ?1 GROUP BY b.id ORDER BY MIN(a.id)",
        [](db::Stmt& st) { return st.get_text(0); }, credit_id);
    if (!bills) return fail(AppError::from_sqlite(bills.error()));
    if (bills->empty()) return fail(AppError::validation(plain));
    return fail(AppError::validation("Credit " + credit.credit_number + " is already fully applied on " +
                                     util::word_list(*bills) + "."));
}

}  // namespace

// Posts no journal entry: payables were already debited when the credit was issued. Applying only
// raises the credit's applied amount, records which bill took it and has that bill's balance
// refreshed, all in one transaction.
Status apply_vendor_credit_to_bill(db::Database& db, std::int64_t credit_id, std::int64_t bill_id, double amount) {
    const double apply = round_cents(amount);
    if (!(apply > 0)) return fail(AppError::validation("Apply amount must be positive"));
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto credit = credit_figures(c, credit_id);
        if (!credit) return fail(credit.error());
        // Has to come before the update below, which rewrites the status and would turn a voided
        // credit back into "open" or "applied".
        if (credit->status == "void") return fail(AppError::validation("That credit has been voided."));
        auto bill = repo::load_bill(c, bill_id);
        if (!bill) return fail(bill.error());
        // The credit is checked before the bill's balance. An application sent twice therefore
        // gets the message naming the bills, even when the bill has nothing left to pay either.
        if (apply > credit->remaining() + kCreditTolerance) return refuse_beyond_vendor_credit(c, credit_id, *credit);
        if (apply > bill->balance_due + kCreditTolerance)
            return fail(AppError::validation("Amount exceeds the bill's balance"));
        if (bill->vendor_id != credit->vendor_id)
            return fail(AppError::validation(
                "That bill is from another vendor; a credit can only be applied to its own vendor's bills."));
        // A credit is in the home currency; taken off a bill in another one it
        // would lower the bill by a figure the payables account never moved.
        if (const std::string home = settings::home_currency_code(db); settings::is_foreign_currency(bill->currency_code, home))
            return fail(AppError::validation("Bill " + bill->bill_number + " is in " + bill->currency_code +
                                             " and the credit in " + home +
                                             ": a credit can only be applied to a bill in " + home +
                                             ". Pay the bill in its own currency instead."));
        const double applied = round_cents(credit->applied_amount + apply);
        // A credit of 100.00 with 60.00 applied before and 40.00 now leaves 0.00 and becomes
        // "applied"; with 30.00 now, 10.00 is left and it stays "open". Earlier refunds count as
        // used, so a partly refunded credit whose rest goes to bills also ends as "applied".
        const char* status =
            credit->amount - applied - credit->refunded_amount <= kCreditTolerance ? "applied" : "open";
        if (auto w = rows::written(c.execute("UPDATE vendor_credits SET applied_amount = ?1, status = ?2, "
                                             "updated_at = datetime('now') WHERE id = ?3",
                                             applied, status, credit_id));
            !w)
            return w;
        if (auto w = repo::insert_vendor_credit_application(c, credit_id, bill_id, apply); !w) return w;
        // Comes last, once the application row exists. Nothing else in this function touches the
        // bill, so its new balance depends on this call.
        return refresh_bill_balance(db, bill_id);
    });
}

Status record_vendor_credit_refund(db::Database& db, std::int64_t credit_id, const std::string& refund_date,
                                   std::optional<std::int64_t> bank_account_id, double amount) {
    const double refund = round_cents(amount);
    if (!(refund > 0)) return fail(AppError::validation("Refund amount must be positive"));
    if (auto d = parse_calendar_date_field(refund_date, "Refund date"); !d) return d;
    return db::with_transaction(db, [&](db::Connection& c) -> Status {
        auto credit = credit_figures(c, credit_id);
        if (!credit) return fail(credit.error());
        if (credit->status == "void") return fail(AppError::validation("That credit has been voided."));
        if (refund > credit->remaining() + kCreditTolerance)
            return fail(AppError::validation(fmt::format(
                "Only {:.2f} of this credit is still outstanding — {:.2f} has been applied to bills and {:.2f} "
                "already refunded.",
                credit->remaining(), credit->applied_amount, credit->refunded_amount)));
        auto payables = ledger::account_id_for_default_number(db, "2000");
        if (!payables) return fail(payables.error());
        // A chosen bank account is translated to its ledger account; without one the money goes to
        // the account numbered "1010".
        auto deposit = bank_account_id ? banking::bank_ledger_account_id(db, *bank_account_id)
                                       : ledger::account_id_for_default_number(db, "1010");
        if (!deposit) return fail(deposit.error());
        const std::string text = "Refund of vendor credit " + credit->credit_number;
        models::JournalEntry e;
        e.entry_number = ledger::new_entry_number("JE-");
        e.entry_date = refund_date;
        e.description = text;
        e.source_type = "vendor_credit_refund";
        // The credit already has its row here, so the entry can point back to it, unlike the entry
        // made at issue.
        e.source_id = credit_id;
        e.is_posted = true;
        e.lines.push_back(credit_line(*deposit, refund, 0.0, text, 1));
        e.lines.push_back(credit_line(*payables, 0.0, refund, text, 2));
        auto entry = ledger::post_new_journal_entry(db, e, {.generated_number_prefix = "JE-"});
        if (!entry) return fail(entry.error());
        const double refunded = round_cents(credit->refunded_amount + refund);
        // Mirrors the status rule of applying, except that the step using up the rest names the
        // outcome: 60.00 applied and then 40.00 refunded out of 100.00 ends as "refunded".
        const char* status =
            credit->amount - credit->applied_amount - refunded <= kCreditTolerance ? "refunded" : "open";
        // The refunded amount accumulates, but the account and date columns hold only the latest
        // refund; each earlier one keeps its own journal entry. refund_account_id takes the bank
        // account id as passed in, null if none was chosen, not the ledger account that was
        // debited.
        return rows::written(c.execute(
            "UPDATE vendor_credits SET refunded_amount = ?1, refund_account_id = ?2, refund_date = ?3, status = ?4, "
            "updated_at = datetime('now') WHERE id = ?5",
            refunded, bank_account_id, refund_date, status, credit_id));
    });
}

}  // namespace qv::purchases
