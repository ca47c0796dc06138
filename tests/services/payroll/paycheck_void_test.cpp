// Voiding a processed pay run or one of its paychecks: the refusals, the
// reversing entries, the leave reversals and the void runs.
#include <gtest/gtest.h>

#include "models/ledger/journal_entry.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/trial_balance.hpp"
#include "util/dates.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "services/payroll/payroll_void_service.hpp"

namespace {

using namespace qv::payroll;

// Results are compared as text and stored state is read back by SQL, so each test can check both
// what the caller is told and what a void leaves in the runs, entries, leave records and audit
// log.
class PaycheckVoid : public qv::test::PaycheckCompanyTest {
protected:
    // A template because the calls return different result types. Only success and the error text
    // matter here, so whatever value a success holds is dropped.
    template <class T>
    std::string outcome(const T& r) {
        return r ? std::string("ok") : format_app_error(r.error());
    }
    // Every column is read as text. A NULL comes back as the word "NULL", which keeps it apart
    // from an empty string, and the void reason relies on that difference.
    std::string run_column(std::int64_t run, const std::string& column) {
        return text("SELECT CAST(" + column + " AS TEXT) FROM pay_runs WHERE id = " + std::to_string(run))
            .value_or("NULL");
    }
    // Keyed by employee, with vacation first and sick leave second, so one person's balances can
    // be compared as well as everyone's.
    std::map<std::int64_t, std::pair<double, double>> leave() {
        std::map<std::int64_t, std::pair<double, double>> out;
        for (const auto id : {ann, bob})
            out[id] = {real("SELECT COALESCE(pto_balance, 0) FROM employees WHERE id = " + std::to_string(id)),
                       real("SELECT COALESCE(sick_balance, 0) FROM employees WHERE id = " + std::to_string(id))};
        return out;
    }
};

TEST_F(PaycheckVoid, StatusRefusals) {
    const auto draft = create_run(run_args("2026-03-06"));
    const std::string not_processed =
        "Business rule violation: Only a processed pay run can be voided. A draft can simply be deleted.";
    EXPECT_EQ(outcome(void_pay_run(db(), draft, "")), not_processed);
    EXPECT_EQ(outcome(void_paycheck(db(), draft, ann, "")), not_processed);
    EXPECT_EQ(outcome(void_pay_run(db(), 777, "")), "Not found: Pay run 777 not found");
    delete_pay_run(db(), draft);

    const auto run = run_on("2026-03-06");
    EXPECT_EQ(outcome(void_paycheck(db(), run, 777, "")), "Not found: That employee isn't paid on this run.");
    // Single voids depend on how the run was posted. With the version set to 1 they are refused
    // and the message points to voiding the whole run; setting it back to 3 allows them again.
    company.exec("UPDATE pay_runs SET posting_version = 1 WHERE id = " + std::to_string(run));
    EXPECT_EQ(outcome(void_paycheck(db(), run, ann, "")),
              "Business rule violation: This pay run was posted before paychecks could be voided one at a time. Void "
              "the whole run instead, then pay the others again on a new run.");
    company.exec("UPDATE pay_runs SET posting_version = 3 WHERE id = " + std::to_string(run));
    // Leaves Bob's as the only paycheck on the run, which the next refusal needs.
    ASSERT_EQ(outcome(void_paycheck(db(), run, ann, "")), "ok");
    // The same unknown employee was "not found" while the run had two paychecks. Now the check for
    // a last remaining paycheck answers first, before the employee is looked up.
    EXPECT_EQ(outcome(void_paycheck(db(), run, 777, "")),
              "Business rule violation: This is the run's only paycheck. Void the pay run instead.");
    // A single void creates a pay run of its own that points back to the original. That run counts
    // as void from the start and can't be voided in turn.
    const auto void_run = scalar("SELECT id FROM pay_runs WHERE voids_run_id = " + std::to_string(run));
    EXPECT_EQ(outcome(void_pay_run(db(), void_run, "")), "Business rule violation: This pay run is already void.");
    ASSERT_EQ(outcome(void_pay_run(db(), run, "")), "ok");
    EXPECT_EQ(outcome(void_pay_run(db(), run, "")), "Business rule violation: This pay run is already void.");

    const auto unposted = run_on("2026-03-13");
    // A processed run without an entry has nothing to reverse, so it is refused rather than marked
    // void with no posting.
    company.exec("UPDATE pay_runs SET journal_entry_id = NULL WHERE id = " + std::to_string(unposted));
    EXPECT_EQ(outcome(void_pay_run(db(), unposted, "")),
              "Business rule violation: This pay run has no posting to void.");
}

TEST_F(PaycheckVoid, FinalizedReconciliationsRefuse) {
    const auto run = run_on("2026-03-06");
    const auto entry = scalar("SELECT journal_entry_id FROM pay_runs WHERE id = " + std::to_string(run));
    // Nothing has been printed yet, so both employees' pay left the bank in this one net pay line.
    // When it clears, it clears for everybody on the run.
    const auto net_line = scalar("SELECT id FROM journal_entry_lines WHERE journal_entry_id = " + std::to_string(entry) +
                                 " AND description LIKE 'Net Pay - %'");
    reconcile(net_line, "draft");
    // Being listed in a draft reconciliation doesn't count as cleared; finalizing that same
    // reconciliation a line later is what changes the answers.
    EXPECT_EQ(cleared_in_finalized_reconciliation(db(), {net_line}), false);
    company.exec("UPDATE bank_reconciliations SET status = 'finalized'");
    EXPECT_EQ(outcome(void_paycheck(db(), run, ann, "")),
              "Validation error: Ann Lee's pay went out with the run's net pay, which has cleared the bank in a "
              "finalized reconciliation, so it can't be voided.");
    EXPECT_EQ(outcome(void_pay_run(db(), run, "")),
              "Validation error: Pay from this run has cleared the bank in a finalized reconciliation, so the run "
              "can't be voided. Void the paychecks that haven't cleared one at a time instead.");
    // Takes the net pay line out of the reconciliation, so that only the reissue's line can cause
    // the last refusal.
    company.exec("DELETE FROM bank_reconciliation_items");

    // A reissue's line in a finalized reconciliation refuses the run void too.
    ASSERT_EQ(print(run, {bob}, "1001"), "1001");
    ASSERT_TRUE(record_paycheck_reissue(db(), {run, bob, "1002", "2026-03-06", std::nullopt}));
    // The first line of the reissue's entry, which isn't part of the run's own entry. The void has
    // to look beyond the run's posting to find it.
    reconcile(scalar("SELECT MIN(jel.id) FROM journal_entry_lines jel JOIN paycheck_reissues r ON r.journal_entry_id "
                     "= jel.journal_entry_id"),
              "finalized");
    // A search limited to position 0 tests how the message begins.
    EXPECT_EQ(outcome(void_pay_run(db(), run, "")).rfind("Validation error: Pay from this run has cleared", 0), 0u);
    // The helper takes whatever follows FROM, condition included. A refused void must not have
    // posted anything.
    EXPECT_EQ(count("journal_entries WHERE source_type = 'payroll_void'"), 0);
}

TEST_F(PaycheckVoid, PaycheckVoidsThenTheRunReturnEveryBalance) {
    company.exec("UPDATE employees SET pto_accrual_rate = 2, pto_balance = 10, sick_balance = 8");
    const auto before = balances();
    const auto leave_before = leave();
    const auto run = run_on("2026-03-06");
    // The number is kept as text, so its leading zero survives into the entry's lines and the list
    // of voided paychecks.
    ASSERT_EQ(print(run, {ann}, "0998"), "0998");
    const auto entry_id = void_paycheck(db(), run, ann, "  Wrong hours  ");
    ASSERT_TRUE(entry_id) << format_app_error(entry_id.error());
    auto e = qv::ledger::load_journal_entry(db(), *entry_id);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->source_type, std::optional<std::string>("paycheck_void"));
    EXPECT_EQ(e->description, std::optional<std::string>("Void paycheck \u2014 Ann Lee, pay run of Mar 6, 2026"));
    bool net_back_on_bank = false;
    // The reversal repeats the original line's text behind "Void: " but swaps the sides: paying
    // the check took money out of the bank account, so here the same account must be debited. The
    // flag stays false if no line has that text.
    for (const auto& l : e->lines)
        if (l.description == std::optional<std::string>("Void: Paycheck #0998 \u2014 Ann Lee (Ann Lee)"))
            net_back_on_bank = l.account_id == bank_ledger && l.debit_amount > 0;
    EXPECT_TRUE(net_back_on_bank);
    // The void run keeps the voided paycheck apart from the original. It takes the original's
    // number with -V1 added, its type, and the trimmed reason.
    const auto v1 = scalar("SELECT id FROM pay_runs WHERE voids_run_id = " + std::to_string(run));
    EXPECT_EQ(run_column(v1, "pay_run_number"), run_column(run, "pay_run_number") + "-V1");
    EXPECT_EQ(run_column(v1, "void_reason"), "Wrong hours");
    EXPECT_EQ(run_column(v1, "run_type"), "regular");
    EXPECT_EQ(run_column(v1, "status"), "void");
    // Looked up by employee alone, because the paycheck no longer has to be found under the
    // original run.
    const auto ann_item = scalar("SELECT id FROM payroll_items WHERE employee_id = " + std::to_string(ann));
    EXPECT_EQ(qv::to_cents(real("SELECT total_net_pay FROM pay_runs WHERE id = " + std::to_string(v1))),
              qv::to_cents(real("SELECT net_pay FROM payroll_items WHERE id = " + std::to_string(ann_item))));
    // The original run's totals shrink to the paychecks still on it, here just Bob's.
    EXPECT_EQ(qv::to_cents(real("SELECT total_gross_pay FROM pay_runs WHERE id = " + std::to_string(run))),
              qv::to_cents(real("SELECT gross_pay FROM payroll_items WHERE employee_id = " + std::to_string(bob))));
    EXPECT_EQ(text("SELECT new_values FROM audit_log ORDER BY id DESC"),
              "{\"reason\":\"Wrong hours\",\"voided\":true}");
    EXPECT_EQ(text("SELECT old_values FROM audit_log ORDER BY id DESC"), "{\"pay_run_id\":" + std::to_string(run) + "}");
    // Ann's leave is back as soon as her paycheck is voided, without waiting for the rest of the
    // run.
    EXPECT_EQ(leave().at(ann), leave_before.at(ann));
    auto listed = get_voided_paychecks(db(), run);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ((*listed)[0].employee_name, "Ann Lee");
    EXPECT_EQ((*listed)[0].check_number, std::optional<std::string>("0998"));

