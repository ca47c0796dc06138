// Updating a bill: the posting kept for edits of texts, replaced for edits
// of substance, refused in the closed period, and the void state untouched.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "services/purchases/bill_void.hpp"
#include "services/purchases/bills.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

// Each test gets a new company with two vendors and two accounts, so an edit can switch either
// one. Most tests save a sample, read it back for its ids, change the copy and send that to the
// update.
class BillUpdate : public ::testing::Test {
protected:
    PurchasesCompany co;
    std::int64_t vendor = 0, other_vendor = 0, a = 0, b = 0;
    void SetUp() override {
        vendor = co.vendor("Acme Supply");
        other_vendor = co.vendor("Beta Parts");
        a = co.account("6400");
        b = co.account("6300");
        co.exec("INSERT INTO classes (id, name) VALUES (3, 'Retail'); INSERT INTO locations (id, name) VALUES (2, 'East')");
    }
    // Returns a record that has not been saved. One line equals the total of 60, so no tax/other
    // line takes part unless a test changes just one of the two amounts.
    models::Bill sample(const std::string& number, const std::string& date = "2026-03-01") {
        return co.bill_record(vendor, number, 60.0, {PurchasesCompany::bill_line(a, 60.0, "Paper")}, date);
    }
};

TEST_F(BillUpdate, PostingIsReplacedOnlyWhenItsSubstanceChanges) {
    struct UpdateCase {
        const char* name;
        std::function<void(models::Bill&)> edit;
        // True means the bill must still point to the same journal entry after the update.
        bool same_entry;
    };
    // Amount, account, class, location and date are part of the posting's substance; notes, line
    // text and vendor are not. A status sent by the caller is not taken over either: the bill has
    // no payments, so it stays Unpaid even when Paid is sent. The one-cent case changes line and
    // total together, so only the amount differs.
    const std::vector<UpdateCase> cases = {
        {"notes", [](models::Bill& x) { x.notes = "call first"; }, true},
        {"line description", [](models::Bill& x) { x.line_items[0].description = "Copy paper"; }, true},
        {"vendor", [&](models::Bill& x) { x.vendor_id = other_vendor; }, true},
        {"status paid sent", [](models::Bill& x) { x.status = models::BillStatus::Paid; }, true},
        {"one cent", [](models::Bill& x) { x.total = x.line_items[0].line_total = 60.01; }, false},
        {"account", [&](models::Bill& x) { x.line_items[0].account_id = b; }, false},
        {"class", [](models::Bill& x) { x.line_items[0].class_id = 3; }, false},
        {"location", [](models::Bill& x) { x.line_items[0].location_id = 2; }, false},
        {"date", [](models::Bill& x) { x.bill_date = "2026-03-02"; }, false},
    };
    int n = 0;
    // The nine bills stay in one company so that the payables balance can be checked at the end:
    // eight of 60 and one of 60.01 make 540.01, negative because payables are a credit. A replaced
    // posting that was not reversed would raise that sum.
    for (const auto& c : cases) {
        const std::int64_t id = co.bill(sample("U-" + std::to_string(++n)));
        auto edited = co.stored(id);
        // Kept before the update, because a replaced posting leaves a different entry id on the
        // bill.
        const std::int64_t before_entry = *edited.journal_entry_id;
        c.edit(edited);
        ASSERT_TRUE(purchases::update_bill_tx(co.db(), edited)) << c.name;
        const auto after = co.stored(id);
        ASSERT_TRUE(after.journal_entry_id) << c.name;
        EXPECT_EQ(*after.journal_entry_id == before_entry, c.same_entry) << c.name;
        EXPECT_EQ(after.status, models::BillStatus::Unpaid) << c.name;
        // With no reversal group_concat gives NULL, which becomes an empty text. Two reversals of
        // one entry would be joined and fail the comparison, so this also checks that the old
        // posting is backed out only once.
        const std::string reversal = co.scalar_text(
            "SELECT COALESCE(group_concat(description), '') FROM journal_entries WHERE reverses_entry_id = " +
            std::to_string(before_entry));
        EXPECT_EQ(reversal, c.same_entry ? "" : "Reversal of Bill U-" + std::to_string(n)) << c.name;
    }
    // Every replaced posting was backed out: payables hold exactly the open bills.
    EXPECT_NEAR(co.balance(co.account("2000")), -(60.0 * 8 + 60.01), 1e-6);
}

