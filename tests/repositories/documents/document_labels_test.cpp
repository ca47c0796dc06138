/*
 * Plants rows in the document_labels table and expects the load, save and clear functions to turn
 * them into complete label sets for invoices and giving documents. With no row, or with text that
 * cannot be used, the whole built-in set comes back. A save cleans first and returns the cleaned
 * set, which is why its result is compared with the next load. The fixture's helpers get at the
 * stored row directly, so the tests can tell what is in the table from what a load makes of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/json.hpp"
#include "models/documents/label_cleaning.hpp"
#include "repositories/documents/document_labels.hpp"
#include "support/company_db.hpp"

namespace qv::settings {
namespace {

class DocumentLabelSets : public ::testing::Test {
protected:
    test::CompanyDb company;
    // Writes the text as it stands, without cleaning, so a test can plant malformed JSON. A second
    // call for the same type replaces the row.
    void store(const std::string& type, const std::string& text) {
        auto g = db::lock_connection(company.db());
        ASSERT_TRUE(g->execute("INSERT OR REPLACE INTO document_labels (document_type, labels) VALUES (?1, ?2)",
                               type, text));
    }
    std::int64_t rows(const std::string& type) {
        auto g = db::lock_connection(company.db());
        return *g->query_row("SELECT COUNT(*) FROM document_labels WHERE document_type = ?1",
                             [](const db::Stmt& s) { return s.get_int64(0); }, type);
    }
    std::string stored(const std::string& type) {
        auto r = read_document_labels(company.db(), type);
        return r && *r ? **r : "<none>";
    }
};

TEST_F(DocumentLabelSets, StoredTextsLoadCleanedOrBuiltIn) {
    EXPECT_EQ(*load_invoice_labels(company.db()), models::default_invoice_labels());
    EXPECT_EQ(json::write(*load_giving_labels(company.db())), json::write(models::default_giving_labels()));

    struct StoredCase {
        std::string text;
        std::string expect_title;  // the loaded title
    };
    // Text that is not one well-formed object is dropped as a whole: the repeated key yields
    // neither "A" nor "B", and the stray x also discards the "A" before it. An unknown key is
    // merely passed over, so "Bill" beside it still counts.
    const std::vector<StoredCase> cases = {
        {R"({"title":"  Tax Invoice  "})", "Tax Invoice"},
        {R"({"title":"   "})", "INVOICE"},
        {"{}", "INVOICE"},
        {"not json", "INVOICE"},
        {R"({"title":5})", "INVOICE"},
        {R"({"title":"A","title":"B"})", "INVOICE"},
        {R"({"title":"A"} x)", "INVOICE"},
        {R"(["A"])", "INVOICE"},
        {R"({"title":"Bill","unknown":1})", "Bill"},
    };
    for (const auto& c : cases) {
        store("invoice", c.text);
        auto loaded = load_invoice_labels(company.db());
        ASSERT_TRUE(loaded) << c.text;
        EXPECT_EQ(loaded->title, c.expect_title) << c.text;
        // Labels missing from the text are filled in one by one: the "Bill" case names no subtotal
        // and still gets the built-in one.
        EXPECT_EQ(loaded->subtotal, "Subtotal") << c.text;
        EXPECT_EQ(loaded->intro, "") << c.text;
        EXPECT_EQ(stored("invoice"), c.text) << "a load never writes";
    }

    // An empty giving intro is a choice and is kept, while a missing one brings the built-in text
    // back.
    store("giving", R"({"intro":""})");
    auto giving = *load_giving_labels(company.db());
    EXPECT_EQ(giving.intro, "");
    EXPECT_EQ(giving.acknowledgment, models::default_giving_labels().acknowledgment);
    store("giving", "{}");
    EXPECT_EQ(load_giving_labels(company.db())->intro, models::default_giving_labels().intro);
}

TEST_F(DocumentLabelSets, SaveCleansAndReturnsWhatTheNextLoadReturns) {
    auto labels = models::default_invoice_labels();
    labels.title = "   ";
    labels.footer = "  Thank you \xE3\x80\x80";
    labels.intro = " \t ";
    auto saved = save_invoice_labels(company.db(), labels);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "INVOICE");
    EXPECT_EQ(saved->footer, "Thank you");
    EXPECT_EQ(saved->intro, "");
    EXPECT_EQ(*load_invoice_labels(company.db()), *saved);
    // The row holds every label, built-in ones included, under these key names. Since a load
    // passes over unknown keys, renaming one would silently lose the wording already stored under
    // it.
    EXPECT_EQ(stored("invoice"),
              R"({"title":"INVOICE","number":"Invoice #","date":"Invoice Date","due_date":"Due Date",)"
              R"("bill_to":"Bill To","ship_to":"Ship To","subtotal":"Subtotal","total":"Total",)"
              R"("amount_paid":"Amount Paid","balance_due":"Balance Due","notes":"Notes",)"
              R"("terms":"Terms & Conditions","intro":"","footer":"Thank you"})");

    labels.title = "Tax Invoice";
    ASSERT_TRUE(save_invoice_labels(company.db(), labels));
    EXPECT_EQ(rows("invoice"), 1);
    EXPECT_EQ(load_invoice_labels(company.db())->title, "Tax Invoice");

    models::GivingLabels giving;
    // Blank fields differ: donor must have a text and returns to "Donor", while acknowledgment may
    // be left empty.
    giving.donor = " ";
    giving.acknowledgment = "  ";
    auto g = save_giving_labels(company.db(), giving);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->donor, "Donor");
    EXPECT_EQ(g->acknowledgment, "");
    EXPECT_EQ(json::write(*load_giving_labels(company.db())), json::write(*g));

    // Text that is not UTF-8 is refused and nothing is stored.
    labels.title = "Bad \xFF";
    auto bad = save_invoice_labels(company.db(), labels);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), AppError::Kind::Validation);
    EXPECT_NE(bad.error().message().find("Could not store the wording: "), std::string::npos);
    // The title of the last good save is still there, so a refused save leaves the earlier row
    // alone.
    EXPECT_EQ(load_invoice_labels(company.db())->title, "Tax Invoice");
}

TEST_F(DocumentLabelSets, ClearGivesTheBuiltInSet) {
    // Clearing succeeds with no row to delete, and again when repeated.
    EXPECT_EQ(json::write(*clear_giving_labels(company.db())), json::write(models::default_giving_labels()));
    EXPECT_TRUE(clear_giving_labels(company.db()));
    models::GivingLabels g;
    g.closing = "Warmly,";
    // Both types get a row first, so the counts below show that a clear removes only its own type.
    ASSERT_TRUE(save_giving_labels(company.db(), g));
    ASSERT_TRUE(save_invoice_labels(company.db(), models::default_invoice_labels()));
    EXPECT_TRUE(clear_giving_labels(company.db()));
    EXPECT_EQ(rows("giving"), 0);
    EXPECT_EQ(rows("invoice"), 1);
    EXPECT_EQ(load_giving_labels(company.db())->closing, "With gratitude,");
    EXPECT_EQ(*clear_invoice_labels(company.db()), models::default_invoice_labels());
    EXPECT_EQ(rows("invoice"), 0);
}

TEST(DocumentLabelCleaning, LabelOrDefaultTrimsUnicodeWhiteSpace) {
    // The escapes are multi-byte UTF-8 spaces, such as the no-break space C2 A0. They must be
    // trimmed as whole characters, because cutting single bytes would leave broken text.
    EXPECT_EQ(models::label_or_default("\xC2\xA0 Bill \xE2\x80\xAF", "X"), "Bill");
    EXPECT_EQ(models::label_or_default("\xE1\x9A\x80\n", "X"), "X");
    EXPECT_EQ(models::label_or_default("", "X"), "X");
}

}  // namespace
}  // namespace qv::settings
