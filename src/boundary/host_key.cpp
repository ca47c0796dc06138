/*
 * Decides whether a request may go on with the session's data key, judging by the encryption
 * setting, by a query over stored values, or by one stored value.
 */
#include "boundary/host_key.hpp"

#include "db/connection.hpp"
#include "services/crypto/credential_slot.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/sealed_value.hpp"
#include "services/crypto/session_key.hpp"

namespace qv::boundary {

std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> require_host_data_key(db::Database& db,
                                                                                       std::string_view what) {
    auto key = crypto::session_data_key();
    // With encryption off an empty key is returned as success, so a caller must not take a
    // returned key as proof that it holds a password.
    if (crypto::load_encryption_settings(db).encryption_enabled && !key->has_value()) {
        return std::unexpected(host_locked_error(what));
    }
    return key;
}

std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> require_readable_sealed_values(
    db::Database& db, std::string_view sealed_query, std::string_view what) {
    auto key = crypto::session_data_key();
    // A key that holds the password skips both the connection lock and the query.
    if (key->has_value()) return key;
    auto g = db::lock_connection(db);
    auto sealed = g->query_row(sealed_query, [](const db::Stmt& st) { return st.get_int64(0); });
    if (!sealed) return std::unexpected(boundary_error_from_app_error(AppError::from_sqlite(sealed.error())));
    if (*sealed != 0) return std::unexpected(host_locked_error(what));
    return key;
}

std::expected<std::unique_ptr<crypto::SessionKey>, BoundaryError> require_readable_secret(
    const std::optional<std::string>& stored, std::string_view what) {
    auto key = crypto::session_data_key();
    // An absent value passes as well, since there is nothing to unseal.
    if (stored && crypto::has_sealed_prefix(*stored) && !key->has_value()) return std::unexpected(host_locked_error(what));
    return key;
}

}  // namespace qv::boundary
