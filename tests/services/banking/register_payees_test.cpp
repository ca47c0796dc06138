// The payee helpers read through their indexes: the list stops at 1000 names,
// newest first, one per payee ignoring case; the last entry for a payee or a
// vendor is the newer of the two, never a voided one.
#include <gtest/gtest.h>

#include <string>

#include "models/banking/bank_register.hpp"
#include "services/banking/check_void.hpp"
#include "services/banking/register_view.hpp"
#include "support/register_books.hpp"

using namespace qv;
using qv::test::RegisterBooks;
using qv::test::refusal_text;

TEST(RegisterPayees, ListStopsAtAThousandNewestFirstOncePerPayee) {
    RegisterBooks b;
    // 1005 payees "P0001".."P1005", one entry a day in that order; then the
    // oldest payee written again, newest of all, in small letters; a blank payee.
    b.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1005) INSERT INTO "
           "journal_entries (entry_number, entry_date, description, is_posted, source_type, source_id) SELECT "
           "'PY-' || i, date('2020-01-01', '+' || i || ' days'), 'Check', 1, 'bank_register', " +
           std::to_string(b.bank_a) + " FROM n");
    b.exec("INSERT INTO bank_register_details (journal_entry_id, bank_account_id, entry_type, payee) SELECT id, " +
           std::to_string(b.bank_a) + ", 'check', printf('P%04d', CAST(substr(entry_number, 4) AS INTEGER)) FROM "
           "journal_entries WHERE entry_number LIKE 'PY-%'");
    b.exec("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted, source_type) VALUES "
           "('PY-AGAIN', '2030-01-01', 'Check', 1, 'bank_register'), ('PY-BLANK', '2030-02-01', 'Check', 1, "
           "'bank_register')");
    b.exec("INSERT INTO bank_register_details (journal_entry_id, bank_account_id, entry_type, payee) SELECT id, " +
           std::to_string(b.bank_a) + ", 'check', CASE entry_number WHEN 'PY-AGAIN' THEN 'p0001' ELSE '   ' END "
           "FROM journal_entries WHERE entry_number IN ('PY-AGAIN', 'PY-BLANK')");

    auto payees = banking::list_register_payees(b.db());
    ASSERT_TRUE(payees) << refusal_text(payees);
    ASSERT_EQ(payees->size(), 1000u);
    EXPECT_EQ(payees->at(0), "p0001");  // the newest use, in its own form
    EXPECT_EQ(payees->at(1), "P1005");
    EXPECT_EQ(payees->at(999), "P0007");  // P0002..P0006 fall past the thousandth
    for (const auto& p : *payees) EXPECT_NE(p, "P0001") << "one name per payee";
}

TEST(RegisterPayees, LastEntryIsTheNewerOfPayeeAndVendorNeverAVoidedOne) {
    RegisterBooks b;
    const auto acme = b.vendor("Acme");
    auto by_name = b.entry("check", 40.0, b.rent, "2024-03-01");
    by_name.payee = "Corner Store";
    const auto older = b.create(by_name);
    auto by_vendor = b.entry("withdrawal", 55.0, b.wages, "2024-03-05");
    by_vendor.vendor_id = acme;
    by_vendor.payee = "Someone Else";
    const auto newer = b.create(by_vendor);

    auto both = banking::find_last_register_entry_for_payee(b.db(), std::string(" corner STORE "), acme);
    ASSERT_TRUE(both) << refusal_text(both);
    ASSERT_TRUE(*both);
    EXPECT_EQ((*both)->journal_entry_id, newer);

    auto name_only = banking::find_last_register_entry_for_payee(b.db(), std::string("CORNER STORE"), std::nullopt);
    ASSERT_TRUE(name_only && *name_only);
    EXPECT_EQ((*name_only)->journal_entry_id, older);

    models::VoidCheck v{"register", newer, "2024-03-06", std::nullopt};
    ASSERT_TRUE(banking::apply_check_void(b.db(), v));
    auto after_void = banking::find_last_register_entry_for_payee(b.db(), std::string("Corner Store"), acme);
    ASSERT_TRUE(after_void && *after_void);
    EXPECT_EQ((*after_void)->journal_entry_id, older);
    auto vendor_only = banking::find_last_register_entry_for_payee(b.db(), std::nullopt, acme);
    ASSERT_TRUE(vendor_only);
    EXPECT_FALSE(*vendor_only) << "the vendor's only entry is voided";
}
