/*
 * Checks the input of a tax payment and posts it to the ledger as a two-line entry.
 * validate_tax_payment reads no database and hands back the amount in cents;
 * post_tax_payment_entry takes its amount as given, without checking or rounding it again. The
 * posting turns the bank account into its ledger account, builds both lines with payment_line and
 * leaves the writing to post_journal_entry.
 */
#include "services/sales_tax/tax_payment.hpp"

#include <cmath>
#include <string>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/rows/collect.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/ledger/posting.hpp"
#include "util/amount_limit.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::ledger {

namespace {

models::JournalEntryLine payment_line(std::int64_t account_id, double debit, double credit, std::int32_t order,
                                      std::string_view description) {
    models::JournalEntryLine l;
    l.account_id = account_id;
    l.debit_amount = debit;
    l.credit_amount = credit;
    l.line_order = order;
    l.description = std::string(description);
    return l;
}

}  // namespace

Result<double> validate_tax_payment(std::string_view payment_date, double amount) {
    if (!dates::parse_civil_date(payment_date)) return fail(AppError::validation("Enter the date the payment was made."));
    // The finite test comes first because infinity is greater than zero and would pass the second
    // test.
    if (!std::isfinite(amount) || !(amount > 0.0))
        return fail(AppError::validation("The amount paid must be more than zero."));
    // The limit is tested on the amount as entered, before rounding, and its own error is passed
    // on unchanged.
    if (auto limit = check_amount_limit(amount, "Amount paid"); !limit) return fail(limit.error());
    return round_cents(amount);
}

Result<std::int64_t> post_tax_payment_entry(db::Database& db, std::string_view source_type, std::int64_t source_id,
                                            std::string_view payment_date, double amount,
                                            std::int64_t liability_account_id, std::int64_t bank_account_id,
                                            std::string_view description) {
    // A bank account's id is not a ledger account id, so the credit line needs this lookup.
    auto bank_ledger = banking::bank_ledger_account_id(db, bank_account_id);
    if (!bank_ledger) return fail(bank_ledger.error());
    models::JournalEntry e;
    e.entry_date = std::string(payment_date);
    e.description = std::string(description);
    e.source_type = std::string(source_type);
    e.source_id = source_id;
    e.is_posted = true;
    // Both lines take the same amount, so the entry balances: 250.00 gives a debit of 250.00 here
    // and a credit of 250.00 below.
    e.lines.push_back(payment_line(liability_account_id, amount, 0.0, 0, description));
    e.lines.push_back(payment_line(*bank_ledger, 0.0, amount, 1, description));
    return post_journal_entry(db, e, PostOptions{.generated_number_prefix = "JE-"});
}

}  // namespace qv::ledger
