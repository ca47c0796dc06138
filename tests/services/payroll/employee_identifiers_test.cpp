/*
 * Tests how an employee's SSN, bank routing number and bank account number are cleaned, checked,
 * encrypted and stored, by running the create, update and clear calls against a test company
 * database. Typed numbers go in on an Employee; the tests then read the columns back by SQL and
 * decrypt them with the key the service was given. That key is shared state: SetUp turns
 * encryption on and unlocks it, and a test that needs it locked clears it after creating any
 * employee whose numbers must be stored encrypted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "models/payroll/employee.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/payroll/employee_identifiers.hpp"
#include "services/payroll/payroll_service.hpp"
#include "services/payroll/payroll_company.hpp"

namespace {

using qv::models::Employee;

class EmployeeIdentifiers : public qv::test::PayrollCompanyTest {
protected:
    void SetUp() override {
        turn_encryption_on();
        key.set("correct horse");
    }
    // EXPECT is used because a gtest ASSERT can't be used in a function that returns a value. A
    // failed create is reported here and comes back as id 0, so the calling test runs on.
    std::int64_t create(Employee e) {
        auto r = qv::payroll::create_employee_with_identifiers(db(), key, std::move(e));
        EXPECT_TRUE(r) << (r ? "" : r.error());
        return r && r->id ? *r->id : 0;
    }
    std::string open(const std::string& sql) {
        return qv::crypto::decrypt_field(db(), key, text(sql).value_or(""));
    }
};

// A null number is left off the employee, so a row can test one field alone. Set at least one of
// the two, because the failure label falls back from ssn to routing.
struct IdentifierCase {
    const char* ssn;
    const char* routing;
    const char* expected_error;  // "" when accepted
};

TEST_F(EmployeeIdentifiers, CleansChecksAndSealsTheThreeNumbers) {
    // Separators go before the digits are counted: "123 45 678" leaves 8 digits and is refused,
    // while "021 000 021" leaves 9 and is accepted.
    const IdentifierCase cases[] = {
        {"123-45-6789", nullptr, ""},
        {"912-34-5678", nullptr, "SSN must be 9 digits and cannot begin with 9, 000, or 666."},
        {"000-12-3456", nullptr, "SSN must be 9 digits and cannot begin with 9, 000, or 666."},
        {"666-12-3456", nullptr, "SSN must be 9 digits and cannot begin with 9, 000, or 666."},
        {"12345678", nullptr, "SSN must be 9 digits and cannot begin with 9, 000, or 666."},
        {"1234567890", nullptr, "SSN must be 9 digits and cannot begin with 9, 000, or 666."},
        {"123 45 678", nullptr, "SSN must be 9 digits and cannot begin with 9, 000, or 666."},
        {nullptr, "021 000 021", ""},
        {nullptr, "02100002", "A bank routing number must be 9 digits."},
        {"9", "1", "SSN must be 9 digits and cannot begin with 9, 000, or 666."},  // SSN text only
    };
    for (const IdentifierCase& c : cases) {
        Employee e = employee();
        if (c.ssn) e.ssn = c.ssn;
        if (c.routing) e.bank_routing_number = c.routing;
        // Counted afresh for each case, because the accepted rows add employees as the loop runs.
        const std::int64_t before = scalar("SELECT COUNT(*) FROM employees");
        auto r = qv::payroll::create_employee_with_identifiers(db(), key, e);
        // Looks at the first character: the terminating zero of "" means the case should be
        // accepted.
        if (*c.expected_error) {
            ASSERT_FALSE(r) << (c.ssn ? c.ssn : c.routing);
            EXPECT_EQ(r.error(), c.expected_error);
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM employees"), before);
            continue;
        }
        ASSERT_TRUE(r) << r.error();
        const std::string id = std::to_string(*r->id);
        if (c.ssn) {
            // The expected digits here and for routing are fixed, so a new accepted row must clean
            // to 123456789 or 021000021, or these checks need a column of their own.
            EXPECT_TRUE(text("SELECT ssn_encrypted FROM employees WHERE id = " + id)->starts_with("ENC:"));
            EXPECT_EQ(open("SELECT ssn_encrypted FROM employees WHERE id = " + id), "123456789");
            EXPECT_EQ(r->ssn_last_four, "6789");
        }
        if (c.routing) {
            EXPECT_EQ(open("SELECT bank_routing_number FROM employees WHERE id = " + id), "021000021");
        }
        // The returned employee carries no full number, though it does carry the SSN's last four.
        EXPECT_FALSE(r->ssn);
        EXPECT_FALSE(r->bank_routing_number);
        EXPECT_FALSE(r->bank_account_number);
    }
}

// A field left unset keeps its stored column. The updates below send one usable number at a time
// and check that the others stay.
TEST_F(EmployeeIdentifiers, UpdatesKeepWhatIsNotSent) {
    Employee e = employee();
    e.ssn = "123-45-6789";
    e.bank_routing_number = "021000021";
    e.bank_account_number = "000123456789";
    const std::int64_t id = create(e);
    const std::string where = " FROM employees WHERE id = " + std::to_string(id);
    EXPECT_EQ(text("SELECT bank_account_last_four" + where), "6789");
    const std::optional<std::string> sealed_ssn = text("SELECT ssn_encrypted" + where);

    // A blank SSN holds no digit: absent, the stored SSN stays; only a routing
    // number sent.
    Employee change = employee();
    change.id = id;
    change.ssn_last_four = "6789";
    change.ssn = " - ";
    change.bank_routing_number = "011000015";
    auto r = qv::payroll::update_employee_with_identifiers(db(), key, change);
    ASSERT_TRUE(r) << r.error();
    // Compares the stored text itself, a stricter test than decrypting to the same digits.
    EXPECT_EQ(text("SELECT ssn_encrypted" + where), sealed_ssn);
    EXPECT_EQ(open("SELECT bank_routing_number" + where), "011000015");
    EXPECT_EQ(open("SELECT bank_account_number" + where), "000123456789");
    EXPECT_EQ(text("SELECT bank_account_last_four" + where), "6789");

    // An account of three digits is stored; its last four stay as they were.
    change.bank_routing_number.reset();
    change.bank_account_number = "987";
    ASSERT_TRUE(qv::payroll::update_employee_with_identifiers(db(), key, change));
    EXPECT_EQ(open("SELECT bank_account_number" + where), "987");
    EXPECT_EQ(text("SELECT bank_account_last_four" + where), "6789");

    // Since an absent number means "keep", an update can't empty the bank columns by leaving them
    // out; this separate call sets them to NULL and takes no key.
    ASSERT_TRUE(qv::payroll::clear_employee_bank_fields(db(), id));
    EXPECT_EQ(text("SELECT bank_account_last_four" + where), std::nullopt);
    EXPECT_EQ(text("SELECT bank_routing_number" + where), std::nullopt);
}

TEST_F(EmployeeIdentifiers, LockedKeyRefusesBeforeAnythingIsWritten) {
    Employee e = employee();
    e.ssn = "123-45-6789";
    const std::int64_t id = create(e);
    const std::string where = " FROM employees WHERE id = " + std::to_string(id);
    const std::optional<std::string> stored = text("SELECT ssn_encrypted" + where);
    // Joins both columns into one value, so a change to either one shows in a single comparison.
    const std::optional<std::string> updated = text("SELECT updated_at || row_version" + where);
    // Must come after create(), which needs the unlocked key to store the first SSN.
    key.clear();

    Employee again = employee("Grace", "Hopper");
    again.bank_account_number = "12345678";
    auto created = qv::payroll::create_employee_with_identifiers(db(), key, again);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error(),
              "Validation error: The encryption key for Social Security and bank account numbers isn't unlocked, "
              "so they can't be stored. Enter the encryption password (Settings \u2192 Encryption), then save again.");
    // The one row is the employee made before the key was cleared; the refused one left nothing.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employees"), 1);

    Employee change = employee("Changed");
    change.id = id;
    change.ssn = "223-45-6789";
    EXPECT_FALSE(qv::payroll::update_employee_with_identifiers(db(), key, change));
    // The name was sent together with the SSN, so the old name shows that the whole update was
    // refused, not just the number.
    EXPECT_EQ(text("SELECT first_name" + where), "Ada");
    EXPECT_EQ(text("SELECT ssn_encrypted" + where), stored);
    EXPECT_EQ(text("SELECT updated_at || row_version" + where), updated);

    // Without any of the three values a change goes on.
    change.ssn.reset();
    // The key is still locked here; it matters only when a number has to be stored.
    EXPECT_TRUE(qv::payroll::update_employee_with_identifiers(db(), key, change));
    EXPECT_EQ(text("SELECT first_name" + where), "Changed");
}

TEST_F(EmployeeIdentifiers, AFailingSealedUpdateLeavesNoEmployee) {
    // The trigger fires on an update of the column, not on an insert, so the failure comes after
    // the employee row is in. ABORT undoes just the failing statement; the earlier insert goes
    // away only if the surrounding work is rolled back.
    company.exec(
        "CREATE TRIGGER fail_ssn BEFORE UPDATE OF ssn_encrypted ON employees BEGIN "
        "SELECT RAISE(ABORT, 'injected failure'); END");
    Employee e = employee();
    e.ssn = "123-45-6789";
    // A starting balance makes the create write a ledger row too; without it the empty pto_ledger
    // check would prove nothing.
    e.pto_balance = 40;
    e.pay_lines = {{std::nullopt, std::nullopt}};
    auto r = qv::payroll::create_employee_with_identifiers(db(), key, e);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("injected failure"), std::string::npos);
    EXPECT_EQ(r.error().find("123"), std::string::npos);  // the number is never in a message
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM employees"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pto_ledger"), 0);
}

TEST_F(EmployeeIdentifiers, EncryptionOffStoresTheDigits) {
    // With the setting off, the create succeeds on a cleared key and the SSN is stored as bare
    // digits, still stripped of its hyphens.
    company.exec("UPDATE encryption_settings SET encryption_enabled = 0 WHERE id = 1");
    key.clear();
    Employee e = employee();
    e.ssn = "123-45-6789";
    const std::int64_t id = create(e);
    EXPECT_EQ(text("SELECT ssn_encrypted FROM employees WHERE id = " + std::to_string(id)), "123456789");
}

}  // namespace
