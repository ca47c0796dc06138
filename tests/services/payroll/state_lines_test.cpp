// A moved employee's W-2 carries a line per state and per locality, and the
// tax liability owes each state and each local authority apart, down to zero
// once their payments are recorded.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "repositories/payroll_tax/tax_payment_rows.hpp"
#include "services/payroll/state_mover_year.hpp"
#include "services/payroll/tax_liability.hpp"
#include "services/payroll/w2_figures.hpp"
#include "services/payroll_tax/employer_tax_ids.hpp"
#include "services/payroll_tax/tax_payments.hpp"

namespace qv::test {
namespace {

// Adds the year's two reports and lookups into them to the mover fixture. In that year the mover,
// Casey, works first in NJ and then in KY, while the stayer, Avery, has paychecks in NJ only.
class StateLines : public StateMoverYearTest {
protected:
    // A failed build is recorded and an empty report returned, as this helper can't use
    // ASSERT_TRUE. Each call builds the report anew, so a test must call it again after changing
    // the data.
    models::W2Report w2() {
        auto r = payroll::build_w2_data(db(), 2026, nullptr);
        EXPECT_TRUE(r) << format_app_error(r.error());
        return r ? *r : models::W2Report{};
    }
    models::TaxLiabilitySummary liability() {
        auto r = payroll::compute_tax_liability_summary(db(), 2026);
        EXPECT_TRUE(r) << format_app_error(r.error());
        return r ? *r : models::TaxLiabilitySummary{};
    }
    // The payment date falls in the fourth quarter while the period is the third. The payment
    // tests expect it in the third, so it's the period that decides which quarter is paid.
    static models::TaxPayment q3_payment(std::string kind, double amount) {
        models::TaxPayment p;
        p.tax_type = std::move(kind);
        p.payment_date = "2026-10-15";
        p.amount = amount;
        p.period_start = "2026-07-01";
        p.period_end = "2026-09-30";
        return p;
    }
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it, which then goes
    // on with the payment not stored.
    void pay(const models::TaxPayment& p) {
        auto id = payroll_tax::create_tax_payment_checked(db(), p);
        ASSERT_TRUE(id) << format_app_error(id.error());
    }
    // Returns a reference into the report, so the report must be a named variable that outlives
    // it; passing w2() directly would leave the reference dangling. It throws because there is no
    // entry to refer to when the id isn't found, and the test then fails with that message.
    static const models::W2Employee& entry(const models::W2Report& r, std::int64_t id) {
        for (const auto& e : r.employees)
            if (e.employee_id == id) return e;
        throw std::logic_error("no W-2 for the employee");
    }
    // Null means the period has no line for that state, which some tests expect. The pointer is
    // into the period's own list and lasts only as long as the summary does.
    static const models::StateLiabilityLine* state(const models::TaxLiabilityPeriod& p, const std::string& code) {
        for (const auto& l : p.state_lines)
            if (l.state_code == code) return &l;
        return nullptr;
    }
};

TEST_F(StateLines, TheMoversW2HasALinePerStateAndTheCompanyIdOnlyOnItsOwn) {
    const auto r = w2();
    const auto& c = entry(r, mover);
    struct Line {
        const char* state;
        std::optional<std::string> id;
        double wages, tax;
    };
    // NJ comes ahead of KY, so the lines aren't in alphabetical order. Together they must make up
    // the boxes below: 5700 + 6100 = 11800 in wages and 208.50 + 222.40 = 430.90 in tax.
    const Line want[] = {{"NJ", "0123456789", 5700.00, 208.50}, {"KY", std::nullopt, 6100.00, 222.40}};
    ASSERT_EQ(c.state_lines.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(c.state_lines[i].state_code, want[i].state) << i;
        // Both sides are optionals, so KY passes only if its ID is absent; an empty string would
        // fail.
        EXPECT_EQ(c.state_lines[i].employer_state_id, want[i].id) << want[i].state;
        EXPECT_DOUBLE_EQ(c.state_lines[i].state_wages, want[i].wages) << want[i].state;
        EXPECT_DOUBLE_EQ(c.state_lines[i].state_tax, want[i].tax) << want[i].state;
    }
    EXPECT_DOUBLE_EQ(c.box1_wages, 11800.00);
    EXPECT_DOUBLE_EQ(c.box16_state_wages, 11800.00);
    EXPECT_DOUBLE_EQ(c.box17_state_tax, 430.90);
    ASSERT_EQ(c.local_lines.size(), 1u);
    EXPECT_EQ(c.local_lines[0].locality, "Louisville Metro Occupational");
    // The local wages are a figure of their own: 6400 here against 6100 of KY state wages.
    EXPECT_DOUBLE_EQ(c.local_lines[0].local_wages, 6400.00);
    EXPECT_DOUBLE_EQ(c.local_lines[0].local_tax, 140.80);

    const auto& a = entry(r, stayer);
    ASSERT_EQ(a.state_lines.size(), 1u);
    EXPECT_EQ(a.state_lines[0].state_code, "NJ");
    EXPECT_EQ(a.state_lines[0].employer_state_id, "0123456789");
    EXPECT_DOUBLE_EQ(a.state_lines[0].state_wages, 10000.00);
    EXPECT_DOUBLE_EQ(a.state_lines[0].state_tax, 320.40);
    EXPECT_TRUE(a.local_lines.empty());

    // The mover's 430.90 and the stayer's 320.40.
    EXPECT_DOUBLE_EQ(r.total_state_tax, 751.30);
    EXPECT_EQ(r.states_without_employer_id, std::vector<std::string>{"KY"});
}

// Each state and locality has the employer's own ID with it: saved under the
// company's settings, printed on its lines; until then the W-2 screen names
// each one without.
TEST_F(StateLines, EachStateAndLocalityCarriesItsOwnEmployerId) {
    auto r = w2();
    EXPECT_EQ(r.states_without_employer_id, std::vector<std::string>{"KY"});
    EXPECT_EQ(r.localities_without_employer_id, std::vector<std::string>{"Louisville Metro Occupational"});
    // The members are state, local tax and ID, and exactly one of the first two is filled in. The
    // spaces and small letters are cleaned away: the list below shows KY and KY-77.
    qv::models::EmployerTaxIdArgs ky{" ky ", std::nullopt, " KY-77 "};
    ASSERT_TRUE(qv::payroll_tax::save_employer_tax_id(db(), ky));
    qv::models::EmployerTaxIdArgs metro{std::nullopt, louisville, "LM-5"};
    auto list = qv::payroll_tax::save_employer_tax_id(db(), metro);
    ASSERT_TRUE(list) << format_app_error(list.error());
    std::string listed;
    // The save returns the whole list, not just the saved entry, with states ahead of localities.
    // NJ is there without being saved in this test.
    for (const auto& t : *list) listed += t.name + "=" + t.employer_id.value_or("-") + ";";
    EXPECT_EQ(listed, "KY=KY-77;NJ=0123456789;Louisville Metro Occupational=LM-5;");

    // The report taken earlier doesn't follow the saves, so it is built again, and before c is
    // bound to an entry in it.
    r = w2();
    const auto& c = entry(r, mover);
    ASSERT_EQ(c.state_lines.size(), 2u);
    EXPECT_EQ(c.state_lines[0].employer_state_id, "0123456789");
    EXPECT_EQ(c.state_lines[1].employer_state_id, "KY-77");
    ASSERT_EQ(c.local_lines.size(), 1u);
    EXPECT_EQ(c.local_lines[0].employer_local_id, "LM-5");
    EXPECT_TRUE(r.states_without_employer_id.empty());
    EXPECT_TRUE(r.localities_without_employer_id.empty());

    // Refusals in words, the books as they were; a blank ID removes one.
    const qv::models::EmployerTaxIdArgs bad[] = {{std::nullopt, std::nullopt, "1"},
                                                 {"KY", louisville, "1"},
                                                 {"ZZ", std::nullopt, "1"},
                                                 {std::nullopt, 9999, "1"},
                                                 {"OH", std::nullopt, std::string(41, '7')}};
    for (const auto& b : bad) EXPECT_FALSE(qv::payroll_tax::save_employer_tax_id(db(), b));
    // The three are KY, NJ and Louisville, so none of the refused calls added a row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employer_tax_ids"), 3);
    // Blanks alone count as empty, just as "" does for the locality below; once the ID is gone,
    // the report names the payee as lacking one again.
    ASSERT_TRUE(qv::payroll_tax::save_employer_tax_id(db(), {"KY", std::nullopt, "  "}));
    EXPECT_EQ(w2().states_without_employer_id, std::vector<std::string>{"KY"});
    ASSERT_TRUE(qv::payroll_tax::save_employer_tax_id(db(), {std::nullopt, louisville, ""}));
    EXPECT_EQ(w2().localities_without_employer_id, std::vector<std::string>{"Louisville Metro Occupational"});
}

TEST_F(StateLines, OpeningBalancesCountInTheEmployeesStateBeforeThePaychecks) {
    // Avery's previous system paid her in NJ: her one line grows; Casey's go
    // to KY, the state on her record, as a line of the year's start.
    company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of, box1_wages, state_wages, state_tax) VALUES "
                 "(" + std::to_string(stayer) + ", 2026, '2026-01-31', 1000, 1000, 30), "
                 "(" + std::to_string(mover) + ", 2026, '2026-01-31', 0, 0, 0)");
    const auto r = w2();
    const auto& a = entry(r, stayer);
    ASSERT_EQ(a.state_lines.size(), 1u);
    // The 10000 of the paychecks plus the opening 1000; the tax is likewise 320.40 + 30 = 350.40.
    EXPECT_DOUBLE_EQ(a.state_lines[0].state_wages, 11000.00);
    EXPECT_DOUBLE_EQ(a.state_lines[0].state_tax, 350.40);
    EXPECT_EQ(entry(r, mover).state_lines.size(), 2u);  // an opening row of nothing adds no line
}

