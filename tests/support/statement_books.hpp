// A company for tests of the financial statements: journal entries written
// as the posting paths store them (one entries row, its lines), with the
// flags a test needs (unposted, adjusting, a source, the entry reversed), and
// small readers of what the ledger itself holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/connection.hpp"
#include "support/ledger_company.hpp"

namespace qv::test {

struct BookLine {
    std::string account;  // account number
    double debit = 0.0;
    double credit = 0.0;
    std::optional<std::int64_t> location_id = std::nullopt;
    std::optional<std::int64_t> class_id = std::nullopt;
};

struct EntryFlags {
    bool posted = true;
    bool adjusting = false;
    std::optional<std::string> source_type = std::nullopt;
    std::optional<std::int64_t> source_id = std::nullopt;
    std::optional<std::int64_t> reverses = std::nullopt;
    std::optional<std::string> description = std::nullopt;
};

class StatementBooks : public LedgerCompany {
public:
    // Writes one entry and its lines; the entry's id.
    std::int64_t post(const std::string& date, const std::vector<BookLine>& lines, const EntryFlags& f = {}) {
        auto g = db::lock_connection(db());
        auto& c = g.conn();
        const std::string number = "T-" + std::to_string(++entries_);
        auto e = c.execute(
            "INSERT INTO journal_entries (entry_number, entry_date, description, source_type, source_id, is_posted,"
            " is_adjusting, reverses_entry_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            number, date, f.description, f.source_type, f.source_id, std::int64_t{f.posted ? 1 : 0},
            std::int64_t{f.adjusting ? 1 : 0}, f.reverses);
        EXPECT_TRUE(e) << (e ? "" : e.error().message);
        const std::int64_t id = c.last_insert_rowid();
        std::int64_t order = 0;
        for (const auto& l : lines) {
            const std::int64_t account_id = account(l.account);
            EXPECT_NE(account_id, 0) << "no account " << l.account;
            auto r = c.execute(
                "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount,"
                " line_order, location_id, class_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                id, account_id, l.debit, l.credit, order++, l.location_id, l.class_id);
            EXPECT_TRUE(r) << (r ? "" : r.error().message);
        }
        return id;
    }

    void set_fiscal_year_start_month(int month) {
        exec("UPDATE company_settings SET fiscal_year_start_month = " + std::to_string(month) + " WHERE id = 1");
    }

    // Debits minus credits of the accounts of `type_id` through `date` (strictly before when `before`).
    double type_balance(int type_id, const std::string& date, bool before = false) {
        auto g = db::lock_connection(db());
        auto r = g->query_row(
            std::string("SELECT TOTAL(l.debit_amount - l.credit_amount) FROM journal_entry_lines l"
                        " JOIN journal_entries e ON e.id = l.journal_entry_id JOIN accounts a ON a.id = l.account_id"
                        " WHERE a.account_type_id = ?1 AND e.entry_date ") +
                (before ? "<" : "<=") + " ?2",
            [](db::Stmt& s) { return s.get_double(0); }, std::int64_t{type_id}, date);
        return r ? *r : -1e300;
    }

private:
    int entries_ = 0;
};

}  // namespace qv::test
