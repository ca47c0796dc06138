// JSON forms of the settings, label and attachment records.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/documents/invoice_labels.hpp"
#include "models/documents/line_attribute.hpp"
#include "models/settings/company_settings.hpp"
#include "repositories/attachments/attachment_rows.hpp"

namespace {

using namespace qv::models;

// Parse errors and read errors leave through the same Result, so a test can compare the message
// without knowing which step failed. The parsed value is dereferenced only after the check above
// it.
template <class T>
qv::Result<T> from(const std::string& text) {
    auto v = qv::json::parse(text);
    if (!v) return qv::fail(v.error());
    return qv::json::read<T>(*v);
}

// A missing key and a null key are different cases here: a missing one takes its default text,
// while a null for `intro` is refused. Unknown keys are ignored.
TEST(InvoiceLabelsJson, AbsentKeysTakeTheBuiltInTexts) {
    EXPECT_EQ(from<InvoiceLabels>("{}"), default_invoice_labels());
    auto partial = from<InvoiceLabels>(R"({"title":"BILL","unknown":1})");
    ASSERT_TRUE(partial);
    InvoiceLabels expected = default_invoice_labels();
    expected.title = "BILL";
    EXPECT_EQ(*partial, expected);
    // The array form fills fields by position and leaves the tail at its defaults. Two elements
    // set `title` and `number`, and `terms`, far past the end, still has its built-in text.
    auto short_array = from<InvoiceLabels>(R"(["T","N"])");
    ASSERT_TRUE(short_array);
    EXPECT_EQ(short_array->number, "N");
    EXPECT_EQ(short_array->terms, "Terms & Conditions");

    auto null_intro = from<InvoiceLabels>(R"({"intro":null})");
    EXPECT_FALSE(null_intro);

    EXPECT_EQ(qv::json::write(default_invoice_labels()),
              R"({"title":"INVOICE","number":"Invoice #","date":"Invoice Date","due_date":"Due Date",)"
              R"("bill_to":"Bill To","ship_to":"Ship To","subtotal":"Subtotal","total":"Total",)"
              R"("amount_paid":"Amount Paid","balance_due":"Balance Due","notes":"Notes",)"
              R"("terms":"Terms & Conditions","intro":"","footer":""})");
}

TEST(LineAttributeJson, BothTextsRequiredObjectOrPair) {
    EXPECT_EQ(from<LineAttribute>(R"({"label":"Color","value":"Red"})"), (LineAttribute{"Color", "Red"}));
    EXPECT_EQ(from<LineAttribute>(R"(["Size","L"])"), (LineAttribute{"Size", "L"}));
    auto missing = from<LineAttribute>(R"({"label":"Color"})");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "missing field `value`");
}

// The closing brace is left off on purpose. Each user appends either "}" or a comma, further keys
// and the brace, so the text is not valid JSON by itself.
const char* const kRequiredOnly =
    R"({"id":1,"company_name":"Acme","currency_code":"USD","fiscal_year_start_month":1,"invoice_prefix":"INV-",)"
    R"("estimate_prefix":"EST-","next_invoice_number":1000,"next_estimate_number":1000,"default_payment_terms":30)";

