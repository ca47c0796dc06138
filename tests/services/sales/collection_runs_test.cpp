// The late-fee run, the waiver and payment reminders over a posted company:
// which invoices are selected as of a day, runs that go on past a refused
// invoice, one audit row per change, waivers that reverse every open fee
// entry or change nothing, and the reminder schedule with a fake sender.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "models/email/email_send.hpp"
#include "models/sales/collection_runs.hpp"
#include "models/sales/invoice.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/late_fee_run.hpp"
#include "services/sales/late_fee_waiver.hpp"
#include "services/sales/late_fees.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/reminders.hpp"
#include "db/connection.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {
namespace {

using models::InvoiceStatus;

// Fixture shared by the late-fee tests and, through ReminderRuns, by the reminder tests.
// GoogleTest builds a new fixture object for each test, so the settings and invoices written to
// `co` by one test are set up again by the next one that needs them.
class CollectionRuns : public ::testing::Test {
protected:
    InvoiceCompany co;
    // A posted, sent invoice of `price` dated `date`, due `due`.
    models::Invoice open_invoice(double price, const std::string& due, const std::string& date = "2026-01-01") {
        // Goes through the real save service rather than a raw INSERT, so the journal entries that
        // the fee and waiver tests later count or reverse stand beside a normally saved invoice.
        auto saved = sales::save_new_invoice(
            co.db(), co.record(InvoiceStatus::Sent, {InvoiceCompany::item("Work", 1, price)}, date, due));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function must
        // return an invoice. After a failed save the test is marked failed and goes on with a
        // default Invoice.
        EXPECT_TRUE(saved) << (saved ? "" : saved.error().message());
        return saved ? *saved : models::Invoice{};
    }
    // Reads the invoice again from the database, because the object returned by open_invoice is a
    // copy that later charges and waivers don't update. A failed load is not reported here; it
    // appears as default values in the caller's comparison.
    models::Invoice stored(std::int64_t id) { return repo::load_invoice(co.db(), id).value_or(models::Invoice{}); }
    // Keeps the order of the result, so callers check the sort order together with the selection.
    // An error is recorded as a test failure before the empty list is returned, so it can't pass
    // for "nothing selected".
    std::vector<std::string> numbers(const Result<std::vector<models::Invoice>>& r) {
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        std::vector<std::string> out;
        if (r)
            for (const auto& inv : *r) out.push_back(inv.invoice_number);
        return out;
    }
    // Writes the whole late-fee setup each time and switches it on, so a second call also resets
    // grace and repeat days to 0 unless they are given. A repeat of 0 means one fee per invoice.
    void late_fees(const std::string& type, double value, int grace = 0, int repeat = 0) {
        co.exec("UPDATE company_settings SET late_fee_enabled = 1, late_fee_type = '" + type +
                "', late_fee_value = " + std::to_string(value) + ", late_fee_grace_days = " + std::to_string(grace) +
                ", late_fee_repeat_days = " + std::to_string(repeat));
    }
    // Joins the newest audit row of one invoice into a single string. COALESCE is needed for
    // old_values because joining NULL with || makes the whole SQL result NULL.
    std::string last_audit(std::int64_t invoice_id) {
        return co.scalar_text("SELECT action || ' ' || COALESCE(old_values, 'NULL') || ' -> ' || new_values FROM "
                              "audit_log WHERE table_name = 'invoices' AND record_id = " +
                              std::to_string(invoice_id) + " ORDER BY id DESC LIMIT 1");
    }
};

// Another writer of the company file: `change` runs once, on a second
// connection, at the moment the company's own connection begins its first
// transaction while this object lives. What a service read before that
// moment is stale afterwards; what it reads inside the transaction is not.
class WriterAtFirstBegin {
public:
    // Opens a second connection to the same file, then hooks the first one. The trace is set last,
    // so the callback can't run before other_ is filled. SQLite keeps one trace callback per
    // connection, so this replaces one set earlier.
    WriterAtFirstBegin(db::Database& db, std::function<void(db::Database&)> change)
        : raw_(db.unlocked_connection().raw()), change_(std::move(change)) {
        // The path is taken from the open connection, so both connections work on the same
        // database; this needs a company kept in a file, not in memory.
        auto other = db::open_company_database(sqlite3_db_filename(raw_, "main"));
        EXPECT_TRUE(other) << (other ? "" : other.error().message);
        if (other) other_ = *other;
        sqlite3_trace_v2(raw_, SQLITE_TRACE_STMT, &on_statement, this);
    }
    // Removes the hook, since SQLite holds a plain pointer to this object. The tests keep the
    // object in an inner block, so their later checks run with no hook in place.
    ~WriterAtFirstBegin() { sqlite3_trace_v2(raw_, 0, nullptr, nullptr); }
    // A copy would not be the object registered with SQLite, and its destructor would take the
    // hook away from the one that is.
    WriterAtFirstBegin(const WriterAtFirstBegin&) = delete;
    WriterAtFirstBegin& operator=(const WriterAtFirstBegin&) = delete;
    // Tells whether the BEGIN was seen. Tests assert it, because otherwise a service that never
    // opened a transaction, or opened it with other text, would pass without the race having taken
    // place.
    bool wrote() const { return wrote_; }

private:
    // SQLite calls this as a statement starts to run, before it takes effect, so the other
    // connection can write and commit while the first holds no transaction of its own. The last
    // argument is the SQL text of the statement.
    static int on_statement(unsigned, void* self, void*, void* sql) {
        auto* me = static_cast<WriterAtFirstBegin*>(self);
        // The whole text must match: "BEGIN IMMEDIATE" would not trigger the change. If the second
        // connection failed to open, nothing is written and wrote() stays false.
        if (!me->wrote_ && me->other_ && std::string_view(static_cast<const char*>(sql)) == "BEGIN") {
            // Set before the change runs, so that it runs at most once. It records that the moment
            // came, not that the change succeeded; the callbacks assert that themselves.
            me->wrote_ = true;
            me->change_(*me->other_);
        }
        return 0;
    }
    sqlite3* raw_;
    std::function<void(db::Database&)> change_;
    std::shared_ptr<db::Database> other_;
    bool wrote_ = false;
};

// Pins the arithmetic without a database. 1.5 percent of 1234.56 is 18.5184, rounded to 18.52. The
// type is matched by exact case, so "Percent" gives 0, as does an empty type. A flat fee ignores
// the base and stays 25 even on 0.
TEST(LateFeeAmount, TypeValueAndBase) {
    struct FeeCase {
        const char* type;
        double value, base, fee;
    } const cases[] = {{"percent", 1.5, 1234.56, 18.52}, {"Percent", 1.5, 1234.56, 0}, {"flat", 25, 1234.56, 25},
                       {"flat", 25, 0, 25}, {"", 5, 100, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(sales::compute_late_fee(c.type, c.value, c.base), c.fee) << c.type << " " << c.value;
}

TEST_F(CollectionRuns, SelectionHonoursGraceAndRepeatDays) {
    // With 5 grace days, an invoice due 2026-03-10 has its last free day on 2026-03-15 and is not
    // selected then. The next one, due a day earlier, ran out of grace on 2026-03-14 and is
    // selected.
    const auto on_grace_day = open_invoice(100, "2026-03-10");
    const auto past_grace = open_invoice(100, "2026-03-09");
    const auto charged = open_invoice(100, "2026-01-15");
    // The stored value carries a time of day, which must not shift the repeat count: 30 days after
    // 2026-02-01 is 2026-03-03, whatever the hour.
    co.exec("UPDATE invoices SET late_fee_applied_at = '2026-02-01 09:00:00' WHERE id = " +
            std::to_string(*charged.id));
    // Inserted directly to get states that open_invoice doesn't produce. LATER is long past due
    // but dated 2026-03-16, a day after the day asked about; DRAFT is overdue in every date but
    // was never sent.
    co.exec("INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, total, balance_due) "
            "VALUES ('LATER', " + std::to_string(co.customer_id) + ", '2026-03-16', '2026-01-01', 'sent', 10, 10), "
            "('DRAFT', " + std::to_string(co.customer_id) + ", '2026-01-01', '2026-01-01', 'draft', 10, 10)");
    late_fees("flat", 5, 5, 30);
    // The list comes in order of due date: the invoice due 2026-01-15 stands before the one due
    // 2026-03-09.
    EXPECT_EQ(numbers(sales::invoices_due_for_late_fee(co.db(), "2026-03-15")),
              (std::vector<std::string>{charged.invoice_number, past_grace.invoice_number}));
    // One day short of the 30 repeat days, so nothing is listed; on the next day, 2026-03-03, the
    // limit is reached and counts. The grace limit is the other way round: its last day doesn't
    // count yet.
    EXPECT_EQ(numbers(sales::invoices_due_for_late_fee(co.db(), "2026-03-02")), std::vector<std::string>{});
    EXPECT_EQ(numbers(sales::invoices_due_for_late_fee(co.db(), "2026-03-03")),
              std::vector<std::string>{charged.invoice_number});
    late_fees("flat", 5, 5, 0);  // one fee per invoice: never again
    EXPECT_EQ(numbers(sales::invoices_due_for_late_fee(co.db(), "2027-01-01")),
              (std::vector<std::string>{"LATER", past_grace.invoice_number, on_grace_day.invoice_number}));
    // Listing does not look at late_fee_enabled, and reads the date strictly.
    co.exec("UPDATE company_settings SET late_fee_enabled = 0");
    // Still under the repeat of 0, so the invoice charged earlier is out and only the one due
    // 2026-03-09 is left.
    EXPECT_EQ(numbers(sales::invoices_due_for_late_fee(co.db(), "2026-03-15")).size(), 1u);
    auto bad = sales::invoices_due_for_late_fee(co.db(), "03/15/2026");
    ASSERT_FALSE(bad);
    EXPECT_EQ(format_app_error(bad.error()), "Validation error: '03/15/2026' isn't a date (YYYY-MM-DD).");
}

TEST_F(CollectionRuns, RunChargesEachAndGoesOnPastARefusal) {
    // At 1.5 percent, 200 gives 3.00 and 50 gives 0.75, which makes the run's total 3.75. The due
    // dates rise from a to c, which puts the refused invoice in the middle: c is charged only if
    // the run goes on.
    const auto a = open_invoice(200, "2026-02-01");
    const auto b = open_invoice(100, "2026-02-10");
    const auto c = open_invoice(50, "2026-02-20");
    // b's balance is all late fees already: a percent fee on nothing is refused.
    co.exec("UPDATE invoices SET late_fee_amount = balance_due WHERE id = " + std::to_string(*b.id));

    auto off = sales::apply_due_late_fees(co.db(), "2024-13-01");  // switched off: the date is not read
    ASSERT_TRUE(off);
    EXPECT_EQ(off->processed + off->applied + off->results.size() + off->skipped.size(), 0u);
    EXPECT_EQ(off->total_fees_applied, 0.0);

    late_fees("percent", 1.5);
    // The same date that passed unread while fees were off now fails the whole run before any
    // invoice is charged.
    auto bad = sales::apply_due_late_fees(co.db(), "2024-13-01");
    ASSERT_FALSE(bad);
    EXPECT_EQ(format_app_error(bad.error()), "Validation error: '2024-13-01' isn't a date (YYYY-MM-DD).");

    // Spaces around the date are trimmed, and the trimmed form is what gets stored as
    // late_fee_applied_at.
    auto run = sales::apply_due_late_fees(co.db(), " 2026-03-15 ");
    ASSERT_TRUE(run) << format_app_error(run.error());
    // Processed counts the selected invoices, refused ones included; applied and results hold only
    // the charged ones. The refused one goes to skipped as its number and the error text.
    EXPECT_EQ(run->processed, 3u);
    EXPECT_EQ(run->applied, 2u);
    ASSERT_EQ(run->results.size(), 2u);
    EXPECT_EQ(run->results[0].invoice_number, a.invoice_number);
    EXPECT_EQ(run->results[0].late_fee_amount, 3.0);
    EXPECT_EQ(run->results[1].late_fee_amount, 0.75);
    EXPECT_EQ(run->total_fees_applied, 3.75);
    EXPECT_EQ(run->skipped, std::vector<std::string>{b.invoice_number + ": Validation error: Late fee amount is zero"});
    EXPECT_EQ(stored(*a.id).late_fee_applied_at, "2026-03-15");
    // The run's row holds every field the fee moved, before and after.
    EXPECT_EQ(last_audit(*a.id),
              R"(UPDATE {"balance_due":200.0,"late_fee_amount":0.0,"late_fee_applied_at":null,"total":200.0} -> )"
              R"({"balance_due":203.0,"late_fee_amount":3.0,"late_fee_applied_at":"2026-03-15","total":203.0})");
    // The refused invoice leaves no audit row. The direct UPDATE above writes none either, so the
    // expected count is exactly 0.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log WHERE record_id = " + std::to_string(*b.id) +
                            " AND action = 'UPDATE'"), 0);
    co.expect_receivables_identity();

    // Nothing is due again the same day (no repeat): an empty run.
    auto again = sales::apply_due_late_fees(co.db(), "2026-03-15");
    ASSERT_TRUE(again);
    // A refusal leaves no mark on the invoice, so b is selected by each later run, while a and c
    // already have their single fee.
    EXPECT_EQ(again->processed, 1u);  // b, still refused
    EXPECT_EQ(again->applied, 0u);
}

TEST_F(CollectionRuns, TwoRunsAtOnceChargeEachInvoiceOnce) {
    for (int i = 0; i < 6; ++i) open_invoice(100, "2026-02-01");
    late_fees("flat", 10);
    std::atomic<std::uint64_t> applied{0};
    std::vector<std::thread> runs;
    for (int t = 0; t < 2; ++t)
        runs.emplace_back([&] {
            // Both runs may select the same six invoices before either charges one, so the check
            // that counts is the one made at the charge. How the six are split between the runs is
            // open; only their sum is fixed.
            auto r = sales::apply_due_late_fees(co.db(), "2026-03-01");
            if (r) applied += r->applied;
        });
    for (auto& t : runs) t.join();
    EXPECT_EQ(applied.load(), 6u);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'late_fee'"), 6);
}

TEST_F(CollectionRuns, TwoChargesOfOneInvoiceAtOnceChargeOnce) {
    const auto inv = open_invoice(100, "2026-02-01");
    late_fees("flat", 10);
    std::atomic<int> charged{0};
    std::vector<std::thread> callers;
    // has_value() is added as 0 or 1, so the total is the number of callers that succeeded. With
    // no repeat days, one charge makes the other three refusals.
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&] { charged += sales::charge_invoice_late_fee(co.db(), *inv.id, "2026-03-01").has_value(); });
    for (auto& t : callers) t.join();
    EXPECT_EQ(charged.load(), 1);
    EXPECT_EQ(stored(*inv.id).late_fee_amount, 10.0);
}

