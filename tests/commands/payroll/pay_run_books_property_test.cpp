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
// refused call left every table as it was. 80 seeds, each on a new company
// file in one test case (QV_PAY_RUN_BOOKS_SEED=n runs only seed n).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "lib/app_state.hpp"
#include "models/payroll/paycheck_printing.hpp"
#include "services/payroll/paycheck_service.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"
#include "support/table_digest.hpp"
#include "util/dates.hpp"
#include "util/money.hpp"

namespace qv::test {
namespace {

constexpr int kSeeds = 80;
constexpr int kSteps = 30;

// One seed's company: two hourly employees and a payroll checking account.
class PayRunBooks {
public:
    explicit PayRunBooks(std::uint64_t seed) : rng(seed) {
        state.database = company.shared();
        company.exec("INSERT INTO employees (first_name, last_name, pay_type, pay_rate, pay_frequency) VALUES "
                     "('Ann', 'Lee', 'hourly', 25, 'weekly'), ('Bob', 'Stone', 'hourly', 31.5, 'weekly'); "
                     "INSERT INTO accounts (account_number, name, account_type_id) VALUES ('1091', "
                     "'Payroll Checking', 1); INSERT INTO bank_accounts (name, account_type, ledger_account_id) "
                     "VALUES ('Payroll Checking', 'checking', (SELECT id FROM accounts WHERE account_number = "
                     "'1091'))");
        ann = integer("SELECT MIN(id) FROM employees");
        bob = integer("SELECT MAX(id) FROM employees");
        bank = integer("SELECT MAX(id) FROM bank_accounts");
    }

    std::string last_call;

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
                    runs.push_back(std::to_string(integer("SELECT MAX(id) FROM pay_runs")));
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
            case 9:
                if (!runs.empty()) reissue(any_of(runs), pick(0, 1) ? ann : bob);
                break;
            case 10:
            case 11: {
                const bool backwards = pick(0, 6) == 0;
                const std::string from = day(0), to = day(7 * week);
                const std::string bank_id = pick(0, 7) == 0 ? std::string("999") : std::to_string(bank);
                if (call("create_tax_payment", R"({"payment":{"tax_type":"federal_941","payment_date":")" +
                                                   day(7 * week + 10) + R"(","amount":)" + figure(300) +
                                                   R"(,"period_start":")" + (backwards ? to : from) +
                                                   R"(","period_end":")" + (backwards ? from : to) +
                                                   R"(","bank_account_id":)" + bank_id + "}}"))
                    payments.push_back(std::to_string(integer("SELECT MAX(id) FROM tax_payments")));
                break;
            }
            default:
                if (!payments.empty() && pick(0, 1)) call("delete_tax_payment", R"({"id":)" + any_of(payments) + "}");
                else if (!runs.empty()) call("delete_pay_run", R"({"id":)" + any_of(runs) + "}");
        }
    }

    // The books against the paychecks; "" when they agree, else what differs.
    std::string disagreement() {
        if (auto c = cents("SELECT COALESCE(SUM(l.debit_amount - l.credit_amount), 0) FROM journal_entry_lines l "
                           "JOIN journal_entries e ON e.id = l.journal_entry_id WHERE e.is_posted = 1");
            c != 0)
            return "the journal is off by " + std::to_string(c) + " cents";
        const std::int64_t owed = live_withholdings() - cents("SELECT COALESCE(SUM(amount), 0) FROM tax_payments "
                                                              "WHERE journal_entry_id IS NOT NULL");
        if (credit_balance("2300") != owed)
            return "2300 holds " + std::to_string(credit_balance("2300")) + " cents, the paychecks owe " +
                   std::to_string(owed);
        const std::int64_t advanced = cents("SELECT COALESCE(SUM(i.advance_amount - i.advance_repayment), 0) FROM "
                                            "payroll_items i JOIN pay_runs r ON r.id = i.pay_run_id WHERE r.status = "
                                            "'processed'");
        if (-credit_balance("1310") != advanced)
            return "1310 holds " + std::to_string(-credit_balance("1310")) + " cents, the advances " +
                   std::to_string(advanced);
        if (integer("SELECT COUNT(*) FROM pay_runs r WHERE round(r.total_gross_pay * 100) != (SELECT "
                    "COALESCE(round(SUM(gross_pay) * 100), 0) FROM payroll_items WHERE pay_run_id = r.id) OR "
                    "round(r.total_net_pay * 100) != (SELECT COALESCE(round(SUM(net_pay) * 100), 0) FROM "
                    "payroll_items WHERE pay_run_id = r.id) OR round(r.total_deductions * 100) != (SELECT "
                    "COALESCE(round(SUM(total_deductions) * 100), 0) FROM payroll_items WHERE pay_run_id = r.id)") !=
            0)
            return "a run's totals are not the sums of its paychecks";
        return stored_figure_fault();
    }

    std::map<std::string, int, std::less<>> accepted;  // accepted calls by command

