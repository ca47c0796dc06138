/*
 * Drives the journal entry commands for creating, editing, reversing and listing, and checks
 * replies, exact refusal wording, stored rows and account balances. The helpers two_lines and
 * entry_args build the JSON arguments, and each test starts from its own LedgerCommands, so ids
 * and balances begin afresh. Several tests close the books with close_through partway; entries
 * dated in the closed period have to be created before that call. Many refusal cases send
 * arguments with more than one thing wrong, so the text that comes back also fixes the order of
 * the checks.
 */
#include <gtest/gtest.h>

#include "commands/ledger/ledger_commands_support.hpp"

using qv::test::LedgerCommands;

namespace {

// Amounts are strings pasted unquoted into the JSON, so the caller picks the exact digits sent,
// such as "99.98". The first line carries only a debit and the second only a credit; unequal
// amounts give an entry that does not balance.
std::string two_lines(std::int64_t debit_account, std::int64_t credit_account, const std::string& debit,
                      const std::string& credit) {
    return "[{\"account_id\":" + std::to_string(debit_account) + ",\"debit_amount\":" + debit +
           ",\"line_order\":1},{\"account_id\":" + std::to_string(credit_account) + ",\"credit_amount\":" + credit +
           ",\"line_order\":2}]";
}

// {"entry":{...}} with an optional id and extra members.
std::string entry_args(const std::string& number, const std::string& date, const std::string& lines,
                       const std::string& extra = "", const std::string& id = "") {
    // An empty id leaves the member out altogether, which is what a create needs and what makes an
    // update fail for want of an id. The extra text follows the lines directly, so it has to begin
    // with its own comma.
    return "{\"entry\":{" + (id.empty() ? std::string() : "\"id\":" + id + ",") + "\"entry_number\":\"" + number +
           "\",\"entry_date\":\"" + date + "\",\"is_posted\":true,\"lines\":" + lines + extra + "}}";
}

}  // namespace

// Reverses one of two entries, so the balances must return to what the other entry left and not
// simply to zero.
TEST(JournalCommands, CreateThenReverseReturnsEveryBalance) {
    LedgerCommands co;
    const auto cash = co.account("1010"), sales = co.account("4000"), tax = co.account("2200");
    const auto first = co.ok("create_journal_entry",
                             entry_args("S-1", "2025-05-01", two_lines(cash, sales, "300.0", "300.0")));
    // A sale with tax in three lines: 107.5 to cash against 100.0 of sales and 7.5 of tax. The
    // lines carry no line_order, which is accepted.
    const std::string lines = "[{\"account_id\":" + std::to_string(cash) + ",\"debit_amount\":107.5},{\"account_id\":" +
                              std::to_string(sales) + ",\"credit_amount\":100.0},{\"account_id\":" +
                              std::to_string(tax) + ",\"credit_amount\":7.5}]";
    const auto id = co.ok("create_journal_entry", entry_args("S-2", "2025-05-02", lines, ",\"description\":\"Sale\""));
    EXPECT_EQ(co.scalar_text("SELECT new_values FROM audit_log WHERE record_id = " + id + " AND table_name = 'journal_entries'"),
              "{\"description\":\"Sale\",\"entry_number\":\"S-2\"}");
    // 300.0 from S-1 plus 107.5 from S-2.
    EXPECT_DOUBLE_EQ(co.balance(cash), 407.5);

    const auto rev = co.ok("reverse_journal_entry", "{\"entryId\":" + id + ",\"date\":\"2025-05-03\",\"memo\":\"typo\"}");
    // The reversal takes off only S-2's share: cash 407.5 - 107.5 = 300, sales -400 + 100 = -300,
    // and tax -7.5 + 7.5 = 0.
    EXPECT_DOUBLE_EQ(co.balance(cash), 300.0);
    EXPECT_DOUBLE_EQ(co.balance(sales), -300.0);
    EXPECT_DOUBLE_EQ(co.balance(tax), 0.0);
    // Compares two separate readings of each account, so a balance that drifted from the account's
    // lines would show even if the figures above happened to match.
    for (auto a : {cash, sales, tax}) EXPECT_DOUBLE_EQ(co.balance(a), co.line_sum(a));
    // The original's id is kept twice, as source_id and as reverses_entry_id. The date in the
    // description is the original's, 2025-05-02, not the reversal's.
    EXPECT_EQ(co.scalar_text("SELECT description || '|' || source_type || '|' || source_id || '|' || reverses_entry_id "
                             "FROM journal_entries WHERE id = " + rev),
              "Reversal of S-2 from 2025-05-02 — typo|reversal|" + id + "|" + id);
    // The number differs from run to run, so only its form is checked: "REV-" and eight upper-case
    // hexadecimal digits, 4 + 8 = 12 characters. The search starts at index 4 to skip the prefix,
    // whose R, V and dash are not such digits.
    const auto number = co.scalar_text("SELECT entry_number FROM journal_entries WHERE id = " + rev);
    EXPECT_EQ(number.substr(0, 4), "REV-");
    EXPECT_EQ(number.size(), 12u);
    EXPECT_EQ(number.find_first_not_of("0123456789ABCDEF", 4), std::string::npos);
    EXPECT_EQ(co.scalar_text("SELECT new_values FROM audit_log WHERE record_id = " + rev + " AND table_name = 'journal_entries'"),
              "{\"reversal_of\":" + id + "}");

    // Neither end of a reversed pair can be reversed: the original because it already has a
    // reversal, the reversal because it is one. A second reversal would post the amounts again.
    EXPECT_EQ(co.refused("reverse_journal_entry", "{\"entryId\":" + id + ",\"date\":\"2025-05-04\"}"),
              "Validation error: This entry has already been reversed.");
    EXPECT_EQ(co.refused("reverse_journal_entry", "{\"entryId\":" + rev + ",\"date\":\"2025-05-04\"}"),
              "Validation error: This entry is itself a reversal — reverse the original entry instead.");
    // Without a memo the description ends with the date.
    const auto rev1 = co.ok("reverse_journal_entry", "{\"entryId\":" + first + ",\"date\":\"2025-05-05\",\"memo\":null}");
    EXPECT_EQ(co.scalar_text("SELECT description FROM journal_entries WHERE id = " + rev1),
              "Reversal of S-1 from 2025-05-01");
    EXPECT_EQ(co.refused("reverse_journal_entry", "{\"entryId\":99999,\"date\":\"2025-05-05\"}"),
              "Not found: Journal entry 99999 not found");
}

