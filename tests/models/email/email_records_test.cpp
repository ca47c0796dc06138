// The e-mail request records and the remote argument records that wrap them:
// key order, required fields, the array form's length, and that a wrapped
// request keeps its own rules.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "json/record.hpp"
#include "models/email/email_args.hpp"
#include "models/email/email_send.hpp"
#include "support/record_checks.hpp"

namespace qv::models {
namespace {

using test::keys_of;
using test::value_error;

// Pins down two things for each record: the order of its keys, taken from the record descriptor,
// and the message its reader gives for a text. The key test compares whole lists, so a field that
// is added, dropped or moved fails it. The reading test runs a table of texts through
// `value_error`, then reads one wrapped request into a struct and looks at single fields. The
// tests share no state and may run in any order.
TEST(EmailRecords, KeysInDeclarationOrder) {
    EXPECT_EQ(keys_of(json::record_desc<SendEmailRequest>()),
              (std::vector<std::string_view>{"entity_type", "entity_id", "recipient_email", "recipient_name",
                                             "subject", "body_html", "body_text", "attach_pdf"}));
    EXPECT_EQ(keys_of(json::record_desc<TestEmailRequest>()), (std::vector<std::string_view>{"recipient_email"}));
    EXPECT_EQ(keys_of(json::record_desc<EntityEmailArgs>()), (std::vector<std::string_view>{"request"}));
    EXPECT_EQ(keys_of(json::record_desc<TestArgs>()), (std::vector<std::string_view>{"request"}));
}

TEST(EmailRecords, ReadingRules) {
    struct Case {
        // A plain function pointer lets one table mix record types, because `value_error<T>` has
        // the same signature for every `T`.
        std::string (*read)(std::string_view);
        const char* text;
        // The complete message; an empty one means the text must be accepted.
        const char* message;
    };
    // Optional fields may be left out of an object but not out of this record's array form: seven
    // elements fail against eight, and the same array with a final `true` passes. An unknown key
    // such as `cc` is ignored.
    const Case cases[] = {
        {value_error<SendEmailRequest>, R"({"entity_type":"invoice","entity_id":4,"recipient_email":"a@b.co"})",
         "missing field `attach_pdf`"},
        {value_error<SendEmailRequest>,
         R"({"entity_type":"bill","entity_id":4,"recipient_email":"a@b.co","attach_pdf":true,"cc":"x"})", ""},
        {value_error<SendEmailRequest>,
         R"({"entity_type":"invoice","entity_id":4,"recipient_email":"a@b.co","subject":null,"attach_pdf":false})",
         ""},
        {value_error<SendEmailRequest>, R"(["invoice",4,"a@b.co",null,null,null,null])",
         "invalid length 7, expected struct SendEmailRequest with 8 elements"},
        {value_error<SendEmailRequest>, R"(["invoice",4,"a@b.co",null,null,null,null,true])", ""},
        {value_error<TestEmailRequest>, "{}", "missing field `recipient_email`"},
        {value_error<TestEmailRequest>, "[]", "invalid length 0, expected struct TestEmailRequest with 1 element"},
        {value_error<TestArgs>, "{}", "missing field `request`"},
        {value_error<TestArgs>, R"({"request":{"recipient_email":"me@example.com"}})", ""},
        {value_error<TestArgs>, R"([["me@example.com"]])", ""},
        {value_error<EntityEmailArgs>, "[]", "invalid length 0, expected struct EntityEmailArgs with 1 element"},
        {value_error<EntityEmailArgs>, R"({"request":{"entity_type":"estimate","entity_id":2,"recipient_email":"x"}})",
         "missing field `attach_pdf`"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;

    // The parse result is dereferenced unchecked, so this literal has to stay valid JSON. The two
    // raw pieces join with nothing between them, and the comma ends the first piece.
    auto args = json::read<EntityEmailArgs>(*json::parse(
        R"({"request":{"entity_type":"credit_memo","entity_id":12,"recipient_email":"ann@example.com",)"
        R"("recipient_name":"Ann","attach_pdf":true}})"));
    // Stops the test here on failure, since the lines below dereference `args`.
    ASSERT_TRUE(args.has_value()) << args.error().message();
    EXPECT_EQ(args->request.entity_type, "credit_memo");
    EXPECT_EQ(args->request.entity_id, 12);
    // Falling back to an empty string makes a missing name a failed comparison instead of a read
    // from an empty optional.
    EXPECT_EQ(args->request.recipient_name.value_or(""), "Ann");
    EXPECT_FALSE(args->request.subject.has_value());
    EXPECT_TRUE(args->request.attach_pdf);
}

}  // namespace
}  // namespace qv::models
