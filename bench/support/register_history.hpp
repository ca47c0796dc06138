// A bank account's long history as the banking benchmarks write it, one
// entry at a time: entry `e` has one line on the bank's ledger account of
// history_amount(e) (money in when positive) and its other side on the
// income account (money in) or the expense account; every 10th entry is a
// register check or deposit with its details row (payee "Vendor {e % 700}",
// check number e), every 100th a reversal of the register entry before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.hpp"
#include "bench_fixture.hpp"

namespace qv::bench {

inline double history_amount(int e) { return (e % 3 == 0 ? 1.0 : -1.0) * (5.0 + (e % 9973) / 100.0); }

struct HistoryAccounts {
    std::int64_t bank_id = 0;      // the bank account
    std::int64_t ledger = 0;       // its ledger account
    std::int64_t income = 0, expense = 0;
};

// Writes entry `e` numbered `number` on `date`; `last_register_entry` is the
// register entry a reversal voids, moved on by each register entry. Gives
// the bank line's id.
inline std::int64_t write_history_entry(db::Connection& c, const HistoryAccounts& a, int e, const std::string& number,
                                        const std::string& date, std::int64_t& last_register_entry) {
    const bool register_entry = e % 10 == 0;
    const bool reversal = e % 100 == 1;  // voids the register entry just before it
    const std::string payee = "Vendor " + std::to_string(e % 700);
    fixture_check(c.execute("INSERT INTO journal_entries (entry_number, entry_date, description, is_posted, "
                            "source_type, source_id, reverses_entry_id) VALUES (?1, ?2, ?3, 1, ?4, ?5, ?6)",
                            number, date,
                            register_entry ? "Check #" + std::to_string(e) + " \xE2\x80\x94 " + payee
                                           : std::string("Bench entry"),
                            register_entry ? std::optional<std::string>("bank_register")
                            : reversal     ? std::optional<std::string>("reversal")
                                           : std::nullopt,
                            register_entry ? std::optional<std::int64_t>(a.bank_id) : std::nullopt,
                            reversal ? std::optional<std::int64_t>(last_register_entry) : std::nullopt)
                      .has_value(),
                  "entry");
    const std::int64_t entry_id = c.last_insert_rowid();
    const double amount = history_amount(e);
    if (register_entry) {
        last_register_entry = entry_id;
        fixture_check(c.execute("INSERT INTO bank_register_details (journal_entry_id, bank_account_id, entry_type, "
                                "payee, check_number) VALUES (?1, ?2, ?3, ?4, ?5)",
                                entry_id, a.bank_id, amount > 0 ? "deposit" : "check", payee, std::to_string(e))
                          .has_value(),
                      "details");
    }
    fixture_check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                            "credit_amount, line_order) VALUES (?1, ?2, ?3, ?4, 1)",
                            entry_id, a.ledger, amount > 0 ? amount : 0.0, amount < 0 ? -amount : 0.0)
                      .has_value(),
                  "bank line");
    const std::int64_t bank_line = c.last_insert_rowid();
    fixture_check(c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                            "credit_amount, line_order) VALUES (?1, ?2, ?3, ?4, 2)",
                            entry_id, amount > 0 ? a.income : a.expense, amount < 0 ? -amount : 0.0,
                            amount > 0 ? amount : 0.0)
                      .has_value(),
                  "other line");
    return bank_line;
}

}  // namespace qv::bench