TEST(JournalCommands, CreateRefusalsComeInTheirOrder) {
    LedgerCommands co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    co.close_through("2025-03-31");
    // The first thing wrong is named first: an entry dated in the closed period is refused for that before
    // its missing lines; in an open period its missing lines are refused in the program's form.
    EXPECT_EQ(co.refused("create_journal_entry", entry_args("E-1", "2025-01-01", "[]")),
              "Validation error: The books are closed through Mar 31, 2025, so a new journal entry dated Jan 1, 2025 is "
              "not allowed. The closed period must keep the figures that were reported and filed. Post a correcting "
              "entry in the current open period instead (or reopen the period first, if that is genuinely what you "
              "intend).");
    EXPECT_EQ(co.refused("create_journal_entry", entry_args("E-1", "2025-04-02", "[]")),
              "Validation error: Journal entry must have at least one line");
    // Debits of 1 and -1 total zero, as do the missing credits, so this entry balances. Only the
    // check on each line's sign can refuse it, and the message counts lines from 1.
    const std::string negative = "[{\"account_id\":" + std::to_string(cash) + ",\"debit_amount\":1},{\"account_id\":" +
                                 std::to_string(sales) + ",\"debit_amount\":-1}]";
    EXPECT_EQ(co.refused("create_journal_entry", entry_args("E-1", "2025-05-01", negative)),
              "Validation error: Line 2 debit amount cannot be negative");
    // The closing date itself belongs to the closed period. These lines are valid and balanced, so
    // the date is the sole reason for the refusal.
    EXPECT_EQ(co.refused("create_journal_entry", entry_args("E-1", "2025-03-31", two_lines(cash, sales, "1.0", "1.0"))),
              "Validation error: The books are closed through Mar 31, 2025, so a new journal entry dated Mar 31, 2025 is "
              "not allowed. The closed period must keep the figures that were reported and filed. Post a correcting "
              "entry in the current open period instead (or reopen the period first, if that is genuinely what you "
              "intend).");
    // April 1 is the first open day, so the date passes and the difference of 0.02 between the
    // totals is what gets refused.
    EXPECT_EQ(co.refused("create_journal_entry", entry_args("E-1", "2025-04-01", two_lines(cash, sales, "100.0", "99.98"))),
              "Validation error: Journal entry does not balance: debits total 100.00 and credits total 99.98. Make "
              "the two totals equal.");
    co.ok("create_journal_entry", entry_args("E-1", "2025-04-01", two_lines(cash, sales, "100.0", "100.0")));
    // The number must be unique whatever the date: this entry falls a day after the first E-1 and
    // is still refused.
    EXPECT_EQ(co.refused("create_journal_entry", entry_args("E-1", "2025-04-02", two_lines(cash, sales, "1.0", "1.0"))),
              "Validation error: Journal entry number E-1 is already used");
    // Without the entry argument the call fails before the journal rules are reached, so the text
    // lacks the "Validation error:" prefix.
    EXPECT_EQ(co.refused("create_journal_entry", "{}"),
              "invalid args `entry` for command `create_journal_entry`: command create_journal_entry missing required "
              "key entry");
    // Of the attempts so far only the balanced E-1 was accepted, so one entry and one audit row
    // show that the refused ones wrote nothing.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 1);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE table_name = 'journal_entries'"), 1);
    // What counts is the date given to the reversal. Entry 1 is dated 2025-04-01, in the open
    // period, yet a reversal dated on the closing day is refused.
    EXPECT_EQ(co.refused("reverse_journal_entry", "{\"entryId\":1,\"date\":\"2025-03-31\"}"),
              "Validation error: The books are closed through Mar 31, 2025, so a reversing entry dated Mar 31, 2025 is "
              "not allowed. The closed period must keep the figures that were reported and filed. Post a correcting "
              "entry in the current open period instead (or reopen the period first, if that is genuinely what you "
              "intend).");
}

