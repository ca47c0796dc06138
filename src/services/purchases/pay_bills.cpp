// The bills-to-pay list and the pay-bills run.
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "json/json.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/purchases/bill_rows.hpp"
#include "repositories/purchases/open_bill_rows.hpp"
#include "repositories/purchases/vendor_payment_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/audit/audit_log.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/vendor_payments.hpp"
#include "util/posting_description.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::purchases {

namespace {

// One open bill with the vendor terms its discount offer needs.
struct PayableBillRow {
    models::PayableBill bill;
    // A NULL subtotal is read as 0, so the discount calculation gets a number in every case.
    double subtotal = 0.0;
    // Percent and days stay optional, so a vendor without terms reaches discount_offer_from_terms
    // with no value rather than with a 0 that looks like a term.
    std::optional<double> percent;
    std::optional<std::int32_t> days;
};

// read_open_bill_row, then 9 subtotal, 10 discount_percent, 11 discount_days.
DbResult<PayableBillRow> read_payable_bill_row(const db::Stmt& st, std::string_view home) {
    // The shared reader takes the leading columns and this function the three after them, so the
    // SELECT in list_bills_to_pay must keep its column order. The column reads below return plain
    // values; finish is what yields the result or the error.
    auto bill = repo::read_open_bill_row(st, home);
    if (!bill) return std::unexpected(bill.error());
    rows::RowReader r(st);
    PayableBillRow row;
    row.bill = std::move(*bill);
    row.subtotal = r.opt_real(9).value_or(0.0);
    row.percent = r.opt_real(10);
    row.days = r.opt_int32(11);
    return r.finish(std::move(row));
}

// Builds one line of a payment's journal entry. Callers put the amount on one side and 0.0 on the
// other.
models::JournalEntryLine run_line(std::int64_t account, double debit, double credit, std::string description,
                                  std::int32_t order) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = std::move(description);
    l.line_order = order;
    return l;
}

using PayBillsKey = std::pair<std::string, std::int64_t>;

// Step 3 to 5 of the run: every line checked against its bill, grouped by
// vendor. Runs inside the run's transaction.
Result<std::vector<PayBillsGroup>> group_bills_to_pay(db::Connection& conn, const models::PayBills& request,
                                                      const std::string& home) {
    // The map sorts by vendor name, then id. That order carries through to the payments, so check
    // numbers run alphabetically by vendor. The id in the key keeps two vendors of the same name
    // apart.
    std::map<PayBillsKey, PayBillsGroup> groups;
    std::set<std::int64_t> taken;
    for (const auto& item : request.bills) {
        // Rounding comes before the tests, so the checks, the stored rows and the entry all use
        // the same cents.
        const double amount = round_cents(item.amount);
        const double discount = round_cents(item.discount);
        if (amount < 0 || discount < 0) return fail(AppError::validation("A payment or discount can't be negative"));
        // A row with neither payment nor discount counts as not chosen. It is skipped before the
        // duplicate test, so an empty row for a bill does not clash with a filled one.
        if (amount < 0.005 && discount < 0.005) continue;
        // insert reports false when the id is already in the set. Without this, two rows could
        // each fit the balance while together they exceed it.
        if (!taken.insert(item.bill_id).second) return fail(AppError::validation("The same bill is listed twice"));
        auto bill = repo::load_bill(conn, item.bill_id);
        if (!bill) return fail(AppError::validation("Bill " + std::to_string(item.bill_id) + " no longer exists"));
        if (bill->status == models::BillStatus::Void)
            return fail(AppError::validation("Bill " + bill->bill_number + " is void"));
        // The run posts no exchange difference, so a foreign bill cannot be settled here.
        // list_bills_to_pay still shows such bills, only without a discount offer.
        if (settings::is_foreign_currency(bill->currency_code, home))
            return fail(AppError::validation("Bill " + bill->bill_number + " is in " + bill->currency_code +
                                             ". Pay it from the bill, so the exchange difference posts."));
        // Payment and discount together reduce what is owed. With 100.00 owed, 98.00 plus 2.00
        // passes and 98.00 plus 2.01 is refused. The comparison is in whole cents, so binary
        // fractions cannot tip an exact match.
        const double settles = round_cents(amount + discount);
        if (to_cents(settles) > to_cents(bill->balance_due))
            return fail(AppError::validation(fmt::format("{:.2f} is more than the {:.2f} still owed on bill {}",
                                                         settles, bill->balance_due, bill->bill_number)));
        // Copied, and vendor_id read below, before the bill is moved into the group's line.
        const std::string name = bill->vendor_name.value_or("");
        auto& g = groups[PayBillsKey{name, bill->vendor_id}];
        g.vendor_name = name;
        g.vendor_id = bill->vendor_id;
        g.lines.push_back(PayBillsLine{std::move(*bill), amount, discount});
    }
    if (groups.empty()) return fail(AppError::validation("Choose at least one bill to pay"));
    std::vector<PayBillsGroup> out;
    for (auto& [key, g] : groups) {
        // The test is per vendor, not per bill: one bill may be settled by discount alone as long
        // as another bill of the same vendor is paid something. It keeps the run from storing a
        // payment, and using up a check number, for 0.00.
        std::int64_t paid = 0;
        for (const auto& l : g.lines) paid += to_cents(l.amount);
        if (paid == 0)
            return fail(AppError::validation("Nothing would be paid to " + g.vendor_name +
                                             " — only discounts. Enter what's being paid."));
        out.push_back(std::move(g));
    }
    return out;
}

