/*
 * Checks paying trips back from a bank account and undoing such payments. reimburse_mileage_trips
 * posts one journal entry for the chosen trips and marks them as reimbursed by it;
 * undo_trip_reimbursement starts from a single trip, reverses that entry and releases the trips it
 * paid. Results are read back from the company's database as entries, lines, trip states, balances
 * and audit rows. The tests also cover the order of refusals, closed periods and two threads
 * paying the same trip, and the last one turns to changes of vehicles and rates that do not exist.
 */
#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/mileage/mileage_entries.hpp"
#include "services/mileage/mileage_service.hpp"
#include "services/mileage/vehicles.hpp"
#include "support/mileage_company.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace {

using qv::test::TripRow;
using MileagePayments = qv::test::MileageCompanyTest;

// Folds a result into one text, so success and each refusal are compared the same way.
std::string reimbursed_or_text(const qv::Result<qv::models::MileageReimbursement>& r) {
    return r ? "ok" : qv::format_app_error(r.error());
}

TEST_F(MileagePayments, OneEntryPerPaymentWithTheTripLinesInIdOrder) {
    // Account 6900 takes the trips that name no expense account. The last two cases check both
    // sides: one trip falls back to it, the other names 6200 itself.
    const auto fallback = co.account("6900");
    const auto rent = co.account("6200");
    struct Case {
        const char* name;
        std::vector<TripRow> trips;
        bool ask_twice_reversed;  // ask for [last, first, last]
        std::optional<std::string> reference;
        std::string memo;
        // The expected debit of each line in trip id order, already rounded to cents.
        std::vector<double> debits;
        double credit;
        std::string first_line_text;  // "" when not checked
        std::int64_t first_account;   // 0 when not checked
    };
    // Each trip is rounded to cents on its own before the sum is taken, so the credit equals the
    // debits: 10.125 becomes 10.13, and with 4.10 the total is 14.23. A trip row without an amount
    // is worth 7.0. A reference is trimmed and added to the memo, and one of blanks only adds
    // nothing.
    const Case cases[] = {
        {"duplicates", {TripRow{.amount = 3.0}, TripRow{.amount = 4.0}}, true, std::nullopt,
         "Mileage reimbursement (2 trips)", {3.0, 4.0}, 7.0, "", 0},
        {"half cent", {TripRow{.amount = 10.125}}, false, std::nullopt, "Mileage reimbursement (1 trips)", {10.13},
         10.13, "", 0},
        {"two rounded", {TripRow{.amount = 10.125}, TripRow{.amount = 4.10}}, false, std::nullopt,
         "Mileage reimbursement (2 trips)", {10.13, 4.10}, 14.23, "", 0},
        {"rounded up", {TripRow{.amount = 7.0}, TripRow{.amount = 8.666}}, false, std::nullopt,
         "Mileage reimbursement (2 trips)", {7.0, 8.67}, 15.67, "", 0},
        {"reference", {TripRow{}}, false, std::string(" 1042 "), "Mileage reimbursement (1 trips) \u2014 1042", {7.0},
         7.0, "", 0},
        {"blank reference", {TripRow{}}, false, std::string("   "), "Mileage reimbursement (1 trips)", {7.0}, 7.0, "",
         0},
        {"purpose", {TripRow{.distance = 12.46, .purpose = "Site visit"}}, false, std::nullopt,
         "Mileage reimbursement (1 trips)", {7.0}, 7.0,
         "Mileage Mar 2, 2026 \u2014 Office to Client HQ, 12.5 mi (Site visit)", fallback},
        {"empty purpose", {TripRow{.distance = 12.46, .purpose = "", .expense_account_id = rent}}, false,
         std::nullopt, "Mileage reimbursement (1 trips)", {7.0}, 7.0, "Mileage Mar 2, 2026 \u2014 Office to Client HQ, 12.5 mi",
         rent},
    };
    for (const Case& c : cases) {
        std::vector<std::int64_t> ids;
        // Trips are created one after another, so the ids ascend and debits[k] belongs to ids[k].
        for (const TripRow& t : c.trips) ids.push_back(trip(t));
        std::vector<std::int64_t> asked = ids;
        // For the trips of 3.0 and 4.0 this asks for the second, the first and the second again.
        // The payment has to drop the repeat and return to id order: lines of 3.0 and 4.0 and a
        // total of 7.0, not 11.0.
        if (c.ask_twice_reversed) asked = {ids.back(), ids.front(), ids.back()};
        // The blanks around the date are deliberate input: the stored entry_date below has none.
        auto paid = qv::mileage::reimburse_mileage_trips(db(), {asked, " 2026-04-01 ", checking, c.reference});
        ASSERT_TRUE(paid) << c.name << ": " << reimbursed_or_text(paid);
        const std::string e = std::to_string(paid->journal_entry_id);
        // Counts the trips paid, not the ids asked for: 2 in the duplicates case, which passes
        // three ids.
        EXPECT_EQ(paid->entries, ids.size()) << c.name;
        EXPECT_DOUBLE_EQ(paid->total, c.credit) << c.name;
        // source_id holds the lowest trip id even when the request began with another one. The
        // entry number is "MI-" and eight characters, 11 in all.
        EXPECT_EQ(co.scalar_text("SELECT description || '|' || entry_date || '|' || source_type || '|' || source_id || "
                                 "'|' || substr(entry_number, 1, 3) || length(entry_number) FROM journal_entries "
                                 "WHERE id = " + e),
                  c.memo + "|2026-04-01|mileage_reimbursement|" + std::to_string(ids.front()) + "|MI-11")
            << c.name;
        // GLOB is case-sensitive, so this accepts only upper-case hexadecimal digits after the
        // prefix.
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE id = " + e +
                                " AND entry_number GLOB 'MI-[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F]'"),
                  1)
            << c.name;
        for (std::size_t k = 0; k < c.debits.size(); ++k) {
            const std::string where = " FROM journal_entry_lines WHERE journal_entry_id = " + e +
                                      " AND line_order = " + std::to_string(k + 1);
            // Compared as whole cents, because amounts such as 10.13 have no exact binary form.
            EXPECT_EQ(co.scalar_int("SELECT CAST(ROUND(debit_amount * 100) AS INTEGER)" + where),
                      qv::to_cents(c.debits[k]))
                << c.name << " line " << k + 1;
            // Each trip must point to the entry that paid it; the undo relies on this link to find
            // the other trips of the payment.
            EXPECT_EQ(trip_text(ids[k], "status || ' ' || reimbursement_entry_id || ' ' || reimbursed_on"),
                      "reimbursed " + e + " 2026-04-01")
                << c.name;
        }
        const std::string credit_where = " FROM journal_entry_lines WHERE journal_entry_id = " + e +
                                         " AND line_order = " + std::to_string(c.debits.size() + 1);
        EXPECT_EQ(co.scalar_int("SELECT CAST(ROUND(credit_amount * 100) AS INTEGER)" + credit_where),
                  qv::to_cents(c.credit))
            << c.name;
        EXPECT_EQ(co.scalar_int("SELECT account_id" + credit_where), checking_ledger) << c.name;
        EXPECT_EQ(co.scalar_text("SELECT description" + credit_where), c.memo) << c.name;
        const std::string first = " FROM journal_entry_lines WHERE journal_entry_id = " + e + " AND line_order = 1";
        if (!c.first_line_text.empty()) {
            EXPECT_EQ(co.scalar_text("SELECT description" + first), c.first_line_text);
        }
        if (c.first_account != 0) {
            EXPECT_EQ(co.scalar_int("SELECT account_id" + first), c.first_account) << c.name;
        }
        // The audit row keeps the ids as they were asked for, order and repeat included, although
        // the entry was built from the list without the repeat.
        if (c.ask_twice_reversed) {
            EXPECT_NE(audit_rows().find("journal_entries " + e + R"( INSERT - {"mileage_reimbursement":[)" +
                                        std::to_string(ids.back()) + "," + std::to_string(ids.front()) + "," +
                                        std::to_string(ids.back()) + R"(],"total":7.0})"),
                      std::string::npos)
                << audit_rows();
        }
    }
    // After all the payments the balance of the bank's ledger account must still agree with the
    // sum of its lines.
    EXPECT_DOUBLE_EQ(co.balance(checking_ledger), co.line_sum(checking_ledger));
}

