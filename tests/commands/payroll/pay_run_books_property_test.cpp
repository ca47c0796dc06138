// Random pay runs through the dispatch, as a careless or hostile caller would
// make them: drafts (now and then over a period that ends before it starts),
// paycheck edits with hours and amounts that are ordinary, negative, huge or
// past what a double holds, approvals, processing, voids of runs and of
// paychecks, printed checks reissued, and tax payments (some over a period
// that ends before it starts, to an unknown bank, or of amounts past the
// limit) made and deleted. After every step, accepted or refused: the journal
// balances to the cent; Payroll Liabilities (2300) is what the live paychecks
// withheld and owe as employer, less the tax payments posted; Employee
// Advances (1310) is the live paychecks' advances less repayments; each
// run's totals are its paychecks' sums; every
// stored figure is within the limit and every money figure whole cents; and a
// refused call left every table as it was. One sequence per seed, 80 seeds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "commands/payroll/payroll_lifecycle_support.hpp"
#include "support/table_digest.hpp"
#include "util/amount_limit.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::test {
namespace {

constexpr int kSeeds = 80;
constexpr int kSteps = 36;

class PayRunBooksProperty : public PayrollLifecycleCommands, public ::testing::WithParamInterface<int> {
protected:
    std::mt19937_64 rng;
    std::vector<std::string> runs, payments;
    int week = 0, check_number = 100;
    std::string last_call;

    void SetUp() override {
        PayrollLifecycleCommands::SetUp();
        rng.seed(20261217u + static_cast<std::uint64_t>(GetParam()));
    }

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    template <class T>
    const T& any_of(const std::vector<T>& v) {
        return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
    }
    // A figure as a careless caller types it: mostly ordinary with up to three
    // decimals, sometimes negative, huge, or beyond the double's integers.
    std::string figure(double most) {
        switch (pick(0, 11)) {
            case 0: return "-5";
            case 1: return "1e300";
            case 2: return "9223372036854775808";
            case 3: return "999999999999";
            case 4: return "0";
            default: {
                char text[32];
                std::snprintf(text, sizeof text, "%.3f", std::uniform_real_distribution<double>(0, most)(rng));
                return text;
            }
        }
    }
    static std::string day(int days_after_new_year) {
        const auto d = dates::add_days(dates::CivilDate{2026, 1, 5}, days_after_new_year);
        return dates::format_civil_date(*d);
    }

    // Calls through the dispatch; a refusal must leave every table as it was.
    bool call(std::string_view name, const std::string& args) {
        const auto before = table_digest(db());
        auto r = dispatch_and_wait(state, name, args);
        last_call = std::string(name) + " " + args + " -> " + (r.ok ? "" : "refused ") + r.body;
        if (!r.ok) {
            EXPECT_EQ(table_digest(db()), before) << "a refusal changed the file";
        }
        for (const char* raw : {"constraint failed", "no rows", "SQLITE", "sqlite3"})
            EXPECT_EQ(r.body.find(raw), std::string::npos) << "a reply carried the database's text";
        return r.ok;
    }
    std::string employee() { return pick(0, 15) == 0 ? std::string("999") : id_text(pick(0, 1) ? ann : bob); }

