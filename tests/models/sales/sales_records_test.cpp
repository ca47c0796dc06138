// The customer, contact, tax rate and customer argument records: field counts
// and names, round trips, and reading as the front end and the LAN host send
// them (one table per record: the input and the expected outcome).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "json/record.hpp"
#include "json/sample.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"

namespace qv::models {
namespace {

// Fills a T from seeds 0 to 24, writes it, and reads it back by two routes: through the text
// parser, and straight from the value tree that json::build makes. The comparison is between
// written texts, not between records, so T needs no equality operator, and a failure shows both
// texts.
template <class T>
void sales_round_trip(const std::string& name) {
    for (std::uint64_t seed = 0; seed < 25; ++seed) {
        T x{};
        json::Sampler sm(seed);
        json::codec_ops<T>.sample(sm, &x);
        const std::string text = json::write(x);
        auto from_text = json::read_text<T>(text);
        // ASSERT leaves this function on failure, so the dereference below never touches an empty
        // result. It returns from this call alone: the caller's loop still goes on to the next
        // record type.
        ASSERT_TRUE(from_text.has_value()) << name << ": " << from_text.error().message() << "\n" << text;
        EXPECT_EQ(json::write(*from_text), text) << name;
        // This route skips the parser, so a mismatch here with a good result above points to build
        // or read, not to text handling. The expected text is still the one written from x.
        auto from_value = json::read<T>(json::build(x));
        ASSERT_TRUE(from_value.has_value()) << name << ": " << from_value.error().message();
        EXPECT_EQ(json::write(*from_value), text) << name;
    }
}

// Takes the record types through one table, checking each descriptor's field count and name before
// running its round trip. Field count and name use EXPECT, so one wrong entry does not hide the
// others.
TEST(SalesRecords, EveryRecordHasItsFieldsAndRoundTrips) {
    struct Entry {
        const char* type;
        std::size_t expected;
        const json::RecordDesc& desc;
        // A plain function pointer hides T, which lets entries for different record types sit in
        // the same array.
        void (*trip)(const std::string&);
    };
// The type is given once and used three ways: as text through #T, as the descriptor's type and as
// the round trip's type. QV_ENTRY(TaxRate, 10) becomes Entry{"TaxRate", 10, ...}. Write the name
// unqualified, because the text is also compared with desc.name below.
#define QV_ENTRY(T, N) Entry{#T, N, json::record_desc<T>(), &sales_round_trip<T>}
    // Adding or removing a field means changing the number here. For Customer, the array lengths
    // and flag positions used by customer_array and its cases depend on the same 31 fields.
    const Entry entries[] = {
        QV_ENTRY(Customer, 31),       QV_ENTRY(CustomerArgs, 2),   QV_ENTRY(CustomerFilter, 5),
        QV_ENTRY(CustomerListArgs, 1), QV_ENTRY(CustomerListRow, 7), QV_ENTRY(CustomerContact, 11),
        QV_ENTRY(TaxRate, 10),        QV_ENTRY(ContactArgs, 2),    QV_ENTRY(CustomerIdArgs, 1),
        QV_ENTRY(MergeArgs, 2),       QV_ENTRY(LoserArgs, 1),      QV_ENTRY(StatementsArgs, 3),
        QV_ENTRY(GiftArgs, 2),        QV_ENTRY(FreightTaxArgs, 2),
    };
#undef QV_ENTRY
    for (const Entry& e : entries) {
        EXPECT_EQ(e.desc.fields.size(), e.expected) << e.type;
        EXPECT_EQ(e.desc.name, e.type) << e.type;
        e.trip(e.type);
    }
}

TEST(SalesRecords, WrittenKeysStandInDeclarationOrder) {
    Customer c;
    // JSON has no infinity, so the expected text below has null for it. A limit left unset is
    // written as null too; without this assignment the check would say nothing about non-finite
    // numbers.
    c.credit_limit = std::numeric_limits<double>::infinity();
    const std::string text = json::write(c);
    // rfind with start position 0 can match only at the very beginning, so this is a "starts with"
    // test: id, customer_number and company_name must be the first three keys, in that order.
    EXPECT_EQ(text.rfind("{\"id\":null,\"customer_number\":null,\"company_name\":null,", 0), 0u) << text;
    // The adjacent literals join into one unbroken string, so a key that moves or appears between
    // these ten breaks the match. The closing brace pins row_version as the last key. The flags
    // also show the defaults of an untouched Customer: is_active is true, the other two are false.
    EXPECT_NE(text.find("\"shipping_same_as_billing\":false,\"payment_terms\":null,\"credit_limit\":null,"
                        "\"tax_rate_id\":null,\"tax_exempt\":false,\"notes\":null,\"is_active\":true,"
                        "\"created_at\":null,\"updated_at\":null,\"row_version\":null}"),
              std::string::npos)
        << text;
    CustomerListRow row;
    row.id = 4;
    row.display_name = "Mara Quill";
    // Here the whole text is compared. A zero balance keeps its fraction as 0.0, and is_active
    // starts as false in this row, unlike in Customer.
    EXPECT_EQ(json::write(row), R"({"id":4,"customer_number":null,"display_name":"Mara Quill","email":null,)"
                                R"("phone":null,"balance_due":0.0,"is_active":false})");
}

// The reader's message for `text` parsed first (as command arguments arrive),
// or the record written back when it reads.
template <class T>
std::string sales_record_outcome(std::string_view text) {
    // A typo in a test's JSON ends in this fixed string, which matches no expected outcome in the
    // tables, so it cannot pass for a reader's refusal.
    auto v = json::parse(text);
    if (!v) return "(unparsable test text)";
    auto r = json::read<T>(*v);
    // The "ok " prefix tells a written record from an error message; run() relies on it to choose
    // how to compare.
    return r ? "ok " + json::write(*r) : r.error().message();
}

// `n` array elements for a Customer: null, except false/true for the flags.
std::string customer_array(std::size_t n) {
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) s += ',';
        // Positions count from 0 in declaration order: 21 is shipping_same_as_billing, 25 is
        // tax_exempt, 27 is is_active and 30, the last, is row_version. The flags are plain
        // booleans that refuse null, so null there would give a type error instead of the length
        // outcome under test. Moving a field means moving these numbers.
        s += (i == 21 || i == 25) ? "false" : i == 27 ? "true" : "null";
    }
    return s + "]";
}

