// A company file for the payroll tests: employees built in one line, the
// session key, and one-value queries.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "models/payroll/employee.hpp"
#include "repositories/rows/row_reader.hpp"
#include "services/crypto/session_key.hpp"
#include "support/company_db.hpp"

namespace qv::test {

class PayrollCompanyTest : public ::testing::Test {
protected:
    CompanyDb company;
    crypto::SessionKey key;

    db::Database& db() { return company.db(); }

    static models::Employee employee(std::string first = "Ada", std::string last = "Lovelace") {
        models::Employee e;
        e.first_name = std::move(first);
        e.last_name = std::move(last);
        e.pay_rate = 52000;
        e.hire_date = "2026-01-05";
        return e;
    }

    // Company encryption on (a stand-in password check; the salt is what sealing reads).
    void turn_encryption_on() {
        company.exec(
            "UPDATE encryption_settings SET encryption_enabled = 1, key_salt = 'c2FsdHNhbHRzYWx0c2FsdA', "
            "key_hash = '$argon2id$stand-in' WHERE id = 1");
    }

    std::int64_t scalar(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return rows::read_integer(st, 0); });
        EXPECT_TRUE(v.has_value()) << sql;
        return v ? *v : -1;
    }
    double real(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return rows::read_real(st, 0); });
        EXPECT_TRUE(v.has_value()) << sql;
        return v ? *v : -1;
    }
    // The text of the first row's first column; none for NULL.
    std::optional<std::string> text(const std::string& sql) {
        auto g = db::lock_connection(db());
        auto v = g->query_row(sql, [](const db::Stmt& st) { return rows::read_opt_text(st, 0); });
        EXPECT_TRUE(v.has_value()) << sql;
        return v ? *v : std::nullopt;
    }
};

}  // namespace qv::test
