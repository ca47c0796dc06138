// The deposit store: posting a prepared deposit and reading deposits back.
#include <string>
#include <utility>

#include <fmt/format.h>

#include "db/connection.hpp"
#include "models/banking/deposit.hpp"
#include "models/ledger/journal_entry.hpp"
#include "repositories/banking/deposit_rows.hpp"
#include "repositories/rows/collect.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "services/banking/deposits.hpp"
#include "services/ledger/entry_numbers.hpp"
#include "services/ledger/posting.hpp"
#include "util/unicode_space.hpp"

namespace qv::banking {

namespace {

// Together with source_id this ties a journal entry to its deposit; store_deposit_rows fills in
// the id later.
constexpr std::string_view kDepositSourceType = "deposit";

// The next number of the latest deposit's "DEP-" series
// (repositories/settings/series_numbers.hpp), DEP-1000 for the first.
Result<std::string> next_deposit_number(db::Connection& conn) {
    return repo::next_series_number(conn, repo::DocumentSeries::Deposit);
}

// "A 1; B 2; C 3; D 4; and 1 more": the first four items as trimmed payer and
// document number (the number alone for a blank payer).
std::string deposit_item_labels(const std::vector<models::UndepositedItem>& items) {
    std::string out;
    const std::size_t shown = std::min<std::size_t>(items.size(), 4);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) out += "; ";
        // A payer of spaces alone becomes empty, so the label does not start with a stray space
        // before the document number.
        const auto payer = util::trim_unicode_space(items[i].payer);
        if (!payer.empty()) {
            out += payer;
            out += ' ';
        }
        out += items[i].document_number;
    }
    if (items.size() > 4) out += fmt::format("; and {} more", items.size() - 4);
    return out;
}

// The source table an item marks: received payments, sales receipts, else
// invoice payments. Fixed names only.
std::string_view deposit_source_table(std::string_view source_type) {
    // SQL cannot bind a table name as a parameter, so the result is formatted into the UPDATE
    // statement. Returning only these literals keeps the item's own text out of the SQL.
    if (source_type == "received_payment") return "received_payments";
    if (source_type == "sales_receipt") return "sales_receipts";
    return "payments";
}

models::JournalEntry deposit_entry(const PreparedDeposit& d, const std::string& number,
                                   const std::string& description) {
    models::JournalEntry e;
    e.entry_number = ledger::new_entry_number("JE-");
    e.entry_date = d.deposit_date;
    e.description = description;
    e.source_type = std::string(kDepositSourceType);
    e.is_posted = true;
    std::int32_t order = 1;
    auto add = [&](std::int64_t account, double debit, double credit, std::string text) {
        models::JournalEntryLine l;
        l.account_id = account;
        l.debit_amount = debit;
        l.credit_amount = credit;
        l.description = std::move(text);
        l.line_order = order++;
        e.lines.push_back(std::move(l));
    };
    add(d.bank_ledger_account_id, d.net_total, 0.0, description);
    for (const auto& f : d.fees) {
        add(f.account_id, f.amount, 0.0,
            f.memo ? fmt::format("{} \u2014 {}", number, *f.memo) : fmt::format("{} \u2014 fee taken from deposit", number));
    }
    add(d.undeposited_funds_account_id, 0.0, d.gross_total, description);
    return e;
}