TEST_F(MileagePayments, RefusalsInOrderLeaveTheBooksAsTheyWere) {
    const auto approved = trip({.to = "Client site"});
    const auto pending = trip({.status = "pending", .to = "Client site"});
    const auto marked = trip({.status = "reimbursed"});
    // Approved, but 0.004 rounds to zero cents, which leaves nothing to pay.
    const auto nothing = trip({.amount = 0.004});
    struct Case {
        std::vector<std::int64_t> ids;
        std::string date;
        std::int64_t bank;
        std::string text;
    };
    const std::int64_t no_bank = 999;
    // Several rows break more than one rule, so the message shows which check comes first: the
    // choice of trips, then the date, then the bank account, then the trips themselves. The first
    // row has no trips, an impossible date and a missing bank account, yet reports only the trips.
    // The date also needs two-digit months, so 2026-4-01 is refused.
    const Case cases[] = {
        {{}, "2026-02-30", no_bank, "Validation error: Choose the trips to reimburse."},
        {{approved}, "2026-02-30", no_bank, "Validation error: Enter the date the reimbursement was paid."},
        {{approved}, "2026-4-01", checking, "Validation error: Enter the date the reimbursement was paid."},
        {{12345}, "2026-04-01", no_bank, "Validation error: Choose the bank account the money was paid from."},
        {{approved, 12345}, "2026-04-01", checking, "Not found: Mileage entry 12345 not found"},
        {{approved, pending}, "2026-04-01", checking,
         "Validation error: Approve the 2026-03-02 trip from Office to Client site before reimbursing it."},
        {{marked}, "2026-04-01", checking,
         "Validation error: the 2026-03-02 trip from Office to Client HQ has already been reimbursed."},
        {{nothing}, "2026-04-01", checking,
         "Validation error: the 2026-03-02 trip from Office to Client HQ has nothing to reimburse."},
    };
    const auto fallback = co.account("6900");
    // A successful payment switches this account on again, as the end of the test shows. Making it
    // inactive first means that finding it still inactive proves the refused payments did not
    // change it.
    co.exec("UPDATE accounts SET is_active = 0 WHERE id = " + std::to_string(fallback));
    for (const Case& c : cases) {
        auto r = qv::mileage::reimburse_mileage_trips(db(), {c.ids, c.date, c.bank, std::nullopt});
        EXPECT_EQ(reimbursed_or_text(r), c.text);
    }
    // This trip is payable in itself and both bank account and date are valid, so only the closed
    // period stands in the way.
    co.close_through("2026-04-30");
    EXPECT_TRUE(reimbursed_or_text(qv::mileage::reimburse_mileage_trips(db(), {{approved}, "2026-04-01", checking, {}}))
                    .starts_with("Validation error: The books are closed through Apr 30, 2026, so a journal entry dated "
                                 "Apr 1, 2026 is not allowed."));
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 0);
    EXPECT_EQ(co.scalar_int("SELECT is_active FROM accounts WHERE id = " + std::to_string(fallback)), 0);
    EXPECT_EQ(trip_text(approved, "status || ' ' || COALESCE(reimbursement_entry_id, '-')"), "approved -");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'journal_entries'"), 0);

    // Moves the close back to January, so that a payment dated in April can be posted again.
    co.close_through("2026-01-31");
    co.exec("UPDATE accounts SET account_number = '6901', system_role = NULL WHERE id = " + std::to_string(fallback));
    // This trip names its own expense account, yet the payment is refused while account 6900
    // cannot be found. Giving the number back is enough, although the system role stays cleared.
    const auto own_account = trip({.expense_account_id = co.account("6200")});
    EXPECT_EQ(reimbursed_or_text(qv::mileage::reimburse_mileage_trips(db(), {{own_account}, "2026-04-01", checking, {}})),
              "Not found: Account 6900 not found");
    co.exec("UPDATE accounts SET account_number = '6900' WHERE id = " + std::to_string(fallback));
    EXPECT_EQ(reimbursed_or_text(qv::mileage::reimburse_mileage_trips(db(), {{own_account}, "2026-04-01", checking, {}})),
              "ok");
    // The trip was charged to 6200, so the fallback was not used and stays inactive. The next
    // payment needs it, and that is what makes it active again.
    EXPECT_EQ(co.scalar_int("SELECT is_active FROM accounts WHERE id = " + std::to_string(fallback)), 0);
    EXPECT_EQ(reimbursed_or_text(qv::mileage::reimburse_mileage_trips(db(), {{approved}, "2026-04-01", checking, {}})),
              "ok");
    EXPECT_EQ(co.scalar_int("SELECT is_active FROM accounts WHERE id = " + std::to_string(fallback)), 1);
}

