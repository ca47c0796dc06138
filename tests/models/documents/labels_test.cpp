/*
 * Checks the default wording of invoice labels, where intro and footer start empty, and the text
 * lines made from line attributes.
 */
#include <gtest/gtest.h>

#include "models/documents/invoice_labels.hpp"
#include "models/documents/line_attribute.hpp"

namespace {

using namespace qv::models;

TEST(InvoiceLabelDefaults, HoldTheBuiltInTexts) {
    const InvoiceLabels l = default_invoice_labels();
    EXPECT_EQ(l.title, "INVOICE");
    EXPECT_EQ(l.number, "Invoice #");
    EXPECT_EQ(l.date, "Invoice Date");
    EXPECT_EQ(l.due_date, "Due Date");
    EXPECT_EQ(l.bill_to, "Bill To");
    EXPECT_EQ(l.ship_to, "Ship To");
    EXPECT_EQ(l.subtotal, "Subtotal");
    EXPECT_EQ(l.total, "Total");
    EXPECT_EQ(l.amount_paid, "Amount Paid");
    EXPECT_EQ(l.balance_due, "Balance Due");
    EXPECT_EQ(l.notes, "Notes");
    EXPECT_EQ(l.terms, "Terms & Conditions");
    EXPECT_EQ(l.intro, "");
    EXPECT_EQ(l.footer, "");
}

TEST(LineAttributeText, LabelColonSpaceValueUntrimmed) {
    EXPECT_TRUE(format_line_attributes({}).empty());
    // Nothing is trimmed, skipped or merged: the repeated Color and the empty label or value each
    // keep their own line, in input order. " Size " and " L " join to " Size :  L ", with two
    // spaces after the colon, one from the separator and one from the value.
    const std::vector<LineAttribute> attrs = {{"Color", "Red"}, {"Color", ""}, {"", "x"}, {" Size ", " L "}};
    const std::vector<std::string> expected = {"Color: Red", "Color: ", ": x", " Size :  L "};
    EXPECT_EQ(format_line_attributes(attrs), expected);
}

}  // namespace
