// Payroll books for the remote payroll handler tests: hourly employees hired
// in one line of SQL, processed runs made through the services, a payroll
// checking account, the callers' grants and one-value queries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "models/payroll/pay_run.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/payroll/pay_runs.hpp"
#include "support/remote_harness.hpp"

namespace qv::test {

// Supplies the common ground for tests that send payroll commands through the remote harness:
// callers with different grants, readers that turn a JSON reply into a plain C++ value, and a base
// class that seeds and queries the company's database. A fixture inherits the class and sends its
// commands through the harness member; the SQL and service helpers work on that same harness's
// database, so commands see what the helpers stored. A helper that fails records it with EXPECT
// and returns a fallback (-1, "NULL" or 0), so the test runs on.
inline const boundary::SessionActor kPayrollWriter =
    RemoteHarness::user(boundary::area_bit(boundary::Area::Payroll), boundary::area_bit(boundary::Area::Payroll),
                        false, "Wendy Writer", 7);
// The same areas as kPayrollWriter under another name and number, so one test can have two
// different users act on the same record.
inline const boundary::SessionActor kPayrollOtherWriter =
    RemoteHarness::user(boundary::area_bit(boundary::Area::Payroll), boundary::area_bit(boundary::Area::Payroll),
                        false, "Otto Other", 8);
inline const boundary::SessionActor kPayrollReader =
    RemoteHarness::user(boundary::area_bit(boundary::Area::Payroll), boundary::kNoAreas, false, "Rita Reader", 9);
inline const boundary::SessionActor kNoPayroll =
    RemoteHarness::user(boundary::area_bit(boundary::Area::Books), boundary::area_bit(boundary::Area::Books), false,
                        "Bea Books", 10);

// Reply readers: a number of any JSON kind, a text ("NULL" for null or
// absent), an array's elements.
inline double num(const json::Value* v) {
    // A missing field and a value that is no number both give -1, so a comparison with 0 or with
    // an amount fails instead of passing on an absent field.
    if (!v) return -1;
    if (const auto* d = v->double_if()) return *d;
    if (const auto* u = v->unsigned_if()) return static_cast<double>(*u);
    if (const auto* s = v->signed_if()) return static_cast<double>(*s);
    return -1;
}
inline std::string str(const json::Value* v) { return v && v->string_if() ? *v->string_if() : std::string("NULL"); }
inline const json::Array& arr(const json::Value* v) {
    // The function returns a reference, so the fallback has to outlive the call. A found array
    // still belongs to the reply, which the caller must keep alive while reading it.
    static const json::Array none;
    return v && v->array_if() ? *v->array_if() : none;
}

class PayrollRemoteBooks {
public:
    RemoteHarness h;

    std::int64_t scalar(const std::string& sql) {
        auto g = db::lock_connection(h.db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return rows::read_integer(st, 0); });
        EXPECT_TRUE(v.has_value()) << sql;
        return v ? *v : -1;
    }
    std::string text(const std::string& sql) {
        auto g = db::lock_connection(h.db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return rows::read_opt_text(st, 0); });
        EXPECT_TRUE(v.has_value()) << sql;
        // The outer optional is the row, the inner one the column: a NULL column reads as "NULL"
        // quietly, while a missing row has also failed the EXPECT above.
        return v && *v ? **v : std::string("NULL");
    }

    // An hourly weekly employee at 25.00, active.
    std::int64_t hire(const std::string& first, const std::string& last, const std::string& ssn = "") {
        // Without an SSN both of its columns drop out of the column list and the value list
        // together, which keeps the two matched. A given SSN needs at least four characters, or
        // substr throws.
        h.exec("INSERT INTO employees (first_name, last_name, pay_type, pay_rate, pay_frequency" +
               std::string(ssn.empty() ? "" : ", ssn_encrypted, ssn_last_four") + ") VALUES ('" + first + "', '" +
               last + "', 'hourly', 25, 'weekly'" +
               (ssn.empty() ? std::string() : ", '" + ssn + "', '" + ssn.substr(ssn.size() - 4) + "'") + ")");
        // The highest id is the new employee's as long as no other thread inserts employees in
        // between.
        return scalar("SELECT MAX(id) FROM employees");
    }

    static models::CreatePayRunArgs run_args(const std::string& pay_date) {
        models::CreatePayRunArgs a;
        a.pay_period_start = pay_date;
        a.pay_period_end = pay_date;
        a.pay_date = pay_date;
        return a;
    }
    std::int64_t draft_run(const std::string& pay_date) {
        auto run = payroll::create_pay_run(h.db(), run_args(pay_date));
        EXPECT_TRUE(run.has_value()) << (run ? "" : format_app_error(run.error()));
        return run ? run->id.value_or(0) : 0;
    }
    // Takes a run through create, approve and process in that order. Employees it should pay must
    // be hired first.
    std::int64_t processed_run(const std::string& pay_date) {
        const auto id = draft_run(pay_date);
        EXPECT_TRUE(payroll::approve_pay_run(h.db(), id).has_value());
        auto p = payroll::process_pay_run(h.db(), id);
        EXPECT_TRUE(p.has_value()) << (p ? "" : format_app_error(p.error()));
        return id;
    }

    // A checking account on a ledger account of its own; its bank id.
    std::int64_t payroll_bank() {
        // The second insert finds the ledger account by this fixed number, so call this once per
        // database.
        h.exec("INSERT INTO accounts (account_number, name, account_type_id) VALUES ('1091', 'Payroll Checking', 1)");
        h.exec("INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Payroll Checking', "
               "'checking', (SELECT id FROM accounts WHERE account_number = '1091'))");
        return scalar("SELECT MAX(id) FROM bank_accounts");
    }

    std::int64_t audit_rows(const std::string& where) {
        return scalar("SELECT COUNT(*) FROM audit_log WHERE " + where);
    }
};

}  // namespace qv::test
