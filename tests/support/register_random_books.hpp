// Random registers for the register's page tests: about ninety lines on
// bank A of RegisterBooks (dates with ties, payees in mixed case, memos,
// check numbers, repeated amounts, splits, transfers both ways, paychecks,
// voids, cleared lines), and the entries the register reads in other ways.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "models/banking/register_query.hpp"
#include "models/ledger/journal_entry.hpp"
#include "services/ledger/journal_entries.hpp"
#include "services/ledger/posting.hpp"
#include "support/register_books.hpp"

namespace qv::test {

// One side of the entries many_entries writes: the account and its amounts.
struct ManySide {
    std::int64_t account = 0;
    double debit = 0.0, credit = 0.0;
};

// `count` posted entries numbered `prefix` 1.., each dated and described by
// SQL on i (1..count), with a line on each side, in two statements.
inline void many_entries(RegisterBooks& b, const std::string& prefix, int count, const std::string& date_sql,
                         const std::string& description_sql, const ManySide& first, const ManySide& second) {
    b.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") INSERT INTO journal_entries (entry_number, entry_date, description, is_posted) SELECT '" + prefix +
           "' || i, " + date_sql + ", " + description_sql + ", 1 FROM n");
    const auto side = [&](const ManySide& s, int order) {
        return "SELECT id, " + std::to_string(s.account) + ", " + std::to_string(s.debit) + ", " +
               std::to_string(s.credit) + ", " + std::to_string(order) + " FROM journal_entries WHERE entry_number "
               "LIKE '" + prefix + "%'";
    };
    b.exec("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, credit_amount, line_order) " +
           side(first, 1) + " UNION ALL " + side(second, 2));
}

// A query of every day and kind of line in `sort` order, `dir`, searching `search`.
inline models::RegisterQuery register_query(const std::string& sort, const std::string& dir,
                                            const std::string& search) {
    models::RegisterQuery q;
    q.sort = sort;
    q.dir = dir;
    q.search = search;
    return q;
}

inline const char* const kShuffledDays[] = {"2024-01-05", "2024-01-20", "2024-02-03", "2024-02-29", "2024-03-01",
                                     "2024-03-15"};
inline const char* const kShuffledPayees[] = {"Harbor Lights", "harbor lights", "Acme Supply", "ACME supply co",
                                       "Zeta",          "",              "Ünïcode Café"};
inline const char* const kShuffledMemos[] = {"Spring gala hall", "rent March", "", "Café Ünïcode"};

// A random register of about ninety lines on bank A, some voided, some cleared.
inline void shuffled_books(RegisterBooks& b, std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<std::uint32_t>(n)); };
    auto amount = [&] {
        static const double kTied[] = {1250.0, 19.99, 5.0, 100.1};
        return pick(3) == 0 ? kTied[pick(4)] : (1 + pick(99999)) / 100.0;
    };
    const std::int64_t vendor = b.vendor("Northwind Traders");
    const std::string dash = " \u2014 ";
    std::vector<std::int64_t> register_entries;
    for (int i = 0; i < 80; ++i) {
        const std::string date = kShuffledDays[pick(6)];
        const int kind = pick(10);
        if (kind <= 5) {
            static const char* kTypes[] = {"check", "check", "withdrawal", "deposit", "transfer", "transfer_in"};
            const std::string type = kTypes[kind];
            const bool transfer = kind >= 4;
            auto e = b.entry(type, amount(), transfer ? std::nullopt : std::optional<std::int64_t>(b.rent), date);
            if (transfer) e.transfer_to_bank_account_id = b.bank_b;
            if (pick(5) > 0) e.payee = kShuffledPayees[pick(7)];
            if (pick(2) == 0) e.memo = kShuffledMemos[pick(4)];
            // Check numbers are each account's own; other lines may share a reference.
            if (type == "check" && pick(3) > 0) e.reference = i == 40 ? "A-7" : std::to_string(1000 + i);
            else if (type != "check" && pick(2) == 0) e.reference = std::to_string(1000 + pick(12));
            if (type == "check") e.to_print = pick(3) == 0;
            if (!transfer && pick(4) == 0) e.vendor_id = vendor;
            if (!transfer && pick(4) == 0) {
                const double half = std::round(e.amount * 50.0) / 100.0;
                e.category_account_id.reset();
                e.splits = {RegisterBooks::split(b.rent, half, std::string("hall")),
                            RegisterBooks::split(b.wages, e.amount - half)};
            }
            register_entries.push_back(b.create(e));
        } else if (kind <= 7) {
            // A pay run paying one or two people from the bank.
            const int people = 1 + pick(2);
            std::vector<models::JournalEntryLine> lines;
            double total = 0;
            for (int p = 0; p < people; ++p) {
                const double net = amount();
                total += net;
                lines.push_back(line(b.checking, 0, net, p + 1));
                lines.back().description = "Paycheck #" + std::to_string(2000 + i * 2 + p) + dash + "Ann Lee";
            }
            lines.push_back(line(b.wages, total, 0, people + 1));
            auto pay = entry("PR-" + std::to_string(i), date, lines);
            pay.description = "Payroll";
            pay.source_type = "payroll";
            pay.source_id = i;
            ASSERT_TRUE(ledger::post_journal_entry(b.db(), pay));
        } else {
            // A plain entry split over two other accounts, or one.
            const double a = amount(), c = amount();
            std::vector<models::JournalEntryLine> lines = {line(b.checking, a + c, 0, 1),
                                                           line(b.sales, 0, a, 2)};
            if (kind == 8) lines.push_back(line(b.rent, 0, c, 3));
            else lines[1].credit_amount = a + c;
            auto e = entry("GJ-" + std::to_string(i), date, lines);
            e.description = kind == 8 ? "Harbor deposit" : "Owner 1250";
            ASSERT_TRUE(ledger::post_journal_entry(b.db(), e));
        }
    }
    for (std::size_t n = 0; n < register_entries.size(); n += 7)
        ASSERT_TRUE(ledger::post_manual_reversal(b.db(), register_entries[n], "2024-03-15", std::nullopt));
    // Every third line of the account in a finalized reconciliation, every
    // fifth in a draft.
    for (const char* status : {"finalized", "draft"}) {
        b.exec("INSERT INTO bank_reconciliations (bank_account_id, statement_date, statement_ending_balance, status) "
               "VALUES (" + std::to_string(b.bank_a) + ", '2024-03-31', 0, '" + status + "')");
        b.exec("INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) SELECT (SELECT "
               "MAX(id) FROM bank_reconciliations), id FROM journal_entry_lines WHERE account_id = " +
               std::to_string(b.checking) + " AND " + (status[0] == 'f' ? "id % 3 = 0" : "id % 5 = 1 AND id % 3 <> 0"));
    }
}

