// An invoice and the closed period: a change to the figures of one dated
// inside it, a new one (a draft too) dated inside it, and a void whose
// reversal would have to post on a closed day are refused in words naming the
// invoice's own date and what was asked; the books stay as they were.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "repositories/sales/invoice_loader.hpp"
#include "services/sales/invoice_store.hpp"
#include "services/sales/new_invoice.hpp"
#include "support/invoice_company.hpp"
#include "util/dates.hpp"

namespace qv::test {
namespace {

constexpr const char* kFarFuture = "2999-12-31";  // closed through a day not yet come: today is closed too

std::int64_t sent_invoice(InvoiceCompany& co, const std::string& date = "2026-03-10") {
    auto saved = sales::save_new_invoice(
        co.db(), co.record(models::InvoiceStatus::Sent, {InvoiceCompany::item("Widget", 2, 45)}, date, date));
    EXPECT_TRUE(saved) << saved.error().message();
    return saved ? *saved->id : 0;
}

Status update(InvoiceCompany& co, models::Invoice& inv) {
    return db::with_transaction(co.db(), [&]() -> Status { return sales::update_invoice_tx(co.db(), *inv.id, inv); });
}

Status void_it(InvoiceCompany& co, std::int64_t id) {
    return db::with_transaction(co.db(), [&]() -> Status {
        auto stored = repo::load_invoice(co.db(), id);
        if (!stored) return fail(stored.error());
        return sales::void_invoice_tx(co.db(), id, *stored);
    });
}

TEST(InvoiceClosedPeriod, AChangeOfFiguresNamesTheInvoiceItsDateAndTheChangeWhateverDayToday) {
    // Closed through the invoice's month (today open) and through a day not yet
    // come (today closed too): the same refusal, not one about a reversal today.
    for (const char* through : {"2026-03-31", kFarFuture}) {
        InvoiceCompany co;
        const std::int64_t id = sent_invoice(co);
        co.close_through(through);
        const auto entries = co.scalar_int("SELECT COUNT(*) FROM journal_entries");
        auto inv = *repo::load_invoice(co.db(), id);
        inv.line_items[0].quantity = 3;
        inv.line_items[0].line_total = 135;
        inv.subtotal = inv.total = inv.balance_due = 135;
        auto refused = update(co, inv);
        ASSERT_FALSE(refused) << through;
        const std::string words = refused.error().message();
        EXPECT_EQ(words.rfind("The books are closed through " + dates::display_date(through) +
                                  ", so changing the amounts, accounts or date of invoice " + inv.invoice_number +
                                  ", dated Mar 10, 2026, is not allowed",
                              0),
                  0u)
            << words;
        EXPECT_NE(words.find("void it"), std::string::npos) << words;
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), entries) << through;
        EXPECT_EQ(co.scalar_text("SELECT total FROM invoices WHERE id = " + std::to_string(id)), "90.0") << through;

        // Its notes stay editable: the posting is the same.
        auto notes = *repo::load_invoice(co.db(), id);
        notes.notes = "filed with the December return";
        EXPECT_TRUE(update(co, notes)) << through;
    }
}

TEST(InvoiceClosedPeriod, ANewInvoiceDatedInsideIsRefusedAtSaveDraftOrNot) {
    for (const auto status : {models::InvoiceStatus::Draft, models::InvoiceStatus::Sent}) {
        InvoiceCompany co;
        co.close_through("2026-03-31");
        auto refused = sales::save_new_invoice(
            co.db(), co.record(status, {InvoiceCompany::item("Widget", 1, 45)}, "2026-03-10", "2026-04-10"));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(),
                  "The books are closed through Mar 31, 2026, so an invoice can't be dated Mar 10, 2026: nothing new "
                  "is added to the closed period, a draft included. Date it after Mar 31, 2026, or reopen the period "
                  "first.");
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoices"), 0);
        // The first open day is taken.
        EXPECT_TRUE(sales::save_new_invoice(
            co.db(), co.record(status, {InvoiceCompany::item("Widget", 1, 45)}, "2026-04-01", "2026-04-30")));
    }
}

TEST(InvoiceClosedPeriod, ADraftMovedIntoTheClosedPeriodIsRefused) {
    InvoiceCompany co;
    auto saved = sales::save_new_invoice(
        co.db(), co.record(models::InvoiceStatus::Draft, {InvoiceCompany::item("Widget", 1, 45)}, "2026-04-02"));
    ASSERT_TRUE(saved);
    co.close_through("2026-03-31");
    auto inv = *repo::load_invoice(co.db(), *saved->id);
    inv.invoice_date = "2026-03-31";
    auto refused = update(co, inv);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message().find("so an invoice can't be dated Mar 31, 2026"), std::string::npos)
        << refused.error().message();
    EXPECT_EQ(co.scalar_text("SELECT invoice_date FROM invoices WHERE id = " + std::to_string(*saved->id)),
              "2026-04-02");
}

TEST(InvoiceClosedPeriod, AVoidPostsTodayOrIsRefusedInWordsWhenTodayIsClosedToo) {
    {
        InvoiceCompany co;
        const std::int64_t id = sent_invoice(co, "2020-03-10");
        co.close_through("2020-03-31");
        ASSERT_TRUE(void_it(co, id));
        EXPECT_EQ(co.scalar_text("SELECT entry_date FROM journal_entries WHERE source_type = 'reversal'"),
                  dates::local_today());
    }
    InvoiceCompany co;
    const std::int64_t id = sent_invoice(co);
    co.close_through(kFarFuture);
    const std::string number = co.scalar_text("SELECT invoice_number FROM invoices WHERE id = " + std::to_string(id));
    auto refused = void_it(co, id);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(),
              "The books are closed through Dec 31, 2999, a day not yet come, so \"Void Invoice " + number +
                  "\" can't be done for the entry dated Mar 10, 2026: its reversal would post today (" +
                  dates::display_date(dates::local_today()) +
                  "), inside the closed period. Reopen the books through a day before today first.");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM journal_entries"), 1);
    EXPECT_NE(co.scalar_text("SELECT status FROM invoices WHERE id = " + std::to_string(id)), "void");
}

}  // namespace
}  // namespace qv::test
