// Commands on imported bank transactions: the list, one read, the review
// moves and the free-text payee and category. No audit rows.
#include <cstdint>
#include <string>
#include <vector>

#include "commands/banking/register.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/bank_transaction.hpp"
#include "services/banking/bank_categorize.hpp"
#include "services/banking/bank_transactions.hpp"

namespace qv::commands::banking_detail {

namespace {

// All narrowing is carried by the one filter object; no default or limit is added on the way to
// the query.
Result<std::vector<models::BankTransaction>> get_bank_transactions(
    db::Database& db, lib::Arg<"filter", models::BankTransactionFilter> filter) {
    return banking::query_bank_transactions(db, *filter);
}

Result<models::BankTransaction> get_bank_transaction(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return banking::load_bank_transaction(db, *id);
}

// Both ids are the same integer type, so swapping them in the call below would still compile. The
// bank transaction comes first, the journal entry second.
Status match_bank_transaction(db::Database& db, lib::Arg<"transactionId", std::int64_t> id,
                              lib::Arg<"journalEntryId", std::int64_t> entry) {
    return banking::match_bank_transaction_checked(db, *id, *entry);
}

// Takes no journal entry id: the bank transaction alone identifies the match to undo.
Status unmatch_bank_transaction(db::Database& db, lib::Arg<"transactionId", std::int64_t> id) {
    return banking::undo_bank_transaction_match(db, *id);
}

Status exclude_bank_transaction(db::Database& db, lib::Arg<"transactionId", std::int64_t> id) {
    return banking::exclude_bank_transaction_checked(db, *id);
}

// Like match and exclude, this goes to a "_checked" service call, so a refusal is decided there
// and comes back as the Status, untouched.
Status reconcile_bank_transaction(db::Database& db, lib::Arg<"transactionId", std::int64_t> id) {
    return banking::reconcile_bank_transaction_checked(db, *id);
}

// The payee is a plain string, not an optional one, so there is no "leave as it is" value: an
// empty text is handed to the service like any other. The category below works the same way.
Status update_transaction_payee(db::Database& db, lib::Arg<"transactionId", std::int64_t> id,
                                lib::Arg<"payee", std::string> payee) {
    return banking::set_bank_transaction_payee(db, *id, *payee);
}

Status update_transaction_category(db::Database& db, lib::Arg<"transactionId", std::int64_t> id,
                                   lib::Arg<"category", std::string> category) {
    return banking::set_bank_transaction_category(db, *id, *category);
}

}  // namespace

// A handler added above stays unreachable until it has a line here, as nothing outside this source
// can name it.
void register_bank_transaction_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "get_bank_transactions", &get_bank_transactions);
    lib::add_command(r, "get_bank_transaction", &get_bank_transaction);
    lib::add_command(r, "match_bank_transaction", &match_bank_transaction);
    lib::add_command(r, "unmatch_bank_transaction", &unmatch_bank_transaction);
    lib::add_command(r, "exclude_bank_transaction", &exclude_bank_transaction);
    lib::add_command(r, "reconcile_bank_transaction", &reconcile_bank_transaction);
    lib::add_command(r, "update_transaction_payee", &update_transaction_payee);
    lib::add_command(r, "update_transaction_category", &update_transaction_category);
}

}  // namespace qv::commands::banking_detail
