/*
 * Loads and saves the payment settings so that callers only ever get masked secrets back. A save
 * first works out what each sent secret means, sealing new text, and then opens a transaction that
 * checks the payout account, fills in the kept secrets, writes the row and reads it again. Both
 * the load and the save pass their result through mask_payment_secrets.
 */
#include "services/settings/payment_settings.hpp"

#include <optional>
#include <string>

#include "db/connection.hpp"
#include "repositories/settings/payment_settings_rows.hpp"
#include "services/crypto/encrypted_values.hpp"

namespace qv::settings {

namespace {

// An empty secret becomes null, so the mask in a reply always stands for a stored value.
void payment_mask_one(std::optional<std::string>& secret) {
    if (secret && !secret->empty()) secret = std::string(kSecretMask);
    else secret.reset();
}

// What a secret field of a save means, before the stored row is read.
struct PaymentSecretChange {
    bool keep = false;                  // the mask came back: leave the column alone
    std::optional<std::string> stored;  // otherwise the value to store (none: NULL)
};

Result<PaymentSecretChange> payment_secret_change(db::Database& db, const crypto::SessionKey& key,
                                                  const std::optional<std::string>& sent) {
    PaymentSecretChange c;
    // Nothing sent leaves keep false and stored empty, which writes NULL and so clears the secret.
    if (!sent) return c;
    // Compared with the whole mask byte for byte; the mask with a character added or removed is
    // sealed as a new secret.
    if (*sent == kSecretMask) {
        c.keep = true;
        return c;
    }
    auto sealed = crypto::encrypt_field(db, key, *sent);
    if (!sealed) return fail(sealed.error());
    c.stored = std::move(*sealed);
    return c;
}

}  // namespace

models::PaymentSettings mask_payment_secrets(models::PaymentSettings settings) {
    payment_mask_one(settings.stripe_secret_key);
    payment_mask_one(settings.stripe_webhook_secret);
    return settings;
}

Result<models::PaymentSettings> load_masked_payment_settings(db::Database& db) {
    auto s = repo::load_payment_settings(db);
    if (!s) return s;
    return mask_payment_secrets(std::move(*s));
}

Result<models::PaymentSettings> save_payment_settings(db::Database& db, const crypto::SessionKey& key,
                                                      models::PaymentSettings settings) {
    // Sealing may derive the key (tens of milliseconds): done before the lock.
    auto secret = payment_secret_change(db, key, settings.stripe_secret_key);
    // Both secrets are settled before the transaction starts, so a failed sealing leaves the row
    // as it was.
    if (!secret) return fail(secret.error());
    auto webhook = payment_secret_change(db, key, settings.stripe_webhook_secret);
    if (!webhook) return fail(webhook.error());
    auto saved = db::with_transaction(db, [&](db::Connection& c) -> Result<models::PaymentSettings> {
        if (settings.stripe_payout_account_id) {
            auto bank = c.query_optional("SELECT 1 FROM bank_accounts WHERE id = ?1",
                                         [](db::Stmt& s) { return s.get_int64(0); }, *settings.stripe_payout_account_id);
            if (!bank) return fail(AppError::from_sqlite(bank.error()));
            // Two layers: the outer result tells whether the query ran, the inner optional whether
            // a row was found.
            if (!*bank)
                return fail(AppError::not_found("Bank account " + std::to_string(*settings.stripe_payout_account_id) +
                                                " not found"));
        }
        // Read inside the same transaction as the update, so a kept secret is the one in the row
        // at that moment.
        auto stored = repo::load_payment_settings(c);
        if (!stored) return stored;
        // A kept secret is copied as it is stored, without being opened or sealed again. The
        // update writes the whole record, so without this the mask itself would be stored.
        settings.stripe_secret_key = secret->keep ? stored->stripe_secret_key : secret->stored;
        settings.stripe_webhook_secret = webhook->keep ? stored->stripe_webhook_secret : webhook->stored;
        if (auto w = repo::update_payment_settings_row(c, settings); !w) return fail(w.error());
        return repo::load_payment_settings(c);
    });
    if (!saved) return saved;
    return mask_payment_secrets(std::move(*saved));
}

}  // namespace qv::settings