// The checks of a charge and the charge are one transaction: an invoice paid
// by another writer as the charge starts is refused, not charged.
TEST_F(CollectionRuns, ChargeChecksTheInvoiceInsideItsTransaction) {
    const auto inv = open_invoice(100, "2026-02-01");
    late_fees("flat", 10);
    const std::string id = std::to_string(*inv.id);
    // A placeholder error, because the result is assigned inside the inner block but checked after
    // it. If the call were never made, the message check would show "not run".
    Result<models::LateFeeResult> charged = fail(AppError::validation("not run"));
    {
        WriterAtFirstBegin payer(co.db(), [&](db::Database& other) {
            auto g = db::lock_connection(other);
            // Run from the hook, on the other connection, just before the charge's transaction
            // starts. A balance read earlier would still say 100 and lead to a fee of 10.
            ASSERT_TRUE(g->exec_batch("UPDATE invoices SET amount_paid = total, balance_due = 0, status = 'paid' "
                                      "WHERE id = " + id));
        });
        charged = sales::charge_invoice_late_fee(co.db(), *inv.id, "2026-03-01");
        ASSERT_TRUE(payer.wrote());
    }
    // The message reads the charge result, which is allowed because it is only evaluated when the
    // assertion fails, that is, when there is a value.
    ASSERT_FALSE(charged) << "charged " << charged->late_fee_amount << " on a paid invoice";
    EXPECT_EQ(format_app_error(charged.error()),
              "Validation error: Invoice " + inv.invoice_number + " has nothing overdue to charge a late fee on.");
    const auto after = stored(*inv.id);
    EXPECT_EQ(after.late_fee_amount, 0.0);
    EXPECT_EQ(after.balance_due, 0.0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'late_fee'"), 0);
}

// The waiver reads the fees and their entries inside its transaction: a fee
// charged by another writer as the waiver starts is waived with the others,
// never taken off the invoice with its entry left standing.
TEST_F(CollectionRuns, WaiverReversesAFeeChargedAsItStarts) {
    const auto inv = open_invoice(100, "2026-02-01");
    // A repeat of 1 day is what lets the second charge through, four days after the first.
    late_fees("flat", 10, 0, 1);
    ASSERT_TRUE(sales::charge_invoice_late_fee(co.db(), *inv.id, "2026-03-01"));
    Result<models::LateFeeWaiveResult> w = fail(AppError::validation("not run"));
    {
        WriterAtFirstBegin charger(co.db(), [&](db::Database& other) {
            // Uses the real service on the second connection, so the new fee arrives with its
            // journal entry. A waiver working from an earlier read would know of 10 and one entry
            // instead of 20 and two.
            auto second = sales::charge_invoice_late_fee(other, *inv.id, "2026-03-05");
            ASSERT_TRUE(second) << format_app_error(second.error());
        });
        w = sales::waive_late_fees(co.db(), *inv.id, "2026-04-01");
        ASSERT_TRUE(charger.wrote());
    }
    ASSERT_TRUE(w) << format_app_error(w.error());
    EXPECT_EQ(w->amount_waived, 20.0);
    EXPECT_EQ(w->new_balance_due, 100.0);
    EXPECT_EQ(stored(*inv.id).late_fee_amount, 0.0);
    // The amount on the invoice and the entries in the ledger are checked separately, since
    // clearing one without the other would leave the books apart.
    auto open = sales::open_late_fee_entries(co.db(), *inv.id);
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->empty()) << open->size() << " late-fee entries left standing";
    EXPECT_EQ(last_audit(*inv.id), R"(UPDATE {"late_fee_amount":20.0} -> {"late_fee_amount":0.0})");
    co.expect_receivables_identity();
}

