// The order-import view's commands through the real dispatch: saved mappings,
// the preview's JSON form and a run that marks its profile used.
#include <gtest/gtest.h>

#include <string>

#include "support/dispatch_call.hpp"

namespace qv::commands {
namespace {

class ImportCommandsTest : public test::CompanyCommandsTest {
protected:
    // Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value.
    // After a failure the test therefore goes on with whatever body came back.
    std::string ok(std::string_view name, std::string_view args = "{}") {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    }
    // The counterpart of ok: it expects a failure and returns the error text for an exact
    // comparison.
    std::string refused(std::string_view name, std::string_view args) {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " succeeded: " << r.body;
        return r.body;
    }
};

// Rows with the same Order value form one invoice. Order serves both as the grouping column and as
// the document number. The text is spliced into larger JSON arguments, so it must stay a complete
// object.
constexpr const char* kImportCommandsSpec =
    R"({"group_by":"Order","kind":"invoice","header_fields":[{"field":"document_number","columns":["Order"]},)"
    R"({"field":"document_date","columns":["Date"]},{"field":"customer_name","columns":["Customer"]}],)"
    R"("line_fields":[{"field":"description","columns":["Item"]},{"field":"quantity","columns":["Qty"]},)"
    R"({"field":"unit_price","columns":["Price"]}],"create_missing_customers":true})";

TEST_F(ImportCommandsTest, ProfilesSavedListedCheckedAndDeleted) {
    // The spaces around the name are there on purpose; the list below shows it trimmed to "Shop".
    const std::string profile = std::string(R"({"profile":{"name":" Shop ","spec":)") + kImportCommandsSpec + "}}";
    const std::string id = ok("save_import_profile", profile);
    // With a null id, a name that differs only in case finds the saved profile and returns its id,
    // so no second one is added. The list still shows the first spelling, "Shop".
    EXPECT_EQ(ok("save_import_profile", std::string(R"({"profile":{"id":null,"name":"SHOP","spec":)") +
                                            kImportCommandsSpec + "}}"),
              id);
    const std::string list = ok("get_import_profiles");
    EXPECT_TRUE(list.starts_with("[{\"id\":" + id + ",\"name\":\"Shop\",\"spec\":{\"group_by\":\"Order\"")) << list;
    EXPECT_NE(list.find(R"("last_used_at":null})"), std::string::npos) << list;
    // The header " Item " counts as Item once trimmed. The columns still missing come back in the
    // order the spec names them.
    EXPECT_EQ(ok("check_import_profile_columns", R"({"id":)" + id + R"(,"headers":["Order","Date"," Item "]})"),
              R"(["Customer","Qty","Price"])");
    EXPECT_EQ(refused("check_import_profile_columns", R"({"id":999,"headers":[]})"),
              "Not found: Import profile 999 not found");
    // A name of spaces alone is empty after trimming, so it is refused.
    EXPECT_EQ(refused("save_import_profile", std::string(R"({"profile":{"name":"  ","spec":)") + kImportCommandsSpec +
                                                 "}}"),
              "Validation error: Give the mapping a name so you can find it again.");
    EXPECT_EQ(ok("delete_import_profile", R"({"id":)" + id + "}"), "null");
    // Deleting the same id twice is an error the second time, not a silent success.
    EXPECT_EQ(refused("delete_import_profile", R"({"id":)" + id + "}"),
              "Not found: Import profile " + id + " not found");
    // An empty list after one delete also proves that the "SHOP" save added no profile of its own.
    EXPECT_EQ(ok("get_import_profiles"), "[]");
}

TEST_F(ImportCommandsTest, PreviewRunAndPreviewAgain) {
    // The \n stays a two-character JSON escape inside the raw string, so the parser turns it into
    // the line break.
    const std::string content = R"("content":"Order,Date,Customer,Item,Qty,Price\n7,1/2/2024,Acme,Mug,2,1.5\n")";
    // The closing brace is left off so that a call can append profileId first; each use must add
    // its own brace.
    const std::string args = "{" + content + R"(,"spec":)" + kImportCommandsSpec;
    // The date 1/2/2024 is read month first and becomes 2024-01-02, and 2 times 1.5 gives the
    // total of 3.0. Unmapped fields are null, apart from vendor_name, which is an empty string.
    EXPECT_EQ(ok("preview_grouped_import", args + "}"),
              R"({"documents":[{"group_key":"7","document_number":"7","document_date":"2024-01-02","due_date":null,)"
              R"("expected_date":null,"ship_via":null,"customer_name":"Acme","vendor_name":"","party":{)"
              R"("party_number":null,"payment_terms":null,"tax_exempt":null,"tax_rate":null,"contact_name":null,)"
              R"("email":null,"phone":null,"billing_address_line1":null,"billing_address_line2":null,)"
              R"("billing_city":null,"billing_state":null,"billing_postal_code":null,"shipping_address_line1":null,)"
              R"("shipping_address_line2":null,"shipping_city":null,"shipping_state":null,)"
              R"("shipping_postal_code":null,"shipping_company":null,"shipping_contact":null,"shipping_phone":null},)"
              R"("customer_po_number":null,"notes":null,"terms":null,"lines":[{"description":"Mug",)"
              R"("vendor_item_number":null,"attributes":[],"quantity":2.0,"unit_price":1.5,"discount_percent":0.0,)"
              R"("line_total":3.0,"product_sku":null}],"total":3.0,"problems":[],"already_imported":false}],)"
              R"("skipped":0,"unkeyed_rows":0,"total_rows":1,"lines_above_header":0})");

    // The save replies with the bare id, so its text can be spliced in below as a JSON number.
    const std::string saved = ok("save_import_profile",
                                 std::string(R"({"profile":{"name":"Shop","spec":)") + kImportCommandsSpec + "}}");
    const std::string run = ok("run_grouped_import", args + R"(,"profileId":)" + saved + "}");
    EXPECT_TRUE(run.starts_with(R"({"imported":1,"skipped":0,"skipped_keys":[],"failed":0,"errors":[],"created_ids":[)"))
        << run;
    // Order 7 is recognised by its key and skipped. That is a normal result, not a failure, so
    // errors stays empty.
    EXPECT_EQ(ok("run_grouped_import", args + "}"),
              R"({"imported":0,"skipped":1,"skipped_keys":["7"],"failed":0,"errors":[],"created_ids":[],"warnings":[]})");
    // The null is gone, so the run that named the profile has set its last use. The second run
    // named none.
    EXPECT_EQ(ok("get_import_profiles").find(R"("last_used_at":null)"), std::string::npos);
    EXPECT_NE(ok("preview_grouped_import", args + "}").find(R"("already_imported":true)"), std::string::npos);
    // A run naming a deleted profile still succeeds.
    EXPECT_TRUE(call("run_grouped_import", args + R"(,"profileId":4242})").ok);

    // The spec leaves out its field lists and is still accepted, so the refusal comes from the
    // missing grouping column, and the message lists the headers found.
    EXPECT_EQ(refused("preview_grouped_import",
                      R"({"content":"Ref,Item\n","spec":{"group_by":"Order","kind":"invoice"}})"),
              "Validation error: The grouping column \"Order\" is not in this file. Columns found: Ref, Item");
    // Empty content has its own message, given instead of the one about a missing grouping column.
    EXPECT_EQ(refused("run_grouped_import", R"({"content":"","spec":{"group_by":"Order","kind":"invoice"}})"),
              "Validation error: The file is empty");
}

}  // namespace
}  // namespace qv::commands
