/*
 * Checks that editing a journal entry from the bank register stores the entry, its lines and its
 * register details together, and that a refused or failed edit leaves what was stored unchanged.
 * The edit tests post a deposit, load it back, change the copy and hand it with a register entry
 * to apply_register_entry_edit. Two helpers flatten the stored rows into text, so a whole entry
 * can be compared before and after. The remaining tests save a details row by itself and read a
 * register entry from JSON.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/banking/bank_register.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/banking/register_details.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using qv::test::entry;
using qv::test::LedgerCompany;
using qv::test::line;

namespace {

class RegisterEdit : public ::testing::Test {
protected:
    // Must stay the first member: members are initialised in declaration order, and the account
    // lookups below already query the company.
    LedgerCompany co;
    std::int64_t cash = co.account("1010");
    std::int64_t sales = co.account("4000");
    // These stay 0 until SetUp has inserted the rows they refer to.
    std::int64_t bank = 0, vendor = 0, cls = 0, loc = 0;

    void SetUp() override {
        co.exec("INSERT INTO bank_accounts (name, ledger_account_id) VALUES ('Checking', " + std::to_string(cash) +
                ");"
                "INSERT INTO vendors (company_name) VALUES ('Acme Supply');"
                "INSERT INTO classes (name) VALUES ('Programs');"
                "INSERT INTO locations (name) VALUES ('North');");
        // MAX(id) picks the row added last, so the ids hold even where a table already had rows.
        bank = co.scalar_int("SELECT MAX(id) FROM bank_accounts");
        vendor = co.scalar_int("SELECT MAX(id) FROM vendors");
        cls = co.scalar_int("SELECT MAX(id) FROM classes");
        loc = co.scalar_int("SELECT MAX(id) FROM locations");
    }

    // A deposit of 100.00 written in the register, with its details row.
    std::int64_t post_deposit(const std::string& date) {
        auto e = entry("R-1", date, {line(cash, 100, 0, 1), line(sales, 0, 100, 2)});
        e.description = "Deposit";
        e.source_type = "bank_register";
        e.source_id = bank;
        auto id = ledger::post_journal_entry(co.db(), e);
        EXPECT_TRUE(id) << id.error().message();
        // ASSERT macros need a function returning void, so a failed post is recorded by the EXPECT
        // above and 0 is returned before the result is dereferenced.
        if (!id) return 0;
        EXPECT_TRUE(repo::save_register_details(co.db(), *id, reg()));
        return *id;
    }
    // The register entry that matches post_deposit. Its date is fixed: tests that post in January
    // still pass this March date, and the closed-period message below names the journal entry's
    // own date, Jan 15.
    models::BankRegisterEntry reg() const {
        models::BankRegisterEntry r;
        r.bank_account_id = bank;
        r.entry_type = "deposit";
        r.date = "2025-03-10";
        r.amount = 100;
        r.category_account_id = sales;
        return r;
    }
    // A failed load is recorded and an empty entry returned, so the caller never dereferences an
    // error.
    models::JournalEntry stored(std::int64_t id) {
        auto e = ledger::load_journal_entry(co.db(), id);
        EXPECT_TRUE(e) << e.error().message();
        return e ? *e : models::JournalEntry{};
    }
    // The entry's memo, amounts, classes, locations and payee as one text.
    std::string state(std::int64_t id) {
        const auto n = std::to_string(id);
        // The inner query sorts by line_order before group_concat joins the lines, which keeps the
        // text stable between reads. A null payee, class or location shows as "-". An untouched
        // deposit reads "Deposit|-|0|100.0/0.0/-/-;0.0/100.0/-/-".
        return co.scalar_text("SELECT je.description || '|' || COALESCE(je.vendor_id, '-') || '|' || "
                              "COALESCE(je.is_adjusting, '-') || '|' || "
                              "(SELECT group_concat(l.debit_amount || '/' || l.credit_amount || '/' || "
                              "COALESCE(l.class_id, '-') || '/' || COALESCE(l.location_id, '-'), ';') "
                              "FROM (SELECT * FROM journal_entry_lines WHERE journal_entry_id = je.id "
                              "ORDER BY line_order) l) FROM journal_entries je WHERE je.id = " +
                              n);
    }
    // COALESCE is needed on each nullable column, since one null operand would make the whole
    // concatenation null. The "<null>" marker also keeps a missing value apart from an empty text.
    std::string details(std::int64_t id) {
        return co.scalar_text(
            "SELECT entry_type || '|' || COALESCE(payee, '<null>') || '|' || COALESCE(payee_address, '<null>') || '|' "
            "|| COALESCE(check_number, '<null>') || '|' || COALESCE(memo, '<null>') || '|' || to_print || '|' || "
            "COALESCE(printed_at, '<null>') FROM bank_register_details WHERE journal_entry_id = " +
            std::to_string(id));
    }
};

TEST_F(RegisterEdit, AmountsClassLocationAndPayeeAreStoredTogether) {
    const auto id = post_deposit("2025-03-10");
    auto wanted = stored(id);
    wanted.description = "Deposit, corrected";
    // Both sides change to 120, so debits still equal credits.
    wanted.lines[0].debit_amount = 120;
    wanted.lines[1].credit_amount = 120;
    wanted.lines[1].class_id = cls;
    wanted.lines[1].location_id = loc;
    auto r = reg();
    r.amount = 120;
    r.vendor_id = vendor;
    r.payee = "Acme Supply";

    auto done = ledger::apply_register_entry_edit(co.db(), wanted, id, r);
    ASSERT_TRUE(done) << done.error().message();
    const auto c = std::to_string(cls), l = std::to_string(loc);
    EXPECT_EQ(state(id), "Deposit, corrected|" + std::to_string(vendor) + "|0|120.0/0.0/-/-;0.0/120.0/" + c + "/" + l);
    // The link to the bank account, set when the deposit was posted, must survive the edit.
    EXPECT_EQ(co.scalar_int("SELECT source_id FROM journal_entries WHERE id = " + std::to_string(id)), bank);
    EXPECT_EQ(details(id), "deposit|Acme Supply|<null>|<null>|<null>|0|<null>");
    // The edit replaces the old amount in the balance: 120, neither the former 100 nor 220 from
    // counting both.
    EXPECT_DOUBLE_EQ(co.balance(cash), 120.0);

    // Same posting, only the class and location move: the register saves them
    // on the lines that kept their id.
    wanted = stored(id);
    // One value is cleared and another set on the other line, so both directions are covered while
    // the amounts stay equal.
    wanted.lines[1].class_id = std::nullopt;
    wanted.lines[0].location_id = loc;
    done = ledger::apply_register_entry_edit(co.db(), wanted, id, r);
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(state(id), "Deposit, corrected|" + std::to_string(vendor) + "|0|120.0/0.0/-/" + l + ";0.0/120.0/-/" + l);
}

TEST_F(RegisterEdit, AFailedLaterStepLeavesTheEntryAsItWas) {
    const auto id = post_deposit("2025-03-10");
    const auto before = state(id);
    const auto details_before = details(id);
    // Nothing in the entry itself is wrong: 150 balances 150 and the class exists. The refusal
    // comes from the register entry's bank account, so the entry's changes have to be undone along
    // with it.
    auto wanted = stored(id);
    wanted.description = "Changed";
    wanted.lines[0].debit_amount = 150;
    wanted.lines[1].credit_amount = 150;
    wanted.lines[1].class_id = cls;
    auto r = reg();
    r.vendor_id = vendor;
    r.bank_account_id = bank + 999;  // the details row's bank account does not exist

    auto done = ledger::apply_register_entry_edit(co.db(), wanted, id, r);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message(), kMissingReferenceText);
    EXPECT_EQ(state(id), before);
    EXPECT_EQ(details(id), details_before);
    EXPECT_EQ(co.scalar_int("SELECT source_id FROM journal_entries WHERE id = " + std::to_string(id)), bank);
    EXPECT_DOUBLE_EQ(co.balance(cash), 100.0);
}

TEST_F(RegisterEdit, ClassChangeInTheClosedPeriodIsRefusedAndNothingStays) {
    const auto id = post_deposit("2025-01-15");
    // The close comes after posting because the deposit is itself dated inside the period being
    // closed.
    co.close_through("2025-01-31");
    const auto before = state(id);
    auto wanted = stored(id);
    // The memo change travels with the class change, and the comparison of states at the end shows
    // that it is dropped as well.
    wanted.description = "Memo only would pass";
    wanted.lines[1].class_id = cls;

    auto done = ledger::apply_register_entry_edit(co.db(), wanted, id, reg());
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().kind(), AppError::Kind::Validation);
    EXPECT_EQ(done.error().message(),
              "The books are closed through Jan 31, 2025, so changing the class or location of an entry dated "
              "Jan 15, 2025 is not allowed. The closed period must keep the figures that were reported and filed. "
              "Post a correcting entry in the current open period instead (or reopen the period first, if that is "
              "genuinely what you intend).");
    EXPECT_EQ(state(id), before);
}

// The request differs from the stored entry only in is_adjusting. The edit succeeds although the
// period is closed, and the stored mark stays 0: the flag is dropped, not refused.
TEST_F(RegisterEdit, FlippingTheAdjustingMarkIsIgnoredEvenInTheClosedPeriod) {
    const auto id = post_deposit("2025-01-15");
    co.close_through("2025-01-31");
    auto wanted = stored(id);
    wanted.is_adjusting = true;
    auto done = ledger::apply_register_entry_edit(co.db(), wanted, id, reg());
    ASSERT_TRUE(done) << done.error().message();
    EXPECT_EQ(co.scalar_int("SELECT is_adjusting FROM journal_entries WHERE id = " + std::to_string(id)), 0);
}

TEST_F(RegisterEdit, DetailsRowIsInsertedThenUpdatedKeepingThePrintTime) {
    const auto id = post_deposit("2025-03-10");
    // Removing the row that post_deposit wrote makes the first save below an insert and the second
    // an update.
    co.exec("DELETE FROM bank_register_details");
    auto r = reg();
    r.entry_type = "check";
    // Blanks around the payee and the reference are trimmed before storing, and the reference ends
    // up in check_number.
    r.payee = "  Acme Supply ";
    r.payee_address = "1 Main St";
    r.reference = " 1001 ";
    r.memo = "rent";
    r.to_print = true;
    ASSERT_TRUE(repo::save_register_details(co.db(), id, r));
    EXPECT_EQ(details(id), "check|Acme Supply|1 Main St|1001|rent|1|<null>");

    // Written directly as a value the next save must leave alone, although that save also turns
    // to_print off.
    co.exec("UPDATE bank_register_details SET printed_at = '2025-03-11 09:00:00'");
    r.entry_type = "withdrawal";  // only a check is queued for printing
    // A payee of blanks only is stored as null, the same as the address that is reset below.
    r.payee = "   ";
    r.payee_address.reset();
    r.memo = "rent, March";
    ASSERT_TRUE(repo::save_register_details(co.db(), id, r));
    EXPECT_EQ(details(id), "withdrawal|<null>|<null>|1001|rent, March|0|2025-03-11 09:00:00");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bank_register_details"), 1);
}

// A key given as null (payee) and a key left out (to_print) both read as not set, while a missing
// date is an error.
TEST(BankRegisterEntryJson, ReadsDefaultsAndRefusesAMissingRequiredKey) {
    auto e = json::read_text<models::BankRegisterEntry>(
        R"({"bank_account_id":3,"entry_type":"check","date":"2025-03-10","amount":12.5,"payee":null,)"
        R"("splits":[{"account_id":7,"amount":12.5}]})");
    ASSERT_TRUE(e) << e.error().message();
    EXPECT_EQ(e->bank_account_id, 3);
    EXPECT_FALSE(e->payee);
    EXPECT_FALSE(e->to_print);
    ASSERT_EQ(e->splits.size(), 1u);
    EXPECT_EQ(e->splits[0].account_id, 7);

    auto missing = json::read_text<models::BankRegisterEntry>(R"({"bank_account_id":3,"entry_type":"check","amount":1})");
    ASSERT_FALSE(missing);
    // Only the start of the message is compared, so the text after the field name may vary.
    EXPECT_TRUE(missing.error().message().starts_with("missing field `date`")) << missing.error().message();
}

}  // namespace
