// The Social Security number and the direct-deposit routing and account
// numbers: taken out of an incoming employee, cleaned and checked, sealed with
// the company's field encryption and stored with their last four digits.
// They are never logged and never read back out of the database here.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app_error.hpp"
#include "models/payroll/employee.hpp"

namespace qv::db {
class Database;
}
namespace qv::crypto {
class SessionKey;
}

namespace qv::payroll {

// Moves `ssn`, `bank_routing_number` and `bank_account_number` out of the
// record (absent afterwards, also on failure) and keeps their ASCII digits; a
// value with no digit is absent. Refusals, without a kind prefix: a value
// holding anything but digits, spaces and dashes ("SSN can hold only digits
// (spaces and dashes between them are fine).", "A bank routing number ...",
// "A bank account number ..."), "SSN must be 9 digits and cannot begin with
// 9, 000, or 666.", "A bank routing number must be 9 digits.", a routing
// number failing the ABA check digit: "{digits} isn't a valid routing number
// — check it against your bank's ACH details.", then "A bank account number
// is at most 17 digits."
std::expected<models::SensitiveEmployeeFields, std::string> take_sensitive_fields(models::Employee& e);

// The values as they are to be stored; absent where nothing was sent.
struct SealedEmployeeFields {
    std::optional<std::string> ssn;  // sealed
    std::optional<std::string> ssn_last_four;
    std::optional<std::string> bank_routing_number;  // sealed
    std::optional<std::string> bank_account_number;  // sealed
    std::optional<std::string> bank_account_last_four;  // only for an account of 4 digits or more

    bool any() const { return ssn || bank_routing_number || bank_account_number; }
};

// Refuses, before anything is sealed or written, when at least one value is
// present, the company's encryption is on and no password is held: the
// validation error naming the encryption key for Social Security and bank
// account numbers.
Status require_identifier_key(db::Database& db, const crypto::SessionKey& key,
                              const models::SensitiveEmployeeFields& fields);

// Seals every present value (encrypt_field). Writes nothing; a refusal or a
// sealing failure is returned and nothing may be stored.
Result<SealedEmployeeFields> seal_sensitive_fields(db::Database& db, const crypto::SessionKey& key,
                                                   const models::SensitiveEmployeeFields& fields);

// The two UPDATEs of the sealed values (a value not sent keeps the stored
// one). Joins the caller's transaction; opens none.
Status write_sealed_employee_fields(db::Database& db, std::int64_t employee_id, const SealedEmployeeFields& sealed);

// Seals, then writes both updates in one transaction: on failure nothing of
// the three values changed. The failure as its display text.
std::expected<void, std::string> store_employee_sensitive_fields(db::Database& db,
                                                                 const models::SensitiveEmployeeFields& fields,
                                                                 const crypto::SessionKey& key,
                                                                 std::int64_t employee_id);
inline std::expected<void, std::string> store_employee_identifiers(db::Database& db,
                                                                   const models::SensitiveEmployeeFields& fields,
                                                                   const crypto::SessionKey& key,
                                                                   std::int64_t employee_id) {
    return store_employee_sensitive_fields(db, fields, key, employee_id);
}
inline std::expected<models::SensitiveEmployeeFields, std::string> normalize_employee_identifiers(models::Employee& e) {
    return take_sensitive_fields(e);
}

// Sets the three bank columns to NULL (`updated_at` now); no row: success.
Status clear_employee_bank_fields(db::Database& db, std::int64_t employee_id);

// The validation message of require_identifier_key.
extern const char* const kIdentifierKeyLockedText;

}  // namespace qv::payroll
