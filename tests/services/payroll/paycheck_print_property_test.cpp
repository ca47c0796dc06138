// Printing a run's paychecks in one pass gives the books of one pass per
// paycheck: on random runs, the batched split of the run's net pay leaves the
// entry's lines (ids, accounts, amounts, order), every account's balance and
// the kept ledger totals as one split per paycheck in the same order does,
// refuses where that first refuses, and every stored copy is the document the
// paycheck's own page gives.
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "services/documents/paycheck_pages.hpp"
#include "services/ledger/net_pay_split.hpp"
#include "services/payroll/paycheck_company.hpp"

namespace {

using namespace qv;

// The state a split leaves, held as plain values so two passes can be compared with ==. Doubles
// and line ids are compared exactly, so both ways must reach equal amounts and insert their lines
// in the same order.
struct SplitBooks {
    std::vector<std::tuple<std::int64_t, std::int64_t, std::string, double, double, std::int64_t>> lines;
    std::vector<std::pair<std::int64_t, double>> balances;
    std::vector<std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t, std::int64_t>> day_totals;
    std::string outcome;  // the new lines' ids, or the refusal
};

class PaycheckPrintProperty : public test::PaycheckCompanyTest {
protected:
    SplitBooks split_books(std::int64_t entry) {
        SplitBooks b;
        auto g = db::lock_connection(db());
        b.lines = *g->query_all(
            "SELECT id, account_id, COALESCE(description, ''), debit_amount, credit_amount, line_order FROM "
            "journal_entry_lines WHERE journal_entry_id = ?1 ORDER BY id",
            [](const db::Stmt& st) {
                return DbResult<std::tuple<std::int64_t, std::int64_t, std::string, double, double, std::int64_t>>(
                    std::tuple{st.get_int64(0), st.get_int64(1), st.get_text(2), st.get_double(3), st.get_double(4),
                               st.get_int64(5)});
            },
            entry);
        b.balances = *g->query_all("SELECT id, COALESCE(current_balance, 0) FROM accounts ORDER BY id",
                                   [](const db::Stmt& st) {
                                       return DbResult<std::pair<std::int64_t, double>>(
                                           std::pair{st.get_int64(0), st.get_double(1)});
                                   });
        // line_count would expose a split that keeps the sums right but miscounts the lines it
        // added or removed.
        b.day_totals = *g->query_all(
            "SELECT entry_date, account_id, debit_cents, credit_cents, line_count FROM qv_perf_ledger_day_totals "
            "ORDER BY entry_date, account_id",
            [](const db::Stmt& st) {
                return DbResult<std::tuple<std::string, std::int64_t, std::int64_t, std::int64_t, std::int64_t>>(
                    std::tuple{st.get_text(0), st.get_int64(1), st.get_int64(2), st.get_int64(3), st.get_int64(4)});
            });
        return b;
    }

