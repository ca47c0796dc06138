// A company file with the built-in chart for the fixed-asset tests, and
// helpers to make assets and read the books back.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "models/fixed_assets/fixed_asset.hpp"
#include "services/fixed_assets/asset_register.hpp"
#include "support/company_file.hpp"

namespace qv::test {

// GoogleTest builds a new fixture object for each test, so every test starts with its own file_,
// and all the helpers work on that one file. A helper that fails records the failure with EXPECT
// and hands back a fallback, so the test runs on: save gives 0, load a default asset, the number
// readers -1 and text_of "<failed>".
class AssetBooks : public ::testing::Test {
protected:
    db::Database& db() { return file_.database(); }
    db::Connection& conn() { return file_.conn(); }

    std::int64_t account(const std::string& number) {
        return int_of("SELECT id FROM accounts WHERE account_number = '" + number + "'");
    }
    // Balances are debit-positive: after 300 of depreciation 6600 reads 300 and 1510 reads -300.
    double balance(const std::string& number) {
        return real_of("SELECT current_balance FROM accounts WHERE account_number = '" + number + "'");
    }

    // Equipment 1500, accumulated depreciation 1510, expense 6600.
    models::FixedAsset asset(std::string name, double cost, std::int64_t life, std::string in_service,
                             std::string method = "straight_line") {
        models::FixedAsset a;
        a.name = std::move(name);
        a.asset_account_id = account("1500");
        a.accumulated_account_id = account("1510");
        a.expense_account_id = account("6600");
        // Copied before the next line moves from in_service; the other way round acquired_date
        // could come out blank.
        a.acquired_date = in_service;
        a.in_service_date = std::move(in_service);
        a.cost = cost;
        a.useful_life_months = life;
        a.method = std::move(method);
        return a;
    }

    std::int64_t save(const models::FixedAsset& a) {
        auto id = fixed_assets::store_fixed_asset(db(), a);
        EXPECT_TRUE(id) << (id ? "" : id.error().message());
        return id ? *id : 0;
    }

    models::FixedAsset load(std::int64_t id) {
        auto a = fixed_assets::load_fixed_asset(db(), id);
        EXPECT_TRUE(a) << (a ? "" : a.error().message());
        return a ? *a : models::FixedAsset{};
    }

    // Writes the setting straight to the table, so a test can also move the closing date back to
    // an earlier day.
    void close_books_through(const std::string& date) {
        file_.exec("UPDATE company_settings SET period_closed_through = '" + date + "' WHERE id = 1");
    }

    std::int64_t int_of(const std::string& sql) {
        auto v = conn().query_row(sql, [](db::Stmt& s) { return s.get_int64(0); });
        EXPECT_TRUE(v) << (v ? "" : v.error().message) << "\n" << sql;
        return v ? *v : -1;
    }
    double real_of(const std::string& sql) {
        auto v = conn().query_row(sql, [](db::Stmt& s) { return s.get_double(0); });
        EXPECT_TRUE(v) << (v ? "" : v.error().message) << "\n" << sql;
        return v ? *v : -1;
    }
    // A NULL column reads as "<null>" and a failed query as "<failed>", so a test can tell the two
    // apart.
    std::string text_of(const std::string& sql) {
        auto v = conn().query_row(sql, [](db::Stmt& s) { return s.get_optional_text(0).value_or("<null>"); });
        EXPECT_TRUE(v) << (v ? "" : v.error().message) << "\n" << sql;
        return v ? *v : "<failed>";
    }

    CompanyFile file_;
};

// The message of a failed result, "" on success.
template <class R>
std::string error_text(const R& r) {
    // format_app_error puts the kind in front, as in "Validation error: ..."; tests that compare
    // error().message() see the bare text.
    return r ? std::string() : format_app_error(r.error());
}

}  // namespace qv::test
