/*
 * Brings bridge transactions into the bank register and lists the bridge's accounts beside their
 * mappings. Both paths open the stored access URL first, then fetch without holding the database
 * lock. The sync picks its mappings before the request, writes each account in a transaction of
 * its own under one lock, and runs the bank rules once that lock is released. Problems with a
 * single line are collected in the result, while a database error during the lookups or savepoints
 * ends the sync with an error.
 */
#include "services/banking/simplefin_sync.hpp"

#include <chrono>

#include "db/connection.hpp"
#include "repositories/rows/collect.hpp"
#include "services/banking/bank_rules.hpp"
#include "services/banking/simplefin_client.hpp"
#include "services/banking/simplefin_store.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/sealed_value.hpp"
#include "util/uuid.hpp"

namespace qv::banking {

namespace {

constexpr std::int64_t kSimplefinWindowSeconds = 7776000;  // 90 days

// The opened access URL of a connected company, or the refusal.
std::expected<std::string, std::string> simplefin_open_access(db::Database& db, const crypto::SessionKey& key) {
    auto conn = load_simplefin_connection(db);
    if (!conn) return std::unexpected(format_app_error(conn.error()));
    // Both tests fit the state disconnect_simplefin leaves behind: is_active 0 and an empty URL.
    if (!conn->is_active || conn->access_url.empty())
        return std::unexpected(std::string("SimpleFIN is not connected. Please set up your connection first."));
    std::string url = crypto::decrypt_field(db, key, conn->access_url);
    // A value that still carries the sealed prefix after decrypt_field was not opened; without
    // this test the sealed text would be used as the address of the request.
    if (crypto::has_sealed_prefix(url)) return std::unexpected(std::string(kSimplefinSealedText));
    return url;
}

// The writes of one bridge account, on the held lock inside its transaction.
Status simplefin_store_account(db::Connection& c, const models::SimplefinAccount& account,
                               const models::SimplefinAccountMapping& mapping, models::SimplefinSyncResult& out) {
    const std::string batch = new_uuid_v4();
    const std::int64_t bank_id = mapping.bank_account_id;
    for (const auto& t : *account.transactions) {
        // Pending lines are not counted as skipped; a later sync takes them once the bridge no
        // longer marks them pending.
        if (t.pending.value_or(false)) continue;
        // The bridge id is compared within one bank account only, so the same id under another
        // account is no duplicate. An id that comes twice in one reply is caught too, since the
        // first insert is already visible on this connection.
        auto seen = c.query_optional("SELECT 1 FROM bank_transactions WHERE bank_account_id = ?1 AND transaction_id = ?2",
                                     [](db::Stmt& s) { return s.get_int64(0); }, bank_id, t.id);
        if (!seen) return fail(AppError::from_sqlite(seen.error()));
        if (*seen) {
            ++out.transactions_skipped;
            continue;
        }
        const auto amount = simplefin_decimal(t.amount);
        // Tested before the savepoint opens, so this continue leaves none behind.
        if (!amount) {
            out.errors.push_back("Failed to import transaction " + t.id + ": the amount \"" + t.amount +
                                 "\" is not a number");
            continue;
        }
        const auto posted = simplefin_utc_date(t.posted);
        std::optional<std::string> when = t.transacted_at ? simplefin_utc_date(*t.transacted_at) : std::nullopt;
        // The transaction's own date goes first, then the posting date, then an empty text. A
        // transacted_at of 1700000000 gives "2023-11-14"; one outside the years 0..9999 gives none
        // and falls back to the posting date.
        const std::string txn_date = when ? *when : posted.value_or("");
        // One savepoint per line, so a failed insert undoes that line alone and the account's
        // other lines stay in the transaction.
        if (auto sp = c.exec_batch("SAVEPOINT qv_simplefin_row"); !sp) return fail(AppError::from_sqlite(sp.error()));
        // ?5 fills both description and original_description. The sign picks the type: -12.50 is
        // stored as DEBIT, 12.50 and 0 as CREDIT.
        auto ins = c.execute(
            "INSERT INTO bank_transactions (bank_account_id, transaction_id, transaction_date, post_date, description, "
            "original_description, amount, transaction_type, memo, payee, reconciliation_status, import_batch_id) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7, ?8, ?9, 'unreconciled', ?10)",
            bank_id, t.id, txn_date, posted, t.description, *amount, *amount < 0 ? "DEBIT" : "CREDIT", t.memo,
            t.payee, batch);
        if (!ins) {
            (void)c.exec_batch("ROLLBACK TO qv_simplefin_row");
            // The database's own text is no sentence for a bookkeeper.
            out.errors.push_back("Failed to import transaction " + t.id + ": the line could not be stored");
        } else {
            ++out.transactions_imported;
        }
        // Needed after a failure as well: ROLLBACK TO undoes the line but leaves the savepoint
        // open.
        if (auto rel = c.exec_batch("RELEASE qv_simplefin_row"); !rel) return fail(AppError::from_sqlite(rel.error()));
    }
    // The stamps are a convenience: their failures do not undo the import.
    if (const auto balance = simplefin_decimal(account.balance))
        (void)c.execute("UPDATE bank_accounts SET current_balance = ?1, last_synced_at = datetime('now'), "
                        "updated_at = datetime('now') WHERE id = ?2",
                        *balance, bank_id);
    else
        (void)c.execute("UPDATE bank_accounts SET last_synced_at = datetime('now'), updated_at = datetime('now') "
                        "WHERE id = ?1",
                        bank_id);
    if (mapping.id)
        (void)c.execute(
            "UPDATE simplefin_account_mappings SET last_synced_at = datetime('now'), updated_at = datetime('now') "
            "WHERE id = ?1",
            *mapping.id);
    // Counts the account even when each of its lines was skipped or refused.
    ++out.accounts_synced;
    return {};
}

}  // namespace

std::expected<models::SimplefinSyncResult, std::string> simplefin_sync_accounts(
    db::Database& db, const crypto::SessionKey& key, std::optional<std::int64_t> bank_account_id) {
    auto url = simplefin_open_access(db, key);
    if (!url) return std::unexpected(url.error());
    auto all = list_simplefin_mappings(db);
    if (!all) return std::unexpected(format_app_error(all.error()));
    std::vector<models::SimplefinAccountMapping> kept;
    // Entries are moved out of the list, so only `kept` may be used from here on.
    for (auto& m : *all)
        if (m.is_active && (!bank_account_id || m.bank_account_id == *bank_account_id)) kept.push_back(std::move(m));
    if (kept.empty())
        return std::unexpected(std::string(
            bank_account_id ? "This bank account is not linked to a SimpleFIN account."
                            : "No account mappings configured. Please map your SimpleFIN accounts to local bank "
                              "accounts first."));

    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Only a start is sent, no end: at 1700000000 the request asks from 1692224000 on.
    auto set = simplefin_fetch_accounts(now - kSimplefinWindowSeconds, std::nullopt, *url);
    if (!set) return std::unexpected(set.error());

    models::SimplefinSyncResult out;
    {
        // One hold for the write phase: a second sync waits and then finds
        // these rows in its duplicate tests.
        auto guard = db::lock_connection(db);
        for (const auto& account : set->accounts) {
            // Points into `kept`, which must not grow or be reordered while the accounts are
            // written.
            const models::SimplefinAccountMapping* mapping = nullptr;
            for (const auto& m : kept)
                if (m.simplefin_account_id == account.id) {
                    mapping = &m;
                    break;
                }
            // An account without a transaction list gets no stamp and no count, and the store step
            // may therefore dereference the list. An empty list does pass and is stamped.
            if (!mapping || !account.transactions) continue;
            models::SimplefinSyncResult part;
            auto stored = db::with_transaction(
                db, [&](db::Connection& c) { return simplefin_store_account(c, account, *mapping, part); });
            // Accounts written before the failing one stay committed; the next sync finds their
            // lines and counts them as skipped.
            if (!stored) return std::unexpected(format_app_error(stored.error()));
            out.accounts_synced += part.accounts_synced;
            out.transactions_imported += part.transactions_imported;
            out.transactions_skipped += part.transactions_skipped;
            for (auto& e : part.errors) out.errors.push_back(std::move(e));
        }
        (void)guard->execute(
            "UPDATE simplefin_connection SET last_synced_at = datetime('now'), updated_at = datetime('now') WHERE id = 1");
    }

    // Goes by mapping, so a bank account gets its rules pass even if the bridge sent nothing for
    // it.
    for (const auto& m : kept) {
        auto pass = apply_bank_rules_to_transactions(db, m.bank_account_id);
        if (!pass) {
            // The assignment replaces failures gathered from earlier passes, while their
            // categorized and suggested counts stay.
            out.rules.failed = {"Bank rules stopped: " + format_app_error(pass.error())};
            break;
        }
        out.rules.categorized += pass->categorized;
        out.rules.suggested += pass->suggested;
        for (auto& f : pass->failed) out.rules.failed.push_back(std::move(f));
    }
    return out;
}

std::expected<std::vector<models::SimplefinAccountRow>, std::string> list_simplefin_accounts(
    db::Database& db, const crypto::SessionKey& key) {
    auto url = simplefin_open_access(db, key);
    if (!url) return std::unexpected(url.error());
    auto set = simplefin_fetch_accounts(std::nullopt, std::nullopt, *url);
    if (!set) return std::unexpected(set.error());
    // Read after the request, so the rows show the links as they stand once the bridge has
    // answered.
    auto mappings = list_simplefin_mappings(db);
    if (!mappings) return std::unexpected(format_app_error(mappings.error()));
    std::vector<models::SimplefinAccountRow> out;
    out.reserve(set->accounts.size());
    for (const auto& a : set->accounts) {
        models::SimplefinAccountRow row;
        row.id = a.id;
        row.name = a.name;
        row.org_name = a.org.name;
        row.currency = a.currency;
        // An unreadable balance is shown as 0.0 here, whereas the sync leaves the stored balance
        // alone.
        row.balance = simplefin_decimal(a.balance).value_or(0.0);
        row.balance_date = simplefin_utc_date(a.balance_date).value_or("");
        for (const auto& m : *mappings)
            if (m.simplefin_account_id == a.id) {
                row.is_mapped = true;
                row.mapped_bank_account_id = m.bank_account_id;
                row.mapped_bank_account_name = m.bank_account_name;
                break;
            }
        out.push_back(std::move(row));
    }
    return out;
}

std::expected<models::SimplefinConnection, std::string> shown_simplefin_connection(db::Database& db) {
    auto conn = load_simplefin_connection(db);
    if (!conn) return std::unexpected(format_app_error(conn.error()));
    // Tests only whether something is stored and never opens it, which is why no key is asked for;
    // "configured" does not mean the URL can be opened.
    conn->access_url = conn->access_url.empty() ? "" : "configured";
    return std::move(*conn);
}

}  // namespace qv::banking
