// Choosing what counts toward 1099 totals: the account picker of a year and
// saving the choice, with its refusals leaving the earlier choice intact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/purchases/form_1099_settings.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

// The tests save a choice through the service and read it back in two ways: stored() looks at the
// tables directly, and the account list shows what the picker would offer.
class Form1099Choice : public ::testing::Test {
protected:
    PurchasesCompany co;
    Result<models::Form1099Settings> save(const std::string& counts, std::vector<std::int64_t> ids) {
        return purchases::update_1099_settings(co.db(), models::Form1099Settings{counts, std::move(ids)});
    }
    // Gives mode and ids as one text, such as "selected:3,7". The inner query sorts the ids so the
    // text doesn't depend on row order. With no accounts the concatenation is NULL, which shows as
    // "<null>".
    std::string stored() {
        return co.scalar_text("SELECT counts FROM form_1099_settings WHERE id = 1") + ":" +
               co.scalar_text("SELECT GROUP_CONCAT(account_id, ',') FROM (SELECT account_id FROM form_1099_accounts "
                              "ORDER BY account_id)");
    }
    // The pointer leads into the list passed in, so it is valid just as long as that list. A null
    // result means the account isn't offered, which several checks below rely on.
    static const models::Form1099AccountRow* row_of(const models::Form1099AccountList& l, std::int64_t id) {
        for (const auto& a : l.accounts)
            if (a.account_id == id) return &a;
        return nullptr;
    }
};

TEST_F(Form1099Choice, SaveRemovesDuplicatesAndRefusesWithoutWriting) {
    const std::int64_t a = co.account("6400"), b = co.account("6300");
    // The ids go in unsorted and with b twice; they come back once each in ascending order.
    auto saved = save("selected", {b, a, b});
    ASSERT_TRUE(saved) << format_app_error(saved.error());
    EXPECT_EQ(saved->counts, "selected");
    EXPECT_EQ(saved->account_ids, (std::vector<std::int64_t>{std::min(a, b), std::max(a, b)}));
    const std::string before = stored();

    // The mode is matched by exact case, so "ALL" is refused. Ids are checked in "all" mode as
    // well, though that mode doesn't need them. The pair {a, 77777} puts a valid id before the
    // unknown one, so a save that wrote while checking would leave a changed list behind.
    const struct {
        const char* counts;
        std::vector<std::int64_t> ids;
        std::string message;
    } refusals[] = {
        {"ALL", {}, "Validation error: Unknown 1099 setting 'ALL'."},
        {"", {a}, "Validation error: Unknown 1099 setting ''."},
        {"selected", {}, "Validation error: Choose at least one account to count, or count everything paid to 1099 vendors."},
        {"selected", {a, 77777}, "Not found: account 77777 not found"},
        {"all", {77777}, "Not found: account 77777 not found"},
    };
    // Each refusal is compared with the same snapshot, so a change left by any of them would show.
    for (const auto& r : refusals) {
        auto out = save(r.counts, r.ids);
        ASSERT_FALSE(out) << r.counts;
        EXPECT_EQ(format_app_error(out.error()), r.message);
        EXPECT_EQ(stored(), before) << r.counts;
    }

    // Saving replaces the whole earlier choice: the two accounts stored before are gone, not
    // merely ignored.
    auto all = save("all", {});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->counts, "all");
    EXPECT_TRUE(all->account_ids.empty());
    EXPECT_EQ(stored(), "all:<null>");
    auto kept = save("all", {a});  // the ids are stored in both modes
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->account_ids, std::vector<std::int64_t>{a});
}

TEST_F(Form1099Choice, AccountListKeepsPaidActiveExpenseAndChosenAccounts) {
    const std::int64_t supplies = co.account("6400"), card = co.account("2100"), savings = co.account("1020");
    // The second account starts active and is switched off after a bill has been posted to it and
    // paid. The first is inactive from the start and never paid through.
    co.exec("INSERT INTO accounts (account_number, name, account_type_id, is_active) VALUES "
            "('6980', 'Old Expense', 15, 0), ('6981', 'Old Paid Expense', 15, 1)");
    const std::int64_t old_unpaid = co.account("6980"), old_paid = co.account("6981");
    const std::int64_t bank = co.bank_account("Operating", "checking", co.account("1010"));
    const std::int64_t vendor = co.vendor("Contractor", true);
    // The bill is paid in full, so the amounts paid through each account equal its lines, 600 and
    // 400.
    const std::int64_t bill = co.bill(co.bill_record(
        vendor, "B-1", 1000,
        {PurchasesCompany::bill_line(supplies, 600), PurchasesCompany::bill_line(old_paid, 400)}, "2025-01-05"));
    co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, bank_account_id) VALUES (" +
            std::to_string(bill) + ", '2025-03-01', 1000, 'check', " + std::to_string(bank) + ")");
    co.exec("UPDATE accounts SET is_active = 0 WHERE id = " + std::to_string(old_paid));

    auto fresh = purchases::list_1099_accounts(co.db(), 2025);
    ASSERT_TRUE(fresh) << format_app_error(fresh.error());
    // No settings have been saved at this point, and the list then reports "all".
    EXPECT_EQ(fresh->tax_year, 2025);
    EXPECT_EQ(fresh->counts, "all");
    ASSERT_NE(row_of(*fresh, supplies), nullptr);
    EXPECT_DOUBLE_EQ(row_of(*fresh, supplies)->paid, 600.0);
    ASSERT_NE(row_of(*fresh, old_paid), nullptr);  // inactive but paid through
    EXPECT_DOUBLE_EQ(row_of(*fresh, old_paid)->paid, 400.0);
    ASSERT_NE(row_of(*fresh, co.account("6300")), nullptr);  // active expense, nothing paid
    EXPECT_EQ(row_of(*fresh, co.account("6300"))->paid, 0.0);
    EXPECT_FALSE(row_of(*fresh, co.account("6300"))->selected);
    // Inactive with nothing paid, so it is left out. The card and savings accounts are absent for
    // another reason: they are not expense accounts and haven't been chosen.
    EXPECT_EQ(row_of(*fresh, old_unpaid), nullptr);
    EXPECT_EQ(row_of(*fresh, card), nullptr);
    EXPECT_EQ(row_of(*fresh, savings), nullptr);

    // Choosing the card account is enough to bring it into the list, whatever its category and
    // without a payment through it.
    ASSERT_TRUE(save("selected", {card}));
    auto chosen = purchases::list_1099_accounts(co.db(), 2025);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->counts, "selected");
    ASSERT_NE(row_of(*chosen, card), nullptr);  // a chosen liability
    EXPECT_TRUE(row_of(*chosen, card)->selected);
    EXPECT_EQ(row_of(*chosen, card)->category, "liability");
    std::string previous;
    for (const auto& a : chosen->accounts) {
        // Account numbers are compared as text, starting from an empty string that sorts before
        // them all.
        EXPECT_LE(previous, a.account_number);
        previous = a.account_number;
    }
    auto other_year = purchases::list_1099_accounts(co.db(), 2024);
    ASSERT_TRUE(other_year);
    // The inactive account stays in the list of 2025 because of its payment that year. In 2024 it
    // has none and isn't chosen, so it drops out.
    EXPECT_EQ(row_of(*other_year, old_paid), nullptr);
}

}  // namespace
}  // namespace qv::test