TEST_F(BillUpdate, TheVoidStateIsChangedOnlyByVoid) {
    const std::int64_t open = co.bill(sample("W-1"));
    auto to_void = co.stored(open);
    // Setting the status through an ordinary update would skip the reversal and the refunds, so it
    // has to be refused and the posting left linked.
    to_void.status = models::BillStatus::Void;
    auto refused = purchases::update_bill_tx(co.db(), to_void);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()),
              "Validation error: Use Void to void bill W-1 — that reverses its posting and refunds its payments.");
    EXPECT_TRUE(co.stored(open).journal_entry_id);

    ASSERT_TRUE(purchases::void_bill_tx(co.db(), open));
    // Read again after the void, since the earlier copy describes the bill as it was when open.
    auto revive = co.stored(open);
    revive.status = models::BillStatus::Unpaid;
    refused = purchases::update_bill_tx(co.db(), revive);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()),
              "Validation error: Bill W-1 is void and can't be made an ordinary bill again. Enter a new bill instead.");
    // The status is sent unchanged as Void, so only the note differs, and that is allowed.
    auto texts = co.stored(open);
    texts.notes = "kept for the file";
    ASSERT_TRUE(purchases::update_bill_tx(co.db(), texts));
    const auto after = co.stored(open);
    EXPECT_EQ(after.status, models::BillStatus::Void);
    // Saving the note must not give the void bill a new posting.
    EXPECT_FALSE(after.journal_entry_id);
    EXPECT_EQ(after.notes, "kept for the file");
}

TEST_F(BillUpdate, ClosedPeriodRefusesAChangeOfAmountAndKeepsEverything) {
    const std::int64_t id = co.bill(sample("K-1", "2026-01-15"));
    // The period is closed after the bill is saved, so its posting already lies inside the closed
    // period when the edit arrives.
    co.close_through("2026-01-31");
    // A snapshot of the balances, compared after the refusal to show that no account moved.
    const auto balances = co.balances();
    auto edited = co.stored(id);
    const std::int64_t entry = *edited.journal_entry_id;
    edited.total = edited.line_items[0].line_total = 70.0;
    auto refused = purchases::update_bill_tx(co.db(), edited);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "The books are closed through Jan 31, 2026, so changing the amounts, accounts or date of bill K-1, dated "
              "Jan 15, 2026, is not allowed: the closed period keeps the figures that were reported and filed. Its memo "
              "and notes can still be changed. To correct its figures, void it (the reversal posts in the open period) "
              "or post a correcting entry dated after Jan 31, 2026; or reopen the period first.");
    const auto after = co.stored(id);
    EXPECT_EQ(after.total, 60.0);
    // Same entry, same balances and a single journal entry in total: neither a reversal nor a
    // replacement was left behind by the refused update.
    EXPECT_EQ(after.journal_entry_id, entry);
    EXPECT_EQ(co.balances(), balances);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 1);

    // A fresh copy is needed because the first one still holds the refused 70.00. Notes do not
    // touch the reported figures, so they can change even in a closed period.
    auto notes_only = co.stored(id);
    notes_only.notes = "filed";
    EXPECT_TRUE(purchases::update_bill_tx(co.db(), notes_only));
}

TEST_F(BillUpdate, WithoutIdIsRefused) {
    // The sample is never saved, so it has no id and the update cannot tell which bill is meant;
    // it must refuse and not create one.
    auto record = sample("N-1");
    auto refused = purchases::update_bill_tx(co.db(), record);
    ASSERT_FALSE(refused);
    EXPECT_EQ(format_app_error(refused.error()), "Validation error: Bill ID required");
}

}  // namespace
}  // namespace qv::test