    // Bob's is the last paycheck, so it goes with the whole run. A reason of only spaces is stored
    // as an empty string and not as NULL.
    ASSERT_EQ(outcome(void_pay_run(db(), run, "   ")), "ok");
    EXPECT_EQ(run_column(run, "void_reason"), "");
    EXPECT_EQ(run_column(run, "status"), "void");
    // The two reversals together must undo the posting exactly once. If the run void also reversed
    // Ann's part, her pay would come off twice.
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(leave(), leave_before);
    // Ann's leave was reversed once, by her paycheck void.
    EXPECT_EQ(count("pto_ledger WHERE kind = 'reversal' AND employee_id = " + std::to_string(ann) +
                    " AND leave_type = 'vacation'"),
              1);
    EXPECT_EQ(text("SELECT new_values FROM audit_log ORDER BY id DESC"), "{\"reason\":\"\",\"status\":\"void\"}");
    auto tb = qv::ledger::compute_trial_balance(db(), "2026-12-31");
    ASSERT_TRUE(tb);
    EXPECT_TRUE(tb->is_balanced);
}

TEST_F(PaycheckVoid, ClosedPayDatePostsTodayWithTheNote) {
    // A third employee is needed: after Bob and Carl are voided one at a time, Ann's paycheck
    // still has to be on the run for the whole-run void.
    const auto carl = hire("Carl", "Moss");
    const auto run = run_on("2026-03-06");
    // Created before any period is closed, so it is already processed when the last part of the
    // test closes the books past its pay date.
    const auto later = run_on("2099-01-02");
    // With the type blank on the original, the void runs have to fall back to 'regular', which is
    // counted below.
    company.exec("UPDATE pay_runs SET run_type = '' WHERE id = " + std::to_string(run));
    company.exec("UPDATE company_settings SET period_closed_through = '2026-03-31' WHERE id = 1");
    ASSERT_EQ(outcome(void_paycheck(db(), run, bob, "")), "ok");
    ASSERT_EQ(outcome(void_paycheck(db(), run, carl, "")), "ok");
    auto voids = get_voided_paychecks(db(), run);
    ASSERT_TRUE(voids);
    ASSERT_EQ(voids->size(), 2u);
    // Carl was voided after Bob but comes first in the list.
    EXPECT_EQ((*voids)[0].employee_id, carl);
    // The suffix counts up with each paycheck voided from the same run.
    EXPECT_EQ(text("SELECT group_concat(pay_run_number, ' ') FROM pay_runs WHERE voids_run_id = " + std::to_string(run)),
              run_column(run, "pay_run_number") + "-V1 " + run_column(run, "pay_run_number") + "-V2");
    EXPECT_EQ(count("pay_runs WHERE voids_run_id = " + std::to_string(run) + " AND run_type = 'regular'"), 2);
    ASSERT_EQ(outcome(void_pay_run(db(), run, "")), "ok");
    // The reversal can't be dated in the closed period, so it is posted today and the note keeps
    // the real pay date visible, on the entry and on each of its lines.
    const std::string note = " (paid Mar 6, 2026, in a closed period)";
    const auto entry = scalar("SELECT void_journal_entry_id FROM pay_runs WHERE id = " + std::to_string(run));
    EXPECT_EQ(text("SELECT entry_date FROM journal_entries WHERE id = " + std::to_string(entry)), qv::dates::local_today());
    EXPECT_EQ(text("SELECT description FROM journal_entries WHERE id = " + std::to_string(entry)),
              "Void pay run of Mar 6, 2026" + note);
    // Counts lines that lack the note, so 0 means none was missed.
    EXPECT_EQ(count("journal_entry_lines WHERE journal_entry_id = " + std::to_string(entry) +
                    " AND description NOT LIKE '%" + note + "'"),
              0);
    // Even today closed: the posting's guard names the void.
    company.exec("UPDATE company_settings SET period_closed_through = '2099-12-31' WHERE id = 1");
    // Closing through the end of 2099 covers the pay date and today alike, so there is no open
    // date left to post on and the void fails as a whole: the run is still processed afterwards.
    EXPECT_NE(outcome(void_pay_run(db(), later, "")).find("voiding a pay run"), std::string::npos);
    EXPECT_EQ(run_column(later, "status"), "processed");
}

