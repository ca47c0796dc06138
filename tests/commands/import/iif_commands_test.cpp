// The IIF import view's commands through the real dispatch: how `options`
// is read, the replies' JSON forms and a refusal of a file that is not IIF.
#include <gtest/gtest.h>

#include <string>

#include "support/dispatch_call.hpp"

namespace qv::commands {
namespace {

// Tests that run twice depend on the company keeping its data between calls, so the order of calls
// within a test matters.
class IifCommandsTest : public test::CompanyCommandsTest {
protected:
    // Splices both texts into the argument object as they stand, so content must be a complete
    // "content" member and options a complete JSON value. Neither is escaped or checked here,
    // which lets a test send odd shapes such as an array or a repeated key.
    lib::CommandReply with(std::string_view name, std::string_view options, std::string_view content = kContent) {
        return call(name, "{" + std::string(content) + R"(,"options":)" + std::string(options) + "}");
    }
    // One bill to a vendor the company lacks, tabs and newlines escaped for JSON.
    static constexpr std::string_view kContent =
        R"("content":"!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\n!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\n)"
        R"(TRNS\tBILL\t3/1/2024\tAccounts Payable\tSupply Co\t-10\nSPL\tBILL\t3/1/2024\tRent Expense\t\t10\nENDTRNS\n")";
};

TEST_F(IifCommandsTest, PreviewReadsOptionsAsObjectOrArray) {
    // An unknown key is ignored and every omitted flag reads as off, so the missing vendor is
    // reported as a problem instead of being created.
    const auto empty = with("preview_iif_import", R"({"unknown":1})");
    ASSERT_TRUE(empty.ok) << empty.body;
    EXPECT_EQ(empty.body,
              R"({"transactions":[{"index":1,"trns_type":"BILL","becomes":"bill","date":"2024-03-01","number":null,)"
              R"("name":"Supply Co","amount":10.0,"lines":1,"status":"problem","message":"Vendor \"Supply Co\" isn't )"
              R"(here — tick Create vendors, or add them first."}],"accounts":[{"name":"Rent Expense","iif_type":null,)"
              R"("iif_number":null,"account_id":26,"account_label":"6200 - Rent Expense","matched_by":"name",)"
              R"("can_create":false,"uses":1}],"customers":{"existing":0,)"
              R"("new_names":[]},"vendors":{"existing":0,"new_names":["Supply Co"]},"items":{"existing":0,)"
              R"("new_names":[]},"warnings":[],"transaction_header":true,"left_out":[]})");

    // In the array form the options go by position. The true in fourth place turns the bill from
    // problem to ready.
    const auto array = with("preview_iif_import", R"([{}, false, false, true])");
    ASSERT_TRUE(array.ok) << array.body;
    EXPECT_NE(array.body.find(R"("status":"ready","message":null)"), std::string::npos) << array.body;
    EXPECT_NE(array.body.find(R"("accounts":[{"name":"Rent Expense","iif_type":null,"iif_number":null,"account_id":)"),
              std::string::npos)
        << array.body;

    // A repeated key is refused; neither the first nor the last value wins.
    const auto twice = with("preview_iif_import", R"({"create_missing_items":true,"create_missing_items":false})");
    EXPECT_FALSE(twice.ok);
    EXPECT_NE(twice.body.find("duplicate field `create_missing_items`"), std::string::npos) << twice.body;
    // Six elements are too many for the array form, though the four above were accepted.
    EXPECT_FALSE(with("preview_iif_import", R"([{}, false, false, true, false, true])").ok);

    // The options are valid here, so the refusal comes from the content, a plain comma-separated
    // file.
    const auto not_iif = with("preview_iif_import", "{}", R"("content":"Vendor,Amount\nSupply Co,10\n")");
    EXPECT_FALSE(not_iif.ok);
    EXPECT_TRUE(not_iif.body.starts_with("Validation error: This doesn't look like an IIF file:")) << not_iif.body;
}

TEST_F(IifCommandsTest, RunThenRunAgain) {
    const auto first = with("run_iif_import", R"({"create_missing_vendors":true})");
    ASSERT_TRUE(first.ok) << first.body;
    // The prefix ends just before the new bill's id, which the test doesn't fix.
    EXPECT_TRUE(first.body.starts_with(R"({"imported":1,"already_imported":0,"skipped":0,"errors":[],"warnings":[],)"
                                       R"("customers_created":0,"vendors_created":1,"items_created":0,)"
                                       R"("accounts_created":0,"created":[{"becomes":"bill","id":)"))
        << first.body;
    // The same file again creates nothing: the bill counts as already imported, and the vendor
    // from the first run is not made twice.
    const auto again = with("run_iif_import", R"({"create_missing_vendors":true})");
    EXPECT_EQ(again.body, R"({"imported":0,"already_imported":1,"skipped":0,"errors":[],"warnings":[],)"
                          R"("customers_created":0,"vendors_created":0,"items_created":0,"accounts_created":0,)"
                          R"("created":[],"left_out":[]})");
    // Even without the vendor option the status is already_imported, not problem.
    const auto shown = with("preview_iif_import", "{}");
    EXPECT_NE(shown.body.find(R"("status":"already_imported")"), std::string::npos) << shown.body;
}

}  // namespace
}  // namespace qv::commands
