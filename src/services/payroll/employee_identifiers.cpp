/*
 * Carries Social Security and bank numbers from an incoming employee record to their columns.
 * take_sensitive_fields empties them out of the record and returns checked digits;
 * store_employee_sensitive_fields then confirms the key, seals the values in memory and writes
 * them in one transaction. The last four digits are cut from the plain digits before those are out
 * of reach and stored beside the sealed value. A value that is absent at the start stays absent
 * all the way and leaves its column as it was, so removing bank details has a function of its own.
 */
#include "services/payroll/employee_identifiers.hpp"

#include <utility>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/session_key.hpp"
#include "services/payroll_tax/direct_deposit_settings.hpp"
#include "util/field_checks.hpp"

namespace qv::payroll {

// A const pointer at namespace scope is local to its source file by default; the extern
// declaration in the included header is what lets other code link to it.
const char* const kIdentifierKeyLockedText =
    "The encryption key for Social Security and bank account numbers isn't unlocked, so they can't be stored. "
    "Enter the encryption password (Settings \u2192 Encryption), then save again.";

namespace {

// A bank account number has at most this many digits (the ACH entry field).
constexpr std::size_t kAccountMaxDigits = 17;

// The ASCII digits of a taken value (wiped afterwards); none when it had
// none; the refusal of digits_of_number when it holds anything but digits,
// spaces and dashes.
std::expected<std::optional<std::string>, std::string> identifier_digits_of(std::optional<std::string> value,
                                                                            std::string_view label) {
    if (!value) return std::optional<std::string>{};
    auto digits = digits_of_number(*value, label);
    // Wiped before the result is looked at, so the raw text is cleared for refused input as well
    // as accepted input.
    crypto::wipe(*value);
    // Takes the bare message, without the kind prefix, and adds the full stop.
    if (!digits) return std::unexpected(digits.error().message() + ".");
    // Input of only spaces and dashes, such as "- -", counts as not sent and not as an error.
    if (digits->empty()) return std::optional<std::string>{};
    return std::optional<std::string>(std::move(*digits));
}

// The length rule also protects seal_sensitive_fields, which cuts four characters from position 5
// and needs all nine digits.
bool valid_ssn(const std::string& d) {
    return d.size() == 9 && d[0] != '9' && !d.starts_with("000") && !d.starts_with("666");
}

Result<std::optional<std::string>> seal_optional_identifier(db::Database& db, const crypto::SessionKey& key,
                                                 const std::optional<std::string>& plain) {
    // Absent stays absent instead of becoming a sealed empty text, which the write would take for
    // a new value.
    if (!plain) return std::optional<std::string>{};
    auto sealed = crypto::encrypt_field(db, key, *plain);
    if (!sealed) return fail(sealed.error());
    return std::optional<std::string>(std::move(*sealed));
}

}  // namespace

std::expected<models::SensitiveEmployeeFields, std::string> take_sensitive_fields(models::Employee& e) {
    // All three are taken before any result is tested, so a refused SSN still leaves no bank
    // number behind in the record.
    auto ssn = identifier_digits_of(std::exchange(e.ssn, std::nullopt), "SSN");
    auto routing = identifier_digits_of(std::exchange(e.bank_routing_number, std::nullopt), "A bank routing number");
    auto account = identifier_digits_of(std::exchange(e.bank_account_number, std::nullopt), "A bank account number");
    // Reports the first failure in the order SSN, routing, account. Past this loop all three
    // results hold a value, which the dereferences below need.
    for (auto* taken : {&ssn, &routing, &account})
        if (!*taken) return std::unexpected(std::move(taken->error()));
    models::SensitiveEmployeeFields f;
    f.ssn = std::move(*ssn);
    f.bank_routing_number = std::move(*routing);
    f.bank_account_number = std::move(*account);
    if (f.ssn && !valid_ssn(*f.ssn))
        return std::unexpected("SSN must be 9 digits and cannot begin with 9, 000, or 666.");
    if (f.bank_routing_number && f.bank_routing_number->size() != 9)
        return std::unexpected("A bank routing number must be 9 digits.");
    // The length test above comes first, so the check digit is only computed over nine digits.
    if (f.bank_routing_number && !payroll_tax::is_valid_routing_number(*f.bank_routing_number))
        return std::unexpected(*f.bank_routing_number +
                               " isn't a valid routing number \u2014 check it against your bank's ACH details.");
    // 17 digits pass and 18 are refused; there is no lower limit here.
    if (f.bank_account_number && f.bank_account_number->size() > kAccountMaxDigits)
        return std::unexpected("A bank account number is at most 17 digits.");
    return f;
}

Status require_identifier_key(db::Database& db, const crypto::SessionKey& key,
                              const models::SensitiveEmployeeFields& fields) {
    // With nothing to store, or with a key held, the settings are not read at all.
    if (!fields.any() || key.has_value()) return {};
    // With encryption off no key is required, so the save goes on.
    if (!crypto::load_encryption_settings(db).is_on()) return {};
    return fail(AppError::validation(kIdentifierKeyLockedText));
}

Result<SealedEmployeeFields> seal_sensitive_fields(db::Database& db, const crypto::SessionKey& key,
                                                   const models::SensitiveEmployeeFields& fields) {
    SealedEmployeeFields out;
    auto ssn = seal_optional_identifier(db, key, fields.ssn);
    if (!ssn) return fail(ssn.error());
    out.ssn = std::move(*ssn);
    // Positions 5 to 8 of the nine digits: "123456789" gives "6789".
    if (fields.ssn) out.ssn_last_four = fields.ssn->substr(5, 4);
    auto routing = seal_optional_identifier(db, key, fields.bank_routing_number);
    if (!routing) return fail(routing.error());
    out.bank_routing_number = std::move(*routing);
    auto account = seal_optional_identifier(db, key, fields.bank_account_number);
    if (!account) return fail(account.error());
    out.bank_account_number = std::move(*account);
    // The size test keeps the subtraction from wrapping below zero, which would make substr throw.
    // For "0012345" the start is 7 - 4 = 3, giving "2345".
    if (fields.bank_account_number && fields.bank_account_number->size() >= 4)
        out.bank_account_last_four = fields.bank_account_number->substr(fields.bank_account_number->size() - 4);
    return out;
}

Status write_sealed_employee_fields(db::Database& db, std::int64_t employee_id, const SealedEmployeeFields& s) {
    auto guard = db::lock_connection(db);
    if (s.ssn) {
        auto r = guard->execute(
            "UPDATE employees SET ssn_encrypted = ?1, ssn_last_four = ?2, updated_at = datetime('now') WHERE id = ?3",
            s.ssn, s.ssn_last_four, employee_id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
    }
    // One statement covers both bank numbers, and COALESCE keeps a column whose parameter is NULL.
    // If only a routing number was sent, ?2 and ?3 are NULL and the stored account and its last
    // four digits stay.
    if (s.bank_routing_number || s.bank_account_number) {
        auto r = guard->execute(
            "UPDATE employees SET bank_routing_number = COALESCE(?1, bank_routing_number), "
            "bank_account_number = COALESCE(?2, bank_account_number), "
            "bank_account_last_four = COALESCE(?3, bank_account_last_four), updated_at = datetime('now') "
            "WHERE id = ?4",
            s.bank_routing_number, s.bank_account_number, s.bank_account_last_four, employee_id);
        if (!r) return fail(AppError::from_sqlite(r.error()));
    }
    return {};
}

std::expected<void, std::string> store_employee_sensitive_fields(db::Database& db,
                                                                 const models::SensitiveEmployeeFields& fields,
                                                                 const crypto::SessionKey& key,
                                                                 std::int64_t employee_id) {
    // The key check and the sealing both finish before the transaction opens, so a failure in
    // either leaves nothing to roll back.
    if (auto k = require_identifier_key(db, key, fields); !k) return std::unexpected(format_app_error(k.error()));
    auto sealed = seal_sensitive_fields(db, key, fields);
    if (!sealed) return std::unexpected(format_app_error(sealed.error()));
    auto done = db::with_transaction(db, [&]() { return write_sealed_employee_fields(db, employee_id, *sealed); });
    if (!done) return std::unexpected(format_app_error(done.error()));
    return {};
}

Status clear_employee_bank_fields(db::Database& db, std::int64_t employee_id) {
    auto guard = db::lock_connection(db);
    // Needed because the sealed write can't blank a column: it reads an absent value as "keep".
    // The SSN columns are not touched.
    return rows::written(guard->execute(
        "UPDATE employees SET bank_routing_number = NULL, bank_account_number = NULL, bank_account_last_four = NULL, "
        "updated_at = datetime('now') WHERE id = ?1",
        employee_id));
}

}  // namespace qv::payroll