TEST_F(MileagePayments, UndoReversesTheEntryAndReleasesEveryTripItPaid) {
    const auto a = trip();
    const auto b = trip({.amount = 2.5});
    const auto c = trip({.amount = 1.25});
    const auto fallback = co.account("6900");
    auto paid = qv::mileage::reimburse_mileage_trips(db(), {{a, b, c}, "2026-04-01", checking, std::nullopt});
    ASSERT_TRUE(paid) << reimbursed_or_text(paid);
    // The default trip of 7.0 plus 2.5 and 1.25 makes 10.75.
    EXPECT_DOUBLE_EQ(co.balance(fallback), 10.75);

    // Only the middle trip is named, but one entry paid all three, so all three have to be
    // released.
    auto undone = qv::mileage::undo_trip_reimbursement(db(), b);
    ASSERT_TRUE(undone) << qv::format_app_error(undone.error());
    EXPECT_EQ(*undone, 3u);
    for (auto id : {a, b, c})
        EXPECT_EQ(trip_text(id, "status || COALESCE(reimbursement_entry_id, '-') || COALESCE(reimbursed_on, '-')"),
                  "approved--");
    const std::string e = std::to_string(paid->journal_entry_id);
    // While the period is open, the reversal carries the date of the original payment.
    EXPECT_EQ(co.scalar_text("SELECT entry_date || ' ' || description FROM journal_entries WHERE reverses_entry_id = " + e),
              "2026-04-01 Mileage reimbursement undone");
    EXPECT_DOUBLE_EQ(co.balance(fallback), 0.0);
    EXPECT_DOUBLE_EQ(co.balance(checking_ledger), 0.0);
    // The first undo cleared the trip's link and status, so a second one is refused and does not
    // reverse the entry twice.
    EXPECT_EQ(qv::format_app_error(qv::mileage::undo_trip_reimbursement(db(), b).error()),
              "Validation error: This trip hasn't been reimbursed.");
    EXPECT_EQ(qv::format_app_error(qv::mileage::undo_trip_reimbursement(db(), 777).error()),
              "Not found: Mileage entry 777 not found");

    // Paid again after the undo: a new entry; its period then closes.
    auto again = qv::mileage::reimburse_mileage_trips(db(), {{a}, "2026-04-02", checking, std::nullopt});
    ASSERT_TRUE(again) << reimbursed_or_text(again);
    EXPECT_NE(again->journal_entry_id, paid->journal_entry_id);
    co.close_through("2026-04-30");
    // The payment's date now lies in a closed period. The undo still succeeds, but the reversal is
    // dated today and its text names the original date.
    auto late = qv::mileage::undo_trip_reimbursement(db(), a);
    ASSERT_TRUE(late) << qv::format_app_error(late.error());
    EXPECT_EQ(co.scalar_text("SELECT entry_date || ' ' || description FROM journal_entries WHERE reverses_entry_id = " +
                             std::to_string(again->journal_entry_id)),
              qv::dates::local_today() +
                  " Mileage reimbursement undone (original dated 2026-04-02, in a closed period)");

    // A trip marked reimbursed by hand has no payment: only it goes back.
    const auto marked = trip({.status = "reimbursed"});
    auto hand = qv::mileage::undo_trip_reimbursement(db(), marked);
    ASSERT_TRUE(hand);
    // The count covers the trips released, so it is 1 here against 3 for the payment above.
    EXPECT_EQ(*hand, 1u);
    EXPECT_EQ(trip_text(marked, "status"), "approved");
}