TEST_F(CollectionRuns, WaiverReversesEveryOpenFeeEntry) {
    const auto inv = open_invoice(100, "2026-02-01");
    late_fees("flat", 10, 0, 1);
    ASSERT_TRUE(sales::charge_invoice_late_fee(co.db(), *inv.id, "2026-03-01"));
    ASSERT_TRUE(sales::charge_invoice_late_fee(co.db(), *inv.id, "2026-03-02"));
    // 100 plus two fees of 10, charged on following days under a repeat of 1 day.
    EXPECT_EQ(stored(*inv.id).balance_due, 120.0);

    auto w = sales::waive_late_fees(co.db(), *inv.id, " 2026-04-01");
    ASSERT_TRUE(w) << format_app_error(w.error());
    EXPECT_EQ(w->amount_waived, 20.0);
    EXPECT_EQ(w->new_balance_due, 100.0);
    const auto after = stored(*inv.id);
    EXPECT_EQ(after.total, 100.0);
    EXPECT_EQ(after.late_fee_amount, 0.0);
    // Waiving also clears the date of the last fee, so the invoice counts as never charged.
    EXPECT_FALSE(after.late_fee_applied_at);
    // Each fee gets its own reversing entry, linked by reverses_entry_id and dated on the day of
    // the waiver, not on the days of the fees.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE entry_date = '2026-04-01' AND description = "
                            "'Late fee waived - Invoice " + inv.invoice_number + "' AND reverses_entry_id IS NOT NULL"),
              2);
    // Two reversed entries, but one audit row, holding the sum of 20.
    EXPECT_EQ(last_audit(*inv.id), R"(UPDATE {"late_fee_amount":20.0} -> {"late_fee_amount":0.0})");
    co.expect_receivables_identity();

    // A fee whose entry was already reversed is not reversed again.
    ASSERT_TRUE(sales::charge_invoice_late_fee(co.db(), *inv.id, "2026-04-02"));
    ASSERT_TRUE(sales::waive_late_fees(co.db(), *inv.id, "2026-04-03"));
    // Two reversals from the first waiver and one from the second. Reversing the old fees again
    // would make it 5.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE reverses_entry_id IS NOT NULL"), 3);
    co.expect_receivables_identity();
}

