// Reading of the sales receipt record, invoice templates and document label
// sets, and the written key order of the statement and giving records.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "json/record.hpp"
#include "models/documents/invoice_labels.hpp"
#include "models/sales/giving.hpp"
#include "models/documents/label_cleaning.hpp"
#include "models/sales/invoice_template.hpp"
#include "models/sales/sales_notices.hpp"
#include "models/sales/sales_receipt.hpp"
#include "models/sales/customer_statement.hpp"
#include "support/record_checks.hpp"

namespace qv::models {
namespace {

// "ok " and the record written back, or the reader's message; `text` read as stored text.
template <class T>
std::string document_outcome(std::string_view text) {
    // The raw text goes straight to the reader, with no separate parse step, so syntax errors come
    // back as messages too. The rows expecting "trailing" and "EOF" depend on this.
    auto r = json::read_text<T>(text);
    return r ? "ok " + json::write(*r) : r.error().message();
}

// One row of the reading table. The start of expected picks the check: with "ok " the read must
// succeed, without it the read must fail.
struct DocumentRecordCase {
    std::string (*read)(std::string_view);
    std::string text;
    std::string expected;  // a part of the message, or "ok " and a part of the written record
};

TEST(DocumentRecords, ReadingCases) {
    // The object is left open on purpose: each row that uses it adds its own keys and the closing
    // brace. It already holds the four keys these rows need for a receipt to read.
    constexpr const char* receipt = R"({"customer_id":3,"receipt_date":"2026-01-01","amount":10,"income_account_id":8)";
    // Key names are case-sensitive, so "Receipt_Number" is passed over and receipt_number stays
    // empty. A template may leave out notes, terms and footer but not discount_percent, and a null
    // there is refused as well. Labels fall back to their standard wording when absent, yet a null
    // label is an error. Whole numbers are accepted for amounts and written back with a decimal,
    // so a quantity of 1 becomes 1.0.
    const DocumentRecordCase cases[] = {
        {document_outcome<SalesReceipt>, std::string(receipt) + R"(,"Receipt_Number":"SR-9"})",
         R"(ok {"id":null,"receipt_number":"",)"},
        {document_outcome<SalesReceipt>, std::string(receipt) + R"(,"lines":{}})", "invalid type: map"},
        {document_outcome<SalesReceipt>, R"({"receipt_date":"2026-01-01","income_account_id":8})",
         "missing field `customer_id`"},
        {document_outcome<SalesReceipt>, std::string(receipt) + R"(,"tax_amount":null})", "invalid type: null"},
        {document_outcome<SalesReceiptFilter>, "{}",
         R"(ok {"customer_id":null,"start_date":null,"end_date":null,"include_void":false})"},
        {document_outcome<InvoiceTemplate>,
         R"({"line_items":[{"description":"","quantity":1,"unit_price":0}],"notes":"","terms":"","footer":"",)"
         R"("discount_percent":0})",
         R"(ok {"line_items":[{"product_id":null,"description":"","quantity":1.0,"unit_price":0.0}],"notes":"",)"
         R"("terms":"","footer":"","discount_percent":0.0,"tax_rate_id":null})"},
        // A picked service is read but not written: the written line keeps its four keys.
        {document_outcome<InvoiceTemplate>,
         R"({"line_items":[{"description":"x","quantity":1,"unit_price":0,"service_id":4}],"discount_percent":0})",
         R"(ok {"line_items":[{"product_id":null,"description":"x","quantity":1.0,"unit_price":0.0}],)"},
        {document_outcome<InvoiceTemplate>, R"({"line_items":[]})", "missing field `discount_percent`"},
        {document_outcome<InvoiceTemplate>, R"({"line_items":[],"discount_percent":null})", "invalid type: null"},
        {document_outcome<InvoiceTemplate>, R"({"line_items":[{"description":"x","unit_price":1}],)"
                                            R"("discount_percent":0})",
         "missing field `quantity`"},
        {document_outcome<InvoiceTemplate>, R"({"line_items":[],"discount_percent":0} {})", "trailing"},
        {document_outcome<InvoiceTemplate>, "   ", "EOF"},
        {document_outcome<GivingLabels>, "{}", R"(ok {"statement_title":"STATEMENT OF GIVING",)"
                                               R"("receipt_title":"RECEIPT OF GIVING","donor":"Donor",)"},
        {document_outcome<GivingLabels>, R"({"donor":"Member"})",
         R"(ok "donor":"Member","intro":"Thank you for your support.)"},
        {document_outcome<GivingLabels>, R"({"closing":null})", "invalid type: null"},
        {document_outcome<InvoiceLabels>, R"({"intro":null})", "invalid type: null"},
    };
    for (const auto& c : cases) {
        const std::string got = c.read(c.text);
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // starts-with test.
        if (c.expected.rfind("ok ", 0) == 0) {
            EXPECT_EQ(got.rfind("ok ", 0), 0u) << c.text << " -> " << got;
            // The three characters of "ok " are cut off so the fragment may sit anywhere in the
            // record. The donor row needs this, because two title keys are written before "donor".
            EXPECT_NE(got.find(c.expected.substr(3)), std::string::npos) << c.text << " -> " << got;
        } else {
            // Without this check, a record that read successfully and happened to contain the
            // expected words would pass as a failure.
            EXPECT_EQ(got.rfind("ok ", 0), std::string::npos) << c.text << " -> " << got;
            EXPECT_NE(got.find(c.expected), std::string::npos) << c.text << " -> " << got;
        }
    }
    // The function and a default-constructed record must give the same wording, or the labels
    // would depend on which of the two a caller used. Comparing the written text covers every
    // written field.
    EXPECT_EQ(json::write(default_giving_labels()), json::write(GivingLabels{}));
}

TEST(DocumentRecords, WrittenKeyOrder) {
    using V = std::vector<std::string_view>;
    // The comparison covers the full key list, so a new, renamed or moved field needs a matching
    // change here.
    EXPECT_EQ(test::keys_of(json::record_desc<CustomerStatement>()),
              (V{"customer_id", "customer_name", "email", "address_lines", "start_date", "end_date",
                 "opening_balance", "lines", "closing_balance", "aging", "unapplied_credits", "currency_code",
                 "currency_note"}));
    // The age bands run from current to oldest, and their order is part of what is checked.
    EXPECT_EQ(test::keys_of(json::record_desc<StatementAging>()),
              (V{"current", "days_1_30", "days_31_60", "days_61_90", "over_90"}));
    EXPECT_EQ(test::keys_of(json::record_desc<StatementCustomerRow>()),
              (V{"customer_id", "customer_name", "email", "opening_balance", "closing_balance", "activity",
                 "past_due_30", "currency_code"}));
    EXPECT_EQ(test::keys_of(json::record_desc<GivingDonor>()),
              (V{"customer_id", "customer_name", "email", "gift_count", "total"}));
    // These eleven keys describe one entry; the GivingStatement check below covers only the key
    // "gifts", not the keys inside it.
    EXPECT_EQ(test::keys_of(json::record_desc<GivingGift>()),
              (V{"source_type", "source_id", "date", "amount", "document_number", "reference", "description",
                 "income_account", "goods_value", "goods_provided", "deductible"}));
    EXPECT_EQ(test::keys_of(json::record_desc<GivingStatement>()),
              (V{"customer_id", "customer_name", "email", "address_lines", "start_date", "end_date", "gifts",
                 "total"}));
}

}  // namespace
}  // namespace qv::models
