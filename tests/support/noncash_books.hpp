// Random books for the cash flow's noncash exchanges, and random edits of
// them: entries mostly among fixed-asset and financing accounts (so that
// many qualify), some touching cash, receivables, income or payables, some
// drafts, over 2023-2025; edits that post, void (through the ledger's
// reversal), delete and unpost entries, change their dates, move lines to
// other accounts and other entries, change amounts, change an account's
// type, delete or add lines, and make changes that are rolled back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "services/ledger/journal_edit.hpp"
#include "support/statement_books.hpp"

namespace qv::test {

// Drives random changes into a StatementBooks from one seeded generator, so a run can be repeated
// from its seed. post_random() adds balanced entries through the books' own post, and edit()
// either does the same, reverses an entry through the ledger, or alters rows directly with SQL.
// The direct edits keep no bookkeeping rules, so entries may end up unbalanced. Their results are
// dropped, and an edit may change nothing.
class NoncashBooks {
public:
    // Only a reference is kept, so the books must outlive this object.
    NoncashBooks(StatementBooks& books, unsigned seed) : books_(books), rng_(seed) {}

    // One random entry of two to four lines.
    void post_random() {
        static const char* const kept[] = {"1500", "1510", "2500", "3000", "3100", "3200"};
        static const char* const other[] = {"1010", "1100", "4000", "6300", "2000"};
        const int n = 2 + static_cast<int>(rng_() % 3);
        std::vector<BookLine> lines;
        double total = 0;
        // All lines but the last are debits of 0.01 to 900.00, and the last credits their sum, so
        // the entry balances: with n = 3, debits of 120.50 and 30.25 are met by a credit of
        // 150.75. Each line has a one in six chance of an account from the second list, so about
        // 69% of two-line entries (25/36) stay wholly within the first.
        for (int l = 0; l < n - 1; ++l) {
            const double amount = static_cast<double>(1 + rng_() % 90000) / 100.0;
            lines.push_back({rng_() % 6 == 0 ? other[rng_() % 5] : kept[rng_() % 6], amount, 0});
            total += amount;
        }
        lines.push_back({rng_() % 6 == 0 ? other[rng_() % 5] : kept[rng_() % 6], 0, total});
        EntryFlags f;
        // One entry in ten is left a draft.
        f.posted = rng_() % 10 != 0;
        if (rng_() % 3 == 0) f.description = "Exchange " + std::to_string(rng_() % 1000);
        books_.post(day(), lines, f);
    }

    // One random edit; `what` names it, for a failing check's message.
    void edit(std::string& what) {
        const int kind = static_cast<int>(rng_() % 12);
        if (kind == 0) {
            what = "post";
            post_random();
            return;
        }
        // Handled before the guard below is taken, because pick() locks the connection itself.
        if (kind == 1) {
            what = "void";
            // Leaves out reversals and entries already reversed. The inner IS NOT NULL matters:
            // NOT IN over a list holding a NULL is never true, so nothing would be picked without
            // it.
            const std::int64_t entry = pick("SELECT id FROM journal_entries WHERE is_posted = 1 AND reverses_entry_id "
                                            "IS NULL AND id NOT IN (SELECT reverses_entry_id FROM journal_entries "
                                            "WHERE reverses_entry_id IS NOT NULL)");
            if (entry != 0) (void)ledger::reverse_posted_entry(books_.db(), entry, "Void");
            return;
        }
        auto g = db::lock_connection(books_.db());
        auto& c = g.conn();
        const bool rolled_back = kind == 11;
        if (rolled_back) (void)c.exec_batch("SAVEPOINT undone");
        // A rolled-back edit draws one of the direct changes 2 to 10 instead: a draw of 13 gives 2
        // + 13 % 9 = 6, moving a line to another entry.
        const int change = rolled_back ? static_cast<int>(2 + rng_() % 9) : kind;
        // All three ids are drawn whichever change follows. An empty table gives 0, which the
        // updates and deletes below then match to no row.
        const std::int64_t entry = pick_in(c, "SELECT id FROM journal_entries");
        const std::int64_t line = pick_in(c, "SELECT id FROM journal_entry_lines");
        const std::int64_t account = pick_in(c, "SELECT id FROM accounts");
        switch (change) {
            case 2:
                what = "delete an entry";
                (void)c.execute("DELETE FROM journal_entries WHERE id = ?1", entry);
                break;
            case 3:
                // A NULL flag counts as a draft here, so it becomes 1.
                what = "post or unpost";
                (void)c.execute("UPDATE journal_entries SET is_posted = 1 - COALESCE(is_posted, 0) WHERE id = ?1",
                                entry);
                break;
            case 4:
                what = "change a date";
                (void)c.execute("UPDATE journal_entries SET entry_date = ?2 WHERE id = ?1", entry, day());
                break;
            case 5:
                what = "move a line to another account";
                (void)c.execute("UPDATE journal_entry_lines SET account_id = ?2 WHERE id = ?1", line, account);
                break;
            case 6:
                what = "move a line to another entry";
                (void)c.execute("UPDATE journal_entry_lines SET journal_entry_id = ?2 WHERE id = ?1", line, entry);
                break;
            case 7:
                // Both sides grow, so a line of debit 0 and credit 50.00 becomes 12.34 and 50.005:
                // it has two nonzero sides and is no longer in whole cents.
                what = "change an amount";
                (void)c.execute("UPDATE journal_entry_lines SET debit_amount = debit_amount + 12.34, credit_amount "
                                "= credit_amount + 0.005 WHERE id = ?1",
                                line);
                break;
            case 8: {
                what = "change an account's type";
                // Type 4 fills two of the ten slots and so comes up twice as often. One change
                // here affects every entry with a line on the account.
                static const std::int64_t kTypes[] = {1, 2, 4, 4, 6, 9, 10, 11, 12, 15};
                (void)c.execute("UPDATE accounts SET account_type_id = ?2 WHERE id = ?1", account,
                                kTypes[rng_() % 10]);
                break;
            }
            case 9:
                what = "delete a line";
                (void)c.execute("DELETE FROM journal_entry_lines WHERE id = ?1", line);
                break;
            // Reached only by 10, as the changes run from 2 to 10. The new line has a debit and no
            // matching credit.
            default:
                what = "add a line";
                (void)c.execute("INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, "
                                "credit_amount, line_order) VALUES (?1, ?2, ?3, 0, 9)",
                                entry, account, static_cast<double>(rng_() % 10000) / 100.0);
        }
        if (rolled_back) {
            what = "rolled back: " + what;
            (void)c.exec_batch("ROLLBACK TO undone; RELEASE undone");
        }
    }

private:
    std::string day() {
        char s[16];
        // Days stop at 28 so that the date exists in every month, February included.
        std::snprintf(s, sizeof s, "%04d-%02d-%02d", 2023 + static_cast<int>(rng_() % 3),
                      1 + static_cast<int>(rng_() % 12), 1 + static_cast<int>(rng_() % 28));
        return s;
    }
    // A random id of those `sql` selects (0 when none).
    std::int64_t pick_in(db::Connection& c, const std::string& sql) {
        auto ids = c.query_all(sql, [](db::Stmt& s) { return s.get_int64(0); });
        // A failed query is treated like an empty one.
        if (!ids || ids->empty()) return 0;
        return (*ids)[rng_() % ids->size()];
    }
    std::int64_t pick(const std::string& sql) {
        auto g = db::lock_connection(books_.db());
        return pick_in(g.conn(), sql);
    }

    StatementBooks& books_;
    std::mt19937 rng_;
};

}  // namespace qv::test
