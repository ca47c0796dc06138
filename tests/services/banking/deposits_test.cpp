// Deposits of the receipts waiting in Undeposited Funds: figures, numbers,
// descriptions, refusals, marks, removal and the deposit list.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "models/banking/deposit.hpp"
#include "services/banking/deposits.hpp"
#include "support/deposit_books.hpp"
#include "support/register_books.hpp"

namespace qv::banking {
namespace {

// Runs the deposit service against a database of test books, from making a deposit to listing,
// loading and removing it. Results are read twice: from the returned model, and by SQL over the
// journal lines and the deposit_id marks that tie receipts to a deposit. A fresh set of books, one
// customer and one invoice are built for each test, in member order, since the invoice needs the
// customer. Inside a test the case tables share those books, so loops that need an empty deposit
// table clear it or remove their deposit before going on.
struct DepositTest : ::testing::Test {
    test::DepositBooks books;
    std::int64_t acme = books.customer("Acme");
    std::int64_t inv = books.invoice("INV-1", acme);

    // Flattens an entry into "account debit credit description" pieces joined by " | ", so one
    // comparison covers accounts, amounts, texts and their order. COALESCE matters: in SQLite a
    // null description would make the whole piece null, and group_concat would skip that line
    // silently.
    std::string deposit_lines(std::int64_t entry_id) {
        return books.scalar_text(
            "SELECT group_concat(t, ' | ') FROM (SELECT account_id || ' ' || printf('%.2f', debit_amount) || ' ' || "
            "printf('%.2f', credit_amount) || ' ' || COALESCE(description, '') AS t FROM journal_entry_lines "
            "WHERE journal_entry_id = " + std::to_string(entry_id) + " ORDER BY line_order, id)");
    }
};

TEST_F(DepositTest, FiguresOfItemsLessFees) {
    // The total is what reaches the bank, net of fees, while the two items stay fixed at 100 + 50
    // = 150. A case holds either figures or a refusal; with a refusal the figures are not looked
    // at.
    struct DepositFigureCase {
        const char* name;
        std::vector<models::DepositFee> fees;
        double total, fee_total;
        const char* fee_line;  // the fee's journal line; empty: no fee line
        const char* refusal;   // empty: the deposit is stored
    };
    const auto f = books.bank_fees;
    // A fee of 4.50 leaves 145.50. A memo is trimmed and replaces the standard fee text. A fee of
    // 0.004 is below half a cent and leaves neither a line nor a fee total. Fees of 100 + 50 equal
    // the items exactly and are refused, so a net of zero is not accepted either.
    const std::vector<DepositFigureCase> cases = {
        {"fee 4.50", {test::DepositBooks::fee(f, 4.5)}, 145.50, 4.50, "4.50 0.00 DEP-1000 \u2014 fee taken from deposit", ""},
        {"fee 4.35 with memo", {test::DepositBooks::fee(f, 4.35, "  Card fees ")}, 145.65, 4.35,
         "4.35 0.00 DEP-1000 \u2014 Card fees", ""},
        {"fee 0.004 dropped", {test::DepositBooks::fee(f, 0.004)}, 150.00, 0.0, "", ""},
        {"negative fee", {test::DepositBooks::fee(f, -1.0)}, 0, 0, "",
         "Validation error: A fee is what came off the deposit \u2014 enter it as a positive amount"},
        {"fees take it all", {test::DepositBooks::fee(f, 100.0), test::DepositBooks::fee(f, 50.0)}, 0, 0, "",
         "Validation error: The fees (150.00) take the whole deposit (150.00); nothing would reach the bank"},
        {"fee on the bank", {test::DepositBooks::fee(books.checking_ledger, 1.0)}, 0, 0, "",
         "Validation error: Charge the fee to an expense account (Merchant Fees, Bank Charges), not to the bank or "
         "Undeposited Funds"},
        {"fee on Undeposited Funds", {test::DepositBooks::fee(books.undeposited, 1.0)}, 0, 0, "",
         "Validation error: Charge the fee to an expense account (Merchant Fees, Bank Charges), not to the bank or "
         "Undeposited Funds"},
        {"fee account gone", {test::DepositBooks::fee(99999, 1.0)}, 0, 0, "",
         "Validation error: The fee's account no longer exists"},
    };
    for (const auto& c : cases) {
        // The rows that refer to a deposit are cleared before the deposits themselves. Emptying
        // the table also restarts the numbering, which is why the stored cases can expect DEP-1000
        // again.
        books.exec("DELETE FROM deposit_items; DELETE FROM deposit_fees; UPDATE payments SET deposit_id = NULL; "
                   "DELETE FROM deposits");
        const auto a = books.payment(inv, "2026-03-01", 100.0);
        const auto b = books.payment(inv, "2026-03-02", 50.0);
        auto req = books.request({test::DepositBooks::ref("payment", a), test::DepositBooks::ref("payment", b)});
        req.fees = c.fees;
        // Journal entries of earlier cases are not cleared, so a refusal is judged against this
        // count and not against zero.
        const auto entries_before = books.count("journal_entries");
        auto d = make_deposit(books.db(), req);
        // The refusal is never a null pointer; an empty text, whose first character is the
        // terminator, means that the deposit should be stored.
        if (*c.refusal) {
            EXPECT_EQ(test::refusal_text(d), c.refusal) << c.name;
            EXPECT_EQ(books.count("journal_entries"), entries_before) << c.name;
            EXPECT_EQ(books.count("deposits"), 0) << c.name;
            continue;
        }
        ASSERT_TRUE(d) << c.name << ": " << test::refusal_text(d);
        EXPECT_EQ(d->deposit_number, "DEP-1000") << c.name;
        EXPECT_DOUBLE_EQ(d->total, c.total) << c.name;
        EXPECT_DOUBLE_EQ(d->fee_total, c.fee_total) << c.name;
        EXPECT_EQ(d->item_count, 2) << c.name;
        EXPECT_EQ(d->bank_account_name, "Checking") << c.name;
        ASSERT_TRUE(d->journal_entry_id) << c.name;
        const std::string head = "DEP-1000 \u2014 Deposit to Checking: Acme INV-1; Acme INV-1";
        // The expected entry debits the bank with the net, debits the fee account if there is a
        // fee, and credits Undeposited Funds with the gross. For the first case that is 145.50 +
        // 4.50 against 150.00, so the entry balances.
        std::string want = std::to_string(books.checking_ledger) + " " + fmt::format("{:.2f}", c.total) + " 0.00 " + head;
        if (*c.fee_line) want += " | " + std::to_string(f) + " " + c.fee_line;
        want += " | " + std::to_string(books.undeposited) + " 0.00 150.00 " + head;
        EXPECT_EQ(deposit_lines(*d->journal_entry_id), want) << c.name;
        EXPECT_EQ(books.scalar_int("SELECT source_id FROM journal_entries WHERE id = " +
                                   std::to_string(*d->journal_entry_id)),
                  d->id)
            << c.name;
        // Prefix, length and source type are glued together: "JE-", 11 and "deposit" give
        // "JE-11deposit". This fixes the shape of the entry number without depending on its
        // remaining characters, which change from case to case.
        EXPECT_EQ(books.scalar_text("SELECT substr(entry_number, 1, 3) || length(entry_number) || source_type FROM "
                                    "journal_entries WHERE id = " + std::to_string(*d->journal_entry_id)),
                  "JE-11deposit")
            << c.name;
    }
}

TEST_F(DepositTest, NumbersAndDescriptions) {
    const char* payers[] = {"A", "B", "C", "D", "E"};
    std::vector<models::DepositItemRef> refs;
    // Five payers are one more than the description spells out: four are named and the fifth
    // becomes "and 1 more".
    for (int i = 0; i < 5; ++i) {
        const auto inv_i = books.invoice(std::to_string(i + 1), books.customer(payers[i]));
        refs.push_back(test::DepositBooks::ref("payment", books.payment(inv_i, "2026-03-05", 10.0 + i)));
    }
    auto five = make_deposit(books.db(), books.request(refs));
    ASSERT_TRUE(five) << test::refusal_text(five);
    EXPECT_EQ(five->deposit_number, "DEP-1000");
    EXPECT_EQ(books.scalar_text("SELECT description FROM journal_entries WHERE id = " +
                                std::to_string(*five->journal_entry_id)),
              "DEP-1000 \u2014 Deposit to Checking: A 1; B 2; C 3; D 4; and 1 more");
    // The shortening touches the description alone; the deposit still returns its five items, in
    // the order they were requested.
    EXPECT_EQ(five->items.size(), 5u);
    EXPECT_EQ(five->items[4].payer, "E");

    struct DepositNumberCase {
        const char* existing;  // SQL list of stored numbers
        const char* next;
    };
    // The next number is compared as a number: after DEP-7 and DEP-12 comes DEP-13, although DEP-7
    // sorts later as text. X-5000 lacks the DEP- prefix and does not count, so DEP-9 leads to
    // DEP-10.
    for (const auto& c : {DepositNumberCase{"'DEP-1041'", "DEP-1042"}, DepositNumberCase{"'DEP-7', 'DEP-12'", "DEP-13"},
                          DepositNumberCase{"'X-5000', 'DEP-9'", "DEP-10"}}) {
        // The journal keeps its entries from round to round, so their source_id links are cleared
        // along with the payment marks before the deposits go.
        books.exec("DELETE FROM deposit_items; DELETE FROM deposit_fees; UPDATE payments SET deposit_id = NULL; "
                   "UPDATE journal_entries SET source_id = NULL; DELETE FROM deposits");
        std::string values;
        // Turns the list into rows for one INSERT. "'DEP-7', 'DEP-12'" is cut at ", " into two
        // pieces that keep their SQL quotes, and each becomes a row with the same bank, date,
        // total and fee. At the last piece find returns npos, substr takes the rest and the loop
        // ends; a stored number must not itself contain ", ".
        for (std::string_view rest = c.existing; !rest.empty();) {
            const auto comma = rest.find(", ");
            const auto one = rest.substr(0, comma);
            if (!values.empty()) values += ", ";
            values += "(" + std::string(one) + ", " + std::to_string(books.checking) + ", '2026-01-01', 1, 0)";
            rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 2);
        }
        books.exec("INSERT INTO deposits (deposit_number, bank_account_id, deposit_date, total, fee_total) VALUES " +
                   values);
        // A customer name of blanks adds nothing to the description, not even a space, so the item
        // shows as its invoice number alone. The number is built from the expected result to keep
        // invoices of different rounds apart.
        const auto nameless = books.customer("  ");
        const auto p = books.payment(books.invoice(std::string("N-") + c.next, nameless), "2026-03-06", 5.0);
        auto req = books.request({test::DepositBooks::ref("payment", p)});
        // The padding checks trimming in two places: the stored memo and the end of the journal
        // description.
        req.memo = "  Friday cash ";
        auto d = make_deposit(books.db(), req);
        ASSERT_TRUE(d) << c.next << ": " << test::refusal_text(d);
        EXPECT_EQ(d->deposit_number, c.next);
        EXPECT_EQ(d->memo, "Friday cash");
        EXPECT_EQ(books.scalar_text("SELECT description FROM journal_entries WHERE id = " +
                                    std::to_string(*d->journal_entry_id)),
                  std::string(c.next) + " \u2014 Deposit to Checking: N-" + c.next + " \u2014 Friday cash");
    }
}

TEST_F(DepositTest, RefusalsInOrderLeaveNothingStored) {
    const auto p = books.payment(inv, "2026-03-01", 20.0);
    const auto r = books.receipt(acme, "SR-1", "2026-03-01", 30.0);
    const auto done = books.payment(inv, "2026-03-01", 5.0);
    // This deposit succeeds and takes DEP-1000, the number that the later refusal for the same
    // payment has to name.
    ASSERT_TRUE(make_deposit(books.db(), books.request({test::DepositBooks::ref("payment", done)})));
    // A receipt with a bank account of its own was paid straight into the bank, so it never waits
    // in Undeposited Funds.
    books.exec("UPDATE sales_receipts SET bank_account_id = " + std::to_string(books.checking) + " WHERE id = " +
               std::to_string(books.receipt(acme, "SR-2", "2026-03-01", 9.0)));
    // SR-2 was stored last, so the highest id belongs to it.
    const auto straight = books.scalar_int("SELECT MAX(id) FROM sales_receipts");
    const auto payment = [](std::int64_t id) { return test::DepositBooks::ref("payment", id); };
    struct DepositRefusalCase {
        models::NewDeposit request;
        std::string refusal;
    };
    const std::string not_waiting = " is not waiting in Undeposited Funds (already deposited, voided, or paid straight "
                                    "into a bank account)";
    // The dates fail for missing zero padding, for slashes and for a day that February 2026 does
    // not have. The repeated payment is found even with a receipt between its two mentions. An
    // item is known by type and id together: p exists as a payment, yet is refused as a received
    // payment. An unknown type such as "cash" appears in the message as it was given.
    std::vector<DepositRefusalCase> cases = {
        {books.request({payment(p)}, "2024-1-5"), "Validation error: A valid deposit date is required"},
        {books.request({payment(p)}, "2024/01/01"), "Validation error: A valid deposit date is required"},
        {books.request({payment(p)}, "2026-02-30"), "Validation error: A valid deposit date is required"},
        {books.request({}), "Validation error: Choose at least one item to deposit"},
        {books.request({payment(p), test::DepositBooks::ref("sales_receipt", r), payment(p)}),
         "Validation error: The same item is listed twice"},
        // Sent again: the deposit that took it is named.
        {books.request({payment(done)}), "Validation error: Payment " + std::to_string(done) + " is already deposited on DEP-1000."},
        {books.request({test::DepositBooks::ref("sales_receipt", straight)}),
         "Validation error: Receipt " + std::to_string(straight) + not_waiting},
        {books.request({test::DepositBooks::ref("received_payment", p)}),
         "Validation error: Payment " + std::to_string(p) + not_waiting},
        {books.request({test::DepositBooks::ref("cash", 1)}), "Validation error: cash 1" + not_waiting},
    };
    auto unknown_bank = books.request({payment(p)});
    unknown_bank.bank_account_id = 777;
    cases.push_back({unknown_bank, "Not found: bank account 777 not found"});
    // Closed before the other cases' day (Mar 20): a deposit dated in it is refused for that first.
    books.close_through("2026-03-16");
    cases.push_back({books.request({payment(p)}, "2026-03-15"), ""});  // the closed-period message, checked below
    // This request has two faults, no items and a closed date; expecting the closed-period message
    // shows that the date is judged before the items.
    cases.push_back({books.request({}, "2026-03-15"), ""});

    // Both counts are taken after the successful deposit above, so they start from its rows and
    // must not move during the loop.
    const auto deposits = books.count("deposits");
    const auto entries = books.count("journal_entries");
    for (const auto& c : cases) {
        auto d = make_deposit(books.db(), c.request);
        ASSERT_FALSE(d) << c.request.deposit_date;
        // An empty refusal marks the closed-period cases, where one phrase is searched for and the
        // rest of the message is left open.
        if (!c.refusal.empty()) EXPECT_EQ(test::refusal_text(d), c.refusal);
        else EXPECT_NE(test::refusal_text(d).find("The books are closed through Mar 16, 2026"), std::string::npos)
            << test::refusal_text(d);
    }
    EXPECT_EQ(books.count("deposits"), deposits);
    EXPECT_EQ(books.count("journal_entries"), entries);
    // The single marked payment is the one deposited during setup; p is named in several refused
    // requests and must still be unmarked.
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM payments WHERE deposit_id IS NOT NULL"), 1);
}

// Two deposits of one payment made at the same moment: the check of the
// waiting items runs inside the posting transaction, so one of them wins.
TEST_F(DepositTest, ConcurrentDepositsOfOnePaymentBookItOnce) {
    const auto p = books.payment(inv, "2026-03-01", 40.0);
    const auto req = books.request({test::DepositBooks::ref("payment", p)});
    // The slots start out as errors with an empty text, so a thread that stored no result would
    // fail the message check below instead of passing as a refusal. The vector keeps its size from
    // here on, and a thread writes just its own slot, so no lock is needed.
    std::vector<Result<models::Deposit>> results(4, Result<models::Deposit>(std::unexpected(AppError::database(""))));
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = make_deposit(books.db(), req); });
    for (auto& t : threads) t.join();
    int stored = 0;
    // The results are read after the joins. The losing calls must report the deposit that took the
    // payment, not an error about a busy database.
    for (const auto& r : results) {
        if (r) ++stored;
        else EXPECT_EQ(test::refusal_text(r), "Validation error: Payment " + std::to_string(p) + " is already deposited on DEP-1000.");
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(books.count("deposits"), 1);
    // With four attempts at 40.00, a balance of 40.00 rules out a second posting that left no
    // deposit row behind.
    EXPECT_DOUBLE_EQ(books.balance(books.checking_ledger), 40.0);
}

