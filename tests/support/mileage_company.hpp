// A company for the mileage tests: the built-in chart with a checking bank
// account, vehicles, customers, projects and trips made in one line each, and
// the commands one call away through the real dispatch.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "lib/app_state.hpp"
#include "support/banking_company.hpp"
#include "support/dispatch_call.hpp"

namespace qv::test {

// One trip as stored; the defaults make an approved trip worth 7.00.
struct TripRow {
    std::string date = "2026-03-02";
    double distance = 10.0;
    // Stored as given, not worked out from the distance. trip() writes a fixed rate of 0.7, so the
    // defaults agree (10.0 x 0.7 = 7.0), but a test that sets distance to 20.0 must also set 14.0
    // here to keep the row consistent.
    double amount = 7.0;
    std::string status = "approved";
    std::string from = "Office";
    std::string to = "Client HQ";
    std::optional<std::string> purpose = std::nullopt;
    std::optional<std::int64_t> vehicle_id = std::nullopt;
    std::optional<std::int64_t> customer_id = std::nullopt;
    std::optional<std::int64_t> project_id = std::nullopt;
    std::optional<std::int64_t> expense_account_id = std::nullopt;
    std::int64_t is_billable = 0;
};

// The helpers insert straight into the company's tables, while ok() and refused() go through
// dispatch on a state sharing the same database, so a command sees what the helpers stored. The
// checks are EXPECT ones: a failed step is recorded and the test runs on.
class MileageCompanyTest : public ::testing::Test {
protected:
    BankingCompany co;
    lib::AppState state;
    std::int64_t checking_ledger = 0;
    std::int64_t checking = 0;  // bank account over 1010

    void SetUp() override {
        state.database = co.shared();
        // The ledger account is looked up first because the bank account is opened over its id.
        checking_ledger = co.account("1010");
        checking = co.bank("Checking", checking_ledger);
    }
    db::Database& db() { return co.db(); }

    std::int64_t vehicle(const std::string& name, std::optional<std::string> model = std::nullopt,
                         std::optional<std::string> plate = std::nullopt,
                         std::optional<std::string> description = std::nullopt, int is_active = 1) {
        auto g = db::lock_connection(db());
        auto r = g->execute(
            "INSERT INTO vehicles (name, model, license_plate, description, is_active) VALUES (?1, ?2, ?3, ?4, ?5)",
            name, model, plate, description, is_active);
        EXPECT_TRUE(r) << (r ? "" : r.error().message);
        // Read while the guard is still held, so no other insert made under the lock can come
        // between. After a failed insert this is not the id of a new vehicle but whatever the
        // connection inserted last.
        return g->last_insert_rowid();
    }
    // The company has no default: a customer known only by a person's name passes std::nullopt
    // first, then the names.
    std::int64_t customer(std::optional<std::string> company, std::optional<std::string> first = std::nullopt,
                          std::optional<std::string> last = std::nullopt) {
        auto g = db::lock_connection(db());
        auto r = g->execute("INSERT INTO customers (company_name, first_name, last_name) VALUES (?1, ?2, ?3)",
                            company, first, last);
        EXPECT_TRUE(r) << (r ? "" : r.error().message);
        return g->last_insert_rowid();
    }
    std::int64_t project(const std::string& name) {
        auto g = db::lock_connection(db());
        auto r = g->execute("INSERT INTO projects (name) VALUES (?1)", name);
        EXPECT_TRUE(r) << (r ? "" : r.error().message);
        return g->last_insert_rowid();
    }
    // Writes the row without going through a command, so a test can start from any status or
    // amount the table itself accepts.
    std::int64_t trip(const TripRow& t = {}) {
        auto g = db::lock_connection(db());
        auto r = g->execute(
            "INSERT INTO mileage_entries (entry_date, starting_location, ending_location, distance, purpose, "
            "vehicle_id, customer_id, project_id, expense_account_id, rate_per_mile, total_amount, status, "
            "is_billable) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0.7, ?10, ?11, ?12)",
            t.date, t.from, t.to, t.distance, t.purpose, t.vehicle_id, t.customer_id, t.project_id,
            t.expense_account_id, t.amount, t.status, t.is_billable);
        EXPECT_TRUE(r) << (r ? "" : r.error().message);
        return g->last_insert_rowid();
    }
    // The column is pasted into the query, so an expression such as COALESCE(purpose, '-') works
    // as well as a plain name.
    std::string trip_text(std::int64_t id, const std::string& column) {
        return co.scalar_text("SELECT " + column + " FROM mileage_entries WHERE id = " + std::to_string(id));
    }
    // Takes a whole query, such as SELECT COUNT(*) FROM vehicles, not just a table name.
    std::int64_t count(const std::string& sql) { return co.scalar_int(sql); }

    // The reply body of a command that must succeed / must be refused.
    std::string ok(std::string_view name, std::string_view args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    std::string refused(std::string_view name, std::string_view args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_FALSE(r.ok) << name << " succeeded: " << r.body;
        return r.body;
    }
    // The audit rows as "table id action old new" joined by " | " ("-" for NULL).
    std::string audit_rows() {
        // A || chain is NULL as soon as one part is, and group_concat skips NULLs, so without the
        // inner COALESCEs a row with no old values would vanish from the text. The outer one turns
        // the NULL of an empty log into ''.
        return co.scalar_text(
            "SELECT COALESCE(group_concat(table_name || ' ' || record_id || ' ' || action || ' ' || "
            "COALESCE(old_values, '-') || ' ' || COALESCE(new_values, '-'), ' | '), '') FROM "
            "(SELECT * FROM audit_log ORDER BY id)");
    }
};

}  // namespace qv::test