TEST_F(CollectionRuns, WaiverOfABalanceThatIsOnlyTheFeePaysTheInvoice) {
    const auto inv = open_invoice(100, "2026-02-01");
    late_fees("flat", 10);
    ASSERT_TRUE(sales::charge_invoice_late_fee(co.db(), *inv.id, "2026-03-01"));
    // Sets a total of 110 with 100 paid, so the 10 still owed is exactly the fee. Taking it off
    // leaves 0, and the waiver must then also set the status and paid_at.
    co.exec("UPDATE invoices SET amount_paid = 100, balance_due = 10, status = 'partial' WHERE id = " +
            std::to_string(*inv.id));
    auto w = sales::waive_late_fees(co.db(), *inv.id, "2026-04-01");
    ASSERT_TRUE(w) << format_app_error(w.error());
    EXPECT_EQ(w->new_balance_due, 0.0);
    const auto after = stored(*inv.id);
    EXPECT_EQ(after.status, InvoiceStatus::Paid);
    EXPECT_TRUE(after.paid_at);
}

TEST_F(CollectionRuns, WaiverRefusalsChangeNothing) {
    const auto inv = open_invoice(100, "2026-02-01");
    late_fees("flat", 10);
    ASSERT_TRUE(sales::charge_invoice_late_fee(co.db(), *inv.id, "2026-03-01"));
    const std::string n = inv.invoice_number, id = std::to_string(*inv.id);
    // Each case may change the invoice first; an empty setup keeps the charged one, with total
    // 110, balance 110 and fee 10. The first shows that 0.005 counts as no fee, and the last two
    // that a date needs two-digit months and days and no time part.
    struct WaiveCase {
        std::string setup, date, text;
    } const cases[] = {
        {"UPDATE invoices SET late_fee_amount = 0.005 WHERE id = " + id, "2026-04-01",
         "Validation error: Invoice " + n + " has no late fee to waive."},
        {"UPDATE invoices SET status = 'void' WHERE id = " + id, "2026-04-01",
         "Validation error: A void invoice's late fees were reversed with it."},
        {"UPDATE invoices SET balance_due = 5 WHERE id = " + id, "2026-04-01",
         "Validation error: Invoice " + n + " owes 5.00 but carries 10.00 of late fees — some of the fees have "
         "been paid. Refund or credit the customer for those instead."},
        {"", "2026-04-01T00:00", "Validation error: '2026-04-01T00:00' isn't a date (YYYY-MM-DD)."},
        {"", "2026-4-1", "Validation error: '2026-4-1' isn't a date (YYYY-MM-DD)."},
    };
    for (const auto& c : cases) {
        // The savepoint takes back the setup of one case before the next, so they don't build on
        // each other. ROLLBACK TO leaves the savepoint open, which is why RELEASE follows it.
        co.exec("SAVEPOINT waive_case");
        if (!c.setup.empty()) co.exec(c.setup);
        // Taken after the setup, so the comparison shows only what the waiver itself did.
        const std::string before = co.scalar_text("SELECT total || '/' || balance_due || '/' || late_fee_amount || "
                                                  "'/' || status FROM invoices WHERE id = " + id);
        auto w = sales::waive_late_fees(co.db(), *inv.id, c.date);
        ASSERT_FALSE(w) << c.text;
        EXPECT_EQ(format_app_error(w.error()), c.text);
        EXPECT_EQ(co.scalar_text("SELECT total || '/' || balance_due || '/' || late_fee_amount || '/' || status "
                                 "FROM invoices WHERE id = " + id), before) << c.text;
        co.exec("ROLLBACK TO waive_case; RELEASE waive_case");
    }
    // A waiver dated in the closed period: the ledger's refusal, nothing reversed.
    co.close_through("2026-03-31");
    // The fee was charged before the period was closed, so only the waiver's own date falls inside
    // it. The refusal must undo the whole waiver: the fee stays 10 and no reversal is left.
    auto closed = sales::waive_late_fees(co.db(), *inv.id, "2026-03-15");
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().kind(), AppError::Kind::Validation) << format_app_error(closed.error());
    EXPECT_EQ(stored(*inv.id).late_fee_amount, 10.0);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries WHERE reverses_entry_id IS NOT NULL"), 0);
}