TEST_F(MileagePayments, ConcurrentPaymentsOfOneTripPostOneEntry) {
    const auto shared_trip = trip();
    const auto other = trip({.amount = 2.0});
    for (int round = 0; round < 3; ++round) {
        // Holds each thread until both have arrived, so that the two payments overlap as closely
        // as possible.
        std::latch start(2);
        // Both results start as failures, so a thread that never assigned its own could not pass
        // for a success.
        qv::Result<qv::models::MileageReimbursement> first = qv::fail(qv::AppError::database("not run"));
        qv::Result<qv::models::MileageReimbursement> second = first;
        std::thread t1([&] {
            start.arrive_and_wait();
            first = qv::mileage::reimburse_mileage_trips(db(), {{shared_trip}, "2026-04-01", checking, std::nullopt});
        });
        std::thread t2([&] {
            start.arrive_and_wait();
            second = qv::mileage::reimburse_mileage_trips(db(), {{other, shared_trip}, "2026-04-01", checking, std::nullopt});
        });
        // Both threads write to locals of this test by reference, so they must be joined before
        // the results are read.
        t1.join();
        t2.join();
        // Exactly one payment may succeed. Which one wins is left open, so the checks below pick
        // winner and loser at run time.
        ASSERT_NE(first.has_value(), second.has_value()) << reimbursed_or_text(first) << " / " << reimbursed_or_text(second);
        EXPECT_EQ(reimbursed_or_text(first.has_value() ? second : first),
                  "Validation error: the 2026-03-02 trip from Office to Client HQ has already been reimbursed.");
        // Reversed payments of earlier rounds stay in the table, so only those without a reversal
        // are counted. The inner IS NOT NULL is needed because NOT IN never yields true when its
        // list holds a null.
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'mileage_reimbursement' "
                                "AND id NOT IN (SELECT reverses_entry_id FROM journal_entries "
                                "WHERE reverses_entry_id IS NOT NULL)"),
                  1);
        const auto paid = first.has_value() ? *first : *second;
        EXPECT_EQ(trip_text(shared_trip, "reimbursement_entry_id"), std::to_string(paid.journal_entry_id));
        // Makes the shared trip payable for the next round. If the second payment won, this
        // releases `other` as well, so each round starts with both trips approved.
        ASSERT_TRUE(qv::mileage::undo_trip_reimbursement(db(), shared_trip));
    }
}

}  // namespace