TEST_F(StateLines, APaycheckFiguredWithoutAStateCountsInTheCompanysOwn) {
    // No state on the record: the paycheck keeps "XX" as its work state, and
    // its line is the company's state with the company's ID, not a state "XX".
    const auto nowhere = hire("Noor", "Nowhere");
    // The strings are extra columns and their values, matched by position, so the two lists must
    // keep the same order.
    paycheck(run("2026-03-13"), nowhere, ", work_state, gross_pay, state_tax, employer_suta", ", 'XX', 1000, 20.00, 5.00");
    const auto r = w2();
    const auto& n = entry(r, nowhere);
    ASSERT_EQ(n.state_lines.size(), 1u);
    EXPECT_EQ(n.state_lines[0].state_code, "NJ");
    EXPECT_EQ(n.state_lines[0].employer_state_id, "0123456789");
    EXPECT_DOUBLE_EQ(n.state_lines[0].state_tax, 20.00);
    const auto s = liability();
    const auto* nj = state(s.quarters[0], "NJ");
    ASSERT_NE(nj, nullptr);
    // The first quarter's 184.35 of NJ withholding, as in the liability test below, plus the 20.00
    // from this paycheck.
    EXPECT_DOUBLE_EQ(nj->employee_state_tax, 204.35);
    EXPECT_EQ(state(s.quarters[0], "XX"), nullptr);
}

