#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "json/json.hpp"
#include "models/sales/payment_link_check.hpp"
#include "models/sales/sales_receipt.hpp"
#include "services/crypto/session_key.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/stripe_payment_links.hpp"
#include "services/settings/service_addresses.hpp"
#include "support/dispatch_call.hpp"
#include "support/https_stand_in.hpp"
#include "support/invoice_company.hpp"
#include "util/money.hpp"

namespace qv {
namespace {

using test::StandInRoute;

constexpr const char* kPriceReply = R"({"id":"price_1"})";
constexpr const char* kLinkReply = R"({"id":"plink_1","url":"https://buy.stripe.test/abc"})";

class StripeLinks : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no command is dispatched
        // when there is no server to answer it.
        ASSERT_TRUE(stripe.running());
        settings::ServiceAddresses a;
        a.stripe_api_base = stripe.base() + "/v1";
        settings::set_service_addresses(a);
        co.exec("UPDATE payment_settings SET stripe_enabled = 1, stripe_secret_key = 'sk_test_x' WHERE id = 1");
        // The commands and the direct SQL of the tests work on the same database, so a row changed
        // through co is what the next dispatched command reads.
        state.database = co.shared();
        stripe.set_routes({{"POST", "/v1/prices", 200, kPriceReply}, {"POST", "/v1/payment_links", 200, kLinkReply}});
    }
    void TearDown() override { settings::set_service_addresses({}); }

    // Saves a sent invoice of one line and returns its id, or 0 after recording a failure. A given
    // balance is written straight into balance_due without a journal entry, so the receivables
    // identity is not to be expected of such an invoice.
    std::int64_t invoice(double price = 100, std::optional<double> balance = std::nullopt) {
        auto saved = sales::save_new_invoice(
            co.db(), co.record(models::InvoiceStatus::Sent, {test::InvoiceCompany::item("Work", 1, price)}, "2026-03-01",
                               "2099-12-31"));
        EXPECT_TRUE(saved) << (saved ? "" : saved.error().message());
        if (!saved) return 0;
        // std::to_string writes six decimals, enough to carry the thousandths used here: 25.125
        // becomes 25.125000.
        if (balance) co.exec("UPDATE invoices SET balance_due = " + std::to_string(*balance) + " WHERE id = " +
                             std::to_string(*saved->id));
        return *saved->id;
    }
    lib::CommandReply call(std::string_view name, std::int64_t invoice_id) {
        return test::dispatch_and_wait(state, name, "{\"invoiceId\":" + std::to_string(invoice_id) + "}");
    }
    std::string number_of(std::int64_t id) {
        return co.scalar_text("SELECT invoice_number FROM invoices WHERE id = " + std::to_string(id));
    }
    // A link made through the stand-in, active for `inv`.
    void make_link(std::int64_t inv) {
        // The routes are set again here because sessions() may have set others since the last
        // link. The ASSERT below leaves only this helper, not the test that called it.
        stripe.set_routes({{"POST", "/v1/prices", 200, kPriceReply}, {"POST", "/v1/payment_links", 200, kLinkReply}});
        auto r = call("create_stripe_payment_link", inv);
        ASSERT_TRUE(r.ok) << r.body;
    }
    // The argument is the JSON array text itself and is put unescaped under "data", so it must be
    // valid JSON.
    void sessions(const std::string& data) {
        stripe.set_routes({{"GET", "/v1/checkout/sessions", 200, "{\"data\":" + data + "}"}});
    }

    // Members are destroyed in reverse order: the state lets go of the database first, then the
    // company goes, and the server goes last.
    test::HttpsStandIn stripe;
    test::InvoiceCompany co;
    lib::AppState state;
};