// Changing a vehicle or a rate that is not there is refused and writes
// nothing: no audit row claims a change that never happened.
TEST_F(MileagePayments, ChangingAMissingVehicleOrRateWritesNothing) {
    // Counts the rows of every table's audit entries, so a row written under an unexpected table
    // name would be noticed too.
    const auto audits = [&] { return co.scalar_int("SELECT COUNT(*) FROM audit_log"); };
    const auto before = audits();
    qv::models::Vehicle v;
    // The name is filled in, so the refusal rests on the id; the rate below has its date and
    // amount set for the same reason.
    v.id = -1;
    v.name = "Van";
    auto vehicle = qv::mileage::update_vehicle(db(), v);
    ASSERT_FALSE(vehicle);
    // These two calls give their error as finished text, so it is compared directly instead of
    // through format_app_error.
    EXPECT_EQ(vehicle.error(), "Not found: Vehicle -1 not found");
    qv::models::MileageRate r;
    r.id = 4242;
    r.effective_date = "2026-01-01";
    r.rate_per_mile = 0.5;
    auto rate = qv::mileage::update_mileage_rate(db(), r);
    ASSERT_FALSE(rate);
    EXPECT_EQ(rate.error(), "Not found: Mileage rate 4242 not found");
    EXPECT_EQ(audits(), before);
}