TEST(JournalCommands, UpdateRefusalsComeInTheirOrder) {
    LedgerCommands co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    // Both entries are made while the books are open; after close_through an entry dated
    // 2025-03-10 could no longer be created.
    const auto closed = co.ok("create_journal_entry", entry_args("C-1", "2025-03-10", two_lines(cash, sales, "40.0", "40.0")));
    const auto open = co.ok("create_journal_entry", entry_args("O-1", "2025-04-10", two_lines(cash, sales, "5.0", "5.0")));
    co.close_through("2025-03-31");
    // An entry of the closed period, or one moved into it, is refused for that before its missing lines;
    // in an open period its missing lines are refused in the program's form. Nothing is written.
    EXPECT_EQ(co.refused("update_journal_entry", entry_args("C-1", "2025-03-10", "[]", "", closed)),
              "Validation error: The books are closed through Mar 31, 2025, so editing the amounts of an entry dated "
              "Mar 10, 2025 is not allowed. The closed period must keep the figures that were reported and filed. Post "
              "a correcting entry in the current open period instead (or reopen the period first, if that is genuinely "
              "what you intend).");
    // Moving an entry has its own wording, "moving an entry", and names the date it would move to,
    // since its present date of April 10 is open.
    EXPECT_EQ(co.refused("update_journal_entry", entry_args("O-1", "2025-02-01", "[]", "", open)),
              "Validation error: The books are closed through Mar 31, 2025, so moving an entry dated "
              "Feb 1, 2025 is not allowed. The closed period must keep the figures that were reported and filed. Post "
              "a correcting entry in the current open period instead (or reopen the period first, if that is genuinely "
              "what you intend).");
    EXPECT_EQ(co.refused("update_journal_entry", entry_args("O-1", "2025-04-10", "[]", "", open)),
              "Validation error: Journal entry must have at least one line");
    EXPECT_EQ(co.refused("update_journal_entry",
                         entry_args("O-1", "2025-04-10", two_lines(cash, sales, "5.0", "4.0"), "", open)),
              "Validation error: Journal entry does not balance: debits total 5.00 and credits total 4.00. Make the "
              "two totals equal.");
    // One wording of an entry that does not balance, new or edited.
    EXPECT_EQ(co.refused("create_journal_entry", entry_args("N-1", "2025-04-10", two_lines(cash, sales, "5.0", "4.0"))),
              co.refused("update_journal_entry",
                         entry_args("O-1", "2025-04-10", two_lines(cash, sales, "5.0", "4.0"), "", open)));
    // 40 from C-1 and 5 from O-1, with two lines each, are exactly what stood before the refusals.
    EXPECT_DOUBLE_EQ(co.balance(cash), 45.0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entry_lines"), 4);
}

TEST(JournalCommands, ListingOrderPagingAndIgnoredSourceType) {
    LedgerCommands co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    int n = 0;
    // L-1 and L-3 share a date and L-2 is later, so the list must run L-2, L-3, L-1. That order
    // matches neither plain id order nor its reverse, so both sort keys are tested.
    for (const char* d : {"2025-01-05", "2025-02-01", "2025-01-05"})
        co.ok("create_journal_entry", entry_args("L-" + std::to_string(++n), d, two_lines(cash, sales, "1.0", "1.0")));
    // Returns where an entry's number stands in the reply, so a smaller value means listed earlier
    // and npos means not listed.
    auto pos = [](const std::string& body, int n) { return body.find("\"entry_number\":\"L-" + std::to_string(n) + "\""); };
    const auto all = co.ok("get_journal_entries", "{\"filter\":{}}");
    EXPECT_LT(pos(all, 2), pos(all, 3));  // newest date first
    EXPECT_LT(pos(all, 3), pos(all, 1));  // then highest id
    EXPECT_NE(all.find("\"account_number\":\"1010\""), std::string::npos);
    // None of these entries came from an invoice, so a filter that was applied would empty the
    // list; an identical reply shows that source_type has no effect.
    EXPECT_EQ(co.ok("get_journal_entries", "{\"filter\":{\"source_type\":\"invoice\"}}"), all);
    // A page size of 0 is raised to one entry rather than meaning none or all, so only the newest,
    // L-2, comes back.
    const auto one = co.ok("get_journal_entries", "{\"filter\":{\"per_page\":0}}");
    EXPECT_NE(pos(one, 2), std::string::npos);
    EXPECT_EQ(pos(one, 3), std::string::npos);
    const auto january = co.ok("get_journal_entries",
                               "{\"filter\":{\"date_from\":\"2025-01-01\",\"date_to\":\"2025-01-31\"}}");
    EXPECT_EQ(pos(january, 2), std::string::npos);
    EXPECT_NE(pos(january, 1), std::string::npos);
    EXPECT_EQ(co.ok("get_journal_entry", "{\"id\":1}").rfind("{\"id\":1,\"entry_number\":\"L-1\"", 0), 0u);
}

TEST(JournalCommands, EditPathsAndTheirLimits) {
    LedgerCommands co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    const auto id = co.ok("create_journal_entry", entry_args("U-1", "2025-03-10", two_lines(cash, sales, "40.0", "40.0")));
    // These are the only two lines in the books, written together, so the second id follows the
    // first.
    const auto l1 = co.scalar_int("SELECT MIN(id) FROM journal_entry_lines"), l2 = l1 + 1;
    co.close_through("2025-03-31");
    // Reordered lines, new descriptions, an amount off by less than a cent, a new class, number and posted
    // mark: inside the closed period only the descriptions are written.
    const std::string reordered =
        "[{\"id\":" + std::to_string(l2) + ",\"account_id\":" + std::to_string(sales) +
        ",\"credit_amount\":40.004,\"description\":\"b\",\"class_id\":null},{\"id\":" + std::to_string(l1) +
        ",\"account_id\":" + std::to_string(cash) + ",\"debit_amount\":40.0,\"description\":\"a\"}]";
    // The lines arrive in the opposite order to the stored ones. The call succeeds although the
    // period is closed, because no amount differs by a cent or more: 40.004 counts as 40.0.
    EXPECT_EQ(co.ok("update_journal_entry", entry_args("CHANGED", "2025-03-10", reordered,
                                                       ",\"is_posted\":false,\"description\":\"memo\"", id)),
              "null");
    // Reads as the old number "U-1", the posted mark still 1, and the new description "memo".
    EXPECT_EQ(co.scalar_text("SELECT entry_number || is_posted || description FROM journal_entries WHERE id = " + id),
              "U-11memo");
    // Descriptions were matched by line id, not by position: "b" was sent first but belongs to the
    // second line. The credit is still 40.0, so the 40.004 was tolerated and not stored.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(description || ':' || credit_amount, ',') FROM journal_entry_lines"),
              "a:0.0,b:40.0");
    EXPECT_EQ(co.scalar_text("SELECT action FROM audit_log ORDER BY id DESC LIMIT 1"), "UPDATE");

    const auto changed = entry_args("U-1", "2025-04-10", two_lines(cash, sales, "50.0", "50.0"), "", id);
    // The new date, April 10, is open, but the refusal goes by the stored date of March 10;
    // otherwise an entry could be moved out of the closed period and changed on the way.
    EXPECT_NE(co.refused("update_journal_entry", changed).find("so editing the amounts of an entry dated Mar 10, 2025"),
              std::string::npos);
    EXPECT_DOUBLE_EQ(co.balance(cash), 40.0);
    // A NULL closing date reopens the books, so the very arguments refused above are accepted
    // next.
    co.exec("UPDATE company_settings SET period_closed_through = NULL");
    EXPECT_EQ(co.ok("update_journal_entry", changed), "null");
    EXPECT_DOUBLE_EQ(co.balance(cash), 50.0);
    EXPECT_DOUBLE_EQ(co.balance(sales), -50.0);
    EXPECT_EQ(co.scalar_text("SELECT entry_date FROM journal_entries WHERE id = " + id), "2025-04-10");

    // The missing id is reported ahead of the empty lines, and without the "Validation error:"
    // prefix.
    EXPECT_EQ(co.refused("update_journal_entry", entry_args("U-1", "2025-04-10", "[]")), "Journal entry ID required");
    // Marks the entry as posted by a document. From then on an edit is refused even though the
    // books are open and the same arguments were accepted before; the message repeats the
    // source_type value.
    co.exec("UPDATE journal_entries SET source_type = 'invoice' WHERE id = " + id);
    EXPECT_EQ(co.refused("update_journal_entry", changed),
              "Validation error: This journal entry was created by a invoice document and can't be edited directly. "
              "Correct it by voiding or editing that source document (e.g. the invoice or bill), which reposts the entry.");
}