// One row of a reading table. The reader is a pointer to an instance of sales_record_outcome, so
// rows for different record types can share a table.
struct SalesRecordCase {
    std::string (*read)(std::string_view);
    std::string text;
    std::string expected;  // the message, or a part of the written record after "ok "
};

// Checks each row in one of two ways, chosen by its expected text: a fragment search for
// successes, an exact match for messages. Failures print the row's zero-based index, since the
// rows have no names.
void run(const SalesRecordCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::string got = cases[i].read(cases[i].text);
        if (cases[i].expected.rfind("ok ", 0) == 0) {
            // substr(3) drops "ok ", and the rest may stand anywhere in the written record.
            // Fragments should therefore end in a comma or brace where a longer value could match:
            // "payment_terms":30 without its comma would also be found in 300.
            EXPECT_NE(got.find(cases[i].expected.substr(3)), std::string::npos)
                << "case " << i << " " << cases[i].text << " -> " << got;
            // The fragment alone does not prove success, as a message could quote the same text,
            // so the result must also carry the prefix.
            EXPECT_EQ(got.rfind("ok ", 0), 0u) << "case " << i << " " << cases[i].text << " -> " << got;
        } else {
            EXPECT_EQ(got, cases[i].expected) << "case " << i << " " << cases[i].text;
        }
    }
}

// Absent and null differ: a missing is_active becomes true, an explicit null is refused. Whole
// numbers widen to f64 (500 is written as 500.0), but 30.0 is not narrowed to i32. 3000000000 is
// above the i32 limit of 2147483647. As an array, Customer reads with 30 of 31 elements because
// the last may be left out, while 29 is refused; 32 gives a different message from 29.
TEST(SalesRecords, CustomerReading) {
    const SalesRecordCase cases[] = {
        {sales_record_outcome<Customer>, "{}", R"(ok "shipping_same_as_billing":false,"payment_terms":null,"credit_limit":null,)"
                                  R"("tax_rate_id":null,"tax_exempt":false,"notes":null,"is_active":true,)"},
        {sales_record_outcome<Customer>, R"({"is_active":null})", "invalid type: null, expected a boolean"},
        {sales_record_outcome<Customer>, R"({"notes":null,"row_version":9,"default_currency_code":"EUR"})", R"(ok "notes":null)"},
        {sales_record_outcome<Customer>, R"({"payment_terms":30})", R"(ok "payment_terms":30,)"},
        {sales_record_outcome<Customer>, R"({"payment_terms":-5})", R"(ok "payment_terms":-5,)"},
        {sales_record_outcome<Customer>, R"({"payment_terms":30.0})", "invalid type: floating point `30.0`, expected i32"},
        {sales_record_outcome<Customer>, R"({"payment_terms":"30"})", "invalid type: string \"30\", expected i32"},
        {sales_record_outcome<Customer>, R"({"payment_terms":3000000000})", "invalid value: integer `3000000000`, expected i32"},
        {sales_record_outcome<Customer>, R"({"credit_limit":500})", R"(ok "credit_limit":500.0,)"},
        {sales_record_outcome<Customer>, R"({"credit_limit":"500"})", "invalid type: string \"500\", expected f64"},
        {sales_record_outcome<Customer>, R"({"tax_rate_id":-1})", R"(ok "tax_rate_id":-1,)"},
        {sales_record_outcome<Customer>, R"({"tax_rate_id":18446744073709551615})",
         "invalid value: integer `18446744073709551615`, expected i64"},
        {sales_record_outcome<Customer>, customer_array(29), "invalid length 29, expected struct Customer with 31 elements"},
        {sales_record_outcome<Customer>, customer_array(30), R"(ok "is_active":true)"},
        {sales_record_outcome<Customer>, customer_array(31), R"(ok "is_active":true,"created_at":null,"updated_at":null,"row_version":null})"},
        {sales_record_outcome<Customer>, customer_array(32), "invalid length 32, expected fewer elements in array"},
        {sales_record_outcome<Customer>, R"("Acme")", "invalid type: string \"Acme\", expected struct Customer"},
        {sales_record_outcome<CustomerArgs>, R"({"customer":{}})", R"(ok "expected_row_version":null})"},
        {sales_record_outcome<CustomerArgs>, "{}", "missing field `customer`"},
        {sales_record_outcome<CustomerArgs>, "[{},7]", R"(ok "expected_row_version":7})"},
        {sales_record_outcome<CustomerArgs>, "[{}]", R"(ok "expected_row_version":null})"},
        {sales_record_outcome<CustomerArgs>, "[{},7,1]", "invalid length 3, expected fewer elements in array"},
        {sales_record_outcome<CustomerArgs>, "[]", "invalid length 0, expected struct CustomerArgs with 2 elements"},
    };
    // std::size takes the count from the array type, so rows can be added without touching a
    // number. It must be called here, because run() receives a bare pointer.
    run(cases, std::size(cases));
}