// 25.125 is exact in binary and comes to 2512.5 cents, so it tells rounding away from zero (2513)
// from rounding half to even (2512). The pair 0.005 and 0.006 marks the lowest balance that can be
// charged: the first is refused, the second costs one cent.
TEST_F(StripeLinks, PriceIsTheBalanceInCentsRoundedHalfAwayFromZero) {
    struct Case {
        double balance;
        const char* unit_amount;  // null: refused, no request
    };
    const Case cases[] = {{0.005, nullptr}, {0.006, "1"}, {19.99, "1999"}, {25.125, "2513"}};
    for (const auto& c : cases) {
        const std::int64_t inv = invoice(100, c.balance);
        const std::size_t before = stripe.request_count();
        auto r = call("create_stripe_payment_link", inv);
        if (!c.unit_amount) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.body, "This invoice has no balance due.");
            // The refusal has to come before any traffic, so no price is left behind at Stripe for
            // an invoice that owes nothing.
            EXPECT_EQ(stripe.request_count(), before);
            continue;
        }
        ASSERT_TRUE(r.ok) << r.body;
        auto seen = stripe.requests();
        // One link takes exactly two requests, the price first, because the link request has to
        // name the price's id.
        ASSERT_EQ(seen.size(), before + 2);
        const auto& price = seen[before];
        EXPECT_EQ(price.path, "/v1/prices");
        EXPECT_EQ(price.headers.at("authorization"), "Bearer sk_test_x");
        EXPECT_EQ(price.headers.at("content-type"), "application/x-www-form-urlencoded");
        // The body is compared as one string, so field order and form encoding count too: brackets
        // go out as %5B and %5D, and the space before the invoice number as a plus sign.
        EXPECT_EQ(price.body, std::string("unit_amount=") + c.unit_amount +
                                  "&currency=usd&product_data%5Bname%5D=Invoice+" + number_of(inv));
        // price_1 comes from the canned reply to the first request, which shows that the id was
        // carried over into the second.
        EXPECT_EQ(seen[before + 1].body, "line_items%5B0%5D%5Bprice%5D=price_1&line_items%5B0%5D%5Bquantity%5D=1");

        auto link = json::read_text<models::InvoicePaymentLink>(r.body);
        ASSERT_TRUE(link) << r.body;
        EXPECT_EQ(link->stripe_payment_link_id, "plink_1");
        EXPECT_EQ(link->link_url, "https://buy.stripe.test/abc");
        EXPECT_EQ(link->status, "active");
        EXPECT_EQ(link->currency, "usd");
        // Stored as the balance is, replied in cents.
        ASSERT_TRUE(link->id);
        EXPECT_DOUBLE_EQ(std::stod(co.scalar_text("SELECT amount FROM invoice_payment_links WHERE id = " +
                                                  std::to_string(*link->id))),
                         c.balance);
        EXPECT_DOUBLE_EQ(link->amount, round_cents(c.balance));
        // The new link must also be found by a separate command that reads what was stored, not
        // just in the reply to its creation.
        auto active = call("get_active_payment_link", inv);
        EXPECT_NE(active.body.find("plink_1"), std::string::npos) << active.body;
    }
}