private:
    CompanyDb company;
    lib::AppState state;
    std::mt19937_64 rng;
    std::int64_t ann = 0, bob = 0, bank = 0;
    std::vector<std::string> runs, payments;
    int week = 0, check_number = 100;
    std::uint64_t last_digest = 0;
    std::int64_t digest_changes = -1;

    db::Database& db() { return company.db(); }
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    const std::string& any_of(const std::vector<std::string>& v) {
        return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
    }
    std::string employee() { return pick(0, 15) == 0 ? std::string("999") : std::to_string(pick(0, 1) ? ann : bob); }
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
    static std::string day(int days_after_first_monday) {
        return dates::format_civil_date(*dates::add_days(dates::CivilDate{2026, 1, 5}, days_after_first_monday));
    }
    std::int64_t integer(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto r = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
        EXPECT_TRUE(r.has_value()) << sql;
        return r ? *r : -1;
    }
    std::int64_t cents(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto r = g->query_row(sql, [](db::Stmt& st) { return st.get_double(0); });
        EXPECT_TRUE(r.has_value()) << sql;
        return r ? to_cents(*r) : -1;
    }

    // The file's digest, taken again only when a row changed since the last.
    std::uint64_t digest() {
        const std::int64_t changes = total_changes(db());
        if (changes != digest_changes) {
            last_digest = table_digest(db());
            digest_changes = changes;
        }
        return last_digest;
    }
    // Calls through the dispatch; a refusal must leave every table as it was
    // and no reply may carry the database's own text.
    bool call(std::string_view name, const std::string& args) {
        const auto before = digest();
        auto r = dispatch_and_wait(state, name, args);
        last_call = std::string(name) + " " + args + " -> " + (r.ok ? "" : "refused ") + r.body;
        if (r.ok) ++accepted[std::string(name)];
        else if (digest() != before) ADD_FAILURE() << "a refusal changed the file";
        for (const char* raw : {"constraint failed", "no rows", "SQLITE", "sqlite3"})
            if (r.body.find(raw) != std::string::npos) ADD_FAILURE() << "a reply carried the database's text";
        return r.ok;
    }
    // The paycheck printed as a check, then reissued under the next number.
    void reissue(const std::string& run, std::int64_t who) {
        models::PrintPaychecksRequest print;
        print.pay_run_id = std::stoll(run);
        print.bank_account_id = bank;
        print.employee_ids = {who};
        print.first_check_number = std::to_string(++check_number);
        if (!payroll::print_paychecks_to_bytes(db(), print)) return;
        call("reissue_paycheck", R"({"request":{"pay_run_id":)" + run + R"(,"employee_id":)" + std::to_string(who) +
                                     R"(,"new_check_number":")" + std::to_string(++check_number) + R"(","date":")" +
                                     day(7 * week + 9) + R"(","reason":"Lost"}})");
    }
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
    // money (all but hours, rates and leave balances) in whole cents. The
    // first fault found, or "".
    std::string stored_figure_fault() {
        auto g = db::lock_connection(db());
        for (const char* table : {"payroll_items", "pay_runs", "journal_entry_lines", "tax_payments",
                                  "payroll_local_taxes", "payroll_wage_allocations", "pto_ledger"}) {
            auto columns = g->query_all("SELECT name FROM pragma_table_info(?1) WHERE type = 'REAL'",
                                        [](db::Stmt& st) { return st.get_text(0); }, std::string(table));
            if (!columns) return std::string("no columns of ") + table;
            for (const auto& column : *columns) {
                const bool money = column.find("hours") == std::string::npos &&
                                   column.find("rate") == std::string::npos &&
                                   column.find("balance_after") == std::string::npos;
                const std::string v = "\"" + column + "\"";
                auto bad = g->query_optional("SELECT CAST(" + v + " AS TEXT) FROM " + table + " WHERE typeof(" + v +
                                                 ") = 'real' AND (NOT (abs(" + v + ") < 1e13) OR (?1 AND abs(" + v +
                                                 " * 100 - round(" + v + " * 100)) > 1e-6))",
                                             [](db::Stmt& st) { return st.get_text(0); }, std::int64_t{money ? 1 : 0});
                if (bad && *bad) return std::string(table) + "." + column + " = " + **bad;
            }
        }
        return "";
    }
};

TEST(PayRunBooksProperty, TheLiabilitiesFollowThePaychecksAfterEveryStep) {
    const char* only = std::getenv("QV_PAY_RUN_BOOKS_SEED");
    std::map<std::string, int, std::less<>> accepted;
    for (int seed = only ? std::atoi(only) : 0; seed < (only ? std::atoi(only) + 1 : kSeeds); ++seed) {
        PayRunBooks books(20261217u + static_cast<std::uint64_t>(seed));
        for (int n = 0; n < kSteps; ++n) {
            books.step();
            const std::string fault = books.disagreement();
            ASSERT_EQ(fault, "") << "seed " << seed << ", after step " << n << ": " << books.last_call.substr(0, 400);
            ASSERT_FALSE(::testing::Test::HasFailure())
                << "seed " << seed << ", after step " << n << ": " << books.last_call.substr(0, 400);
        }
        for (const auto& [name, count] : books.accepted) accepted[name] += count;
    }
    if (only) return;
    // Over the 80 seeds every kind of call is accepted at least once.
    for (const char* name : {"create_pay_run", "update_payroll_item", "approve_pay_run", "process_pay_run",
                             "void_pay_run", "void_paycheck", "reissue_paycheck", "create_tax_payment",
                             "delete_tax_payment", "delete_pay_run"})
        EXPECT_GT(accepted[name], 0) << name << " was never accepted";
}

}  // namespace
}  // namespace qv::test