// The first check number: 1 to 12 ASCII digits after trimming; none when the
// run is not by check or no number is given.
Result<std::optional<CheckNumberState>> first_check_state(const models::PayBills& request, bool check_run) {
    using State = std::optional<CheckNumberState>;
    // An empty State is a success that means no check numbering. It differs from the failure
    // below, which stops the run.
    if (!check_run || !request.first_check_number) return State{};
    const std::string_view text = util::trim_blanks(*request.first_check_number);
    if (text.empty()) return State{};
    // Twelve digits at most keeps the value far inside the range of stoull, which would otherwise
    // throw on overflow.
    bool digits = text.size() <= 12;
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    if (!digits) return fail(AppError::validation("Enter the number printed on the first check (digits only)."));
    // The text length is kept beside the value because the number alone loses leading zeros:
    // "0099" becomes 99 with width 4, and is printed as 0099 again.
    return State{CheckNumberState{std::stoull(std::string(text)), text.size()}};
}

// Bill numbers in the order the request listed them, for the descriptions of the journal entry and
// its discount line.
std::string bill_list_of(const PayBillsGroup& g) {
    std::string out;
    for (const auto& l : g.lines) {
        if (!out.empty()) out += ", ";
        out += l.bill.bill_number;
    }
    return out;
}

}  // namespace

// Lists open bills by due date, each with the early-payment discount its vendor's terms give. With
// no vendor_id the bound value is NULL and the query's last condition lets every vendor through.
// Paid, void and draft bills are left out, as are balances of half a cent or less.
Result<std::vector<models::PayableBill>> list_bills_to_pay(db::Database& db, std::optional<std::int64_t> vendor_id) {
    const std::string home = settings::home_currency_code(db);
    // The guard lives only inside this lambda, so the connection lock is held for the query and
    // not for the discount calculation after it.
    Result<std::vector<PayableBillRow>> rows_read = [&] {
        auto g = db::lock_connection(db);
        return rows::mapped(g->query_all(
            "SELECT b.id, b.bill_number, b.vendor_id, COALESCE(v.company_name, ''), b.bill_date, b.due_date, "
            "b.total, b.balance_due, COALESCE(b.currency_code, ''), b.subtotal, v.discount_percent, v.discount_days "
            "FROM bills b JOIN vendors v ON v.id = b.vendor_id "
            "WHERE b.status NOT IN ('paid', 'void', 'draft') AND b.balance_due > 0.005 "
            "AND (?1 IS NULL OR b.vendor_id = ?1) ORDER BY b.due_date, v.company_name, b.id",
            [&](const db::Stmt& st) { return read_payable_bill_row(st, home); }, vendor_id));
    }();
    if (!rows_read) return fail(rows_read.error());
    std::vector<models::PayableBill> out;
    out.reserve(rows_read->size());
    for (auto& row : *rows_read) {
        // Foreign bills get no offer, in line with group_bills_to_pay, which refuses them in a
        // run.
        if (!row.bill.foreign_currency) {
            // A bill date that cannot be read gives no offer rather than
            // failing the whole list.
            auto offer = detail::discount_offer_from_terms(row.bill.balance_due, row.subtotal, false,
                                                           row.bill.bill_date, row.percent, row.days);
            if (offer) row.bill.discount = *offer;
        }
        out.push_back(std::move(row.bill));
    }
    return out;
}