// One invoice serves all the cases. None of them may store a link, so the single count after the
// loop covers the whole table.
TEST_F(StripeLinks, RefusalsAndStripeErrorsAreSentencesAndStoreNothing) {
    const std::int64_t inv = invoice(100);
    struct Case {
        const char* setup_sql;  // run before the call
        std::vector<StandInRoute> routes;
        const char* expected;
        // Tells a refusal made from local data, before any request, from an error that Stripe's
        // answer causes.
        bool reaches_stripe;
    };
    const std::vector<Case> cases = {
        {"UPDATE payment_settings SET stripe_enabled = 0", {},
         "Online payments are not enabled. Turn on Stripe under Settings → Payments.", false},
        {"UPDATE payment_settings SET stripe_secret_key = '   '", {},
         "Stripe secret key is not configured. Add it under Settings → Payments.", false},
        {"UPDATE payment_settings SET stripe_secret_key = ''", {},
         "Stripe secret key is not configured. Add it under Settings → Payments.", false},
        {"UPDATE payment_settings SET stripe_secret_key = 'ENC:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'", {},
         "The Stripe secret key is sealed and the company's encryption password has not been entered in this run. "
         "Enter it, then try again.",
         false},
        {"UPDATE invoices SET currency_code = 'EUR'", {},
         "Validation error: Stripe payment links are made in US dollars; this invoice is in EUR.", false},
        {"", {{"POST", "/v1/prices", 400, R"({"error":{"message":"Bad"}})"}}, "Bad", true},
        {"", {{"POST", "/v1/prices", 400, R"({"error":{"type":"card_error"}})"}}, "Stripe request failed", true},
        {"", {{"POST", "/v1/prices", 200, R"({"object":"price"})"}}, "Stripe did not return a price id", true},
        {"", {{"POST", "/v1/prices", 200, kPriceReply}, {"POST", "/v1/payment_links", 200, R"({"id":"plink_2"})"}},
         "Stripe did not return a payment URL", true},
    };
    for (const auto& c : cases) {
        // Undoes the previous case's setup. Without it the first case would leave Stripe switched
        // off, and the later ones would get that message instead of their own.
        co.exec("UPDATE payment_settings SET stripe_enabled = 1, stripe_secret_key = 'sk_test_x'");
        co.exec("UPDATE invoices SET currency_code = 'USD'");
        if (*c.setup_sql) co.exec(c.setup_sql);
        stripe.set_routes(c.routes);
        const std::size_t before = stripe.request_count();
        auto r = call("create_stripe_payment_link", inv);
        EXPECT_FALSE(r.ok) << c.expected;
        EXPECT_EQ(r.body, c.expected);
        EXPECT_EQ(stripe.request_count() > before, c.reaches_stripe) << c.expected;
    }
    // This includes the last case, where the price was made and a link id came back but no URL: a
    // half-finished link leaves no row either.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM invoice_payment_links"), 0);

    // An error page that is not JSON, whatever its status.
    stripe.set_routes({{"POST", "/v1/prices", 502, "<html>Bad gateway</html>", "text/html"}});
    auto page = call("create_stripe_payment_link", inv);
    // Only the opening is compared, so the wording after it is free to change.
    EXPECT_TRUE(page.body.starts_with("Unexpected Stripe response: ")) << page.body;
    // Stripe turned off refuses before the invoice is read.
    co.exec("UPDATE payment_settings SET stripe_enabled = 0");
    EXPECT_EQ(call("create_stripe_payment_link", 999999).body,
              "Online payments are not enabled. Turn on Stripe under Settings → Payments.");
}

TEST_F(StripeLinks, FirstPaidCheckoutIsRecordedOnceAndCompletesTheLink) {
    co.exec("UPDATE payment_settings SET stripe_payout_account_id = NULL");
    const std::int64_t inv = invoice(100);
    make_link(inv);
    // The first session is unpaid and must be passed over despite its larger amount. Of the two
    // paid ones the earlier is taken, so 2550 cents under pi_1 is booked as 25.50 and the 1.00 of
    // pi_2 is left out.
    sessions(R"([{"payment_status":"unpaid","payment_intent":"pi_0","amount_total":9999},)"
             R"({"payment_status":"paid","payment_intent":"pi_1","amount_total":2550},)"
             R"({"payment_status":"paid","payment_intent":"pi_2","amount_total":100}])");
    auto r = call("reconcile_invoice_payment", inv);
    ASSERT_TRUE(r.ok) << r.body;
    EXPECT_EQ(r.body, R"({"paid":true,"amount":25.5})");
    EXPECT_EQ(stripe.requests().back().path, "/v1/checkout/sessions?payment_link=plink_1&limit=10");
    EXPECT_EQ(co.scalar_text("SELECT payment_method || '/' || reference_number || '/' || notes FROM payments"),
              "Stripe/pi_1/Paid online via Stripe");
    EXPECT_EQ(co.scalar_text("SELECT status FROM invoice_payment_links"), "completed");
    // 100.00 less 25.50 leaves 74.50 owed. The link is completed all the same, since its status
    // follows the checkout and not the invoice's balance.
    EXPECT_NEAR(co.real("SELECT balance_due FROM invoices WHERE id = " + std::to_string(inv)), 74.5, 1e-9);
    co.expect_receivables_identity();

    // The completed link is no longer active: nothing more is recorded.
    EXPECT_EQ(call("reconcile_invoice_payment", inv).body, R"({"paid":false,"amount":0.0})");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM payments"), 1);
    // The full list still shows the completed link, which the lookup of the active link passes
    // over.
    auto links = call("get_invoice_payment_links", inv);
    EXPECT_NE(links.body.find("\"completed\""), std::string::npos) << links.body;
}

