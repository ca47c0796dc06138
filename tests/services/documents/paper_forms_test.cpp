// The paper a company hands out, read back: days as the screens write them
// ("Mar 6, 2026", never "2026-03-06"), the EIN as "37-1234567", a pay run by
// the day it pays, and a US company's pages on Letter (612 x 792 pt).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "models/sales/customer_statement.hpp"
#include "models/sales/giving.hpp"
#include "services/documents/document_builders.hpp"
#include "services/documents/pay_stub_pdf.hpp"
#include "services/documents/paycheck_pages.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/documents/tax_form_pdfs.hpp"
#include "services/payroll/paycheck_company.hpp"
#include "services/sales/customer_statements.hpp"
#include "support/document_company.hpp"
#include "support/pdf_pages.hpp"

namespace qv::documents {
namespace {

using PaperWriter = std::function<Result<std::vector<std::uint8_t>>(test::DocumentCompany&)>;

// One row of the table below: the name used in failure messages, the call that makes the PDF, and
// words that must be found in it. The writer is handed a company made for that row alone; the
// payroll writers ignore it and print from the fixture's own database.
struct PaperKind {
    const char* kind;
    PaperWriter write;
    std::vector<std::string> shown;  // words the page holds
};

// The payroll kinds print from a processed run of Ann Lee and Bob Stone, paid
// on 2026-03-06; the company's EIN is stored as nine bare digits.
class PaperForms : public test::PaycheckCompanyTest {
protected:
    void SetUp() override {
        // The base has to go first: run_on(), company and ann come from it, and googletest calls
        // just this override.
        PaycheckCompanyTest::SetUp();
        run = run_on("2026-03-06");
        // Ann's item alone gets a check number, and she is the one employee the pay stub and
        // paycheck writers ask for.
        company.exec("UPDATE payroll_items SET check_number = '1001' WHERE pay_run_id = " + std::to_string(run) +
                     " AND employee_id = " + std::to_string(ann));
        company.exec("UPDATE company_settings SET tax_id = '371234567', country = NULL, "
                     "federal_depositor_status = 'monthly' WHERE id = 1");
    }
    std::int64_t run = 0;
};

TEST_F(PaperForms, EveryKindWritesDaysNumbersAndPaperAsPeopleReadThem) {
    const std::string pay_run_words = "Pay run of Mar 6, 2026";
    // Writers that capture this read the processed run set up by the fixture; the others fill the
    // company they are given before building from it.
    const PaperKind kinds[] = {
        {"invoice",
         [](test::DocumentCompany& co) { return build_invoice_pdf(co.db(), co.invoice("INV-7", co.acme)); },
         {"Mar 1, 2026", "Tax ID: 37-1234567"}},
        {"statement",
         [](test::DocumentCompany& co) -> Result<std::vector<std::uint8_t>> {
             // The invoice must be in place before the statement is gathered, or its due date
             // could not appear. That date is also the last day of the statement's period.
             co.invoice("INV-8", co.acme, "status = 'sent', due_date = '2026-03-31'");
             auto s = sales::build_customer_statement(co.db(), co.acme, "2026-01-01", "2026-03-31");
             // The statement's result and the writer's result hold different types, so the error
             // is passed on by wrapping it again.
             if (!s) return fail(s.error());
             return build_statement_pdf(co.db(), *s);
         },
         {"Due Mar 31, 2026", "Jan 1, 2026 to Mar 31, 2026"}},
        {"giving statement",
         [](test::DocumentCompany& co) {
             // This statement is filled in by hand, not gathered from the database, so total has
             // to be kept equal to the sum of the gifts: one gift of 50.
             models::GivingStatement g;
             g.customer_id = co.lee;
             g.customer_name = "Lee Park";
             g.start_date = "2026-01-01";
             g.end_date = "2026-12-31";
             models::GivingGift gift;
             gift.source_type = "sales_receipt";
             gift.source_id = 1;
             gift.date = "2026-04-14";
             gift.amount = 50;
             gift.document_number = "SR-1";
             g.gifts = {gift};
             g.total = 50;
             return build_giving_pdf(co.db(), g, false);
         },
         {"Jan 1, 2026 to Dec 31, 2026", "Apr 14, 2026"}},
        {"pay stub", [this](test::DocumentCompany&) { return build_pay_stub_pdf(db(), run, ann); },
         {pay_run_words, "Mar 6, 2026"}},
        {"paychecks", [this](test::DocumentCompany&) { return build_paycheck_pages(db(), run, {ann}); },
         {pay_run_words}},
        {"941", [this](test::DocumentCompany&) { return build_form_941_pdf(db(), 2026, 1); }, {"37-1234567"}},
        {"940", [this](test::DocumentCompany&) { return build_form_940_pdf(db(), 2026); }, {"37-1234567"}},
    };
    const std::regex iso_day(R"(\d{4}-\d{2}-\d{2})");
    // Nine digits in a row with no digit on either side. "371234567" matches; "37-1234567" does
    // not, being split into two and seven, nor does a number of ten digits. The neighbours are
    // matched as groups because std::regex has no lookbehind.
    const std::regex bare_ein(R"((^|\D)\d{9}(\D|$))");
    for (const auto& k : kinds) {
        // A new company for each kind keeps the invoice of one document out of the next.
        test::DocumentCompany books;
        books.exec("UPDATE company_settings SET tax_id = '371234567', country = NULL WHERE id = 1");
        auto bytes = k.write(books);
        // A failure here ends the whole test, so the kinds after it are not tried.
        ASSERT_TRUE(bytes) << k.kind << ": " << bytes.error().message();
        const auto read = test::read_pdf(*bytes);
        ASSERT_TRUE(read.ok) << k.kind;
        const std::string text = read.all_text();
        EXPECT_FALSE(std::regex_search(text, iso_day)) << k.kind << " in\n" << text;
        EXPECT_FALSE(std::regex_search(text, bare_ein)) << k.kind << " in\n" << text;
        // A pay run has to be named by its pay day, so no run number starting with PR- may reach
        // the paper.
        EXPECT_FALSE(read.has("PR-")) << k.kind << " in\n" << text;
        for (const auto& words : k.shown) EXPECT_TRUE(read.has(words)) << k.kind << " lacks " << words << " in\n" << text;
        for (const auto& page : read.pages) {
            // Converts millimetres to points: 215.9 x 72 / 25.4 = 612 and 279.4 x 72 / 25.4 = 792.
            // The country was set to NULL, so a blank country has to mean Letter; A4 would give
            // about 595 x 842.
            EXPECT_NEAR(page.width_mm * 72 / 25.4, 612, 0.5) << k.kind;
            EXPECT_NEAR(page.height_mm * 72 / 25.4, 792, 0.5) << k.kind;
        }
    }
}

}  // namespace
}  // namespace qv::documents
