#include "services/banking/register_totals.hpp"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/connection.hpp"
#include "db/read_connection.hpp"
#include "repositories/banking/register_window.hpp"
#include "services/banking/bank_accounts.hpp"
#include "services/banking/register_key_pages.hpp"
#include "services/banking/register_keys_builder.hpp"
#include "services/banking/register_keys_refresh.hpp"
#include "services/banking/register_query.hpp"
#include "services/banking/register_rows.hpp"
#include "util/money.hpp"

namespace qv::banking {

namespace {

// The entries another entry reverses (the voided ones): few, read once
// through their own index.
Result<std::unordered_set<std::int64_t>> reversed_entries(db::Connection& conn) {
    auto st = conn.prepare("SELECT reverses_entry_id FROM journal_entries WHERE reverses_entry_id IS NOT NULL");
    if (!st) return fail(AppError::from_sqlite(st.error()));
    std::unordered_set<std::int64_t> out;
    for (;;) {
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return out;
        out.insert(st->get_int64(0));
    }
}

// The totals of the journal lines `line_ids`, each looked up by its id: a
// register row's payment is its credit and its deposit its debit.
Result<models::RegisterTotals> sum_lines(db::Connection& conn, const std::vector<std::int64_t>& line_ids) {
    auto voided = reversed_entries(conn);
    if (!voided) return fail(voided.error());
    auto st = conn.prepare("SELECT debit_amount, credit_amount, journal_entry_id FROM journal_entry_lines WHERE id = ?1");
    if (!st) return fail(AppError::from_sqlite(st.error()));
    models::RegisterTotals out;
    out.lines = static_cast<std::int64_t>(line_ids.size());
    RegisterRunning deposits, payments;
    for (const auto id : line_ids) {
        st->reset();
        if (auto b = st->bind(1, id); !b) return fail(AppError::from_sqlite(b.error()));
        auto has = st->step();
        if (!has) return fail(AppError::from_sqlite(has.error()));
        if (!*has) return fail(AppError::database("register line " + std::to_string(id) + " vanished"));
        if (voided->contains(st->get_int64(2))) continue;
        deposits.add(st->get_double(0));
        payments.add(st->get_double(1));
    }
    out.deposit_cents = to_cents(deposits.rounded());
    out.payment_cents = to_cents(payments.rounded());
    return out;
}

// The kept keys as a read on the company's reading connection found them:
// held whole (register_keys_through_as_kept's answer, kRegisterKeptWhole).
struct KeysAsKept {
    std::optional<std::int64_t> through;
};

// register_totals under the caller's lock, the kept keys brought up to
// date first; or with `as_kept`, on the reading connection inside its read
// transaction, the keys read as they are.
Result<models::RegisterTotals> totals_of(db::Connection& conn, std::int64_t bank_account_id, std::int64_t ledger,
                                         const models::RegisterQuery& query, const KeysAsKept* as_kept) {
    // The register itself, in its own order: the ledger's kept totals of the
    // account, less its voided entries' lines.
    models::RegisterQuery newest_first = query;
    newest_first.dir = "desc";
    if (register_query_is_plain(newest_first)) {
        auto sums = repo::register_line_sums(conn, ledger);
        if (!sums) return fail(AppError::from_sqlite(sums.error()));
        if (*sums)
            return models::RegisterTotals{
                (*sums)->lines, to_cents(RegisterRunning{(*sums)->credit_cents, (*sums)->credit_rest}.rounded()),
                to_cents(RegisterRunning{(*sums)->debit_cents, (*sums)->debit_rest}.rounded())};
    }
    auto keyed = as_kept ? register_totals_from_keys_through(conn, ledger, query, as_kept->through)
                         : register_totals_from_keys(conn, ledger, query);
    if (!keyed) return fail(keyed.error());
    if (*keyed) return **keyed;
    auto ids = register_matching_line_ids(conn, bank_account_id, ledger, query);
    if (!ids) return fail(ids.error());
    return sum_lines(conn, *ids);
}

// `read` of the account's ledger account, the query checked and the
// account found first: for a query the kept keys answer, on the company's
// reading connection in one read transaction while the account is kept
// whole and its keys need no bringing up to date (as the register's pages
// read them); else under the lock, its lines kept first.
template <class T, class F>
Result<T> read_checked(db::Database& db, std::int64_t bank_account_id, const models::RegisterQuery& query, F read) {
    if (auto ok = check_register_query(query); !ok) return fail(ok.error());
    if (register_keys_answer(query) && db::reading_connection_open(db)) {
        std::optional<std::int64_t> building;  // the account read, while some account is held in steps
        Result<std::optional<T>> as_kept = std::optional<T>{};
        {
            auto reading = db::lock_for_reading(db);
            if (reading.on_reader()) {
                db::Connection& conn = reading.conn();
                as_kept = db::with_transaction(conn, [&]() -> Result<std::optional<T>> {
                    auto ledger = bank_ledger_account_id(conn, bank_account_id);
                    if (!ledger) return fail(ledger.error());
                    const KeysAsKept kept{register_keys_through_as_kept(conn, *ledger)};
                    if (kept.through != kRegisterKeptWhole) return std::optional<T>{};
                    if (register_keys_building(conn)) building = *ledger;
                    auto out = read(conn, *ledger, &kept);
                    if (!out) return fail(out.error());
                    return std::optional<T>(std::move(*out));
                });
            }
        }
        if (!as_kept) return fail(as_kept.error());
        if (*as_kept) {
            if (building) hold_register_keys_in_background(db, building);
            return std::move(**as_kept);
        }
    }
    auto ledger = bank_ledger_account_id(db, bank_account_id);
    if (!ledger) return fail(ledger.error());
    // As the register's pages: the account's lines kept first.
    if (register_keys_answer(query)) (void)keep_register_lines(db, *ledger);
    auto g = db::lock_connection(db);
    Result<T> out = read(g.conn(), *ledger, nullptr);
    hold_register_keys_for(db, g.conn(), query, *ledger);  // as the register's pages do
    return out;
}

}  // namespace

Result<models::RegisterTotals> register_totals(db::Database& db, std::int64_t bank_account_id,
                                               const models::RegisterQuery& query) {
    return read_checked<models::RegisterTotals>(
        db, bank_account_id, query, [&](db::Connection& conn, std::int64_t ledger, const KeysAsKept* as_kept) {
            return totals_of(conn, bank_account_id, ledger, query, as_kept);
    });
}

Result<models::RegisterCountLine> register_count_line(db::Database& db, std::int64_t bank_account_id,
                                                      const models::RegisterQuery& query) {
    return read_checked<models::RegisterCountLine>(
        db, bank_account_id, query,
        [&](db::Connection& conn, std::int64_t ledger, const KeysAsKept* as_kept) -> Result<models::RegisterCountLine> {
            auto totals = totals_of(conn, bank_account_id, ledger, query, as_kept);
            if (!totals) return fail(totals.error());
            auto entries = repo::register_line_count(conn, ledger);
            if (!entries) return fail(AppError::from_sqlite(entries.error()));
            return models::register_count_line_of(*totals, *entries);
        });
}

}  // namespace qv::banking