TEST_F(PaycheckVoid, LeaveNettingToNothingLeavesAMarkerRow) {
    company.exec("UPDATE employees SET pto_balance = 40");
    const auto run = run_on("2026-03-06");
    // An accrual and a use of the same size net to zero hours.
    company.exec("INSERT INTO pto_ledger (employee_id, pay_run_id, entry_date, leave_type, kind, hours, balance_after) "
                 "VALUES (" + std::to_string(ann) + ", " + std::to_string(run) + ", '2026-03-06', 'vacation', "
                 "'accrual', 4, 44), (" + std::to_string(ann) + ", " + std::to_string(run) +
                 ", '2026-03-06', 'vacation', 'used', -4, 40)");
    // Reverses only this employee's leave on this run: 4 accrued and 4 used add up to 0, so the
    // balance stays at 40.
    ASSERT_EQ(outcome(reverse_run_pto(db(), run, ann, "2026-03-06", "n")), "ok");
    // The row is written even though it changes nothing. It records that this leave has been
    // reversed.
    EXPECT_EQ(count("pto_ledger WHERE kind = 'reversal' AND hours = 0 AND balance_after = 40"), 1);
    EXPECT_EQ(real("SELECT pto_balance FROM employees WHERE id = " + std::to_string(ann)), 40);
    // The second call succeeds but adds no row, so the reversal can be repeated without counting
    // twice.
    ASSERT_EQ(outcome(reverse_run_pto(db(), run, ann, "2026-03-06", "n")), "ok");
    EXPECT_EQ(count("pto_ledger WHERE kind = 'reversal'"), 1);
}

}  // namespace

