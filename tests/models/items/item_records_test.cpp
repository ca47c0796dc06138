// The item records: field counts and round trips, the defaults a product or
// service takes from a bare name, and the reading failures the commands
// answer with.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "json/record.hpp"
#include "models/items/inventory_valuation.hpp"
#include "models/items/product.hpp"
#include "models/items/service.hpp"
#include "models/ledger/ledger_args.hpp"

namespace qv::models {
namespace {

// Checks the item records from three sides: generated values written and read back, the defaults
// that fill in a nearly empty text, and the messages for texts that must be refused. `round_trip`
// and `read_error` are templates with one signature for every record, so tables can hold them as
// function pointers. The entry table ties each type to its descriptor, its field count and its
// round trip. Changing a record's fields therefore usually means changing its count here, and for
// a product or service also the expected default text.
template <class T>
void round_trip(const std::string& name) {
    for (std::uint64_t seed = 0; seed < 25; ++seed) {
        // A fresh, value-initialised record for each seed, so nothing carries over from the
        // previous one.
        T x{};
        json::Sampler sm(seed);
        json::codec_ops<T>.sample(sm, &x);
        const std::string text = json::write(x);
        auto back = json::read_text<T>(text);
        // This leaves `round_trip` only, not the test that called it, so the remaining entries
        // still run.
        ASSERT_TRUE(back.has_value()) << name << ": " << back.error().message() << "\n" << text;
        // Texts are compared and not structs, so the records need no equality operator. A field
        // that is never written would go unnoticed here; the field count guards the descriptor
        // separately.
        EXPECT_EQ(json::write(*back), text) << name;
    }
}

template <class T>
std::string read_error(std::string_view text) {
    auto v = json::parse(text);
    // Matches no expected message, so a typing mistake in a test text cannot pass for a successful
    // read.
    if (!v) return "(unparsable test text)";
    auto r = json::read<T>(*v);
    // Success gives an empty string, which is what the rows with an empty message expect.
    return r ? std::string() : r.error().message();
}

TEST(ItemRecords, EveryRecordHasItsFieldsAndRoundTrips) {
    struct Entry {
        const char* type;
        std::size_t expected;
        // Held by reference, so the table uses the descriptor itself and makes no copy.
        const json::RecordDesc& desc;
        void (*trip)(const std::string&);
    };
// `#T` turns the type name into the text that the descriptor's own name must equal, so a record
// registered under another name fails in the loop below.
#define QV_ENTRY(T, N) Entry{#T, N, json::record_desc<T>(), &round_trip<T>}
    const Entry entries[] = {
        QV_ENTRY(Product, 23),          QV_ENTRY(ProductArgs, 2),    QV_ENTRY(ProductFilter, 6),
        QV_ENTRY(ProductListArgs, 1),   QV_ENTRY(AdjustStockArgs, 4), QV_ENTRY(ProductIdArgs, 1),
        QV_ENTRY(StockAdjustment, 12),  QV_ENTRY(Service, 12),       QV_ENTRY(ServiceArgs, 2),
        QV_ENTRY(ServiceFilter, 4),     QV_ENTRY(ServiceListArgs, 1), QV_ENTRY(InventoryValuation, 9),
        QV_ENTRY(InventoryValuationLine, 6),
    };
#undef QV_ENTRY
    for (const Entry& e : entries) {
        // `EXPECT` lets the name check and the round trip run even when the count is wrong.
        EXPECT_EQ(e.desc.fields.size(), e.expected) << e.type;
        EXPECT_EQ(e.desc.name, e.type);
        e.trip(e.type);
    }
}

TEST(ItemRecords, ABareNameTakesEveryDefault) {
    auto p = json::read_text<Product>(R"({"name":"Widget"})");
    ASSERT_TRUE(p) << p.error().message();
    // Not every default is zero or null: `track_inventory`, `is_taxable` and `is_active` start
    // true, and the unit is "each". Amounts are written as `0.0`, never as a bare `0`.
    EXPECT_EQ(json::write(*p),
              R"({"id":null,"sku":null,"name":"Widget","description":null,"category_id":null,"unit_price":0.0,)"
              R"("cost_price":0.0,"track_inventory":true,"quantity_on_hand":0.0,"reorder_point":0.0,)"
              R"("reorder_quantity":0.0,"unit_of_measure":"each","income_account_id":null,)"
              R"("expense_account_id":null,"asset_account_id":null,"tax_rate_id":null,"vendor_id":null,)"
              R"("is_taxable":true,"is_service":false,"is_active":true,"created_at":null,"updated_at":null,)"
              R"("row_version":null})");

    auto s = json::read_text<Service>(R"({"name":"Consulting"})");
    ASSERT_TRUE(s) << s.error().message();
    EXPECT_EQ(json::write(*s),
              R"({"id":null,"code":null,"name":"Consulting","description":null,"default_price":0.0,)"
              R"("income_account_id":null,"tax_rate_id":null,"is_taxable":true,"is_active":true,)"
              R"("created_at":null,"updated_at":null,"row_version":null})");

    auto f = json::read_text<ProductFilter>(R"({"low_stock":false})");
    ASSERT_TRUE(f);
    // Compared with a filled optional, so `false` given in the text stays distinct from a filter
    // that was not set at all.
    EXPECT_EQ(f->low_stock, std::optional<bool>(false));
    // One element is enough for the array form here, because `basis` may be left off the end.
    auto a = json::read_text<AsOfArgs>(R"(["2026-03-31"])");
    ASSERT_TRUE(a) << a.error().message();
    EXPECT_FALSE(a->basis);
}

TEST(ItemRecords, ReadingFailures) {
    struct Case {
        std::string (*read)(std::string_view);
        const char* text;
        const char* message;
    };
    // The `AdjustStockArgs` rows add one required key at a time, and each message names the next
    // one missing until the text passes. A missing `filter` is accepted but a null one is refused,
    // and the same holds for `unit_of_measure` despite its default. Page 3000000000 is an integer
    // but above the i32 maximum of 2147483647, so it is an invalid value and not an invalid type.
    const Case cases[] = {
        {read_error<Product>, R"({"sku":"A-1","unit_price":3})", "missing field `name`"},
        {read_error<Product>, R"({"name":"W","unit_of_measure":null})", "invalid type: null, expected a string"},
        {read_error<Product>, R"({"name":"W","category_id":1.5})", "invalid type: floating point `1.5`, expected i64"},
        {read_error<Product>, R"([null, null])", "invalid length 2, expected struct Product with 23 elements"},
        {read_error<ProductFilter>, "null", "invalid type: null, expected struct ProductFilter"},
        {read_error<ProductFilter>, "12", "invalid type: integer `12`, expected struct ProductFilter"},
        {read_error<ProductFilter>, R"({"page":3000000000})",
         "invalid value: integer `3000000000`, expected i32"},
        {read_error<ServiceFilter>, "null", "invalid type: null, expected struct ServiceFilter"},
        {read_error<ServiceListArgs>, R"({"filter":null})", "invalid type: null, expected struct ServiceFilter"},
        {read_error<ServiceListArgs>, "{}", ""},
        {read_error<AdjustStockArgs>, R"({"quantity_change":1,"adjustment_type":"manual"})",
         "missing field `product_id`"},
        {read_error<AdjustStockArgs>, R"({"product_id":1,"adjustment_type":"manual"})",
         "missing field `quantity_change`"},
        {read_error<AdjustStockArgs>, R"({"product_id":1,"quantity_change":-2.5})", "missing field `adjustment_type`"},
        {read_error<AdjustStockArgs>, R"({"product_id":1,"quantity_change":-2.5,"adjustment_type":"manual"})", ""},
        {read_error<Service>, R"({"code":"SVC-1"})", "missing field `name`"},
        {read_error<IdArgs>, "[]", "invalid length 0, expected struct IdArgs with 1 element"},
        {read_error<AsOfArgs>, R"({"basis":"cash"})", "missing field `as_of_date`"},
    };
    // Whole messages are compared, so a change of wording in the reader shows up here.
    for (const Case& c : cases) EXPECT_EQ(c.read(c.text), c.message) << c.text;
}

}  // namespace
}  // namespace qv::models