    void step() {
        switch (pick(0, 12)) {
            case 0:
            case 1: {
                const std::string start = day(7 * week), end = day(7 * week + 6), pay = day(7 * week + 8);
                const bool backwards = pick(0, 7) == 0;
                if (!backwards) ++week;
                if (call("create_pay_run", R"({"payPeriodStart":")" + (backwards ? end : start) +
                                               R"(","payPeriodEnd":")" + (backwards ? start : end) +
                                               R"(","payDate":")" + pay + R"("})"))
                    runs.push_back(std::to_string(scalar("SELECT MAX(id) FROM pay_runs")));
                break;
            }
            case 2:
            case 3:
            case 4:
                if (runs.empty()) return;
                call("update_payroll_item",
                     R"({"payRunId":)" + any_of(runs) + R"(,"employeeId":)" + employee() +
                         R"(,"input":{"regular_hours":)" + figure(60) + R"(,"overtime_hours":)" + figure(12) +
                         R"(,"bonus":)" + (pick(0, 2) ? std::string("0") : figure(400)) + R"(,"commission":0,)"
                         R"("reimbursements":)" + (pick(0, 3) ? std::string("0") : figure(80)) +
                         R"(,"advance_amount":)" + (pick(0, 4) ? std::string("0") : figure(200)) +
                         R"(,"advance_repayment":)" + (pick(0, 4) ? std::string("0") : figure(50)) +
                         R"(,"ytd_gross_wages":1e300}})");
                break;
            case 5:
                if (runs.empty()) return;
                call("approve_pay_run", R"({"id":)" + any_of(runs) + "}");
                break;
            case 6:
            case 7:
                if (runs.empty()) return;
                call("process_pay_run", R"({"id":)" + any_of(runs) + "}");
                break;
            case 8:
                if (runs.empty()) return;
                if (pick(0, 1)) call("void_pay_run", R"({"id":)" + any_of(runs) + R"(,"reason":"Wrong hours"})");
                else
                    call("void_paycheck", R"({"payRunId":)" + any_of(runs) + R"(,"employeeId":)" + employee() +
                                              R"(,"reason":"Lost"})");
                break;
            case 9: {
                if (runs.empty()) return;
                const std::string run = any_of(runs);
                const std::int64_t who = pick(0, 1) ? ann : bob;
                const std::string first = std::to_string(++check_number);
                const bool printed = print(std::stoll(run), {who}, first) == first;
                if (!printed) return;
                call("reissue_paycheck", R"({"request":{"pay_run_id":)" + run + R"(,"employee_id":)" + id_text(who) +
                                             R"(,"new_check_number":")" + std::to_string(++check_number) +
                                             R"(","date":")" + day(7 * week + 9) + R"(","reason":"Lost"}})");
                break;
            }
            case 10:
            case 11: {
                const bool backwards = pick(0, 6) == 0;
                const std::string from = day(0), to = day(7 * week);
                const std::string bank_id = pick(0, 7) == 0 ? std::string("999") : id_text(bank);
                if (call("create_tax_payment", R"({"payment":{"tax_type":"federal_941","payment_date":")" +
                                                   day(7 * week + 10) + R"(","amount":)" + figure(300) +
                                                   R"(,"period_start":")" + (backwards ? to : from) +
                                                   R"(","period_end":")" + (backwards ? from : to) +
                                                   R"(","bank_account_id":)" + bank_id + "}}"))
                    payments.push_back(std::to_string(scalar("SELECT MAX(id) FROM tax_payments")));
                break;
            }
            default:
                if (!payments.empty() && pick(0, 1)) call("delete_tax_payment", R"({"id":)" + any_of(payments) + "}");
                else if (!runs.empty()) call("delete_pay_run", R"({"id":)" + any_of(runs) + "}");
        }
    }

    std::int64_t cents(const std::string& sql) { return to_cents(real(sql)); }
    // Credits less debits of the account's posted lines.
    std::int64_t credit_balance(const std::string& number) {
        return cents("SELECT COALESCE(SUM(l.credit_amount - l.debit_amount), 0) FROM journal_entry_lines l JOIN "
                     "journal_entries e ON e.id = l.journal_entry_id JOIN accounts a ON a.id = l.account_id WHERE "
                     "e.is_posted = 1 AND a.account_number = '" + number + "'");
    }
    // What the paychecks of processed runs withheld and owe as employer: their
    // pay and employer costs less what they paid out.
    std::int64_t live_withholdings() {
        auto g = db::lock_connection(db());
        auto rows = g->query_all(
            "SELECT i.gross_pay, i.cash_tips, i.shareholder_health, i.employer_social_security, i.employer_medicare, "
            "i.employer_futa, i.employer_suta, i.retirement_employer, i.employer_fringe_cost, i.reimbursements, "
            "i.advance_amount, i.advance_repayment, i.net_pay, (SELECT COALESCE(SUM(tax_amount), 0) FROM "
            "payroll_local_taxes lt WHERE lt.payroll_item_id = i.id AND lt.is_employer_paid = 1) FROM payroll_items i "
            "JOIN pay_runs r ON r.id = i.pay_run_id WHERE r.status = 'processed'",
            [](db::Stmt& st) {
                std::int64_t c[14];
                for (int k = 0; k < 14; ++k) c[k] = to_cents(st.get_double(k));
                return c[0] - c[1] - c[2] + c[3] + c[4] + c[5] + c[6] + c[7] + c[8] + c[9] + c[10] - c[11] - c[12] +
                       c[13];
            });
        EXPECT_TRUE(rows.has_value());
        std::int64_t sum = 0;
        if (rows)
            for (auto v : *rows) sum += v;
        return sum;
    }
    // Every REAL value of the payroll and journal tables within the limit,
    // money (all but hours and rates) in whole cents. The first fault found.
    std::string stored_figure_fault() {
        auto g = db::lock_connection(db());
        for (const char* table : {"payroll_items", "pay_runs", "journal_entry_lines", "tax_payments",
                                  "payroll_local_taxes", "payroll_wage_allocations", "pto_ledger"}) {
            auto columns = g->query_all("SELECT name, type FROM pragma_table_info(?1)", [](db::Stmt& st) {
                return std::pair{st.get_text(0), st.get_text(1)};
            }, std::string(table));
            if (!columns) continue;
            for (const auto& [column, type] : *columns) {
                if (type != "REAL") continue;
                const bool money = column.find("hours") == std::string::npos &&
                                   column.find("rate") == std::string::npos &&
                                   column.find("balance_after") == std::string::npos;
                auto bad = g->query_optional(
                    "SELECT CAST(\"" + column + "\" AS TEXT) FROM " + table + " WHERE typeof(\"" + column +
                        "\") = 'real' AND NOT (abs(\"" + column + "\") < 1e13) OR (?1 AND typeof(\"" + column +
                        "\") = 'real' AND abs(\"" + column + "\" * 100 - round(\"" + column + "\" * 100)) > 1e-6)",
                    [](db::Stmt& st) { return st.get_text(0); }, std::int64_t{money ? 1 : 0});
                if (bad && *bad) return std::string(table) + "." + column + " = " + **bad;
            }
        }
        return "";
    }
};