namespace {

TEST_F(PaycheckVoid, VoidRunTotalsLeaveOutEmployerLocalTaxesAndOpenReconciliationsDoNotRefuse) {
    // Assigning an employer-paid local tax to Ann puts a cost on her paycheck that isn't one of
    // the four employer tax columns added up below.
    company.exec("INSERT INTO local_tax_definitions (name, default_rate, is_employer_paid) VALUES ('Transit', 0.02, 1)");
    company.exec("INSERT INTO employee_local_taxes (employee_id, local_tax_id) VALUES (" + std::to_string(ann) +
                 ", (SELECT MAX(id) FROM local_tax_definitions))");
    const auto run = run_on("2026-03-06");
    const auto item = item_id(ann, run);
    // Without a real amount here, the comparison of totals would pass even if local taxes were
    // counted.
    ASSERT_GT(real("SELECT SUM(tax_amount) FROM payroll_local_taxes WHERE payroll_item_id = " + std::to_string(item)), 0);
    const double employer = real("SELECT employer_social_security + employer_medicare + employer_futa + employer_suta "
                                 "FROM payroll_items WHERE id = " + std::to_string(item));
    ASSERT_EQ(outcome(void_paycheck(db(), run, ann, "")), "ok");
    // The void run's employer tax total has to match those four columns alone. Adding the local
    // tax would make it larger.
    EXPECT_EQ(qv::to_cents(real("SELECT total_employer_taxes FROM pay_runs WHERE voids_run_id = " + std::to_string(run))),
              qv::to_cents(employer));
    const auto entry = scalar("SELECT journal_entry_id FROM pay_runs WHERE id = " + std::to_string(run));
    // Listing a line of the run's own entry in a draft reconciliation mustn't stop the void,
    // unlike a finalized one.
    reconcile(scalar("SELECT MIN(id) FROM journal_entry_lines WHERE journal_entry_id = " + std::to_string(entry)),
              "draft");
    EXPECT_EQ(outcome(void_pay_run(db(), run, "")), "ok");
}

}  // namespace