TEST_F(StripeLinks, UnpaidAndOutsideLinksAnswerNotPaid) {
    const std::int64_t inv = invoice(100);
    make_link(inv);
    // With no checkout at all the answer is a plain "not paid", and the link stays active so that
    // a later check can still find the payment.
    sessions("[]");
    EXPECT_EQ(call("reconcile_invoice_payment", inv).body, R"({"paid":false,"amount":0.0})");
    EXPECT_EQ(co.scalar_text("SELECT status FROM invoice_payment_links"), "active");

    // A newer link stored by hand is the active one and is never looked up.
    auto made = test::dispatch_and_wait(
        state, "create_payment_link",
        "{\"invoiceId\":" + std::to_string(inv) + ",\"linkUrl\":\"https://pay.example/x\",\"amount\":12.5}");
    ASSERT_TRUE(made.ok) << made.body;
    // The two links are made moments apart, so the Stripe link is moved back an hour to make the
    // hand-stored one clearly the newer.
    co.exec("UPDATE invoice_payment_links SET created_at = datetime('now', '-1 hour') WHERE stripe_payment_link_id IS NOT NULL");
    // With Stripe off a lookup would have been refused with a message. Getting "not paid" shows
    // that a link without a Stripe id is answered before that setting matters.
    co.exec("UPDATE payment_settings SET stripe_enabled = 0");
    const std::size_t before = stripe.request_count();
    EXPECT_EQ(call("reconcile_invoice_payment", inv).body, R"({"paid":false,"amount":0.0})");
    EXPECT_EQ(stripe.request_count(), before);

    // Another status retires it; an unknown invoice is refused.
    auto st = test::dispatch_and_wait(state, "update_payment_link_status",
                                      "{\"linkId\":" + made.body + ",\"status\":\"cancelled\"}");
    ASSERT_TRUE(st.ok) << st.body;
    auto active = call("get_active_payment_link", inv);
    // The older Stripe link is still in the table and may be returned here, so the test asks only
    // that the cancelled one is absent.
    EXPECT_EQ(active.body.find("pay.example"), std::string::npos) << active.body;
    auto orphan = test::dispatch_and_wait(state, "create_payment_link",
                                          R"({"invoiceId":999999,"linkUrl":"https://x","amount":1})");
    EXPECT_FALSE(orphan.ok);
    EXPECT_EQ(orphan.body, "Not found: Invoice 999999 not found");
}

// The threads call the service directly on one shared database, so both can read the same paid
// checkout before either has booked it.
TEST_F(StripeLinks, TwoConcurrentChecksOfOnePaidCheckoutRecordOnePayment) {
    const std::int64_t inv = invoice(100);
    make_link(inv);
    sessions(R"([{"payment_status":"paid","payment_intent":"pi_9","amount_total":4000}])");
    crypto::SessionKey key;
    // Sized before the threads start: each writes its own element, so no lock is needed, and the
    // results are read only after both joins.
    std::vector<std::expected<models::PaymentLinkCheck, std::string>> results(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back([&, i] { results[i] = sales::stripe_check_payment(co.db(), key, inv); });
    for (auto& t : threads) t.join();
    int paid = 0;
    for (const auto& r : results) {
        ASSERT_TRUE(r) << r.error();
        paid += r->paid ? 1 : 0;
    }
    // The check that comes second must succeed with "not paid" rather than fail, hence the ASSERT
    // on both results and a count of exactly one paid.
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM payments WHERE reference_number = 'pi_9'"), 1);
    co.expect_receivables_identity();

    // The same payment intent on a newer link of this invoice is not booked again.
    make_link(inv);
    sessions(R"([{"payment_status":"paid","payment_intent":"pi_9","amount_total":4000}])");
    // The new link is active and its checkout is paid, so the link's status cannot stop a second
    // booking. The payment intent already recorded for this invoice does.
    EXPECT_EQ(call("reconcile_invoice_payment", inv).body, R"({"paid":false,"amount":0.0})");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM payments"), 1);
}

}  // namespace
}  // namespace qv
