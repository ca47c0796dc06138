/*
 * Checks a register entry against stored rows before it is posted or rewritten. The first function
 * bounds the amounts and looks up the rows the entry and its splits name; the second guards a
 * check's category and number. Both return the first refusal they meet and write nothing.
 */
#include "services/banking/register_entry_checks.hpp"

#include <string>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "models/banking/bank_register.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/check_numbers.hpp"
#include "util/amount_limit.hpp"
#include "util/text.hpp"

namespace qv::banking {

Status check_register_entry_rows(db::Database& db, const models::BankRegisterEntry& entry) {
    if (auto r = check_amount_limit(entry.amount, "Amount"); !r) return r;
    auto g = db::lock_connection(db);
    if (auto r = db::require_rows(g.conn(), {{"vendors", entry.vendor_id, "Vendor"},
                                             {"customers", entry.customer_id, "Customer"},
                                             {"accounts", entry.category_account_id, "Category account"},
                                             {"classes", entry.class_id, "Class"},
                                             {"locations", entry.location_id, "Location"}});
        !r)
        return r;
    // Splits are numbered from 1 in messages, so index 1 is reported as "Split 2".
    for (std::size_t i = 0; i < entry.splits.size(); ++i) {
        const auto& s = entry.splits[i];
        const std::string n = "Split " + std::to_string(i + 1);
        if (auto r = check_amount_limit(s.amount, n + " amount"); !r) return r;
        const std::string account = n + " account", klass = n + " class", location = n + " location";
        if (auto r = db::require_rows(g.conn(), {{"accounts", s.account_id, account},
                                                 {"classes", s.class_id, klass},
                                                 {"locations", s.location_id, location}});
            !r)
            return r;
    }
    return {};
}

Status check_register_check(db::Database& db, const models::BankRegisterEntry& entry, std::int64_t except_entry_id) {
    if (entry.entry_type != "check") return {};
    auto ledger = bank_ledger_account_id(db, entry.bank_account_id);
    if (!ledger) return {};  // the posting's own read refuses it
    // An unset category compares unequal to any account. A category equal to the bank's own
    // account is refused even when splits are present and the build would ignore it.
    bool own = entry.category_account_id == *ledger;
    for (const auto& s : entry.splits) own = own || s.account_id == *ledger;
    if (own) return fail(AppError::validation("A check can't be categorized to the account it is written from."));
    if (!entry.reference) return {};
    // Trimmed before the lookup, so " 1001 " is tested as "1001"; a blank reference passes as a
    // check not yet numbered.
    const std::string number(util::trim_blanks(*entry.reference));
    if (number.empty()) return {};
    // On an edit the exception is the entry being rewritten, whose own stored number must not
    // block it.
    auto used = check_number_in_use(db, entry.bank_account_id, number, except_entry_id);
    if (!used) return fail(used.error());
    if (*used)
        return fail(AppError::validation(
            fmt::format("Check #{} has already been written on this account. Start from a different number.", number)));
    return {};
}

}  // namespace qv::banking
