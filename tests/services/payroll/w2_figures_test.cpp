/*
 * Checks the yearly W-2 figures that build_w2_data gathers from paychecks, opening balances, local
 * tax rows and company settings. The helpers insert rows straight into the tables, so a case can
 * use amounts such as 0.004 to probe rounding. w2() then builds the whole report for a year, and a
 * test picks its employee by position or with find(). Paychecks count by the status and pay date
 * of their run, opening balances by their tax year.
 */
#include <gtest/gtest.h>

#include <string>

#include "services/crypto/encrypted_values.hpp"
#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll/w2_figures.hpp"

namespace {

using qv::format_app_error;
using qv::models::W2Employee;
using qv::models::W2Report;
namespace payroll = qv::payroll;

class W2Figures : public qv::test::PayrollYearTest {
protected:
    // Without a key, sealed social security numbers can't be opened; only the test for those
    // numbers passes one.
    W2Report w2(std::int32_t year = 2026, const qv::crypto::SessionKey* with = nullptr) {
        auto r = payroll::build_w2_data(db(), year, with);
        // The text after << is built only when the check fails, so error() isn't asked for on a
        // good result.
        EXPECT_TRUE(r) << format_app_error(r.error());
        return r ? *r : W2Report{};
    }
    // A processed 2026 paycheck with the given figures (each list starting with ", ").
    void paid(std::int64_t employee, const std::string& columns, const std::string& values,
              const std::string& pay_date = "2026-06-15") {
        paycheck(run(pay_date), employee, columns, values);
    }
    void opening(std::int64_t employee, std::int32_t year, const std::string& columns, const std::string& values) {
        // The balance is always dated 31 March of its own tax year. Values go in as raw SQL, so a
        // test can also store text where a number belongs.
        company.exec("INSERT INTO prior_payroll (employee_id, tax_year, as_of" + columns + ") VALUES (" +
                     std::to_string(employee) + ", " + std::to_string(year) + ", '" + std::to_string(year) +
                     "-03-31'" + values + ")");
    }
    std::int64_t local_tax(const std::string& name) {
        company.exec("INSERT INTO local_tax_definitions (name) VALUES ('" + name + "')");
        // Nothing else adds a definition in between, so the highest id is the new row.
        return scalar("SELECT MAX(id) FROM local_tax_definitions");
    }
    // employer_paid = 1 marks a tax the employer bears, which must stay out of the employee's
    // boxes.
    void withheld_local(std::int64_t item, std::int64_t tax, double wages, double amount, int employer_paid = 0) {
        // std::to_string writes six decimals, so amounts such as 10.004 reach the table unrounded.
        company.exec("INSERT INTO payroll_local_taxes (payroll_item_id, local_tax_id, taxable_wages, tax_amount, "
                     "is_employer_paid) VALUES (" + std::to_string(item) + ", " + std::to_string(tax) + ", " +
                     std::to_string(wages) + ", " + std::to_string(amount) + ", " + std::to_string(employer_paid) +
                     ")");
    }
    // The pointer leads into the report passed in, so that report must be kept in a variable for
    // as long as the entry is used.
    static const W2Employee* find(const W2Report& r, std::int64_t id) {
        for (const auto& e : r.employees)
            if (e.employee_id == id) return &e;
        return nullptr;
    }
};

TEST_F(W2Figures, OnlyProcessedRunsPaidInTheYearCount) {
    EXPECT_TRUE(w2().employees.empty());
    EXPECT_EQ(w2().total_wages, 0.0);
    const auto ann = hire("Ann", "Zed");
    for (const char* status : {"draft", "approved", "void"})
        paycheck(run("2026-05-01", status), ann, ", gross_pay", ", 1000");
    // These two dates lie one day outside 2026 on either side.
    paid(ann, ", gross_pay", ", 1000", "2025-12-31");
    paid(ann, ", gross_pay", ", 1000", "2027-01-01");
    // Having paychecks isn't enough: an employee whose checks all fall outside the count isn't
    // listed.
    EXPECT_TRUE(w2().employees.empty());
    paid(ann, ", gross_pay, federal_tax, social_security, medicare, state_tax, ss_taxable_wages, "
              "medicare_taxable_wages",
         ", 1000, 100, 62, 14.5, 30, 1000, 1000", "2026-01-01");
    // Together with the check of 1 January this covers both ends of the year, and both days count.
    paid(ann, ", gross_pay", ", 500", "2026-12-31");
    auto r = w2();
    ASSERT_EQ(r.employees.size(), 1u);
    const auto& e = r.employees[0];
    EXPECT_EQ(e.tax_year, 2026);
    // 1000 + 500. The second check gives no taxable wages for social security or Medicare, so
    // boxes 3 and 5 stay at 1000: they come from their own columns, not from gross pay.
    EXPECT_EQ(e.box1_wages, 1500.0);
    EXPECT_EQ(e.box16_state_wages, 1500.0);
    EXPECT_EQ(e.box3_ss_wages, 1000.0);
    EXPECT_EQ(e.box5_medicare_wages, 1000.0);
    EXPECT_EQ(r.total_federal_tax, 100.0);
    EXPECT_EQ(r.total_ss_tax, 62.0);
    EXPECT_EQ(r.total_medicare_tax, 14.5);
    EXPECT_EQ(r.total_state_tax, 30.0);
    EXPECT_FALSE(e.box13_retirement_plan);  // the column's default plan type is "none"
}

TEST_F(W2Figures, OpeningBalancesOnlyAreListedInNameOrder) {
    const auto zed = hire("Ann", "Zed");
    const auto mid = hire("Max", "Mid", ", state, retirement_plan_type", ", 'OR', '401k'");
    const auto adams = hire("Bob", "Adams");
    paid(zed, ", gross_pay", ", 100");
    paid(adams, ", gross_pay", ", 100");
    // This employee has no paycheck at all; the opening balance alone must bring the entry into
    // the report, sorted by last name between the other two.
    opening(mid, 2026, ", box1_wages, federal_tax, ss_taxable_wages, ss_tips, employee_ss_tax, state_wages",
            ", 5000, 400, 5000, 100, 310, 4800");
    // A balance of another tax year; adding it would raise box 1 to 104999.
    opening(mid, 2025, ", box1_wages", ", 99999");
    auto r = w2();
    ASSERT_EQ(r.employees.size(), 3u);
    EXPECT_EQ(r.employees[0].employee_id, adams);
    EXPECT_EQ(r.employees[1].employee_id, mid);
    EXPECT_EQ(r.employees[2].employee_id, zed);
    const auto& m = r.employees[1];
    EXPECT_EQ(m.box1_wages, 5000.0);
    EXPECT_EQ(m.box2_federal_tax, 400.0);
    // Tips are part of the stored social security wages but have their own box: 5000 - 100 = 4900
    // here and 100 in box 7.
    EXPECT_EQ(m.box3_ss_wages, 4900.0);
    EXPECT_EQ(m.box7_ss_tips, 100.0);
    EXPECT_EQ(m.box16_state_wages, 4800.0);
    EXPECT_EQ(m.state_code, "OR");
    EXPECT_TRUE(m.box12.empty());
    EXPECT_TRUE(m.box14.empty());
    // The plan type alone doesn't tick box 13; with no paycheck in the year it stays off, unlike
    // the employee with a tiny deferral in the Box 12 test.
    EXPECT_FALSE(m.box13_retirement_plan);
    // 100 + 100 from the paychecks and 5000 from the opening balance.
    EXPECT_EQ(r.total_wages, 5200.0);
}

TEST_F(W2Figures, OpeningBalancesMergeUnderTheYearsWageBase) {
    struct Case {
        // Box 3 is the year's social security wage base less the tips shown in box 7. Paycheck and
        // opening balance add up to 190000, over both bases, so 2026 gives 184500 - 300 = 184200
        // and 2025 gives 176100 - 300 = 175800.
        std::int32_t year;
        double box3;
    } cases[] = {{2026, 184500.0 - 300.0}, {2025, 176100.0 - 300.0}};
    for (const auto& k : cases) {
        const auto e = hire("Cap", std::to_string(k.year));
        const std::string day = std::to_string(k.year) + "-09-01";
        paid(e, ", gross_pay, tips, ss_taxable_wages, medicare_taxable_wages", ", 10000, 300, 10000, 10000", day);
        opening(e, k.year, ", box1_wages, ss_taxable_wages, medicare_taxable_wages",
                ", 180000, 180000, 180000");
        auto r = w2(k.year);
        const auto* entry = find(r, e);
        ASSERT_NE(entry, nullptr) << k.year;
        EXPECT_EQ(entry->box7_ss_tips, 300.0) << k.year;
        EXPECT_EQ(entry->box3_ss_wages, k.box3) << k.year;
        // Medicare wages have no cap, so the full 180000 + 10000 remains.
        EXPECT_EQ(entry->box5_medicare_wages, 190000.0) << k.year;
        EXPECT_EQ(entry->box1_wages, 190000.0) << k.year;
    }
}

TEST_F(W2Figures, BoxesAreRoundedOnceAfterTheMerge) {
    const auto e = hire("Round", "Once");
    paid(e, ", gross_pay, federal_tax", ", 100.004, 10.004");
    paid(e, ", gross_pay, federal_tax", ", 100.004, 10.004");
    opening(e, 2026, ", box1_wages, federal_tax", ", 0.004, 0.004");
    auto r = w2();
    ASSERT_EQ(r.employees.size(), 1u);
    // The unrounded sum is 100.004 + 100.004 + 0.004 = 200.012, which gives 200.01. Rounding each
    // part first would lose the cent and give 200.00.
    EXPECT_EQ(r.employees[0].box1_wages, 200.01);
    EXPECT_EQ(r.employees[0].box2_federal_tax, 20.01);
    EXPECT_EQ(r.total_wages, 200.01);
}

TEST_F(W2Figures, Box12Box13AndPretaxPremiums) {
    const auto tiny = hire("Tiny", "Deferral", ", retirement_plan_type", ", '401k'");
    // The deferral rounds to zero, so no box 12 entry is made, yet box 13 is still ticked.
    paid(tiny, ", gross_pay, retirement_employee", ", 1000, 0.004");
    const auto hsa = hire("Only", "Hsa");
    paid(hsa, ", gross_pay, hsa_contribution", ", 1000, 50");
    const auto both = hire("Both", "Items", ", retirement_plan_type", ", '403b'");
    paid(both, ", gross_pay, retirement_employee, hsa_contribution, shareholder_health",
         ", 1000, 100, 20.005, 300");
    // With the pretax flag at 0 the premiums don't lower box 1, which stays at 1000.
    const auto post = hire("Post", "Tax", ", health_insurance_pretax", ", 0");
    paid(post, ", gross_pay, health_insurance, dental_insurance, vision_insurance", ", 1000, 50, 20, 10");
    // A missing flag is treated as pretax, so all three premiums come off: 1000 - (50 + 20 + 10) =
    // 920.
    const auto unknown = hire("Null", "Pretax", ", health_insurance_pretax", ", NULL");
    paid(unknown, ", gross_pay, health_insurance, dental_insurance, vision_insurance", ", 1000, 50, 20, 10");
    auto r = w2();

    const auto* t = find(r, tiny);
    EXPECT_TRUE(t->box12.empty());
    EXPECT_TRUE(t->box13_retirement_plan);
    const auto* h = find(r, hsa);
    ASSERT_EQ(h->box12.size(), 1u);
    EXPECT_EQ(h->box12[0].code, "W");
    EXPECT_EQ(h->box12[0].amount, 50.0);
    // The HSA contribution is taken out of wages: 1000 - 50.
    EXPECT_EQ(h->box1_wages, 950.0);
    const auto* b = find(r, both);
    // The retirement entry comes before the HSA entry, and its code E goes with the 403b plan. The
    // HSA amount of 20.005 rounds up to 20.01.
    ASSERT_EQ(b->box12.size(), 2u);
    EXPECT_EQ(b->box12[0].code, "E");
    EXPECT_EQ(b->box12[1].amount, 20.01);
    ASSERT_EQ(b->box14.size(), 1u);
    EXPECT_EQ(b->box14[0].label, "S-corp health");
    EXPECT_EQ(b->box14[0].amount, 300.0);
    EXPECT_EQ(find(r, post)->box1_wages, 1000.0);
    EXPECT_EQ(find(r, unknown)->box1_wages, 920.0);
}

TEST_F(W2Figures, SocialSecurityNumberFullOnlyWhenReadable) {
    // Encryption has to be on and the key set before the values below can be sealed.
    turn_encryption_on();
    key.set("correct horse");
    auto sealed = qv::crypto::encrypt_field(db(), key, "123-45-6789");
    auto sealed_short = qv::crypto::encrypt_field(db(), key, "12345678");
    ASSERT_TRUE(sealed && sealed_short);
    // A plain number is shown with or without the key, a sealed one only with it. The sealed eight
    // digits do open but aren't a full number, so the last four are shown instead, as they are for
    // a value that can't be opened. With nothing stored, the result is empty.
    struct Case {
        std::string stored;  // SQL literal
        std::string last_four;
        std::optional<std::string> with_key;
        std::optional<std::string> without_key;
    } cases[] = {
        {"'123-45-6789'", "'6789'", "123-45-6789", "123-45-6789"},
        {"'" + *sealed + "'", "'6789'", "123-45-6789", "6789"},
        {"'" + *sealed_short + "'", "'5678'", "5678", "5678"},
        {"'ENC:not-a-sealed-value'", "'1111'", "1111", "1111"},
        {"NULL", "NULL", std::nullopt, std::nullopt},
    };
    for (const auto& k : cases) {
        // Employees of earlier cases lose their paychecks and drop out of the report, so at(0) is
        // the one hired in this round.
        company.exec("DELETE FROM payroll_items");
        const auto e = hire("Ssn", "Case", ", ssn_encrypted, ssn_last_four", ", " + k.stored + ", " + k.last_four);
        paid(e, ", gross_pay", ", 100");
        EXPECT_EQ(w2(2026, &key).employees.at(0).employee_ssn, k.with_key) << k.stored;
        EXPECT_EQ(w2(2026, nullptr).employees.at(0).employee_ssn, k.without_key) << k.stored;
    }
}

TEST_F(W2Figures, StateEmployerIdByStateAndEmployerFromTheCompanySettings) {
    company.exec("UPDATE company_settings SET company_name = 'Acme', tax_id = '12-3456789', address_line1 = "
                 "'1 Main St', city = 'Salem', state = 'OR', postal_code = '97301', state_employer_id = '0099'");
    const auto e = hire("Ann", "Zed");
    paid(e, ", gross_pay", ", 100");
    auto r = w2();
    EXPECT_EQ(r.employer_name, "Acme");
    EXPECT_EQ(r.employer_ein, "12-3456789");
    // The street and the city line are joined by a line break.
    EXPECT_EQ(r.employer_address, "1 Main St\nSalem, OR 97301");
    // The IDs are kept by state: the settings' old single column is not read.
    EXPECT_EQ(r.employees[0].box15_employer_state_id, std::nullopt);
    EXPECT_EQ(r.states_without_employer_id, std::vector<std::string>{"OR"});
    // The ID is kept as text, so its leading zeros survive.
    company.exec("INSERT INTO employer_tax_ids (state_code, employer_id) VALUES ('OR', '0012345')");
    company.exec("UPDATE company_settings SET tax_id = NULL");
    r = w2();
    EXPECT_EQ(r.employees[0].box15_employer_state_id, "0012345");
    EXPECT_TRUE(r.states_without_employer_id.empty());
    // A missing tax ID is reported as no value, not as an empty string.
    EXPECT_EQ(r.employer_ein, std::nullopt);
}

TEST_F(W2Figures, LocalTaxesFillBoxes18To20) {
    const auto portland = local_tax("Portland");
    const auto metro = local_tax("Metro");
    const auto tiny = hire("Tiny", "Local");
    // A tax that rounds to zero leaves all three local boxes blank, wages included.
    withheld_local(paycheck(run("2026-02-01"), tiny, ", gross_pay", ", 100"), portland, 100, 0.004);
    // The employer bears this one, so its 50 must not show up in box 19.
    withheld_local(paycheck(run("2026-02-01"), tiny, ", gross_pay", ", 100"), metro, 100, 50, 1);
    const auto two = hire("Two", "Localities");
    const auto item = paycheck(run("2026-03-01"), two, ", gross_pay", ", 1000");
    withheld_local(item, portland, 1000, 10.004);
    withheld_local(item, metro, 800, 8.004);
    withheld_local(paycheck(run("2026-03-01", "void"), two, ", gross_pay", ", 1000"), metro, 800, 8);
    auto r = w2();
    const auto* t = find(r, tiny);
    EXPECT_EQ(t->box18_local_wages, 0.0);
    EXPECT_EQ(t->box19_local_tax, 0.0);
    EXPECT_EQ(t->box20_locality, std::nullopt);
    const auto* w = find(r, two);
    // Wages and tax are summed over both localities: 1000 + 800, and 10.004 + 8.004 = 18.008,
    // rounded once to 18.01. The voided run adds nothing, and box 20 carries a single name.
    EXPECT_EQ(w->box18_local_wages, 1800.0);
    EXPECT_EQ(w->box19_local_tax, 18.01);
    EXPECT_EQ(w->box20_locality, "Metro");
}

TEST_F(W2Figures, AnUnreadableRowFailsTheCall) {
    const auto e = hire("Ann", "Zed");
    paid(e, ", gross_pay", ", 100");
    // X'41' is a blob, which SQLite keeps as a blob even in a text column, so reading the name as
    // text fails.
    company.exec("UPDATE employees SET first_name = X'41' WHERE id = " + std::to_string(e));
    auto totals = payroll::build_w2_data(db(), 2026, nullptr);
    ASSERT_FALSE(totals);
    EXPECT_EQ(totals.error().kind(), qv::AppError::Kind::Database);

    // The name is repaired first, so that the second failure can come only from the opening
    // balance, where text stands in a number column.
    company.exec("UPDATE employees SET first_name = 'Ann'");
    opening(e, 2026, ", box1_wages", ", 'lots'");
    auto openings = payroll::build_w2_data(db(), 2026, nullptr);
    ASSERT_FALSE(openings);
    EXPECT_EQ(openings.error().kind(), qv::AppError::Kind::Database);
}

}  // namespace
