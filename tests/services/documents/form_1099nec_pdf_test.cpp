// Copy B of the 1099-NEC forms read back: who gets a page by the year's
// threshold, the payer and recipient lines, and the amount's position.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "services/documents/form_1099nec_pdf.hpp"
#include "support/pdf_pages.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

// Each test gets its own fixture object, so vendors entered by one test never count in another.
// SetUp() opens the bank account first because the payment row written by contractor() needs its
// id.
class Form1099NecPdf : public ::testing::Test {
protected:
    PurchasesCompany co;
    std::int64_t bank = 0;
    void SetUp() override { bank = co.bank_account("Operating", "checking", co.account("1010")); }
    // A 1099 vendor paid `amount` on one bill in `year`.
    std::int64_t contractor(const std::string& name, double amount, int year) {
        const std::int64_t v = co.vendor(name, true);
        const std::string date = std::to_string(year) + "-02-01";
        // The bill number is the name plus "-1", so a name can be used once per test. The bill and
        // its payment share one date, which puts both in `year`.
        const std::int64_t b = co.bill(co.bill_record(
            v, name + "-1", amount, {PurchasesCompany::bill_line(co.account("6400"), amount)}, date));
        co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount, payment_method, bank_account_id) VALUES (" +
                std::to_string(b) + ", '" + date + "', " + std::to_string(amount) + ", 'check', " +
                std::to_string(bank) + ")");
        return v;
    }
    // A failed build records a test failure and returns an empty PdfRead, so callers must assert
    // the page count before they index pages.
    PdfRead pdf(int year, const std::string& save_as = {}) {
        auto bytes = documents::build_1099nec_copy_b_pdf(co.db(), year);
        EXPECT_TRUE(bytes) << format_app_error(bytes.error());
        return bytes ? read_pdf(*bytes, save_as) : PdfRead{};
    }
    // An unexpected success returns an empty text, so the caller's comparison with a message fails
    // as well.
    std::string refused(int year) {
        auto bytes = documents::build_1099nec_copy_b_pdf(co.db(), year);
        EXPECT_FALSE(bytes);
        return bytes ? "" : format_app_error(bytes.error());
    }
};

TEST_F(Form1099NecPdf, ThresholdOfTheYearDecidesWhoGetsACopy) {
    contractor("At 600", 600, 2025);
    contractor("Below 600", 599.99, 2025);
    contractor("Below 2000", 1999.99, 2026);
    // 600 is in and 599.99 is out, so the threshold itself counts as reached.
    const auto y2025 = pdf(2025);
    ASSERT_EQ(y2025.pages.size(), 1u);
    EXPECT_TRUE(y2025.has("At 600"));
    // With nobody over the threshold the build is an error, not an empty PDF. This must run before
    // "At 2000" is entered, while 1999.99 is the only payment of 2026.
    EXPECT_EQ(refused(2026), "Not found: No 1099-NEC recipients for 2026");
    contractor("At 2000", 2000, 2026);
    const auto y2026 = pdf(2026);
    // One page shows that the 1999.99 vendor is still left out.
    ASSERT_EQ(y2026.pages.size(), 1u);
    EXPECT_TRUE(y2026.has("At 2000"));
    EXPECT_TRUE(y2026.has("$2,000.00"));
}

TEST_F(Form1099NecPdf, PayerRecipientAddressAndAmountPositions) {
    co.exec("UPDATE company_settings SET company_name = 'Acme Tools', tax_id = NULL");
    const auto a = contractor("Alder Design", 12345.67, 2026);
    const auto b = contractor("Birch Build", 3000, 2026);
    co.exec("UPDATE vendors SET tax_id = '98-7654321', address_line1 = '5 Oak Ave', city = 'Salem', state = 'OR', "
            "postal_code = '97301' WHERE id = " + std::to_string(a));
    co.exec("UPDATE vendors SET tax_id = NULL, address_line1 = NULL, address_line2 = NULL, city = 'Bend', "
            "state = 'OR', postal_code = NULL WHERE id = " + std::to_string(b));
    const auto read = pdf(2026, "form_1099nec");
    ASSERT_EQ(read.pages.size(), 2u);
    const auto& p1 = read.pages[0];
    const auto& p2 = read.pages[1];
    EXPECT_NEAR(p1.width_mm, 216, 0.1);
    EXPECT_NEAR(p1.height_mm, 279, 0.1);
    EXPECT_TRUE(p1.has("Form 1099-NEC — Nonemployee Compensation (2026)"));
    EXPECT_TRUE(p1.has("Copy B — For Recipient"));
    EXPECT_TRUE(p1.has("Alder Design"));
    ASSERT_NE(p1.word("$12,345.67"), nullptr);
    // The amount ends at 190 mm, reckoned at 2.4 mm a character: ten characters make it start at
    // 166 mm.
    EXPECT_NEAR(p1.word("$12,345.67")->x_mm, 190 - 2.4 * 10, 0.5);
    EXPECT_NEAR(p1.word("$12,345.67")->y_mm, 214, 0.5);
    EXPECT_NEAR(p1.word("98-7654321")->x_mm, 172, 0.5);
    EXPECT_TRUE(p1.has("5 Oak Ave Salem OR 97301"));
    EXPECT_NEAR(p1.word("Oak")->y_mm, 228, 0.5);
    // No company tax id: "—" after Payer TIN at 165; no vendor tax id: "—" at 172.
    const auto dash_at = [&](double y) -> const PdfWord* {
        // The title lines hold the same dash, so a match needs the right height too.
        for (const auto& w : p2.words)
            if (w.text == "—" && std::abs(w.y_mm - y) < 0.5) return &w;
        return nullptr;
    };
    ASSERT_NE(dash_at(242), nullptr);
    EXPECT_NEAR(dash_at(242)->x_mm, 165, 0.5);
    ASSERT_NE(dash_at(234), nullptr);
    EXPECT_NEAR(dash_at(234)->x_mm, 172, 0.5);
    EXPECT_TRUE(p2.has("Bend OR"));
    // The 9 would be the start of Alder's postal code, carried over from the first page.
    EXPECT_FALSE(p2.has("Bend OR 9"));
    EXPECT_TRUE(p2.has("Prepared draft — verify against your records. Copy A/1096"));
}

}  // namespace
}  // namespace qv::test