// Writes one payment per group: number, optional check number, journal entry, payment row, a row
// per bill, then the refreshed balances. It does not check amounts or balances again, so the
// groups must have passed the checks in group_bills_to_pay, and every bill in them must have an
// id. The ids come back in group order. Any failure is returned at once, which abandons the whole
// run and not just one vendor.
Result<std::vector<std::int64_t>> write_vendor_payments_tx(db::Database& db, const std::vector<PayBillsGroup>& groups,
                                                           std::optional<CheckNumberState> checks,
                                                           const PayBillsPosting& posting) {
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::vector<std::int64_t>> {
        std::vector<std::int64_t> ids;
        for (const auto& g : groups) {
            repo::NewVendorPayment vp;
            // Drawn inside the loop, after the previous group's payment has been inserted, rather
            // than as a block up front.
            auto number = repo::next_vendor_payment_number(c);
            if (!number) return fail(number.error());
            vp.payment_number = *number;
            if (checks) {
                // Pads with zeros to the width of the number typed. Starting from "0099", the
                // first vendor gets 0099 and the second 0100. A number that outgrows the width
                // simply gets longer.
                vp.check_number = fmt::format("{:0{}}", checks->next, checks->width);
                ++checks->next;
                // Uses are counted per bank account, so without one there is nothing to compare
                // against. The count runs for each check, because a free first number does not
                // mean the following ones are free.
                if (posting.bank_account_id) {
                    auto uses = repo::count_check_number_uses(c, *posting.bank_account_id, *vp.check_number);
                    if (!uses) return fail(uses.error());
                    if (*uses > 0)
                        return fail(AppError::validation("Check #" + *vp.check_number +
                                                         " has already been written on this account. Start from "
                                                         "a different number."));
                }
            }
            // Totals are summed as integer cents, so the two sides of the entry agree exactly
            // however many bills there are.
            std::int64_t paid_cents = 0, discount_cents = 0;
            for (const auto& l : g.lines) {
                paid_cents += to_cents(l.amount);
                discount_cents += to_cents(l.discount);
            }
            const std::string bills = bill_list_of(g);
            // Starts from the check number when there is one, else from the payment number, and
            // ends with the bills paid.
            const std::string description =
                util::posting_description({vp.check_number ? "Check #" + *vp.check_number : vp.payment_number,
                                           g.vendor_name}, " — ") + ": " + bills;
            models::JournalEntry e;
            e.entry_number = ledger::new_entry_number("JE-");
            e.entry_date = posting.payment_date;
            e.description = description;
            e.source_type = "vendor_payment";
            e.is_posted = true;
            // Payables fall by payment plus discount, while the bank gives up only the payment.
            // For 98.00 paid with 2.00 discount: debit 100.00 to payables, credit 98.00 to the
            // bank, and credit 2.00 on the third line below.
            e.lines.push_back(run_line(posting.payables_account_id, from_cents(paid_cents + discount_cents), 0.0,
                                       description, 1));
            e.lines.push_back(run_line(posting.bank_ledger_account_id, 0.0, from_cents(paid_cents), description, 2));
            // Without a discount the two lines already balance and no third one is added.
            if (discount_cents > 0) {
                auto account = ledger::account_id_for_default_number(db, "5100");
                // The second account number is tried only when the first lookup fails. If both
                // fail, the error reported is that of the second.
                if (!account) account = ledger::account_id_for_default_number(db, "5000");
                if (!account) return fail(account.error());
                e.lines.push_back(run_line(*account, 0.0, from_cents(discount_cents),
                                           "Early-payment discounts — " + g.vendor_name + ": " + bills, 3));
            }
            // Posted before the payment is inserted, because the payment row stores the entry's
            // id.
            auto entry = ledger::post_new_journal_entry(db, e, {.generated_number_prefix = "JE-"});
            if (!entry) return fail(entry.error());
            // The entry names the vendor paid, so the register shows the payee.
            if (auto r = c.execute("UPDATE journal_entries SET vendor_id = ?1 WHERE id = ?2", g.vendor_id, *entry); !r)
                return fail(AppError::from_sqlite(r.error()));
            vp.vendor_id = g.vendor_id;
            vp.payment_date = posting.payment_date;
            vp.amount = from_cents(paid_cents);
            vp.discount_total = from_cents(discount_cents);
            vp.payment_method = posting.payment_method;
            vp.bank_account_id = posting.bank_account_id;
            vp.journal_entry_id = *entry;
            vp.memo = posting.memo;
            auto id = repo::insert_vendor_payment(c, vp);
            if (!id) return fail(id.error());
            // The rows need the payment's id, so they follow its insert. Balances are refreshed in
            // a separate pass, once all rows of this payment are stored.
            for (const auto& l : g.lines)
                if (auto w = repo::insert_vendor_payment_bill_row(c, vp, *id, *l.bill.id, l.amount, l.discount); !w)
                    return fail(w.error());
            for (const auto& l : g.lines)
                if (auto r = refresh_bill_balance(db, *l.bill.id); !r) return fail(r.error());
            ids.push_back(*id);
        }
        return ids;
    });
}