// Due 2026-03-10 with 3 days before and "1,7,14" after gives 03-07, 03-11, 03-17 and 03-24. The
// expected result is the first of these strictly later than today: on 03-08 it is 03-11, on 03-24
// there is none. Entries that aren't numbers and empty ones are passed over, and spaces are
// ignored.
TEST(ReminderSchedule, NextDateAfterEachReminder) {
    struct ScheduleCase {
        const char* today;
        int number;
        const char* after;
        std::optional<std::string> next;
    } const cases[] = {
        {"2026-03-01", 1, "1,7,14", "2026-03-07"}, {"2026-03-07", 2, "1,7,14", "2026-03-11"},
        {"2026-03-11", 3, "1,7,14", "2026-03-17"}, {"2026-03-17", 4, "1,7,14", "2026-03-24"},
        {"2026-03-24", 5, "1,7,14", std::nullopt},  {"2026-03-08", 1, "1,7,14", "2026-03-11"},
        {"2026-03-12", 2, "1,x,7", "2026-03-17"},   {"2026-03-12", 2, " 7 , ,1", "2026-03-17"},
        {"2026-03-12", 2, "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sales::compute_next_reminder_date("2026-03-10", c.number, 3, c.after, c.today), c.next)
            << c.today << " " << c.after;
    // An unreadable due date gives no next date rather than an error.
    EXPECT_EQ(sales::compute_next_reminder_date("03/10/2026", 1, 3, "1", "2026-03-01"), std::nullopt);
}

// Adds reminder settings and a recording sender to the late-fee fixture, so no mail leaves the
// test.
class ReminderRuns : public CollectionRuns {
protected:
    std::vector<models::SendEmailRequest> sent;
    bool answer_success = true;
    // The returned sender points back to the fixture: requests gather in `sent` across calls,
    // failed sends included, and answer_success is read at each send, so a test can change it
    // between runs.
    sales::ReminderSender fake() {
        return [this](const models::SendEmailRequest& r) -> Result<models::EmailSendResult> {
            sent.push_back(r);
            models::EmailSendResult out;
            out.success = answer_success;
            out.message = answer_success ? "Emailed to " + r.recipient_email : "SMTP said no";
            return out;
        };
    }
    void SetUp() override {
        // The spaces are deliberate: the run test expects the address trimmed both in the request
        // and in the message.
        co.exec("UPDATE customers SET email = '  pay@acme.test ' WHERE id = " + std::to_string(co.customer_id));
        co.exec("UPDATE company_settings SET reminder_enabled = 1, reminder_days_before_due = 3, "
                "reminder_days_after_due = '1,7,14'");
    }
};

TEST_F(ReminderRuns, RunSendsAndSchedulesUntilTheScheduleIsUsedUp) {
    const auto inv = open_invoice(100, "2026-03-10");
    // Selected at once, whatever the due date: never reminded yet.
    EXPECT_EQ(numbers(sales::invoices_due_for_reminder(co.db(), "2026-01-01")),
              std::vector<std::string>{inv.invoice_number});
    const char* const days[] = {"2026-03-01", "2026-03-07", "2026-03-11", "2026-03-17", "2026-03-24"};
    // The next date stored after each run on the matching day in `days`. Each run takes place
    // exactly on the date set by the one before it, which shows that the date itself already
    // counts as due.
    const std::optional<std::string> expected[] = {"2026-03-07", "2026-03-11", "2026-03-17", "2026-03-24",
                                                   std::nullopt};
    for (std::size_t i = 0; i < std::size(days); ++i) {
        auto run = sales::run_pending_reminders(co.db(), fake(), days[i]);
        ASSERT_TRUE(run) << format_app_error(run.error());
        // ASSERT, because the next line reads results[0].
        ASSERT_EQ(run->sent, 1u) << days[i];
        // On success the service words its own message instead of passing on the sender's "Emailed
        // to ...".
        EXPECT_EQ(run->results[0].message, "Reminder emailed to pay@acme.test.");
        const auto now = stored(*inv.id);
        EXPECT_EQ(now.next_reminder_date, expected[i]) << days[i];
        EXPECT_EQ(now.reminder_count, static_cast<int>(i + 1));
    }
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].entity_type, "payment_reminder");
    EXPECT_EQ(sent[0].entity_id, *inv.id);
    EXPECT_EQ(sent[0].recipient_name, "Acme Supply");
    EXPECT_TRUE(sent[0].attach_pdf);
    EXPECT_FALSE(sent[0].subject);
    // Used up: not selected again.
    auto after = sales::run_pending_reminders(co.db(), fake(), "2026-06-01");
    ASSERT_TRUE(after);
    // A missing next date has two meanings: with a count of 0 the invoice is due at once, and
    // after reminders were sent its schedule is finished.
    EXPECT_EQ(after->processed, 0u);
    EXPECT_EQ(sent.size(), 5u);
}