// Four of the five filter elements are enough, three are not. The unknown key colour is skipped,
// whatever its value. CustomerListArgs fills in a default filter for both {} and [], yet refuses a
// null one. 2147483648 is one above the i32 limit, and 1 does not count as a boolean.
TEST(SalesRecords, CustomerFilterAndListArgsReading) {
    const SalesRecordCase cases[] = {
        {sales_record_outcome<CustomerFilter>, "{}", R"(ok {"search":null,"is_active":null,"page":null,"per_page":null,"id":null})"},
        {sales_record_outcome<CustomerFilter>, R"({"search":"smi","colour":[1]})", R"(ok {"search":"smi",)"},
        {sales_record_outcome<CustomerFilter>, "[null,null,null]", "invalid length 3, expected struct CustomerFilter with 5 elements"},
        {sales_record_outcome<CustomerFilter>, "[null,null,null,null]", R"(ok {"search":null)"},
        {sales_record_outcome<CustomerFilter>, "[null,null,null,null,7]", R"(ok {"search":null,"is_active":null,"page":null,"per_page":null,"id":7})"},
        {sales_record_outcome<CustomerFilter>, "[null,null,null,null,null,null]", "invalid length 6, expected fewer elements in array"},
        {sales_record_outcome<CustomerFilter>, R"({"page":2147483648})", "invalid value: integer `2147483648`, expected i32"},
        {sales_record_outcome<CustomerFilter>, R"({"page":2})", R"(ok "page":2,)"},
        {sales_record_outcome<CustomerFilter>, R"({"is_active":1})", "invalid type: integer `1`, expected a boolean"},
        {sales_record_outcome<CustomerFilter>, "true", "invalid type: boolean `true`, expected struct CustomerFilter"},
        {sales_record_outcome<CustomerListArgs>, "{}", R"(ok {"filter":{"search":null)"},
        {sales_record_outcome<CustomerListArgs>, R"({"filter":{}})", R"(ok {"filter":{"search":null)"},
        {sales_record_outcome<CustomerListArgs>, "[]", R"(ok {"filter":{"search":null)"},
        {sales_record_outcome<CustomerListArgs>, R"({"filter":null})", "invalid type: null, expected struct CustomerFilter"},
        {sales_record_outcome<CustomerListArgs>, "[{},{}]", "invalid length 2, expected fewer elements in array"},
        {sales_record_outcome<CustomerListArgs>, "7", "invalid type: integer `7`, expected struct CustomerListArgs"},
    };
    run(cases, std::size(cases));
}

