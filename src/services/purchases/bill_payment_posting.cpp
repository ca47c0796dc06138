// The posting of one bill payment and the company's home currency.
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "repositories/settings/settings_rows.hpp"
#include "models/ledger/currency_location_service.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/purchases/bill_payment_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/ledger/currencies.hpp"
#include "services/ledger/default_accounts.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/posting.hpp"
#include "services/purchases/bill_payments.hpp"
#include "services/purchases/bills.hpp"
#include "util/money.hpp"
#include "util/text.hpp"

namespace qv::purchases {

namespace {

constexpr double kPaymentNoAmount = 0.005;

models::JournalEntryLine payment_line(std::int64_t account, double debit, double credit, std::string description,
                                      std::int32_t order) {
    models::JournalEntryLine l;
    l.account_id = account;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.description = std::move(description);
    l.line_order = order;
    return l;
}

// The rate of the bill's currency to the home currency on `date`, or the
// bill's own rate when the bill is in the home currency or no rate above 0 is
// on file (a failed lookup is not reported).
double settlement_rate(db::Database& db, const models::Bill& bill, std::string_view date, double bill_rate) {
    const std::string home = settings::home_currency_code(db);
    if (!settings::is_foreign_currency(bill.currency_code, home)) return bill_rate;
    auto rate = ledger::exchange_rate_for_date(db, bill.currency_code, home, date);
    if (rate && rate->rate > 0) return rate->rate;
    return bill_rate;
}

}  // namespace

Result<std::int64_t> apply_bill_payment(db::Database& db, const models::BillPayment& payment,
                                        const models::Bill& bill) {
    std::int64_t payment_id = 0;
    {
        auto g = db::lock_connection(db);
        auto id = repo::insert_bill_payment(g.conn(), payment);
        if (!id) return id;
        payment_id = *id;
    }
    // The bill's figures follow from all its payment rows and credits, the
    // same rule as every other change of its payments.
    if (auto r = refresh_bill_balance(db, payment.bill_id); !r) return fail(r.error());

    const std::string head = "Payment for Bill " + bill.bill_number;
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = payment.payment_date;
    e.description = head;
    e.source_type = "bill_payment";
    e.source_id = payment_id;
    e.is_posted = true;

    auto payables = ledger::account_id_for_default_number(db, "2000");
    if (!payables) return fail(payables.error());
    auto bill_rate = ledger::require_usable_exchange_rate("Bill " + bill.bill_number, bill.exchange_rate);
    if (!bill_rate) return fail(bill_rate.error());
    const double rb = *bill_rate;
    const double rp = settlement_rate(db, bill, payment.payment_date, rb);
    auto cash = payment.bank_account_id ? banking::bank_ledger_account_id(db, *payment.bank_account_id)
                                        : ledger::account_id_for_default_number(db, "1010");
    if (!cash) return fail(cash.error());

    const double a = payment.amount;
    const double d = round_cents(payment.discount_amount < 0 ? 0.0 : payment.discount_amount);
    const std::int64_t payable_cents = to_cents((a + d) * rb);
    const std::int64_t cash_cents = to_cents(a * rp);
    const std::int64_t discount_cents = d > kPaymentNoAmount ? to_cents(d * rb) : 0;
    e.lines.push_back(payment_line(*payables, from_cents(payable_cents), 0.0, head, 1));
    e.lines.push_back(payment_line(*cash, 0.0, from_cents(cash_cents), head, 2));
    if (d > kPaymentNoAmount) {
        auto discount = ledger::account_id_for_default_number(db, "5100");
        if (!discount) discount = ledger::account_id_for_default_number(db, "5000");
        if (!discount) return fail(discount.error());
        e.lines.push_back(payment_line(*discount, 0.0, from_cents(discount_cents),
                                       "Early-payment discount on Bill " + bill.bill_number, 3));
    }
    // The exchange difference is what is left between the payable and the
    // credits, so the entry balances to the cent whatever the rounding of the
    // other lines.
    const std::int64_t x = payable_cents - cash_cents - discount_cents;
    if (x != 0) {
        auto fx = ledger::account_id_for_default_number(db, "4900");
        if (!fx) return fail(fx.error());
        const std::string text = fmt::format("Exchange difference on Bill {} ({} at {:.6f}, settled at {:.6f})",
                                             bill.bill_number, bill.currency_code, rb, rp);
        e.lines.push_back(payment_line(*fx, x < 0 ? from_cents(-x) : 0.0, x > 0 ? from_cents(x) : 0.0, text, 4));
    }
    auto posted = ledger::post_journal_entry(db, e, {.generated_number_prefix = "JE-"});
    if (!posted) return fail(posted.error());
    // The entry names the bill's vendor, as a Pay Bills check's does, so the
    // register and the ledger show who was paid.
    {
        auto g = db::lock_connection(db);
        if (auto r = g->execute("UPDATE journal_entries SET vendor_id = ?1 WHERE id = ?2", bill.vendor_id, *posted); !r)
            return fail(AppError::from_sqlite(r.error()));
    }
    return payment_id;
}

}  // namespace qv::purchases