    // Runs `split` in a transaction that is rolled back, and the books it left.
    template <class F>
    SplitBooks rolled_back(std::int64_t entry, F&& split) {
        SplitBooks out;
        (void)db::with_transaction(db(), [&]() -> Status {
            out.outcome = split();
            // The assignment below replaces the whole struct, and split_books leaves outcome
            // empty, so the text is kept aside first.
            const auto outcome = out.outcome;
            out = split_books(entry);
            out.outcome = outcome;
            // The failure is deliberate: it makes with_transaction undo the split, so the next
            // variant starts from the same books and can give its lines the same ids.
            return fail(AppError::validation("rolled back"));
        });
        return out;
    }
};

// Each round processes a new run for eight employees and applies the same splits twice, one by one
// and in a batch. Only the splits are rolled back; the runs stay, so balances and day totals build
// up over the twelve rounds.
TEST_F(PaycheckPrintProperty, OneRewriteEqualsOneRewritePerPaycheck) {
    // A fixed seed makes a failing round repeatable. mt19937 is the same everywhere, but
    // std::shuffle may use it differently in another standard library.
    std::mt19937 rng(115);
    std::vector<std::int64_t> staff{ann, bob};
    for (int i = 0; i < 6; ++i) staff.push_back(hire("P" + std::to_string(i), "Q" + std::to_string(i)));
    for (int round = 0; round < 12; ++round) {
        // Rates run from 10.00 to 49.99: a draw of 1234 gives 22.34. They are set before run_on so
        // that the run pays by them.
        for (const auto e : staff)
            company.exec("UPDATE employees SET pay_rate = " +
                         std::to_string(10 + static_cast<int>(rng() % 4000) / 100.0) +
                         " WHERE id = " + std::to_string(e));
        char pay_date_text[32];
        std::snprintf(pay_date_text, sizeof pay_date_text, "2026-%02d-%02d", 1 + round, 10 + round);
        const auto run = run_on(pay_date_text);
        const auto entry = scalar("SELECT journal_entry_id FROM pay_runs WHERE id = " + std::to_string(run));
        const std::string number =
            text("SELECT pay_run_number FROM pay_runs WHERE id = " + std::to_string(run)).value_or("");
        const std::string pay_date = text("SELECT pay_date FROM pay_runs WHERE id = " + std::to_string(run)).value_or("");
        std::vector<ledger::NetPaySplit> splits;
        std::vector<double> nets;
        {
            auto g = db::lock_connection(db());
            nets = *g->query_all("SELECT net_pay FROM payroll_items WHERE pay_run_id = ?1 ORDER BY id",
                                 [](const db::Stmt& st) { return DbResult<double>(st.get_double(0)); }, run);
        }
        std::shuffle(nets.begin(), nets.end(), rng);
        // Some rounds pay everyone (the line is used up), some a part, some
        // one amount too many (refused), some a split of a few cents more.
        const std::size_t take = round % 3 == 0 ? nets.size() : 1 + rng() % nets.size();
        // take covers the whole list in rounds 0, 3, 6 and 9, and otherwise a random count of at
        // least one.
        for (std::size_t k = 0; k < take; ++k) splits.push_back({nets[k], "Paycheck #" + std::to_string(k)});
        // Rounds 1, 5 and 9 repeat an amount already taken. In round 9 everything was taken, so
        // the sum exceeds the run's net pay; in the other two the extra may still fit.
        if (round % 4 == 1) splits.push_back({nets.front(), "one too many"});
        // 0.004 is less than half a cent, so 812.50 becomes 812.504 and still rounds to 812.50.
        // Rounds 3, 7 and 11 check that both ways treat the fraction alike.
        if (round % 4 == 3 && !splits.empty()) splits.back().net_pay += 0.004;
        const auto outcome = [](const auto& r) {
            if (!r) return format_app_error(r.error());
            std::string s;
            for (const auto id : *r) s += std::to_string(id) + ",";
            return s;
        };
        const auto find_line = [&] {
            return *ledger::find_net_pay_line(db(), entry, "Net Pay - Pay Run " + number);
        };
        const auto bank_account = bank_ledger;
        auto each = rolled_back(entry, [&] {
            auto line = find_line();
            std::vector<std::int64_t> ids;
            for (const auto& s : splits) {
                auto id = ledger::move_net_pay_to_bank_line(db(), number, pay_date, entry, line, s.net_pay,
                                                            s.description, bank_account);
                // Stops at the first refusal; splits made before it are still in the snapshot
                // taken next.
                if (!id) return format_app_error(id.error());
                ids.push_back(*id);
            }
            return outcome(Result<std::vector<std::int64_t>>(ids));
        });
        auto once = rolled_back(entry, [&] {
            auto line = find_line();
            return outcome(ledger::move_net_pay_to_bank_lines(db(), number, pay_date, entry, line, splits, bank_account));
        });
        SCOPED_TRACE("round " + std::to_string(round) + ": " + each.outcome);
        EXPECT_EQ(once.outcome, each.outcome);
        // Refusal texts contain spaces and id lists such as "41,42," don't. The books were read
        // before the rollback, so a refused one-by-one pass may show its earlier splits, and only
        // the outcomes are compared.
        if (each.outcome.find(' ') != std::string::npos) continue;  // refused: the rollback already undid both
        EXPECT_EQ(once.lines, each.lines);
        EXPECT_EQ(once.balances, each.balances);
        EXPECT_EQ(once.day_totals, each.day_totals);
    }
}

// One print of 40 paychecks is compared with pages built separately, for the whole set and per
// employee. The final count joins each item to its check line, and since SQL's || gives NULL when
// a part is NULL, an item without a number isn't counted.
TEST_F(PaycheckPrintProperty, StoredCopiesAreEachPaychecksOwnPage) {
    std::mt19937 rng(7);
    std::vector<std::int64_t> staff{ann, bob};
    // Enough paychecks that their copies are laid out on several threads.
    for (int i = 0; i < 38; ++i) staff.push_back(hire("R" + std::to_string(i), "S" + std::to_string(i)));
    const auto run = run_on("2026-04-03");
    std::shuffle(staff.begin(), staff.end(), rng);
    auto printed = payroll::print_paychecks_to_bytes(db(), print_request(run, bank, staff, "4001"));
    ASSERT_TRUE(printed) << format_app_error(printed.error());
    // Must use the same shuffled order as the print, or the pages would differ in sequence.
    auto whole = documents::build_paycheck_pages(db(), run, staff);
    ASSERT_TRUE(whole);
    EXPECT_EQ(printed->second, *whole);
    for (const auto e : staff) {
        auto own = documents::build_paycheck_pages(db(), run, {e});
        ASSERT_TRUE(own);
        auto g = db::lock_connection(db());
        auto stored = g->query_row(
            "SELECT c.pdf FROM paycheck_copies c JOIN payroll_items pi ON pi.id = c.payroll_item_id WHERE "
            "pi.pay_run_id = ?1 AND pi.employee_id = ?2",
            [](const db::Stmt& st) { return DbResult<std::vector<std::uint8_t>>(st.get_blob(0)); }, run, e);
        ASSERT_TRUE(stored);
        // Equal bytes also require that the document holds nothing that varies between calls, such
        // as a creation time.
        EXPECT_EQ(*stored, *own);
    }
    // Each check line carries its paycheck's net pay and its number.
    EXPECT_EQ(count("payroll_items pi JOIN journal_entry_lines l ON l.id = pi.check_line_id WHERE pi.pay_run_id = " +
                    std::to_string(run) +
                    " AND ROUND(l.credit_amount - pi.net_pay, 2) = 0 AND l.description = 'Paycheck #' || "
                    "pi.check_number || ' \u2014 ' || (SELECT first_name || ' ' || last_name FROM employees WHERE id "
                    "= pi.employee_id)"),
              static_cast<std::int64_t>(staff.size()));
}

}  // namespace
