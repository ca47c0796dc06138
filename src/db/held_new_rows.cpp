/*
 * Keeps one thread-local slot that pairs a connection with a run's held rows, and lets writers add
 * to those rows, ask about them, write them out or drop them. The scope fills the slot and clears
 * it, and every other function finds the rows through it. Turning acceptance off stops new rows,
 * but those already held can still be counted, flushed or discarded.
 */
#include "db/held_new_rows.hpp"

#include "db/connection.hpp"

namespace qv::db {

namespace {

struct HeldNewRowsSlot {
    Connection* conn = nullptr;
    HeldNewRows* rows = nullptr;
};

thread_local HeldNewRowsSlot held_new_rows_slot;

HeldNewRows* held_new_rows_of(Connection& c) {
    // Matched by address, so another connection on this thread gets null, as does another thread
    // using the same connection.
    return held_new_rows_slot.conn == &c ? held_new_rows_slot.rows : nullptr;
}

void held_new_rows_drop(HeldNewRows& rows) {
    rows.entries.discard();
    rows.invoices.discard();
    rows.entry_lines.discard();
    rows.invoice_lines.discard();
    rows.bill_lines.discard();
    rows.entry_numbers.clear();
    rows.invoice_numbers.clear();
    rows.invoice_keys.clear();
}

}  // namespace

HeldNewRowsScope::HeldNewRowsScope(Database& db, HeldNewRows& rows) {
    // The outer scope keeps the slot: this scope's `rows` stay unused, and its destructor leaves
    // the slot alone.
    if (held_new_rows_slot.rows) return;
    auto g = lock_connection(db);
    held_new_rows_slot = {&g.conn(), &rows};
    registered_ = true;
}

HeldNewRowsScope::~HeldNewRowsScope() {
    if (!registered_) return;
    held_new_rows_drop(*held_new_rows_slot.rows);
    held_new_rows_slot = {};
}

HeldNewRows* held_new_rows(Connection& c) {
    HeldNewRows* rows = held_new_rows_of(c);
    return rows && rows->accepting ? rows : nullptr;
}

HeldNewRows* held_new_rows_kept(Connection& c) { return held_new_rows_of(c); }

HeldNewRows* held_new_parents(Connection& c) {
    HeldNewRows* rows = held_new_rows(c);
    return rows && rows->parents ? rows : nullptr;
}

DbResult<void> flush_held_parents_first(Connection& c) {
    HeldNewRows* rows = held_new_rows_of(c);
    // Lines held without parents keep waiting: 40 lines and no parent write nothing, while one
    // held invoice sends out all five tables.
    if (!rows || (rows->entries.empty() && rows->invoices.empty())) return {};
    return flush_held_new_rows(c);
}

DbResult<std::int64_t> hold_new_line(Connection& c, HeldNewRows& rows, MultiRowInsert& into,
                                     std::span<MultiRowInsert::Value> values) {
    // With no parents held, the line cannot reach its table ahead of one.
    if (into.empty() && (!rows.entries.empty() || !rows.invoices.empty())) {
        auto holds = into.holds_next(c);
        if (!holds) return std::unexpected(holds.error());
        if (!*holds)
            if (auto f = flush_held_new_rows(c); !f) return std::unexpected(f.error());
    }
    return into.take(c, values);
}

std::size_t held_new_row_count(Connection& c) {
    HeldNewRows* rows = held_new_rows_of(c);
    if (!rows) return 0;
    return rows->entries.size() + rows->invoices.size() + rows->entry_lines.size() + rows->invoice_lines.size() +
           rows->bill_lines.size();
}

bool held_invoice_key(Connection& c, std::string_view key) {
    HeldNewRows* rows = held_new_rows_of(c);
    return rows && rows->invoice_keys.contains(std::string(key));
}

void accept_held_new_rows(Connection& c, bool on) {
    if (HeldNewRows* rows = held_new_rows_of(c)) rows->accepting = on;
}

DbResult<void> flush_held_new_rows(Connection& c) {
    HeldNewRows* rows = held_new_rows_of(c);
    if (!rows) return {};
    // From here the tables answer for these numbers and keys.
    rows->entry_numbers.clear();
    rows->invoice_numbers.clear();
    rows->invoice_keys.clear();
    // Parents before the lines that name them; a failure drops the rest too.
    for (MultiRowInsert* held : {&rows->entries, &rows->invoices, &rows->entry_lines, &rows->invoice_lines, &rows->bill_lines})
        if (auto f = held->flush(c); !f) {
            // If invoices fail after entries went in, the invoices and all lines are dropped, and
            // the written entries go with the caller's rollback.
            held_new_rows_drop(*rows);
            return f;
        }
    return {};
}

void discard_held_new_rows(Connection& c) {
    if (HeldNewRows* rows = held_new_rows_of(c)) held_new_rows_drop(*rows);
}

}  // namespace qv::db
