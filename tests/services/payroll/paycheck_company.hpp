// A processed pay run of two hourly employees (Ann Lee and Bob Stone) and a
// payroll checking account on a ledger account of its own, for the tests of
// printing, copies, reissues and voids.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "models/payroll/paycheck_printing.hpp"
#include "services/payroll/pay_run_company.hpp"
#include "services/payroll/paycheck_service.hpp"
#include "util/money.hpp"

namespace qv::test {

// Tests share the ids that SetUp fills, and the helpers work on one company database. The usual
// path is run_on for a processed run, print to number its checks, then item_text, item_id or
// balances to read what changed.
class PaycheckCompanyTest : public PayRunCompanyTest {
protected:
    void SetUp() override {
        ann = hire("Ann", "Lee");
        bob = hire("Bob", "Stone");
        company.exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('1091', 'Payroll Checking', 1)");
        // The ledger id has to be looked up before add_bank, which stores it as the account this
        // bank's checks post to.
        bank_ledger = account_id("1091");
        bank = add_bank("Payroll Checking", bank_ledger);
    }

    // Name and type go into the SQL as they are, so they can't hold a single quote. MAX(id) finds
    // the new bank because its id is the highest right after the insert.
    std::int64_t add_bank(const std::string& name, std::int64_t ledger, const std::string& type = "checking") {
        company.exec("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('" + name + "', '" +
                     type + "', " + std::to_string(ledger) + ")");
        return scalar("SELECT MAX(id) FROM bank_accounts");
    }

    std::int64_t run_on(const std::string& pay_date) { return processed_run(run_args(pay_date)); }

    static models::PrintPaychecksRequest print_request(std::int64_t run, std::int64_t bank_id,
                                                       std::vector<std::int64_t> ids, std::string first,
                                                       bool renumber = false) {
        models::PrintPaychecksRequest r;
        r.pay_run_id = run;
        r.bank_account_id = bank_id;
        r.employee_ids = std::move(ids);
        r.first_check_number = std::move(first);
        r.renumber = renumber;
        return r;
    }

    // The printed numbers in order, or the refusal's text.
    std::string print(std::int64_t run, std::vector<std::int64_t> ids, std::string first, bool renumber = false,
                      std::int64_t bank_id = 0) {
        // A bank_id of 0 means the fixture's own bank, since a default argument can't name a
        // non-static member.
        auto r = payroll::print_paychecks_to_bytes(
            db(), print_request(run, bank_id ? bank_id : bank, std::move(ids), std::move(first), renumber));
        if (!r) return format_app_error(r.error());
        std::string out;
        // Numbers 0998 and 0999 give "0998,0999". The PDF bytes in r->second are dropped.
        for (const auto& p : r->first) out += (out.empty() ? "" : ",") + p.check_number;
        return out;
    }

    // The cast lets ids and check numbers be compared as strings, and a missing value reads as the
    // word NULL.
    std::string item_text(std::int64_t run, std::int64_t employee, const std::string& column) {
        return text("SELECT CAST(" + column + " AS TEXT) FROM payroll_items WHERE pay_run_id = " +
                    std::to_string(run) + " AND employee_id = " + std::to_string(employee))
            .value_or("NULL");
    }
    // The arguments come in the opposite order to item_text's. Both are 64-bit integers, so the
    // compiler won't notice a swap.
    std::int64_t item_id(std::int64_t employee, std::int64_t run) {
        return scalar("SELECT id FROM payroll_items WHERE pay_run_id = " + std::to_string(run) +
                      " AND employee_id = " + std::to_string(employee));
    }

    // Every account's balance in cents.
    std::map<std::int64_t, std::int64_t> balances() {
        std::map<std::int64_t, std::int64_t> out;
        auto g = db::lock_connection(db());
        auto rows = g->query_all("SELECT id, COALESCE(current_balance, 0) FROM accounts", [](const db::Stmt& st) {
            return DbResult<std::pair<std::int64_t, double>>(std::pair{st.get_int64(0), st.get_double(1)});
        });
        // Whole cents let tests subtract and compare balances exactly, without floating-point
        // residue.
        for (const auto& [id, b] : *rows) out[id] = to_cents(b);
        return out;
    }

    // A reconciliation of the payroll bank holding the line.
    void reconcile(std::int64_t line_id, const std::string& status) {
        company.exec("INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance, "
                     "status) VALUES (" + std::to_string(bank) + ", '2026-12-31', 0, '" + status + "')");
        // The inner MAX(id) is the reconciliation inserted just above, so the two inserts must
        // keep this order.
        company.exec("INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) VALUES ((SELECT "
                     "MAX(id) FROM bank_reconciliations), " + std::to_string(line_id) + ")");
    }

    std::int64_t ann = 0, bob = 0, bank_ledger = 0, bank = 0;
};

}  // namespace qv::test
