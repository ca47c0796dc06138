/*
 * Serves the choice of accounts that count toward 1099 totals: one function builds the list to
 * pick from, the other checks and stores the choice. The list joins three reads by account id: the
 * stored settings, the year's split from collect_1099_account_amounts and the candidate accounts.
 * What is saved here decides which amounts build_1099_report counts.
 */
#include "services/purchases/form_1099_settings.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "repositories/purchases/form_1099_account_rows.hpp"
#include "services/purchases/form_1099.hpp"
#include "services/purchases/stored_bodies.hpp"
#include "util/field_checks.hpp"
#include "util/money.hpp"

namespace qv::purchases {

Result<models::Form1099AccountList> list_1099_accounts(db::Database& db, std::int32_t tax_year) {
    if (auto y = require_tax_year(tax_year, "Tax year"); !y) return fail(y.error());
    // The services called inside open their own lock or transaction on the same database; the
    // outer transaction holds their reads together.
    return db::with_transaction(db, [&](db::Connection& c) -> Result<models::Form1099AccountList> {
        auto settings = load_form_1099_settings(db);
        if (!settings) return fail(settings.error());
        auto amounts = collect_1099_account_amounts(db, tax_year);
        if (!amounts) return fail(amounts.error());
        std::map<std::int64_t, double> paid_by_account;
        // Drops the vendor from the key, adding up all vendors per account.
        for (const auto& [key, amount] : *amounts) paid_by_account[key.second] += amount;
        auto candidates = repo::read_form_1099_account_candidates(c);
        if (!candidates) return fail(candidates.error());

        models::Form1099AccountList list;
        list.tax_year = tax_year;
        list.counts = settings->counts;
        for (const auto& a : *candidates) {
            auto it = paid_by_account.find(a.account_id);
            const double paid = it == paid_by_account.end() ? 0.0 : round_cents(it->second);
            // Binary search needs the ids ascending, as load_form_1099_settings returns them.
            const bool selected = std::binary_search(settings->account_ids.begin(), settings->account_ids.end(),
                                                     a.account_id);
            // The absolute value keeps accounts whose voids outweigh their payments. A chosen
            // account stays listed even when inactive and unpaid.
            const bool keep = std::fabs(paid) > 0.005 || (a.category == "expense" && a.is_active) || selected;
            if (!keep) continue;
            list.accounts.push_back(
                models::Form1099AccountRow{a.account_id, a.account_number, a.account_name, a.category, paid, selected});
        }
        return list;
    });
}

Result<models::Form1099Settings> update_1099_settings(db::Database& db, const models::Form1099Settings& settings) {
    if (settings.counts != "all" && settings.counts != "selected")
        return fail(AppError::validation("Unknown 1099 setting '" + settings.counts + "'."));
    std::vector<std::int64_t> ids = settings.account_ids;
    std::sort(ids.begin(), ids.end());
    // unique removes only neighbours, hence the sort before it: 7, 3, 7 becomes 3, 7, 7 and then
    // 3, 7.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (settings.counts == "selected" && ids.empty())
        return fail(AppError::validation(
            "Choose at least one account to count, or count everything paid to 1099 vendors."));
    if (auto saved = db::with_transaction(db, [&]() { return save_form_1099_accounts_tx(db, settings.counts, ids); });
        !saved)
        return fail(saved.error());
    // Read back after the save, so the caller gets the stored state and not its own input.
    return load_form_1099_settings(db);
}

}  // namespace qv::purchases