TEST(JournalCommands, AccountantsCopyMarksAndLimitsEntries) {
    LedgerCommands co;
    const auto cash = co.account("1010"), sales = co.account("4000");
    // Created before the accountant_copy row exists, so it counts as the business's entry and not
    // the accountant's.
    const auto business = co.ok("create_journal_entry", entry_args("B-1", "2025-01-10", two_lines(cash, sales, "5.0", "5.0")));
    // The presence of this row is what turns the books into an accountant's copy for the calls
    // that follow.
    co.exec("INSERT INTO accountant_copy (id, company_name, exported_at, app_version) VALUES (1, 'Acme', '2026-03-01 14:05', '1')");
    const auto mine = co.ok("create_journal_entry",
                            entry_args("A-1", "2025-01-11", two_lines(cash, sales, "5.0", "5.0"),
                                       ",\"source_type\":\"invoice\",\"source_id\":4"));
    // The source sent with the entry, invoice 4, is replaced: the type becomes "accountant" and
    // the source id is dropped. COALESCE is needed because joining a NULL id would make the whole
    // text NULL.
    EXPECT_EQ(co.scalar_text("SELECT source_type || '/' || COALESCE(source_id, 'none') FROM journal_entries WHERE id = " + mine),
              "accountant/none");
    // The empty lines are wrong as well, so this answer shows that the ownership check comes
    // before the check on lines.
    EXPECT_EQ(co.refused("update_journal_entry", entry_args("B-1", "2025-01-11", "[]", "", business)),
              "Business rule violation: This is an accountant's copy: the business's entries can be reviewed but not "
              "changed. Your own journal entries can be.");
    // The accountant's own entry passes the copy check and meets the argument check next.
    EXPECT_EQ(co.refused("update_journal_entry", entry_args("A-1", "2025-01-11", "[]", "", mine)),
              "Validation error: Journal entry must have at least one line");
    // The "accountant" mark sits in source_type, and the reverse command takes it for a source
    // document, so the accountant's own entry can be edited but not reversed.
    EXPECT_EQ(co.refused("reverse_journal_entry", "{\"entryId\":" + mine + ",\"date\":\"2025-02-01\"}"),
              "Validation error: This journal entry was created by a accountant document. To reverse it, void or "
              "correct that source document (e.g. void the invoice or bill) — that posts the proper reversal. "
              "Reversing it here would double-correct the books.");
}