TEST(CompanySettingsJson, NineRequiredKeysAndDefaultsForTheRest) {
    auto s = from<CompanySettings>(std::string(kRequiredOnly) + R"(,"period_closed_through":"2025-12-31"})");
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_FALSE(s->late_fee_enabled);
    EXPECT_EQ(s->late_fee_type, "percent");
    EXPECT_EQ(s->late_fee_value, 0.0);
    EXPECT_EQ(s->late_fee_repeat_days, 0);
    EXPECT_EQ(s->reminder_days_before_due, 3);
    EXPECT_EQ(s->reminder_days_after_due, "1,7,14");
    EXPECT_EQ(s->entity_type, "sole_proprietorship");
    EXPECT_EQ(s->default_reporting_basis, "accrual");
    EXPECT_FALSE(s->federal_depositor_status);
    EXPECT_FALSE(s->address_line1);

    // The first text lacks both `currency_code` and `invoice_prefix`, and the expected message
    // names the earlier one, so this pins the order of the checks as well as the wording. The
    // other two show that a default covers an absent key, not a null or a value of another type.
    const std::pair<std::string, std::string> bad[] = {
        {R"({"id":1,"company_name":"Acme","fiscal_year_start_month":1,"estimate_prefix":"E",)"
         R"("next_invoice_number":1,"next_estimate_number":1,"default_payment_terms":30})",
         "missing field `currency_code`"},
        {std::string(kRequiredOnly) + R"(,"late_fee_type":null})", "invalid type: null, expected a string"},
        {std::string(kRequiredOnly) + R"(,"reminder_days_after_due":[1,7,14]})",
         "invalid type: sequence, expected a string"},
    };
    for (const auto& [text, message] : bad) {
        auto r = from<CompanySettings>(text);
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error().message(), message);
    }
}

TEST(CompanySettingsJson, WritesAllKeysInRecordOrderAndReadsItBack) {
    CompanySettings s = *from<CompanySettings>(std::string(kRequiredOnly) + "}");
    s.state_employer_id = "ST-1";
    const std::string text = qv::json::write(s);
    // A run of three neighbouring keys is enough to catch a field moved or dropped in the middle
    // of the record. The next check pins the tail, where unset time stamps are written as null
    // rather than left out.
    EXPECT_TRUE(text.find(R"("late_fee_grace_days":0,"late_fee_repeat_days":0,"reminder_enabled":false)") !=
                std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with(R"("state_employer_id":"ST-1","created_at":null,"updated_at":null})")) << text;
    // The nulls just written for unset optional fields must read back as unset, or a saved record
    // would differ from the one in memory.
    EXPECT_EQ(from<CompanySettings>(text), s);

    // The array form needs all 36 elements: the time stamps have no default.
    auto v = *qv::json::parse(R"([1,"Acme",null,null,null,null,null,null,null,null,null,null,null,"USD",1,"INV-","EST-",1000,1000,30])");
    // The array gives 20 elements, ending at `default_payment_terms`. The next 14 have defaults
    // and are filled in, so reading stops at index 34, `created_at`. The message therefore reports
    // 34, not the 20 that were passed.
    auto r = qv::json::read<CompanySettings>(v);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "invalid length 34, expected struct CompanySettings with 36 elements");
}

TEST(AppSettingsJson, FourRequiredKeysTimeStampsOptional) {
    auto a = from<AppSettings>(R"({"id":1,"theme_mode":"dark","accent_color":"#000000","sidebar_collapsed":true})");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->sidebar_collapsed);
    // A default-constructed record already holds usable values, including id 1, and its two time
    // stamps are written as null although reading lets them be absent.
    EXPECT_EQ(qv::json::write(AppSettings{}),
              R"({"id":1,"theme_mode":"system","accent_color":"#3b82f6","sidebar_collapsed":false,)"
              R"("created_at":null,"updated_at":null})");
    auto missing = from<AppSettings>(R"({"id":1,"theme_mode":"dark","accent_color":"#000000"})");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "missing field `sidebar_collapsed`");
}

TEST(AttachmentSummaryJson, SixKeysWithNullForNone) {
    // The empty optional is the MIME type. Its key must stay in the output as null, so a reader
    // finds the same six keys whether or not a type is known.
    const qv::attachments::AttachmentSummary a{7, "quote.pdf", 1200, std::nullopt, "signed", "2026-01-02 10:00:00"};
    EXPECT_EQ(qv::json::write(a), R"({"id":7,"original_name":"quote.pdf","file_size":1200,"mime_type":null,)"
                                  R"("description":"signed","created_at":"2026-01-02 10:00:00"})");
}

}  // namespace