// Pays the chosen bills, one payment per vendor, and returns the stored payments. The date is
// checked before the transaction opens. Inside it come the bill checks, the check number, the
// accounts and last the writes, so a refusal in any check leaves nothing to undo.
Result<std::vector<models::VendorPayment>> run_pay_bills(db::Database& db, const models::PayBills& request) {
    if (auto d = parse_calendar_date_field(request.payment_date, "Payment date"); !d) return fail(d.error());
    const std::string home = settings::home_currency_code(db);
    // A request without a method counts as a check run, so its first check number is used. With
    // any other method that number is ignored.
    const std::string method = request.payment_method.value_or("check");
    return db::with_transaction(db, [&](db::Connection& c) -> Result<std::vector<models::VendorPayment>> {
        auto groups = group_bills_to_pay(c, request, home);
        if (!groups) return fail(groups.error());
        auto checks = first_check_state(request, method == "check");
        if (!checks) return fail(checks.error());
        PayBillsPosting posting;
        posting.payment_date = request.payment_date;
        posting.bank_account_id = request.bank_account_id;
        posting.payment_method = method;
        // With a bank account chosen, its own ledger account is credited. Otherwise the default
        // account 1010 is used, and the check-number lookup is skipped as well.
        auto bank = request.bank_account_id ? banking::bank_ledger_account_id(db, *request.bank_account_id)
                                            : ledger::account_id_for_default_number(db, "1010");
        if (!bank) return fail(bank.error());
        posting.bank_ledger_account_id = *bank;
        auto payables = ledger::account_id_for_default_number(db, "2000");
        if (!payables) return fail(payables.error());
        posting.payables_account_id = *payables;
        // A memo of blanks only is left unset instead of being stored as empty text.
        if (request.memo && !util::trim_blanks(*request.memo).empty())
            posting.memo = std::string(util::trim_blanks(*request.memo));
        auto ids = write_vendor_payments_tx(db, *groups, *checks, posting);
        if (!ids) return fail(ids.error());
        // Read back and audited before the commit: a payment that cannot be
        // read back undoes the run instead of answering a failure for
        // payments that were made.
        std::vector<models::VendorPayment> out;
        for (std::int64_t id : *ids) {
            auto p = repo::load_vendor_payment(c, id);
            if (!p) return fail(p.error());
            (void)ledger::write_audit_log(db, "vendor_payments", id, ledger::kAuditInsert, std::nullopt,
                                          json::write(*p));
            out.push_back(std::move(*p));
        }
        return out;
    });
}

}  // namespace qv::purchases