// name, and for TaxRate also rate, must be present; the other fields fall back to null or a
// default flag. The is_active false row matters because true is the default: it shows that the
// input replaces it.
TEST(SalesRecords, ContactAndTaxRateReading) {
    const SalesRecordCase cases[] = {
        {sales_record_outcome<CustomerContact>, R"({"name":"Ann"})",
         R"(ok {"id":null,"customer_id":null,"name":"Ann","title":null,"email":null,"phone":null,"notes":null,)"
         R"("is_primary":false,"created_at":null,"updated_at":null,"row_version":null})"},
        {sales_record_outcome<CustomerContact>, R"({"customer_id":3})", "missing field `name`"},
        {sales_record_outcome<CustomerContact>, R"({"name":null})", "invalid type: null, expected a string"},
        {sales_record_outcome<CustomerContact>, R"({"name":"Ann","title":null})", R"(ok {"id":null)"},
        {sales_record_outcome<CustomerContact>, R"([null,3,"Ann",null,null,null,null,true])",
         "invalid length 8, expected struct CustomerContact with 11 elements"},
        {sales_record_outcome<CustomerContact>, R"([null,3,"Ann",null,null,null,null,true,null,null])", R"(ok "is_primary":true)"},
        {sales_record_outcome<CustomerContact>, R"([null,3,"Ann",null,null,null,null,true,null,null,1])", R"(ok "row_version":1})"},
        {sales_record_outcome<CustomerContact>, R"([null,3,"Ann",null,null,null,null,true,null,null,1,2])",
         "invalid length 12, expected fewer elements in array"},
        {sales_record_outcome<TaxRate>, R"({"name":"State","rate":6})",
         R"(ok {"id":null,"name":"State","rate":6.0,"description":null,"is_default":false,"is_active":true,)"
         R"("jurisdiction_id":null,"created_at":null,"updated_at":null,"row_version":null})"},
        {sales_record_outcome<TaxRate>, R"({"name":"State","rate":6,"is_active":false})", R"(ok "is_active":false,)"},
        {sales_record_outcome<TaxRate>, R"({"name":"State"})", "missing field `rate`"},
        {sales_record_outcome<TaxRate>, R"({"rate":6})", "missing field `name`"},
        {sales_record_outcome<TaxRate>, R"({"name":"State","rate":"6"})", "invalid type: string \"6\", expected f64"},
    };
    run(cases, std::size(cases));
}

// An error inside a nested record comes out unchanged, with no path: a contact without a name
// gives the same message as one read directly. StatementsArgs takes an empty id list but not null,
// and two of three elements fail because end_date is required, whereas FreightTaxArgs reads from
// [2] alone. Reading does not check source_type against known kinds, so "anything" passes.
TEST(SalesRecords, RemoteArgumentRecordsReading) {
    const SalesRecordCase cases[] = {
        {sales_record_outcome<ContactArgs>, R"({"contact":{"name":"Ann"}})", R"(ok {"contact":{"id":null)"},
        {sales_record_outcome<ContactArgs>, R"({"contact":{"customer_id":1}})", "missing field `name`"},
        {sales_record_outcome<CustomerIdArgs>, R"({"customer_id":4})", R"(ok {"customer_id":4})"},
        {sales_record_outcome<CustomerIdArgs>, "{}", "missing field `customer_id`"},
        {sales_record_outcome<MergeArgs>, R"({"survivor_id":1})", "missing field `loser_id`"},
        {sales_record_outcome<MergeArgs>, "[1,2]", R"(ok {"survivor_id":1,"loser_id":2})"},
        {sales_record_outcome<LoserArgs>, "[5]", R"(ok {"loser_id":5})"},
        {sales_record_outcome<StatementsArgs>, R"({"customer_ids":[],"start_date":"2026-01-01","end_date":"2026-01-31"})",
         R"(ok {"customer_ids":[],)"},
        {sales_record_outcome<StatementsArgs>, R"({"customer_ids":null,"start_date":"2026-01-01","end_date":"2026-01-31"})",
         "invalid type: null, expected a sequence"},
        {sales_record_outcome<StatementsArgs>, R"({"customer_ids":[1],"start_date":"2026-01-01"})", "missing field `end_date`"},
        {sales_record_outcome<StatementsArgs>, R"([[1,2],"2026-01-01"])",
         "invalid length 2, expected struct StatementsArgs with 3 elements"},
        {sales_record_outcome<GiftArgs>, R"({"source_type":"anything","source_id":3})", R"(ok {"source_type":"anything")"},
        {sales_record_outcome<GiftArgs>, R"({"source_type":"payment","source_id":"3"})", "invalid type: string \"3\", expected i64"},
        {sales_record_outcome<FreightTaxArgs>, R"({"customer_id":2})", R"(ok {"customer_id":2,"tax_rate_id":null})"},
        {sales_record_outcome<FreightTaxArgs>, "[2]", R"(ok {"customer_id":2,"tax_rate_id":null})"},
        {sales_record_outcome<FreightTaxArgs>, "[2,9]", R"(ok {"customer_id":2,"tax_rate_id":9})"},
        {sales_record_outcome<FreightTaxArgs>, "[]", "invalid length 0, expected struct FreightTaxArgs with 2 elements"},
    };
    run(cases, std::size(cases));
}

}  // namespace
}  // namespace qv::models
