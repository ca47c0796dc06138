// The invoice and giving wording commands through the dispatch: the built-in
// set on a new company, a partial update filled with built-in texts and
// normalised by the store, a reset, and refused arguments that store nothing.
#include <gtest/gtest.h>

#include <string>

#include "db/connection.hpp"
#include "repositories/rows/row_read.hpp"
#include "support/dispatch_call.hpp"

namespace qv::commands {
namespace {

class LabelCommandsTest : public test::CompanyCommandsTest {
protected:
    // Counts the stored rows directly, which tells a company with nothing stored from one holding
    // a copy of the built-in texts. A failed query gives -1, so it can never pass for the expected
    // 0.
    std::int64_t stored_sets() {
        auto g = db::lock_connection(company.db());
        auto n = g->query_row("SELECT COUNT(*) FROM document_labels", [](db::Stmt& st) { return db::read_int64(st, 0); });
        EXPECT_TRUE(n);
        return n ? *n : -1;
    }
};

// Compared with whole reply bodies, so the order of the keys and the spacing count as much as the
// texts.
constexpr const char* kBuiltInInvoiceLabels =
    R"({"title":"INVOICE","number":"Invoice #","date":"Invoice Date","due_date":"Due Date","bill_to":"Bill To",)"
    R"("ship_to":"Ship To","subtotal":"Subtotal","total":"Total","amount_paid":"Amount Paid",)"
    R"("balance_due":"Balance Due","notes":"Notes","terms":"Terms & Conditions","intro":"","footer":""})";

TEST_F(LabelCommandsTest, InvoiceWordingIsFilledNormalisedAndReset) {
    EXPECT_EQ(call("get_invoice_labels").body, kBuiltInInvoiceLabels);
    EXPECT_EQ(call("reset_invoice_labels").body, kBuiltInInvoiceLabels);  // nothing stored: succeeds the same

    // The title is trimmed. A total of blanks falls back to "Total", and a blank footer to its
    // built-in text, which is empty.
    auto saved = call("update_invoice_labels", R"({"labels":{"title":"  TAX INVOICE ","total":"  ","footer":" "}})");
    ASSERT_TRUE(saved.ok) << saved.body;
    std::string expected = kBuiltInInvoiceLabels;
    // The 9 is the seven letters of INVOICE plus both quotes. Searching with the quotes finds the
    // title's value and no other text.
    expected.replace(expected.find("\"INVOICE\""), 9, "\"TAX INVOICE\"");
    EXPECT_EQ(saved.body, expected);
    EXPECT_EQ(call("get_invoice_labels").body, expected);

    // No labels, null labels and a label of the wrong type are each refused, and the wording saved
    // above must survive all three.
    for (const char* bad : {R"({})", R"({"labels":null})", R"({"labels":{"title":7}})"}) {
        EXPECT_FALSE(call("update_invoice_labels", bad).ok) << bad;
        EXPECT_EQ(call("get_invoice_labels").body, expected) << bad;
    }
    EXPECT_EQ(call("reset_invoice_labels").body, kBuiltInInvoiceLabels);
    // The reset removes the row instead of storing the built-in texts in it.
    EXPECT_EQ(stored_sets(), 0);
    EXPECT_EQ(call("get_invoice_labels").body, kBuiltInInvoiceLabels);
}

TEST_F(LabelCommandsTest, GivingWordingKeepsBuiltInTextsForWhatIsLeftOut) {
    const std::string built_in = call("get_giving_labels").body;
    EXPECT_NE(built_in.find(R"("statement_title":"STATEMENT OF GIVING")"), std::string::npos) << built_in;
    auto saved = call("update_giving_labels", R"({"labels":{"donor":"Member"}})");
    ASSERT_TRUE(saved.ok) << saved.body;
    EXPECT_NE(saved.body.find(R"("donor":"Member")"), std::string::npos) << saved.body;
    EXPECT_NE(saved.body.find(R"("closing":"With gratitude,")"), std::string::npos) << saved.body;
    EXPECT_EQ(call("get_giving_labels").body, saved.body);
    // Leaving a label out is allowed, as the update above shows, but an explicit null is refused.
    EXPECT_FALSE(call("update_giving_labels", R"({"labels":{"donor":null}})").ok);
    EXPECT_EQ(call("reset_giving_labels").body, built_in);
    EXPECT_EQ(stored_sets(), 0);
}

}  // namespace
}  // namespace qv::commands
