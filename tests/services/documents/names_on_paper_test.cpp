// Names of many alphabets through the PDF writers: the text of every page
// holds each name as it was written, letter for letter (the fonts are
// embedded, with a fallback for the letters Liberation Sans lacks).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "models/banking/deposit.hpp"
#include "models/payroll/w2_report.hpp"
#include "models/sales/customer_statement.hpp"
#include "services/documents/check_documents.hpp"
#include "services/documents/deposit_slip_pdf.hpp"
#include "services/documents/document_builders.hpp"
#include "services/documents/statement_documents.hpp"
#include "services/documents/tax_form_pdfs.hpp"
#include "services/documents/w2_pdf.hpp"
#include "support/document_company.hpp"
#include "support/pdf_pages.hpp"

namespace qv::documents {
namespace {

const std::vector<std::string> kNames = {
    "Łukasz Wiśniewski", "Weiß & Söhne GmbH", "Ørsted A/S",     "Nguyễn Thị Thu Hằng",
    "Đorđević",          "Ærø Þórsdóttir",    "O'Brien-Müller", "王芳",
};

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

using Writer = std::function<Result<std::vector<std::uint8_t>>(test::DocumentCompany&, const std::string&)>;

struct NamedWriter {
    const char* writer;
    Writer write;
};

TEST(NamesOnPaper, EveryWriterPrintsEachNameAsWritten) {
    const NamedWriter writers[] = {
        {"invoice",
         [](test::DocumentCompany& co, const std::string& name) {
             co.exec("UPDATE customers SET company_name = " + quoted(name) + " WHERE id = 1");
             return build_invoice_pdf(co.db(), co.invoice("INV-" + std::to_string(co.last_id("invoices") + 1), 1));
         }},
        {"statement",
         [](test::DocumentCompany& co, const std::string& name) {
             models::CustomerStatement s;
             s.customer_id = 1;
             s.customer_name = name;
             s.start_date = "2026-01-01";
             s.end_date = "2026-03-31";
             s.closing_balance = 25;
             return build_statement_pdf(co.db(), s);
         }},
        {"deposit slip",
         [](test::DocumentCompany& co, const std::string& name) {
             models::Deposit d;
             d.deposit_number = "DEP-1";
             d.deposit_date = "2026-04-02";
             d.bank_account_name = "Operating";
             d.total = 10;
             d.item_count = 1;
             models::DepositItem item;
             item.source_type = "payment";
             item.amount = 10;
             item.payer = name;
             d.items = {item};
             return compose_deposit_slip_pdf(co.db(), d);
         }},
        {"check",
         [](test::DocumentCompany& co, const std::string& name) {
             return build_check_pdf(co.db(), name, std::nullopt, 1234.56, "2026-03-05", "Rent", "1042");
         }},
        {"W-2",
         [](test::DocumentCompany&, const std::string& name) {
             models::W2Report r;
             r.tax_year = 2026;
             r.employer_name = name;
             models::W2Employee e;
             e.tax_year = 2026;
             e.employee_first_name = name;
             e.employee_last_name = "";
             e.box1_wages = 1000;
             r.employees = {e};
             return compose_w2_pdf(r);
         }},
        {"941",
         [](test::DocumentCompany& co, const std::string& name) {
             co.exec("UPDATE company_settings SET company_name = " + quoted(name) +
                     ", federal_depositor_status = 'monthly' WHERE id = 1");
             return build_form_941_pdf(co.db(), 2026, 1);
         }},
    };
    for (const auto& w : writers) {
        test::DocumentCompany co;
        for (const auto& name : kNames) {
            auto bytes = w.write(co, name);
            ASSERT_TRUE(bytes) << w.writer << ": " << bytes.error().message();
            const auto read = test::read_pdf(*bytes);
            ASSERT_TRUE(read.ok) << w.writer;
            EXPECT_TRUE(read.has(name)) << w.writer << " lost " << name << " in\n" << read.all_text();
            EXPECT_FALSE(read.has("?")) << w.writer << " " << name;
        }
    }
}

}  // namespace
}  // namespace qv::documents
