/*
 * Checks how stored sales tax words and flags turn into typed values, and that a jurisdiction's
 * tax total is found through indexes. The first test calls the word parsers directly, while the
 * second writes rows with raw SQL and reads them back through the sales_tax queries. The last
 * never computes a total: it asks SQLite for the plan of the shared SQL fragment and looks for the
 * expected index searches in its text.
 */
#include <gtest/gtest.h>

#include <string>

#include "models/sales_tax/sales_tax_filing.hpp"
#include "repositories/sales_tax/sales_tax_rows.hpp"
#include "services/sales_tax/jurisdictions.hpp"
#include "services/sales_tax/liability.hpp"
#include "support/ledger_company.hpp"

using namespace qv;
using models::FilingFrequency;
using models::JurisdictionType;
using models::SalesTaxFilingStatus;

// Case is ignored but the word must otherwise match in full. Text that matches nothing is not an
// error: it gives State, Monthly or Draft, depending on the parser.
TEST(SalesTaxRows, LenientWordParsers) {
    struct TypeCase {
        const char* text;
        JurisdictionType expected;
    };
    // The leading space in " county" is not trimmed, so it falls back to State just as the empty
    // text does.
    const TypeCase types[] = {{"county", JurisdictionType::County},  {"COUNTY", JurisdictionType::County},
                              {"County", JurisdictionType::County},  {" county", JurisdictionType::State},
                              {"SPECIAL", JurisdictionType::Special}, {"", JurisdictionType::State}};
    for (const auto& k : types) EXPECT_EQ(repo::parse_jurisdiction_type(k.text), k.expected) << k.text;
    EXPECT_EQ(repo::parse_filing_frequency("annual"), FilingFrequency::Annual);
    EXPECT_EQ(repo::parse_filing_frequency("Annual"), FilingFrequency::Annual);
    // Starting with a known word is not enough: "annually" is not "annual", so it gets the Monthly
    // fallback.
    EXPECT_EQ(repo::parse_filing_frequency("annually"), FilingFrequency::Monthly);
    EXPECT_EQ(repo::parse_filing_status("paid"), SalesTaxFilingStatus::Paid);
    EXPECT_EQ(repo::parse_filing_status("PAID"), SalesTaxFilingStatus::Paid);
    EXPECT_EQ(repo::parse_filing_status("void"), SalesTaxFilingStatus::Draft);
}

TEST(SalesTaxRows, FlagsAndAbsentInvoiceNumber) {
    test::LedgerCompany co;
    // Raw SQL lets freight_taxable hold 2. The later inserts refer to their parents as id 1, so
    // each parent must be the row with that id in its table.
    co.exec("INSERT INTO tax_jurisdictions (name, jurisdiction_type, tax_rate, filing_frequency, freight_taxable) "
            "VALUES ('Ohio', 'State', 5.75, 'QUARTERLY', 2);"
            "INSERT INTO customers (company_name) VALUES ('Acme');"
            "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) "
            "VALUES ('INV-1', 1, '2024-01-05', '2024-02-05');"
            "INSERT INTO sales_tax_collected (invoice_id, jurisdiction_id, taxable_amount, tax_amount, invoice_date) "
            "VALUES (1, 1, 100, 5.75, '2024-01-05');");
    auto list = sales_tax::list_tax_jurisdictions(co.db(), {});
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_FALSE((*list)[0].freight_taxable);  // 2 is not 1
    EXPECT_EQ((*list)[0].jurisdiction_type, JurisdictionType::State);
    // Quarterly is not the fallback, so the upper-case stored word must really have been matched.
    EXPECT_EQ((*list)[0].filing_frequency, FilingFrequency::Quarterly);
    // The value_or default is the opposite of the expected answer, here and below, so a failed
    // read fails the check too.
    EXPECT_FALSE(sales_tax::jurisdiction_freight_taxable(co.db(), 1).value_or(true));
    co.exec("UPDATE tax_jurisdictions SET freight_taxable = 1");
    EXPECT_TRUE(sales_tax::jurisdiction_freight_taxable(co.db(), 1).value_or(false));
    // No jurisdiction has id 99, and that counts as a successful read of "not taxable", not as an
    // error.
    EXPECT_FALSE(sales_tax::jurisdiction_freight_taxable(co.db(), 99).value_or(true));

    auto rows = sales_tax::list_sales_tax_collected(co.db(), "2024-01-01", "2024-01-31", std::nullopt);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].invoice_number.value_or(""), "INV-1");
    EXPECT_EQ((*rows)[0].jurisdiction_name.value_or(""), "Ohio");
}

// A jurisdiction's collected tax of a period is read from the period's rows
// of each tax table by its jurisdiction and date index, not by scanning the
// whole history (the upcoming filings ask it once per jurisdiction).
TEST(SalesTaxRows, AJurisdictionsPeriodIsReadByItsIndexes) {
    test::LedgerCompany co;
    // Declared before the statement, so the statement is destroyed first, while the connection is
    // still locked.
    auto g = db::lock_connection(co.db());
    // The arguments are pieces of SQL text. With "<" the end date is left out, so the dates bound
    // below cover January 2026 only.
    auto st = g->prepare("EXPLAIN QUERY PLAN SELECT " + repo::jurisdiction_tax_sum("?1", "?2", "<", "?3"));
    ASSERT_TRUE(st);
    ASSERT_TRUE(st->bind_all(std::int64_t{1}, "2026-01-01", "2026-02-01"));
    std::string plan;
    // The plan comes as one row per step, and column 3 holds its readable text.
    for (;;) {
        auto has = st->step();
        ASSERT_TRUE(has);
        if (!*has) break;
        plan += st->get_text(3) + "\n";
    }
    // The order of the steps does not matter, only that each text occurs. SEARCH rules out a full
    // scan, and COVERING means the index alone answers without reading the table, so dropping a
    // needed column from an index or renaming it fails here.
    for (const char* read :
         {"SEARCH sales_tax_collected USING COVERING INDEX qv_perf_sales_tax_collected_jurisdiction_date "
          "(jurisdiction_id=? AND invoice_date>? AND invoice_date<?)",
          "SEARCH sales_receipt_tax USING COVERING INDEX qv_perf_sales_receipt_tax_jurisdiction_date "
          "(jurisdiction_id=? AND receipt_date>? AND receipt_date<?)",
          "SEARCH customer_credit_tax USING COVERING INDEX qv_perf_customer_credit_tax_jurisdiction_date "
          "(jurisdiction_id=? AND credit_date>? AND credit_date<?)"})
        EXPECT_NE(plan.find(read), std::string::npos) << read << "\n" << plan;
}