TEST_F(ReminderRuns, OutcomesThatChangeNothing) {
    const auto tiny = open_invoice(100, "2026-03-10");
    // Less than half a cent: enough for the invoice to be selected, but nothing once rounded, so
    // it ends as a failed outcome without reaching the sender.
    co.exec("UPDATE invoices SET balance_due = 0.004 WHERE id = " + std::to_string(*tiny.id));
    auto run = sales::run_pending_reminders(co.db(), fake(), "2026-03-01");
    ASSERT_TRUE(run);
    ASSERT_EQ(run->processed, 1u);
    EXPECT_EQ(run->failed, 1u);
    EXPECT_EQ(run->results[0].message, "Invoice " + tiny.invoice_number + " has nothing owed to remind about.");
    // Takes this invoice out of the selection, so that the next run's counts and results[0] belong
    // to the new one alone.
    co.exec("UPDATE invoices SET status = 'paid', balance_due = 0 WHERE id = " + std::to_string(*tiny.id));

    const auto inv = open_invoice(100, "2026-03-10");
    answer_success = false;
    run = sales::run_pending_reminders(co.db(), fake(), "2026-03-01");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->failed, 1u);
    EXPECT_EQ(run->results[0].message, "SMTP said no");
    // A failed send moves neither the count nor the next date, so the reminder is tried again by
    // the next run.
    EXPECT_EQ(stored(*inv.id).reminder_count, 0);
    EXPECT_EQ(numbers(sales::invoices_due_for_reminder(co.db(), "2026-03-01")).size(), 1u);  // selected again

    co.exec("UPDATE customers SET email = '   '");
    auto none = sales::send_invoice_reminder(co.db(), *inv.id, fake(), "2026-03-01");
    ASSERT_TRUE(none);
    // A blank address is an unsuccessful outcome with a message, not an error, so the Result
    // itself still holds a value.
    EXPECT_FALSE(none->success);
    EXPECT_EQ(none->message, "Acme Supply has no email address on file.");
    EXPECT_EQ(stored(*inv.id).reminder_count, 0);
    // Only the refused SMTP attempt reached the sender; the tiny balance and the blank address
    // were stopped before it.
    EXPECT_EQ(sent.size(), 1u);

    // Switched off: all zero, nothing read or sent; one reminder still goes.
    answer_success = true;
    co.exec("UPDATE customers SET email = 'a@b.test'; UPDATE company_settings SET reminder_enabled = 0");
    auto off = sales::run_pending_reminders(co.db(), fake(), "2026-03-01");
    ASSERT_TRUE(off);
    EXPECT_EQ(off->processed + off->sent + off->failed + off->results.size(), 0u);
    auto one = sales::send_invoice_reminder(co.db(), *inv.id, fake(), "2026-03-01");
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->success);
}

