// Commands of statement import, categorizing and bank rules: reading a
// statement file, importing its transactions, match candidates, suggestions,
// categorizing (one account, splits or a transfer), and the rules screen.
// No audit rows.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/banking/register.hpp"
#include "json/json.hpp"
#include "lib/command_binding.hpp"
#include "models/banking/bank_import.hpp"
#include "models/banking/bank_rule.hpp"
#include "models/banking/bank_transaction.hpp"
#include "services/banking/bank_categorize.hpp"
#include "services/banking/bank_rules.hpp"
#include "services/banking/statement_import.hpp"

namespace qv::commands::banking_detail {

namespace {

// Has no database parameter: the parsed statement goes back to the caller, and
// import_bank_transactions later takes the transactions as an argument of its own.
Result<models::ParsedStatement> parse_bank_file(lib::Arg<"content", std::string> content,
                                                lib::Arg<"filename", std::string> filename,
                                                lib::Arg<"payeeColumn", std::optional<std::int64_t>> payee_column,
                                                lib::Arg<"columnPicks", std::optional<models::StatementColumnPicks>> picks) {
    // Absent picks become a default-constructed set, so the lines below handle one shape whether
    // or not the caller sent any.
    models::StatementColumnPicks picked = picks->value_or(models::StatementColumnPicks{});
    // payeeColumn is a fallback and never overrides a pick. With a payee pick of 3 and payeeColumn
    // 5, column 3 is used; with no payee pick, 5 is used; with neither, the payee stays empty. The
    // test is for presence, so a pick of column 0 counts as a pick.
    if (!picked.payee) picked.payee = *payee_column;
    return banking::read_bank_statement_file(*content, *filename, picked);
}

Result<models::BankImportResult> import_bank_transactions(
    db::Database& db, lib::Arg<"bankAccountId", std::int64_t> account,
    lib::Arg<"transactions", std::vector<models::ParsedTransaction>> transactions) {
    // The argument is this call's own, so the list can be moved out instead of copied;
    // `transactions` must not be read after this line.
    return banking::import_statement_transactions(db, *account, std::move(*transactions));
}

Result<std::vector<models::TransactionMatch>> find_transaction_matches(
    db::Database& db, lib::Arg<"transactionId", std::int64_t> id) {
    return banking::find_match_candidates(db, *id);
}

// Two layers to tell apart: an error means the lookup failed, while a success holding an empty
// optional means there is no suggestion.
Result<std::optional<models::BankCategorySuggestion>> suggest_bank_category(
    db::Database& db, lib::Arg<"transactionId", std::int64_t> id) {
    return banking::suggest_category(db, *id);
}

// Replies [entry id, whether the other account's mirror was matched].
Result<json::Value> categorize_bank_transfer(db::Database& db,
                                             lib::Arg<"request", models::CategorizeTransferRequest> request) {
    auto r = banking::categorize_as_transfer(db, *request);
    // Must come before r->first and r->second are read, as a failed result holds no pair.
    if (!r) return fail(r.error());
    // The two values have no names in the reply, so their order is the contract: entry 412 with a
    // matched mirror is written [412,true].
    return json::Value(json::Array{json::Value(r->first), json::Value(r->second)});
}

// One account and splits both come through this command, with the request saying which; a transfer
// has its own command because its reply carries a second value.
Result<std::int64_t> categorize_bank_transaction(db::Database& db,
                                                 lib::Arg<"request", models::CategorizeTransactionRequest> request) {
    return banking::categorize_transaction(db, *request);
}

Result<std::vector<models::BankRule>> get_bank_rules(db::Database& db) { return banking::load_bank_rules(db); }

// New and edited rules share this command, as no separate update is registered; the rule object
// has to tell the service which case it is.
Result<std::int64_t> save_bank_rule(db::Database& db, lib::Arg<"rule", models::BankRule> rule) {
    return banking::upsert_bank_rule(db, *rule);
}

Status delete_bank_rule(db::Database& db, lib::Arg<"id", std::int64_t> id) {
    return banking::remove_bank_rule(db, *id);
}

// An absent account reaches the service as an empty optional and is not turned into an id such as
// 0.
Result<models::BankRuleApplyResult> apply_bank_rules(db::Database& db,
                                                     lib::Arg<"bankAccountId", std::optional<std::int64_t>> account) {
    return banking::apply_bank_rules_to_transactions(db, *account);
}

}  // namespace

// The parameter names in the handlers' lib::Arg types are part of each command too: "payeeColumn"
// and "columnPicks" must match what the caller sends.
void register_statement_commands(lib::CommandRegistry& r) {
    lib::add_command(r, "parse_bank_file", &parse_bank_file);
    lib::add_command(r, "import_bank_transactions", &import_bank_transactions);
    lib::add_command(r, "find_transaction_matches", &find_transaction_matches);
    lib::add_command(r, "suggest_bank_category", &suggest_bank_category);
    lib::add_command(r, "categorize_bank_transfer", &categorize_bank_transfer);
    lib::add_command(r, "categorize_bank_transaction", &categorize_bank_transaction);
    lib::add_command(r, "get_bank_rules", &get_bank_rules);
    lib::add_command(r, "save_bank_rule", &save_bank_rule);
    lib::add_command(r, "delete_bank_rule", &delete_bank_rule);
    lib::add_command(r, "apply_bank_rules", &apply_bank_rules);
}

}  // namespace qv::commands::banking_detail