TEST_F(DepositTest, ReceivedPaymentsMarkAndReleaseTheirInvoicePayments) {
    const auto bob = books.customer("Bob");
    const auto inv2 = books.invoice("INV-2", bob);
    const auto inv3 = books.invoice("INV-3", bob);
    // One receipt of 70.00 is split over two invoices as 30.00 and 40.00; the parts are tied to it
    // by the id passed last.
    const auto rp = books.received(bob, "PMT-1", "2026-03-02", 70.0);
    const auto part_a = books.payment(inv2, "2026-03-02", 30.0, rp);
    const auto part_b = books.payment(inv3, "2026-03-02", 40.0, rp);
    const auto single = books.payment(inv, "2026-03-01", 10.0);
    const auto sr = books.receipt(acme, "SR-9", "2026-03-03", 5.0);

    auto waiting = list_undeposited_items(books.db());
    ASSERT_TRUE(waiting);
    ASSERT_EQ(waiting->size(), 3u);  // the parts of the received payment are never listed alone
    // The list runs by date, Mar 1, 2 and 3. The single payment comes first although it was stored
    // after the received payment, so order of entry does not decide. The received payment names
    // both invoices of its parts.
    EXPECT_EQ((*waiting)[0].source_type, "payment");
    EXPECT_EQ((*waiting)[1].source_type, "received_payment");
    EXPECT_EQ((*waiting)[1].document_number, "PMT-1 (INV-2, INV-3)");
    EXPECT_EQ((*waiting)[2].source_type, "sales_receipt");

    auto d = make_deposit(books.db(), books.request({test::DepositBooks::ref("received_payment", rp),
                                                     test::DepositBooks::ref("sales_receipt", sr)}));
    ASSERT_TRUE(d) << test::refusal_text(d);
    // A null mark reads as 0, which lets one integer comparison tell "still waiting" from "on this
    // deposit".
    const auto marked = [&](const std::string& table, std::int64_t id) {
        return books.scalar_int("SELECT COALESCE(deposit_id, 0) FROM " + table + " WHERE id = " + std::to_string(id));
    };
    // The request names the received payment alone, yet its parts must be marked with it;
    // otherwise the parts and the whole would disagree about where the money is.
    for (auto id : {part_a, part_b}) EXPECT_EQ(marked("payments", id), d->id);
    EXPECT_EQ(marked("received_payments", rp), d->id);
    EXPECT_EQ(marked("sales_receipts", sr), d->id);
    EXPECT_EQ(marked("payments", single), 0);
    // The parts do not become items of their own: the deposit holds the received payment at its
    // full 70.00 and the receipt.
    ASSERT_EQ(d->items.size(), 2u);
    EXPECT_EQ(d->items[0].source_type, "received_payment");
    EXPECT_DOUBLE_EQ(d->items[0].amount, 70.0);

    ASSERT_TRUE(remove_deposit(books.db(), d->id));
    for (auto id : {part_a, part_b}) EXPECT_EQ(marked("payments", id), 0);
    EXPECT_EQ(marked("received_payments", rp), 0);
    // Three items wait again, which also covers the sales receipt, whose mark is not read
    // separately here.
    EXPECT_EQ(list_undeposited_items(books.db())->size(), 3u);
    // The deposit had put 70 + 5 = 75.00 into the bank. Removal brings the balance back to zero
    // and leaves a journal entry of its own, found by its description.
    EXPECT_DOUBLE_EQ(books.balance(books.checking_ledger), 0.0);
    EXPECT_EQ(books.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE description = 'Delete DEP-1000'"), 1);
    EXPECT_EQ(books.count("deposit_items"), 0);
    EXPECT_EQ(test::refusal_text(load_deposit(books.db(), d->id)),
              "Not found: deposit " + std::to_string(d->id) + " not found");
}

TEST_F(DepositTest, RemovalRefusedForReturnedChecksAndClearedDeposits) {
    const auto p = books.payment(inv, "2026-03-01", 25.0);
    const auto rp = books.received(acme, "PMT-2", "2026-03-01", 15.0);
    struct DepositRemovalCase {
        const char* name;
        std::string setup;  // {D}: the deposit id, {L}: its bank line id
        std::string refusal;
    };
    // A returned check shows up in two ways: as a negative payment pointing at the first one, or
    // as bounced_at on a received payment. Either leads to the same refusal. The update needs no
    // WHERE because the test stores a single received payment. The statement balance of 40 is the
    // deposit's 25 + 15.
    const std::vector<DepositRemovalCase> cases = {
        {"returned invoice payment",
         "INSERT INTO payments (invoice_id, payment_date, amount, returns_payment_id) VALUES (" + std::to_string(inv) +
             ", '2026-03-09', -25, " + std::to_string(p) + ")",
         "Validation error: A check in deposit DEP-1000 was returned by the bank. Undo the return first."},
        {"bounced received payment", "UPDATE received_payments SET bounced_at = '2026-03-09'",
         "Validation error: A check in deposit DEP-1000 was returned by the bank. Undo the return first."},
        {"finalized reconciliation",
         "INSERT INTO bank_reconciliations (id, bank_account_id, statement_date, statement_ending_balance, status) "
         "VALUES (1, " + std::to_string(books.checking) + ", '2026-03-31', 40, 'finalized'); "
         "INSERT INTO bank_reconciliation_items (reconciliation_id, journal_entry_line_id) VALUES (1, {L})",
         "Validation error: Deposit DEP-1000 has cleared the bank in a finalized reconciliation, so it can't be "
         "deleted."},
    };
    for (const auto& c : cases) {
        auto d = make_deposit(books.db(), books.request({test::DepositBooks::ref("payment", p),
                                                         test::DepositBooks::ref("received_payment", rp)}));
        ASSERT_TRUE(d) << c.name << ": " << test::refusal_text(d);
        std::string sql = c.setup;
        // The bank line gets its id when the deposit is made, so the case can't hold it in
        // advance. The 3 is the length of the marker; setups without it run unchanged.
        if (auto at = sql.find("{L}"); at != std::string::npos)
            sql.replace(at, 3, std::to_string(books.bank_line(*d->journal_entry_id, books.checking_ledger)));
        books.exec(sql);
        // Counted after the setup SQL, so a difference could come from the refused removal alone.
        const auto entries = books.count("journal_entries");
        EXPECT_EQ(test::refusal_text(remove_deposit(books.db(), d->id)), c.refusal) << c.name;
        EXPECT_EQ(books.count("journal_entries"), entries) << c.name;
        EXPECT_TRUE(load_deposit(books.db(), d->id)) << c.name;
        // Undo the cause and the deposit itself, so the next case starts clean.
        books.exec("DELETE FROM payments WHERE returns_payment_id IS NOT NULL; UPDATE received_payments SET "
                   "bounced_at = NULL; DELETE FROM bank_reconciliations");
        // That this removal now succeeds shows that the cause just undone was what blocked it. It
        // also releases both receipts and the number DEP-1000 for the next case.
        ASSERT_TRUE(remove_deposit(books.db(), d->id)) << c.name;
    }
    EXPECT_EQ(test::refusal_text(remove_deposit(books.db(), 4242)), "Not found: deposit 4242 not found");
}

TEST_F(DepositTest, ListNewestFirstWithoutLines) {
    // The rows are written directly to control ids and dates: deposits 1 and 3 share Mar 2, and
    // deposit 2 is later. Its figures agree, since 12 + 9.5 less the fee of 1.5 is 20.
    books.exec("INSERT INTO deposits (id, deposit_number, bank_account_id, deposit_date, total, fee_total) VALUES "
               "(1, 'DEP-1', " + std::to_string(books.checking) + ", '2026-03-02', 10, 0), "
               "(2, 'DEP-2', " + std::to_string(books.checking) + ", '2026-03-05', 20, 1.5), "
               "(3, 'DEP-3', " + std::to_string(books.checking) + ", '2026-03-02', 30, 0); "
               "INSERT INTO deposit_items (deposit_id, source_type, source_id, amount, payer) VALUES "
               "(2, 'payment', 1, 12, 'A'), (2, 'payment', 2, 9.5, 'B'); "
               "INSERT INTO deposit_fees (deposit_id, account_id, amount) VALUES (2, " + std::to_string(books.bank_fees) +
               ", 1.5)");
    struct DepositListCase {
        std::int64_t limit;
        std::vector<std::int64_t> ids;
    };
    // Deposit 2 leads by date, and the tie on Mar 2 goes to the higher id, giving 2, 3, 1. Limits
    // of 0 and -5 still return one row, so a limit below one acts as one.
    for (const auto& c : {DepositListCase{100, {2, 3, 1}}, DepositListCase{2, {2, 3}}, DepositListCase{0, {2}},
                          DepositListCase{-5, {2}}}) {
        auto list = list_deposits(books.db(), c.limit);
        ASSERT_TRUE(list) << c.limit;
        std::vector<std::int64_t> ids;
        for (const auto& d : *list) {
            ids.push_back(d.id);
            // The list leaves the lines out but still fills the item count and the fee total,
            // which are checked after the loop.
            EXPECT_TRUE(d.items.empty() && d.fees.empty()) << d.id;
        }
        EXPECT_EQ(ids, c.ids) << c.limit;
    }
    auto list = list_deposits(books.db(), 100);
    // Index 0 is deposit 2 and index 2 is deposit 1, which has neither items nor fees and must
    // give zeros.
    EXPECT_EQ((*list)[0].item_count, 2);
    EXPECT_DOUBLE_EQ((*list)[0].fee_total, 1.5);
    EXPECT_EQ((*list)[2].item_count, 0);
    EXPECT_DOUBLE_EQ((*list)[2].fee_total, 0.0);

    // Loading by id is what brings the lines: the items in stored order and the fee with its
    // account shown as number and name.
    auto one = load_deposit(books.db(), 2);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->fees.size(), 1u);
    EXPECT_EQ(one->fees[0].account_name, "6700 - Bank Fees");
    ASSERT_EQ(one->items.size(), 2u);
    EXPECT_EQ(one->items[1].payer, "B");
}

}  // namespace
}  // namespace qv::banking