TEST_F(StateLines, TheLiabilityOwesEachStateAndLocalAuthorityApart) {
    const auto s = liability();
    struct Want {
        int quarter;
        const char* state;
        double withheld, suta, total;
    };
    // Quarters count from 0, so 2 is the third. Each total is withholding plus SUTA, such as
    // 111.20 + 86.40 = 197.60 for KY. The withholding also agrees with the W-2s: NJ's 184.35 +
    // 264.45 + 80.10 = 528.90 is the mover's 208.50 plus the stayer's 320.40.
    const Want want[] = {{0, "NJ", 184.35, 156.75, 341.10}, {2, "NJ", 264.45, 32.00, 296.45},
                         {2, "KY", 111.20, 86.40, 197.60}, {3, "KY", 111.20, 0.00, 111.20},
                         {3, "NJ", 80.10, 0.00, 80.10}};
    for (const auto& w : want) {
        const auto& q = s.quarters[w.quarter];
        const auto* line = state(q, w.state);
        // Stops before the null pointer would be read.
        ASSERT_NE(line, nullptr) << q.period << " " << w.state;
        EXPECT_DOUBLE_EQ(line->employee_state_tax, w.withheld) << q.period << " " << w.state;
        EXPECT_DOUBLE_EQ(line->suta, w.suta) << q.period << " " << w.state;
        EXPECT_DOUBLE_EQ(line->total, w.total) << q.period << " " << w.state;
        // No payment is recorded in this test, so everything is still owed.
        EXPECT_DOUBLE_EQ(line->owed, w.total) << q.period << " " << w.state;
    }
    EXPECT_EQ(state(s.quarters[0], "KY"), nullptr);  // Casey still worked in NJ in Q1
    EXPECT_EQ(s.quarters[1].state_lines.size(), 0u);
    // The state lines add up to the state liability of the period.
    const auto& q3 = s.quarters[2];
    // NJ's 296.45 plus KY's 197.60. A sum of doubles can be off in its last digits, hence the
    // small tolerance.
    EXPECT_NEAR(q3.total_state_liability, 494.05, 1e-9);
    ASSERT_EQ(q3.local_lines.size(), 1u);
    EXPECT_EQ(q3.local_lines[0].local_tax_id, louisville);
    EXPECT_DOUBLE_EQ(q3.local_lines[0].tax, 70.40);
    EXPECT_DOUBLE_EQ(q3.local_lines[0].owed, 70.40);
    EXPECT_DOUBLE_EQ(q3.local_tax, 70.40);
    ASSERT_EQ(s.ytd_totals.local_lines.size(), 1u);
    // Two quarters of 70.40 each, the third and the fourth.
    EXPECT_DOUBLE_EQ(s.ytd_totals.local_lines[0].tax, 140.80);  // the local tax summary's year figure
    EXPECT_DOUBLE_EQ(s.ytd_totals.local_lines[0].taxable_wages, 6400.00);
    EXPECT_TRUE(s.quarters[0].local_lines.empty());
}