TEST_P(PayRunBooksProperty, TheLiabilitiesFollowThePaychecksAfterEveryStep) {
    for (int n = 0; n < kSteps; ++n) {
        step();
        SCOPED_TRACE("seed " + std::to_string(GetParam()) + ", after step " + std::to_string(n) + ": " +
                     last_call.substr(0, 400));
        EXPECT_EQ(cents("SELECT COALESCE(SUM(l.debit_amount - l.credit_amount), 0) FROM journal_entry_lines l JOIN "
                        "journal_entries e ON e.id = l.journal_entry_id WHERE e.is_posted = 1"),
                  0);
        EXPECT_EQ(credit_balance("2300"),
                  live_withholdings() - cents("SELECT COALESCE(SUM(amount), 0) FROM tax_payments WHERE "
                                              "journal_entry_id IS NOT NULL"));
        EXPECT_EQ(-credit_balance("1310"),
                  cents("SELECT COALESCE(SUM(i.advance_amount - i.advance_repayment), 0) FROM payroll_items i JOIN "
                        "pay_runs r ON r.id = i.pay_run_id WHERE r.status = 'processed'"));
        EXPECT_EQ(stored_figure_fault(), "");
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM pay_runs r WHERE round(r.total_gross_pay * 100) != (SELECT "
                         "COALESCE(round(SUM(gross_pay) * 100), 0) FROM payroll_items WHERE pay_run_id = r.id) OR "
                         "round(r.total_net_pay * 100) != (SELECT COALESCE(round(SUM(net_pay) * 100), 0) FROM "
                         "payroll_items WHERE pay_run_id = r.id) OR round(r.total_deductions * 100) != (SELECT "
                         "COALESCE(round(SUM(total_deductions) * 100), 0) FROM payroll_items WHERE pay_run_id = r.id)"),
                  0)
            << "a run's totals are not the sums of its paychecks";
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PayRunBooksProperty, ::testing::Range(0, kSeeds));

}  // namespace
}  // namespace qv::test
