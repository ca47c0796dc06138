// The grouped import's spec, mappings and saved profiles: the stored one-line
// form with every key, required fields and short arrays, and the document
// kind read from a text or a one-key object.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "models/import/import_profile.hpp"

namespace qv::models {
namespace {

// Turns every read into one line of text, "ok" with the record written back or "err" with the
// message, so that success and failure can sit in the same table. `profile_outcome` reads straight
// from the text, while `value_outcome` parses to a value first and reads the record from that. The
// stored form is tested by exact comparison with `kBareSpec`, and the reading rules by comparison
// with a prefix. A last check looks at the struct itself, where the written text does not show
// what was cut off by a prefix.
template <class T>
std::string profile_outcome(std::string_view text) {
    auto r = json::read_text<T>(text);
    return r ? "ok " + json::write(*r) : "err " + r.error().message();
}

// The same from a parsed value, as remote arguments are read.
template <class T>
std::string value_outcome(std::string_view text) {
    // Parsing is a step of its own here, so a syntax error and a record error come from different
    // calls.
    auto v = json::parse(text);
    // The separate "parse" prefix keeps malformed test text from matching a row that expects
    // "err".
    if (!v) return "parse " + v.error().message();
    auto r = json::read<T>(*v);
    return r ? "ok " + json::write(*r) : "err " + r.error().message();
}

// The full written form of a spec given only `group_by` and `kind`: lists become empty arrays, the
// absent column becomes null and both flags become false. A new field in the spec has to be added
// here too, in its written position.
constexpr const char* kBareSpec =
    R"({"group_by":"Order","kind":"invoice","kind_column":null,"kind_values":[],"header_fields":[],)"
    R"("line_fields":[],"create_missing_customers":false,"create_missing_products":false})";

TEST(ImportProfileRecords, SpecStoredWithEveryKey) {
    // Six of the eight keys are missing from the input and all of them appear in the output, so
    // defaults are written out and not skipped.
    EXPECT_EQ(profile_outcome<GroupedImportSpec>(R"({"group_by":"Order","kind":"invoice"})"), std::string("ok ") + kBareSpec);
    // The array form gives the same result from two elements, matched by position: "Order" goes to
    // `group_by` and "invoice" to `kind`. The remaining six fields take their defaults.
    EXPECT_EQ(profile_outcome<GroupedImportSpec>(R"(["Order","invoice"])"), std::string("ok ") + kBareSpec);
    // What was stored reads back to the same text.
    EXPECT_EQ(profile_outcome<GroupedImportSpec>(kBareSpec), std::string("ok ") + kBareSpec);

    // Defaults also apply inside nested records. The mapping gives no `separator`, and it is
    // written back as a single space between `columns` and `as_attributes`, in key order and not
    // in the order of the input.
    EXPECT_EQ(profile_outcome<GroupedImportSpec>(
                  R"({"group_by":"Order","kind":"sales_order","kind_column":"Type","kind_values":["SO"],)"
                  R"("line_fields":[{"field":"attributes","columns":["Size","Colour"],"as_attributes":true}]})"),
              R"(ok {"group_by":"Order","kind":"sales_order","kind_column":"Type","kind_values":["SO"],)"
              R"("header_fields":[],"line_fields":[{"field":"attributes","columns":["Size","Colour"],)"
              R"("separator":" ","as_attributes":true}],"create_missing_customers":false,)"
              R"("create_missing_products":false})");
}

// Shows which fields may be left off the end of an array. `GroupedArgs` accepts two elements
// without `profile_id`, but `ImportProfile` needs all six: five fail even though the last three
// may be null. A default covers a missing key only, so an explicit null for `separator` is an
// error.
TEST(ImportProfileRecords, ReadingRules) {
    const struct {
        std::string (*read)(std::string_view);
        const char* in;
        const char* out;  // prefix of the outcome
    } cases[] = {
        {profile_outcome<GroupedImportSpec>, R"({"group_by":"Order"})", "err missing field `kind`"},
        {profile_outcome<GroupedImportSpec>, R"({"kind":"invoice"})", "err missing field `group_by`"},
        {profile_outcome<GroupedImportSpec>, R"({})", "err missing field `group_by`"},
        {profile_outcome<GroupedImportSpec>, R"({"group_by":"Order","kind":{"purchase_order":null}})",
         R"(ok {"group_by":"Order","kind":"purchase_order")"},
        {value_outcome<GroupedImportSpec>, R"({"group_by":"Order","kind":{"purchase_order":1}})",
         "err invalid type: integer `1`, expected unit"},
        {profile_outcome<GroupedImportSpec>, R"({"group_by":"Order","kind":"bill"})",
         "err unknown variant `bill`, expected one of `invoice`, `sales_order`, `purchase_order`"},
        {value_outcome<GroupedImportSpec>, R"({"group_by":"Order","kind":null})",
         "err invalid type: null, expected string or map"},
        {profile_outcome<GroupedImportSpec>, R"(["Order"])",
         "err invalid length 1, expected struct GroupedImportSpec with 8 elements"},
        {profile_outcome<FieldMapping>, R"({"field":"customer_name","columns":["First","Last"]})",
         R"(ok {"field":"customer_name","columns":["First","Last"],"separator":" ","as_attributes":false})"},
        {profile_outcome<FieldMapping>, R"({"field":"customer_name"})", "err missing field `columns`"},
        {profile_outcome<FieldMapping>, R"(["notes",["A"]])", R"(ok {"field":"notes","columns":["A"],"separator":" ")"},
        {profile_outcome<FieldMapping>, R"({"field":"notes","columns":["A"],"separator":null})",
         "err invalid type: null, expected a string"},
        {profile_outcome<ImportProfile>, R"({"name":"Shop orders","spec":{"group_by":"Order","kind":"invoice"}})",
         R"(ok {"id":null,"name":"Shop orders","spec":{"group_by":"Order")"},
        {profile_outcome<ImportProfile>, R"({"id":2,"spec":{"group_by":"Order","kind":"invoice"}})",
         "err missing field `name`"},
        {profile_outcome<ImportProfile>, R"([null,"Shop orders",["Order","invoice"],null,null])",
         "err invalid length 5, expected struct ImportProfile with 6 elements"},
        {profile_outcome<ImportProfile>, R"([null,"Shop orders",["Order","invoice"],null,null,null])",
         R"(ok {"id":null,"name":"Shop orders")"},
        {profile_outcome<GroupedArgs>, R"({"content":"Order\n1\n","spec":["Order","invoice"]})",
         R"(ok {"content":"Order\n1\n","spec":)"},
        {profile_outcome<GroupedArgs>, R"(["Order\n",["Order","invoice"]])", R"(ok {"content":"Order\n","spec":)"},
        {profile_outcome<GroupedArgs>, R"({"content":"x"})", "err missing field `spec`"},
        {profile_outcome<ProfileArgs>, R"({})", "err missing field `profile`"},
        {profile_outcome<ProfileArgs>, R"({"profile":{"name":"A","spec":{"group_by":"G","kind":"sales_order"}}})",
         R"(ok {"profile":{"id":null,"name":"A","spec":{"group_by":"G","kind":"sales_order")"},
    };
    for (const auto& c : cases) {
        const std::string got = c.read(c.in);
        // Only the first characters, as many as `out` has, are compared, so whatever follows the
        // prefix is not checked by the row. If `got` is shorter than the prefix, `substr` returns
        // what there is and the comparison fails as it should.
        EXPECT_EQ(got.substr(0, std::string_view(c.out).size()), c.out) << c.in << "\n  got " << got;
    }

    // Mixes the two forms: the outer record is an object and its `spec` an array.
    auto args = json::read_text<GroupedArgs>(R"({"content":"x","spec":["G","invoice"],"profile_id":5})");
    ASSERT_TRUE(args.has_value());
    // Zero differs from the expected 5, so an id that was not read fails here without
    // dereferencing an empty optional.
    EXPECT_EQ(args->profile_id.value_or(0), 5);
    EXPECT_EQ(args->spec.kind, GroupedDocumentKind::Invoice);
}

}  // namespace
}  // namespace qv::models
