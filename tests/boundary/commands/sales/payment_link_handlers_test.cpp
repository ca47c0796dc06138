// The host's Stripe commands: a held invoice is refused before Stripe is
// called, a sealed key on a locked host is refused before any request, and a
// Stripe that accepts and never answers gives the client a time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "boundary/block_on_service.hpp"
#include "boundary/news_log.hpp"
#include "services/settings/service_addresses.hpp"
#include "support/https_stand_in.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

class PaymentLinkHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stripe.running()) << stripe.error();
        settings::ServiceAddresses a;
        a.stripe_api_base = stripe.base() + "/v1";
        settings::set_service_addresses(a);
        h.exec("INSERT OR REPLACE INTO payment_settings (id, stripe_enabled, stripe_secret_key) VALUES "
               "(1, 1, 'sk_test_x');"
               "INSERT INTO customers (id, company_name) VALUES (1, 'Ann');"
               "INSERT INTO invoices (id, invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
               "total, balance_due) VALUES (7, 'INV-7', 1, '2026-03-01', '2099-01-01', 'sent', 100, 100, 100)");
    }
    // The addresses and the wait limit are set through free functions and outlive the fixture, so
    // without this the 800 ms limit of one test would carry into the next.
    void TearDown() override {
        settings::set_service_addresses({});
        set_service_wait_limit_for_tests(kServiceWaitLimit);
    }
    test::HttpsStandIn stripe;
    RemoteHarness h;
    SessionActor clerk = RemoteHarness::user(area_bit(Area::Sales), area_bit(Area::Sales), false, "Sam", 4);
};

TEST_F(PaymentLinkHandlers, HeldInvoiceAndSealedKeyAreRefusedBeforeStripe) {
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 5);
    h.ok(ann, "acquire_lease", R"({"table":"invoices","id":7})");
    const auto busy = h.err(clerk, "reconcile_invoice_payment", R"({"invoice_id":7})");
    EXPECT_EQ(busy.code, "record_busy");
    h.ok(ann, "release_lease", R"({"table":"invoices","id":7})");
    // Ann's lease is released before the key is swapped, so the host_locked answer below comes
    // from the key and not from a held record.
    h.exec("UPDATE payment_settings SET stripe_secret_key = 'ENC:c2VhbGVkc2VhbGVkc2VhbGVkc2VhbGVk' WHERE id = 1");
    EXPECT_EQ(h.err(clerk, "create_stripe_payment_link", R"({"invoice_id":7})").code, "host_locked");
    // Nothing resets the counter between the two refusals, so zero covers both.
    EXPECT_EQ(stripe.request_count(), 0u);
    EXPECT_TRUE(h.ok(clerk, "get_active_payment_link", "[7]").is_null());
}

TEST_F(PaymentLinkHandlers, ASilentStripeTimesOutWithNoNotice) {
    stripe.set_routes({{"POST", "/v1/prices", 200, R"({"id":"price_1"})", "application/json", 120000}});
    set_service_wait_limit_for_tests(std::chrono::milliseconds(800));
    // The news position before the call; finding the same one at the end shows that the timed-out
    // command announced no change.
    const auto before = news_log(h.db()).since(0).latest;
    const auto started = std::chrono::steady_clock::now();
    const auto e = h.err(clerk, "create_stripe_payment_link", R"({"invoice_id":7})");
    EXPECT_EQ(e.code, "timeout");
    EXPECT_EQ(e.message, "Stripe didn't answer in time. Try again, or from the host machine.");
    // The bound is much wider than the 800 ms limit, so a slow machine still passes while a wait
    // that ignores the limit does not.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(news_log(h.db()).since(0).latest, before);
}

}  // namespace
}  // namespace qv::boundary