TEST_F(ReminderRuns, TwoRunsAtOnceRemindEachInvoiceOnce) {
    for (int i = 0; i < 4; ++i) open_invoice(100, "2026-03-10");
    std::mutex sent_lock;
    std::atomic<int> sends{0};
    // May be entered from both threads, hence the lock and the atomic counter. The fixture's own
    // fake() is not used, because it appends to a plain vector.
    const sales::ReminderSender counting = [&](const models::SendEmailRequest& r) -> Result<models::EmailSendResult> {
        std::lock_guard hold(sent_lock);
        ++sends;
        models::EmailSendResult out;
        out.success = true;
        out.message = "Emailed to " + r.recipient_email;
        return out;
    };
    std::vector<std::thread> runs;
    for (int t = 0; t < 2; ++t)
        runs.emplace_back([&] { (void)sales::run_pending_reminders(co.db(), counting, "2026-03-01"); });
    for (auto& t : runs) t.join();
    EXPECT_EQ(sends.load(), 4);
    // The stored counts must agree with the mails sent: four invoices, one reminder each,
    // whichever run handled them.
    EXPECT_EQ(co.scalar_int("SELECT SUM(reminder_count) FROM invoices"), 4);
}

TEST_F(ReminderRuns, TwoSendsAtOnceAndASendDuringARunSendOnce) {
    const auto inv = open_invoice(100, "2026-03-10");
    // The first pass sets two single sends against each other, the second a single send against a
    // run; both have to meet the same guard.
    for (const bool during_run : {false, true}) {
        std::atomic<int> sends{0};
        std::atomic<bool> entered{false}, second_done{false};
        // Stays inside the send until the second caller has returned, so the two surely overlap.
        // The wait ends after about 2 seconds (400 times 5 ms), so a second caller that blocks
        // makes the test fail instead of hang.
        const sales::ReminderSender slow = [&](const models::SendEmailRequest& r) -> Result<models::EmailSendResult> {
            ++sends;
            entered = true;
            for (int i = 0; i < 400 && !second_done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            models::EmailSendResult out;
            out.success = true;
            out.message = "Emailed to " + r.recipient_email;
            return out;
        };
        // Makes the invoice due again for the second pass; without it the run would find a next
        // date of 2026-03-07 and select nothing.
        co.exec("UPDATE invoices SET next_reminder_date = NULL, reminder_count = 0");
        std::thread first([&] {
            if (during_run) (void)sales::run_pending_reminders(co.db(), slow, "2026-03-01");
            else (void)sales::send_invoice_reminder(co.db(), *inv.id, slow, "2026-03-01");
        });
        // Waits until the first thread is inside the sender; starting earlier, the second call
        // might win and the roles would be swapped.
        for (int i = 0; i < 400 && !entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        auto second = sales::send_invoice_reminder(co.db(), *inv.id, slow, "2026-03-01");
        // Releases the first sender. It must come before join(), which would otherwise wait for
        // the sender's time limit.
        second_done = true;
        first.join();
        // Checked only after join(): an ASSERT that returned earlier would destroy a thread still
        // joinable, which ends the whole program.
        ASSERT_TRUE(second) << second.error().message();
        EXPECT_FALSE(second->success) << during_run;
        // The second caller is turned away at once with a fixed message rather than queued, so a
        // mail is not sent twice.
        EXPECT_EQ(second->message, sales::kRemindersBeingSent) << during_run;
        EXPECT_EQ(sends.load(), 1) << during_run;
        EXPECT_EQ(co.scalar_int("SELECT reminder_count FROM invoices WHERE id = " + std::to_string(*inv.id)), 1)
            << during_run;
    }
    // Once nothing else is sending, a single send goes out again.
    auto again = sales::send_invoice_reminder(co.db(), *inv.id, fake(), "2026-03-01");
    // The next date is 2026-03-07 by now, yet the send on 2026-03-01 goes out: a single reminder
    // doesn't wait for the schedule.
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->success) << again->message;
}

TEST_F(ReminderRuns, AnErrorForOneInvoiceIsItsFailedOutcome) {
    const auto first = open_invoice(100, "2026-03-01");
    const auto second = open_invoice(100, "2026-03-10");
    // Fails with an error for the first invoice, unlike answer_success, which gives a normal
    // answer that reports failure. Other invoices go to the recording fake.
    const auto sender = [&](const models::SendEmailRequest& r) -> Result<models::EmailSendResult> {
        if (r.entity_id == *first.id) return fail(AppError::database("disk I/O error"));
        return fake()(r);
    };
    auto run = sales::run_pending_reminders(co.db(), sender, "2026-03-01");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->processed, 2u);
    EXPECT_EQ(run->sent, 1u);
    ASSERT_EQ(run->results.size(), 2u);
    // The invoice with the earlier due date comes first, so the error strikes before the good send
    // and the run has to go on past it.
    EXPECT_EQ(run->results[0].invoice_number, first.invoice_number);
    EXPECT_EQ(run->results[0].message, "Database error: disk I/O error");
    EXPECT_TRUE(run->results[1].success);
    EXPECT_EQ(stored(*second.id).reminder_count, 1);
}

}  // namespace
}  // namespace qv::test
