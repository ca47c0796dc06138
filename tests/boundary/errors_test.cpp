/*
 * Pins down the errors a remote client receives: a code, a sentence and optional details. Service
 * errors go through one mapping and row version refusals through another, while fixed refusals
 * come from small builder functions; all of them end as a BoundaryError. The first two tests are
 * tables of cases that need no database. The last one opens a company, because a row version
 * refusal has to come from a real row.
 */
#include "boundary/errors.hpp"

#include <gtest/gtest.h>

#include "app_error.hpp"
#include "boundary/messages.hpp"
#include "json/json.hpp"
#include "services/ledger/row_version.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

// Codes are coarser than the service's own kinds: database, io, json, storage and damaged file
// errors all arrive as "internal", so the message is what tells them apart.
TEST(RemoteErrors, ServiceErrorsMapToTheirCodeWithTheFullDisplayText) {
    struct Case {
        AppError error;
        const char* code;
        const char* message;
    };
    // Database and io errors gain a prefix, so "disk I/O error" becomes "Database error: disk I/O
    // error". The other kinds keep their text unchanged, even where they share the code
    // "internal".
    const Case cases[] = {
        {AppError::validation("Name is required"), "validation", "Name is required"},
        {AppError::not_found("Account 9 not found"), "not_found", "Account 9 not found"},
        {AppError::business_rule("Period is closed"), "business_rule", "Period is closed"},
        {AppError::database("disk I/O error"), "internal", "Database error: disk I/O error"},
        {AppError::io("No such file (os error 2)"), "internal", "IO error: No such file (os error 2)"},
        {AppError::json("missing field `x`"), "internal", "missing field `x`"},
        // A disk fault is sent as its sentence alone, like the plain-message kind.
        {AppError::storage("The disk that holds your books is full. Nothing of this change was saved; free some space "
                           "and try again."),
         "internal",
         "The disk that holds your books is full. Nothing of this change was saved; free some space and try again."},
        // A message that is already display text keeps its words once.
        {AppError::validation("Account number cannot be empty"), "validation",
         "Account number cannot be empty"},
        {AppError::not_found("Bill 4 not found"), "not_found", "Bill 4 not found"},
        {AppError::validation("in a validation"), "validation", "in a validation"},
    };
    // The message is printed with a code mismatch to show which row of the table failed.
    for (const Case& c : cases) {
        const BoundaryError e = boundary_error_from_app_error(c.error);
        EXPECT_EQ(e.code, c.code) << c.message;
        EXPECT_EQ(e.message, c.message);
        // Details must be unset here, which is not the same as being set to a JSON null.
        EXPECT_FALSE(e.details);
    }
    // Kept out of the table because its text is a shared constant: the same kDamagedFileText goes
    // in and must come out with nothing added.
    const BoundaryError damaged = boundary_error_from_app_error(AppError::damaged_file(kDamagedFileText));
    EXPECT_EQ(damaged.code, "internal");
    EXPECT_EQ(damaged.message, kDamagedFileText);
}

// Compares the complete JSON text, so the order of the keys and whether details appears are fixed
// along with the wording.
TEST(RemoteErrors, FixedSentencesAndDetails) {
    struct Case {
        BoundaryError error;
        const char* wire;
    };
    // Details take three forms on the wire: left out for most errors, an object when there is a
    // holder to name, and an explicit null for a lost lease. For still_editing the caller passes
    // the names with their verb, "Sam and Lee are", because the sentence goes on with "still
    // editing"; the plain names travel separately in holders.
    const Case cases[] = {
        {unknown_command_error("List_customers"),
         R"({"code":"unknown_command","message":"'List_customers' is not a command this host understands."})"},
        {invalid_request_error("EOF while parsing a value at line 1 column 0"),
         R"({"code":"invalid_request","message":"That was not a request this host can read: EOF while parsing a value at line 1 column 0"})"},
        {no_access_error("payroll"), R"({"code":"not_permitted","message":"You don't have access to payroll."})"},
        {read_only_error("purchasing"),
         R"({"code":"not_permitted","message":"You can look at purchasing, but not change it."})"},
        {admin_only_error(), R"({"code":"not_permitted","message":"Only an administrator can do that."})"},
        {record_busy_error("Sam"),
         R"({"code":"record_busy","message":"Sam is editing this record.","details":{"holder":"Sam"}})"},
        {maintenance_gate_error("Sam"),
         R"({"code":"maintenance","message":"The books are closed for maintenance by Sam — you can look, but changes must wait until it reopens.","details":{"holder":"Sam"}})"},
        {still_editing_error("Sam and Lee are", {"Sam", "Lee"}),
         R"({"code":"still_editing","message":"Sam and Lee are still editing — ask them to finish, or close with force.","details":{"holders":["Sam","Lee"]}})"},
        {lease_lost_error(),
         R"({"code":"lease_lost","message":"Your edit hold expired while this machine was away. Re-open the record before continuing.","details":null})"},
        {timeout_error("SimpleFIN"),
         R"({"code":"timeout","message":"SimpleFIN didn't answer in time. Try again, or from the host machine."})"},
        {host_locked_error("Stripe key"),
         R"({"code":"host_locked","message":"The host machine is locked, so the Stripe key it keeps can't be read. Unlock Quorvane on the host machine, then try again."})"},
        {device_revoked_error(),
         R"({"code":"device_revoked","message":"This machine's access to the host has been revoked. Ask an administrator to pair it again."})"},
        {invalid_args_error("missing field `filter`"), R"({"code":"invalid_args","message":"missing field `filter`"})"},
    };
    for (const Case& c : cases) EXPECT_EQ(json::write(c.error), c.wire);
}

// Covers the two ways a version check fails: the row exists at another version, or there is no
// such row. They need different codes, since a stale record can be read again and a missing one
// can't.
TEST(RemoteErrors, RowVersionRefusalsKeepTheirCodeAndDetails) {
    test::RemoteHarness company;
    company.exec("INSERT INTO classes (name) VALUES ('Programs')");
    // The test counts on the class having id 1 and starting at row_version 0, as the expected
    // details below spell out.
    const std::int64_t id = 1;
    // The caller claims version 99 while the row is at 0, so the check refuses.
    auto stale = ledger::check_row_version(company.db(), "classes", id, 99);
    ASSERT_FALSE(stale);
    const BoundaryError e = boundary_error_from_row_version(stale.error());
    EXPECT_EQ(e.code, "stale");
    EXPECT_EQ(e.message, sentences::kStale);
    ASSERT_TRUE(e.details);
    // The details carry the row's current version, 0, and not the 99 that was sent, so a client
    // can see where the record now stands.
    EXPECT_EQ(json::write(*e.details), R"({"id":)" + std::to_string(id) + R"(,"row_version":0,"table":"classes"})");

    // Id 101 matches no row, so the version passed with it makes no difference.
    auto gone = ledger::check_row_version(company.db(), "classes", id + 100, 1);
    ASSERT_FALSE(gone);
    const BoundaryError missing = boundary_error_from_row_version(gone.error());
    EXPECT_EQ(missing.code, "not_found");
    ASSERT_TRUE(missing.details);
    // Details are set but hold a JSON null, unlike the service errors in the first test, where
    // they are unset.
    EXPECT_TRUE(missing.details->is_null());
}

}  // namespace
}  // namespace qv::boundary