TEST_F(StateLines, PaymentsTakeOffTheStateOrAuthorityTheyName) {
    auto ky_withholding = q3_payment("state_withholding", 111.20);
    // Written in small letters on purpose: the payment must still reach the KY line and be listed
    // as "KY".
    ky_withholding.state_code = "ky";
    auto ky_suta = q3_payment("suta", 86.40);
    ky_suta.state_code = "KY";
    auto local = q3_payment("local_tax", 70.40);
    local.local_tax_id = louisville;
    pay(ky_withholding);
    pay(ky_suta);
    pay(local);
    // Pays exactly NJ's withholding for the quarter, so of its 296.45 only the 32.00 of SUTA stays
    // owed.
    pay(q3_payment("state_withholding", 264.45));  // naming no state: the company's own

    const auto s = liability();
    const auto& q3 = s.quarters[2];
    const auto* ky = state(q3, "KY");
    const auto* nj = state(q3, "NJ");
    // Both pointers are read below, so a missing line must end the test here.
    ASSERT_TRUE(ky && nj);
    EXPECT_DOUBLE_EQ(ky->paid_withholding, 111.20);
    EXPECT_DOUBLE_EQ(ky->paid_suta, 86.40);
    EXPECT_DOUBLE_EQ(ky->owed, 0.0);
    EXPECT_DOUBLE_EQ(nj->paid_withholding, 264.45);
    EXPECT_DOUBLE_EQ(nj->owed, 32.00);
    ASSERT_EQ(q3.local_lines.size(), 1u);
    EXPECT_DOUBLE_EQ(q3.local_lines[0].paid, 70.40);
    EXPECT_DOUBLE_EQ(q3.local_lines[0].owed, 0.0);
    // The year's 140.80 less the 70.40 paid for the third quarter.
    EXPECT_DOUBLE_EQ(s.ytd_totals.local_lines[0].owed, 70.40);  // Q4's is still owed
    // The payments come back with whom they were paid to, under their kind.
    models::TaxPaymentFilter f;
    f.tax_type = "state_withholding";
    auto listed = repo::find_tax_payments(db(), f);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    // Two withholding payments were made, and only KY's has a state on it. The other comes back
    // without one, so the company's own state is applied when the liability is figured, not
    // written into the payment.
    int with_state = 0;
    for (const auto& p : *listed) {
        EXPECT_EQ(p.tax_type, "state_withholding");
        if (p.state_code) {
            EXPECT_EQ(*p.state_code, "KY");
            ++with_state;
        }
    }
    EXPECT_EQ(with_state, 1);
    f.tax_type = "local_tax";
    listed = repo::find_tax_payments(db(), f);
    ASSERT_TRUE(listed && listed->size() == 1u);
    EXPECT_EQ((*listed)[0].local_tax_id, louisville);
    // And the reply carries the lines.
    const auto text = json::write(json::build(s));
    // Matches raw text, so it depends on the order of the keys and on amounts written without
    // trailing zeros. The total is still the full 197.6 although KY is paid up: payments lower
    // what is owed, not the total.
    EXPECT_NE(text.find("\"state_code\":\"KY\",\"suta\":86.4,\"total\":197.6"), std::string::npos);
    EXPECT_NE(text.find("\"tax_name\":\"Louisville Metro Occupational\""), std::string::npos);
}

