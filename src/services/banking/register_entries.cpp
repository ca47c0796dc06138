// Posting, editing and reading back register entries.
#include "services/banking/register_entries.hpp"

#include <cmath>
#include <string>

#include "db/connection.hpp"
#include "models/banking/bank_register.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/banking/register_details.hpp"
#include "services/banking/register_entry_checks.hpp"
#include "models/banking/register_description.hpp"
#include "services/ledger/journal_edit.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/period_guard.hpp"
#include "services/ledger/posting.hpp"
#include "util/money.hpp"

namespace qv::banking {

namespace {

// Must match the separator that build_category_lines puts between a description and a split's
// memo. load_register_entry cuts the memo off after it, and with different bytes the prefix would
// not be found and split memos would read back empty.
constexpr std::string_view kEntryDash = " \xE2\x80\x94 ";  // " — "

// The details row as stored.
struct StoredRegisterDetails {
    std::int64_t bank_account_id = 0;
    std::string entry_type;
    std::optional<std::string> payee, payee_address, check_number, memo;
    bool to_print = false;
    std::optional<std::string> printed_at;
};

// Gives an empty optional when the entry has no details row, which is not an error:
// load_register_entry then falls back to the journal entry's description.
Result<std::optional<StoredRegisterDetails>> read_register_details(db::Connection& conn, std::int64_t entry_id) {
    auto r = conn.query_optional(
        "SELECT bank_account_id, entry_type, payee, payee_address, check_number, memo, to_print, printed_at "
        "FROM bank_register_details WHERE journal_entry_id = ?1",
        [](db::Stmt& st) {
            StoredRegisterDetails d;
            // The column numbers follow the order of the SELECT list above, so the two must be
            // changed together.
            d.bank_account_id = st.get_int64(0);
            d.entry_type = st.get_text(1);
            d.payee = st.get_optional_text(2);
            d.payee_address = st.get_optional_text(3);
            d.check_number = st.get_optional_text(4);
            d.memo = st.get_optional_text(5);
            d.to_print = st.get_int64(6) != 0;
            d.printed_at = st.get_optional_text(7);
            return d;
        },
        entry_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

}  // namespace

Result<std::int64_t> create_register_entry(db::Database& db, const models::BankRegisterEntry& entry) {
    auto saved = db::with_transaction(db, [&]() -> Result<std::int64_t> {
        // Runs ahead of building and posting, so that a missing vendor, class or split account is
        // refused by name before anything is written.
        if (auto r = check_register_entry_rows(db, entry); !r) return fail(r.error());
        auto built = build_register_journal_entry(db, entry);
        if (!built) return fail(built.error());
        // A new entry has no id yet, so 0 is passed to leave no existing check out of the
        // duplicate search. It follows the build because it lets an unknown bank account pass,
        // which the build has by then refused.
        if (auto r = check_register_check(db, entry, 0); !r) return fail(r.error());
        auto id = ledger::post_new_journal_entry(db, *built, ledger::PostOptions{"BR-"});
        if (!id) return id;
        // The payee and details need the id that posting gives, so they come after it. A failure
        // in either returns an error from the transaction, so no entry is left without them.
        if (auto p = ledger::set_entry_payee(db, *id, entry); !p) return fail(p.error());
        if (auto d = repo::save_register_details(db, *id, entry); !d) return fail(d.error());
        return *id;
    });
    // The outcome, good or bad, is handed on together with the entry's date once the transaction
    // has ended.
    return ledger::closed_period_first(db, entry.date, "bank_register", std::move(saved));
}

Status update_register_entry(db::Database& db, std::int64_t journal_entry_id, const models::BankRegisterEntry& entry) {
    // One transaction from the load to the rewrite, so a void committed by
    // another thread in between cannot be written over.
    auto saved = db::with_transaction(db, [&](db::Connection& conn) -> Status {
        auto stored = ledger::load_journal_entry(db, journal_entry_id);
        if (!stored) return fail(stored.error());
        // An entry without a source type is compared as empty text and so refused as well.
        if (stored->source_type.value_or("") != "bank_register")
            return fail(AppError::validation("Only an entry written in the register can be changed here."));
        auto voided = ledger::entry_has_reversal(conn, journal_entry_id);
        if (!voided) return fail(voided.error());
        if (*voided)
            return fail(AppError::validation(
                "This entry has been voided, so it can't be changed. Record it again if it's needed."));
        if (auto r = check_register_entry_rows(db, entry); !r) return fail(r.error());
        auto built = build_register_journal_entry(db, entry);
        if (!built) return fail(built.error());
        // Passing the entry's own id lets an edit keep its check number; otherwise the stored
        // check would count as a duplicate of itself.
        if (auto r = check_register_check(db, entry, journal_entry_id); !r) return fail(r.error());
        // The build draws a fresh "BR-" number for every entry, so the stored number is put back
        // to keep the entry's identity.
        built->id = journal_entry_id;
        built->entry_number = stored->entry_number;
        // Lines whose account and cents did not change keep their id, and
        // with it any reconciliation item that points at them.
        std::vector<bool> taken(stored->lines.size(), false);
        // Each new line takes the first free stored line that matches. If a check of 100.00 split
        // 60.00 and 40.00 becomes 70.00 and 30.00, the bank line still matches and keeps its id,
        // while both split lines match nothing and get none.
        for (auto& l : built->lines) {
            for (std::size_t i = 0; i < stored->lines.size(); ++i) {
                const auto& s = stored->lines[i];
                // `taken` stops two equal splits from claiming the same id. Amounts compare in
                // cents, so binary noise such as 0.1 + 0.2 against 0.3 doesn't make an unchanged
                // line look new.
                if (taken[i] || s.account_id != l.account_id || to_cents(s.debit_amount) != to_cents(l.debit_amount) ||
                    to_cents(s.credit_amount) != to_cents(l.credit_amount))
                    continue;
                l.id = s.id;
                taken[i] = true;
                break;
            }
        }
        return ledger::apply_register_entry_edit(db, *built, journal_entry_id, entry);
    });
    return ledger::closed_period_first(db, entry.date, "bank_register", std::move(saved));
}

Result<std::optional<BankAccountRef>> find_bank_account_by_ledger_account(db::Database& db,
                                                                          std::int64_t ledger_account_id) {
    // load_register_entry calls this while it holds the lock itself, so lock_connection must allow
    // the same thread to enter again.
    auto g = db::lock_connection(db);
    auto r = g->query_optional("SELECT id, name FROM bank_accounts WHERE ledger_account_id = ?1 ORDER BY id LIMIT 1",
                               [](db::Stmt& st) { return BankAccountRef{st.get_int64(0), st.get_text(1)}; },
                               ledger_account_id);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

Result<models::RegisterEntryDetail> load_register_entry(db::Database& db, std::int64_t journal_entry_id) {
    // Held to the end, so that the journal entry, details row, void state and account names are
    // read without another thread using the connection in between.
    auto g = db::lock_connection(db);
    auto je = ledger::load_journal_entry(db, journal_entry_id);
    if (!je) return fail(je.error());
    if (je->source_type.value_or("") != "bank_register")
        return fail(AppError::validation(
            "That entry wasn't written in the register; open it from where it was made."));
    auto details = read_register_details(g.conn(), journal_entry_id);
    if (!details) return fail(details.error());
    // The details row decides the bank account; the journal entry's source_id is used only when
    // there is no such row.
    std::int64_t bank_account_id = 0;
    if (*details) bank_account_id = (*details)->bank_account_id;
    else if (je->source_id) bank_account_id = *je->source_id;
    else return fail(AppError::validation("This register entry has no bank account."));

    // Vendor and customer are kept on the journal entry, not in the details row, so they are read
    // for both kinds of entry.
    auto parties = g->query_row(
        "SELECT vendor_id, customer_id FROM journal_entries WHERE id = ?1",
        [](db::Stmt& st) { return std::pair{st.get_optional_int64(0), st.get_optional_int64(1)}; }, journal_entry_id);
    if (!parties) return fail(AppError::from_sqlite(parties.error()));
    auto ledger_row = g->query_optional("SELECT ledger_account_id FROM bank_accounts WHERE id = ?1",
                                        [](db::Stmt& st) { return st.get_int64(0); }, bank_account_id);
    if (!ledger_row) return fail(AppError::from_sqlite(ledger_row.error()));
    // The query itself succeeded here; the inner optional is empty because no bank account has
    // this id.
    if (!*ledger_row)
        return fail(AppError::not_found("bank account " + std::to_string(bank_account_id) + " not found"));
    const std::int64_t bank_ledger = **ledger_row;
    auto voided = ledger::entry_has_reversal(g.conn(), journal_entry_id);
    if (!voided) return fail(voided.error());

    models::RegisterEntryDetail out;
    out.journal_entry_id = journal_entry_id;
    out.row_version = je->row_version;
    out.voided = *voided;
    out.reconciled = ledger::count_reconciled_lines(db, journal_entry_id) > 0;
    auto& e = out.entry;
    e.bank_account_id = bank_account_id;
    e.date = je->entry_date;
    e.vendor_id = parties->first;
    e.customer_id = parties->second;
    const std::string description = je->description.value_or("");
    if (*details) {
        const auto& d = **details;
        e.entry_type = d.entry_type;
        e.payee = d.payee;
        e.payee_address = d.payee_address;
        e.memo = d.memo;
        e.reference = d.check_number;
        e.to_print = d.to_print;
        out.printed_at = d.printed_at;
    } else {
        // Without a details row only the type, number, payee and memo can be recovered;
        // payee_address, to_print and printed_at keep their defaults.
        const auto parsed = parse_register_description(description);
        e.entry_type = parsed.entry_type.value_or("withdrawal");
        e.reference = parsed.check_number;
        e.payee = parsed.payee;
        e.memo = parsed.memo;
    }

    double net = 0.0;
    std::vector<const models::JournalEntryLine*> others;
    for (const auto& l : je->lines) {
        // Debit less credit on the bank's ledger account: positive is money in. Lines on other
        // accounts are the category, splits or transfer side; the pointers stay valid because `je`
        // is not changed while they are used.
        if (l.account_id == bank_ledger) net += l.debit_amount - l.credit_amount;
        else others.push_back(&l);
    }
    // The form's amount has no sign, as the type carries the direction. A check with a bank credit
    // of 125.50 gives net -125.50, amount 125.50 and money_in false.
    e.amount = round_cents(std::fabs(net));
    const bool money_in = net > 0.0;

    // A transfer's other side is a ledger account, so it is mapped back to its bank account. If
    // none is tied to it, the transfer fields stay empty and the load still succeeds.
    if (e.entry_type == "transfer" || e.entry_type == "transfer_in") {
        if (!others.empty()) {
            auto bank = find_bank_account_by_ledger_account(db, others.front()->account_id);
            if (!bank) return fail(bank.error());
            if (*bank) {
                e.transfer_to_bank_account_id = (*bank)->id;
                out.transfer_account_name = (*bank)->name;
            }
        }
    } else if (others.size() == 1) {
        const auto& l = *others.front();
        e.category_account_id = l.account_id;
        e.class_id = l.class_id;
        e.location_id = l.location_id;
        out.category_account_name = l.account_name;
    } else if (others.size() >= 2) {
        const std::string memo_prefix = description + std::string(kEntryDash);
        for (const auto* l : others) {
            models::CategorySplit s;
            s.account_id = l->account_id;
            s.class_id = l->class_id;
            s.location_id = l->location_id;
            // Measured against the bank line's direction, so a split in the opposite column comes
            // back negative. A check of 100.00 with a debit of 120.00 and a credit of 20.00 gives
            // splits of 120.00 and -20.00, which add up to the amount again.
            s.amount = round_cents(money_in ? l->credit_amount - l->debit_amount : l->debit_amount - l->credit_amount);
            const std::string text = l->description.value_or("");
            // For a description "Check #1001", the line text "Check #1001 — paint" gives the memo
            // "paint". Text that doesn't start with the prefix, or holds nothing after it, leaves
            // the memo unset.
            if (text.size() > memo_prefix.size() && text.starts_with(memo_prefix))
                s.memo = text.substr(memo_prefix.size());
            e.splits.push_back(std::move(s));
            // Pushed once per split, with empty text for a missing name, so that an index means
            // the same line in both lists.
            out.split_account_names.push_back(l->account_name.value_or(""));
        }
    }
    return out;
}

}  // namespace qv::banking