// Steps 7-10 of the posting: the deposit row, its fees, the entry's source,
// the items and the marks on their sources. Gives the deposit id.
Result<std::int64_t> store_deposit_rows(db::Connection& conn, const PreparedDeposit& d, const std::string& number,
                                        std::int64_t entry_id) {
    // The total column holds the net amount that reaches the bank, with the fees beside it in
    // fee_total. The entry must already be posted, since its id is stored in this row.
    auto inserted = rows::written(conn.execute(
        "INSERT INTO deposits (deposit_number, bank_account_id, deposit_date, memo, total, fee_total, journal_entry_id) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        number, d.bank_account_id, d.deposit_date, d.memo, d.net_total, d.fee_total, entry_id));
    if (!inserted) return fail(inserted.error());
    // Read at once, because the fee and item inserts below would replace the connection's last row
    // id with their own.
    const std::int64_t id = conn.last_insert_rowid();
    for (const auto& f : d.fees) {
        if (auto r = rows::written(conn.execute(
                "INSERT INTO deposit_fees (deposit_id, account_id, amount, memo) VALUES (?1, ?2, ?3, ?4)", id,
                f.account_id, f.amount, f.memo));
            !r)
            return fail(r.error());
    }
    // The entry was posted before the deposit had an id, so its source is completed only now. From
    // here the two rows point at each other.
    if (auto r = rows::written(conn.execute("UPDATE journal_entries SET source_id = ?1 WHERE id = ?2", id, entry_id)); !r)
        return fail(r.error());
    for (const auto& item : d.items) {
        if (auto r = rows::written(conn.execute("INSERT INTO deposit_items (deposit_id, source_type, source_id, amount, "
                                                "payer, reference) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                                id, item.source_type, item.source_id, item.amount, item.payer,
                                                item.reference));
            !r)
            return fail(r.error());
        // The mark ties the source row to this deposit. remove_deposit_tx later finds the rows to
        // release by this same deposit_id.
        const auto mark = fmt::format("UPDATE {} SET deposit_id = ?1 WHERE id = ?2", deposit_source_table(item.source_type));
        if (auto r = rows::written(conn.execute(mark, id, item.source_id)); !r) return fail(r.error());
        // A received payment can have rows in payments that belong to it, and they carry the mark
        // as well. Removal clears both tables, so the two marks have to stay in step.
        if (item.source_type == "received_payment") {
            if (auto r = rows::written(
                    conn.execute("UPDATE payments SET deposit_id = ?1 WHERE received_payment_id = ?2", id, item.source_id));
                !r)
                return fail(r.error());
        }
    }
    return id;
}

}  // namespace

// One lock covers the three reads, so another user of the connection cannot change the fees or
// items between them.
Result<models::Deposit> load_deposit(db::Database& db, std::int64_t deposit_id) {
    auto g = db::lock_connection(db);
    auto head = repo::fetch_deposit_header(g.conn(), deposit_id);
    if (!head) return fail(head.error());
    // A failed read was handled above; an empty optional means the query worked and there is no
    // such deposit.
    if (!*head) return fail(AppError::not_found(fmt::format("deposit {} not found", deposit_id)));
    models::Deposit d = std::move(**head);
    auto fees = repo::fetch_deposit_fees(g.conn(), deposit_id);
    if (!fees) return fail(fees.error());
    auto items = repo::fetch_deposit_items(g.conn(), deposit_id);
    if (!items) return fail(items.error());
    d.fees = std::move(*fees);
    d.items = std::move(*items);
    return d;
}

// Takes the number first, posts the entry next and stores the deposit rows last, because each step
// needs the result of the one before. No transaction is opened here, so a caller that wants all or
// nothing must hold one around the call; otherwise a failure while storing the rows would leave
// the entry posted.
Result<models::Deposit> post_deposit(db::Database& db, const PreparedDeposit& d) {
    std::string number;
    std::string bank_name;
    {
        auto g = db::lock_connection(db);
        auto n = next_deposit_number(g.conn());
        if (!n) return fail(n.error());
        number = std::move(*n);
        auto name = rows::mapped(g.conn().query_row("SELECT name FROM bank_accounts WHERE id = ?1",
                                                    [](const db::Stmt& st) { return st.get_text(0); },
                                                    d.bank_account_id));
        if (!name) return fail(name.error());
        bank_name = std::move(*name);
    }
    // The same text describes the entry and its bank and undeposited funds lines, such as
    // "DEP-1000 — Deposit to Main: Ann 12; Bob 13", with the memo added after another dash when
    // there is one.
    std::string description = fmt::format("{} \u2014 Deposit to {}: {}", number, bank_name, deposit_item_labels(d.items));
    if (d.memo) description += fmt::format(" \u2014 {}", *d.memo);
    auto entry_id = ledger::post_new_journal_entry(db, deposit_entry(d, number, description),
                                                   {.generated_number_prefix = "JE-"});
    if (!entry_id) return fail(entry_id.error());
    std::int64_t id = 0;
    {
        auto g = db::lock_connection(db);
        auto stored = store_deposit_rows(g.conn(), d, number, *entry_id);
        if (!stored) return fail(stored.error());
        id = *stored;
    }
    // Reads the deposit back, so the caller gets the rows as stored and not a copy of the prepared
    // input.
    return load_deposit(db, id);
}

Result<std::vector<models::Deposit>> list_deposits(db::Database& db, std::int64_t limit) {
    auto g = db::lock_connection(db);
    // A limit of 0 or -5 is raised to 1. SQLite itself takes a negative LIMIT as no limit at all.
    return repo::fetch_deposit_list(g.conn(), limit < 1 ? 1 : limit);
}

}  // namespace qv::banking
