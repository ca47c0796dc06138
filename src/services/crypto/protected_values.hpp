// The stored values that are sealed while the company's encryption is on:
// every column that encrypt_field writes and decrypt_field reads. Turning
// encryption on, off or changing its password rewrites exactly these columns,
// so a column that starts to be sealed must be added here, or its values
// become unreadable after the next password change.
#pragma once

#include <array>
#include <string_view>

namespace qv::crypto {

struct ProtectedColumn {
    std::string_view table;   // every one has an integer `id` key
    std::string_view column;  // text; NULL and the empty text are never sealed
};

inline constexpr std::array<ProtectedColumn, 9> kProtectedColumns{{
    {"email_settings", "smtp_password"},
    {"payment_settings", "stripe_secret_key"},
    {"payment_settings", "stripe_webhook_secret"},
    {"simplefin_connection", "access_url"},
    {"qbwc_connections", "password"},
    {"employees", "ssn_encrypted"},
    {"employees", "bank_routing_number"},
    {"employees", "bank_account_number"},
    {"direct_deposit_settings", "offset_account"},
}};

}  // namespace qv::crypto