// Entries the register reads in other ways, among the random ones: party
// names of customers (a company of blanks falls back to the person), an
// other side below -1 and two equal other sides (the first of them names
// the category), a register entry whose details row is gone (its
// description is read back), an entry with two lines on the bank, payees
// with typographic punctuation and a Greek capital sigma, and entries on
// other accounts only between the account's own.
inline void edge_entries(RegisterBooks& b) {
    b.exec("INSERT INTO customers (company_name, first_name, last_name) VALUES (' \t', 'Ann', 'Lee'), "
           "('Ünïcode Café Ltd', NULL, NULL), (NULL, NULL, 'Solo')");
    const std::int64_t first_customer = b.scalar_int("SELECT MIN(id) FROM customers WHERE last_name IN ('Lee', 'Solo') "
                                                     "OR company_name = 'Ünïcode Café Ltd'");
    const auto post = [&b](const std::string& number, const std::string& date, const std::string& description,
                           std::vector<models::JournalEntryLine> lines) {
        auto e = entry(number, date, std::move(lines));
        e.description = description;
        EXPECT_TRUE(ledger::post_journal_entry(b.db(), e));
    };

    for (int i = 0; i < 3; ++i) {
        post("CU-" + std::to_string(i), kShuffledDays[i * 2], "Customer deposit",
             {line(b.checking, 40.0 + i, 0, 1), line(b.sales, 0, 40.0 + i, 2)});
        b.exec("UPDATE journal_entries SET customer_id = " + std::to_string(first_customer + i) +
               " WHERE entry_number = 'CU-" + std::to_string(i) + "'");
        post("OT-" + std::to_string(i), kShuffledDays[i * 2 + 1], "Other books only",
             {line(b.rent, 12.5, 0, 1), line(b.sales, 0, 12.5, 2)});
    }
    post("NEG-1", "2024-02-03", "Harbor refund", {line(b.checking, 50, 0, 1), line(b.sales, 0, 80, 2),
                                                   line(b.rent, 0, -30, 3)});
    post("TIE-1", "2024-02-03", "Even split", {line(b.checking, 0, 60, 1), line(b.wages, 30, 0, 2),
                                                line(b.rent, 30, 0, 3)});
    auto two = entry("TWO-1", "2024-03-01", {line(b.checking, 25, 0, 1), line(b.checking, 0, 5, 2),
                                                        line(b.sales, 0, 20, 3)});
    two.lines[0].description = "First half";
    two.lines[1].description = "";
    two.description = "Two bank lines";
    EXPECT_TRUE(ledger::post_journal_entry(b.db(), two));
    for (const char* payee : {"\u201CQuoted\u201D Co \u2014 Ops", "\u039F\u0394\u039F\u03A3 Caf\u00E9", "Tab\tName"}) {
        auto e = b.entry("check", 77.0, b.rent, "2024-02-29");
        e.payee = payee;
        e.memo = std::string("memo of ") + payee;
        b.create(e);
    }
    auto bare = b.entry("withdrawal", 9.5, b.rent, "2024-01-20");
    bare.payee = "Bare Details";
    bare.reference = "778";
    const std::int64_t bare_id = b.create(bare);
    b.exec("DELETE FROM bank_register_details WHERE journal_entry_id = " + std::to_string(bare_id));
}

}  // namespace qv::test