TEST_F(StateLines, APaymentNamingTheWrongPayeeIsRefusedAndNothingStored) {
    struct Case {
        const char* name;
        models::TaxPayment p;
        const char* message;
    };
    // Starts from a valid third-quarter payment of 10 and applies one change, so the payee is the
    // only thing that can be wrong with it.
    auto with = [](std::string kind, auto change) {
        auto p = q3_payment(std::move(kind), 10);
        change(p);
        return p;
    };
    // The payee must fit the kind of payment: a state goes with withholding or SUTA, a local tax
    // with local_tax alone. A local tax payment must also name one that exists, so leaving it out
    // and giving 999 get different messages.
    const Case cases[] = {
        {"no such state", with("suta", [](auto& p) { p.state_code = "ZZ"; }),
         "Validation error: Choose the state (two letters, e.g. TX)."},
        {"state on a federal deposit", with("federal_941", [](auto& p) { p.state_code = "NJ"; }),
         "Validation error: Only a state withholding or SUTA payment is paid to a state."},
        {"local tax without its tax", with("local_tax", [](auto&) {}),
         "Validation error: Choose the local tax this payment is for."},
        {"local tax that is gone", with("local_tax", [](auto& p) { p.local_tax_id = 999; }),
         "Validation error: That local tax no longer exists: choose the local tax this payment is for."},
        {"local tax on a state payment", with("state_withholding", [](auto& p) { p.local_tax_id = 1; }),
         "Validation error: Only a local tax payment names a local tax."},
    };
    for (const auto& c : cases) {
        auto r = payroll_tax::create_tax_payment_checked(db(), c.p);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(format_app_error(r.error()), c.message) << c.name;
    }
    // Counts the whole table, so a payment that was refused but stored anyway would show here.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tax_payments"), 0);
}

}  // namespace
}  // namespace qv::test
