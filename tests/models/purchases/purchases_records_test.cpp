// The vendor, bill, vendor credit, request and 1099 records: field counts,
// round trips, and the reading edge cases callers rely on (one table).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"
#include "json/record.hpp"
#include "json/sample.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/form_1099.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/purchases/vendor.hpp"
#include "models/purchases/vendor_credit.hpp"

namespace qv::models {
namespace {

// Checks the purchasing records through their JSON codecs with two table-driven tests. The first
// pairs each listed record type with its field count and with an instance of this template, which
// writes sampled records, reads them back and writes them again. The second feeds hand-written
// JSON through purchases_outcome, which reduces a read to one string, either the rewritten record
// or the reader's message. Both tables hold plain function pointers, so one loop can run checks
// for unrelated record types.
template <class T>
void purchases_round_trip(const std::string& name) {
    // The seed is the sampler's only input here, so each type gets twenty samples, and a failing
    // one can be found again by its seed.
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        T x{};
        json::Sampler sm(seed);
        json::codec_ops<T>.sample(sm, &x);
        const std::string text = json::write(x);
        auto back = json::read_text<T>(text);
        // ASSERT leaves this function only, so a type that fails to read back ends its own seeds
        // while the caller's loop goes on to the next type. It also guards the dereference of back
        // below.
        ASSERT_TRUE(back.has_value()) << name << ": " << back.error().message() << "\n" << text;
        // The two texts are compared rather than the two records, so the record types need no
        // equality operator.
        EXPECT_EQ(json::write(*back), text) << name;
    }
}

TEST(PurchasesRecords, EveryRecordHasItsFieldsAndRoundTrips) {
    struct PurchasesEntry {
        const char* type;
        std::size_t expected;
        const json::RecordDesc& desc;
        void (*trip)(const std::string&);
    };
// The type is named once and serves as the label, the descriptor lookup and the template argument,
// so the three cannot drift apart. The count is written by hand: a field added to Bill fails the
// test until its 26 is changed.
#define QV_P_ENTRY(T, N) PurchasesEntry{#T, N, json::record_desc<T>(), &purchases_round_trip<T>}
    const PurchasesEntry entries[] = {
        QV_P_ENTRY(Vendor, 27),          QV_P_ENTRY(VendorArgs, 2),          QV_P_ENTRY(VendorFilter, 5),
        QV_P_ENTRY(VendorSummary, 8),    QV_P_ENTRY(SubcontractorSummaryRow, 12), QV_P_ENTRY(Bill, 26),
        QV_P_ENTRY(BillLineItem, 12),    QV_P_ENTRY(BillArgs, 2),            QV_P_ENTRY(BillFilter, 7),
        QV_P_ENTRY(BillListArgs, 1),     QV_P_ENTRY(BillSummary, 11),        QV_P_ENTRY(BillPayment, 15),
        QV_P_ENTRY(VendorCredit, 22),    QV_P_ENTRY(VendorCreditLine, 7),    QV_P_ENTRY(OpeningBill, 6),
        QV_P_ENTRY(ConvertToBillRequest, 4), QV_P_ENTRY(BillFromOrderRequest, 6), QV_P_ENTRY(Report1099, 8),
        QV_P_ENTRY(Report1099Vendor, 15), QV_P_ENTRY(Form1099Settings, 2),   QV_P_ENTRY(Report1099Args, 2),
        QV_P_ENTRY(PurchaseOrder, 21),   QV_P_ENTRY(PurchaseOrderLineItem, 15),
    };
#undef QV_P_ENTRY
    for (const auto& e : entries) {
        // EXPECT lets the round trip below still run when the count is off, so one pass reports
        // both problems.
        EXPECT_EQ(e.desc.fields.size(), e.expected) << e.type;
        e.trip(e.type);
    }
}

template <class T>
std::string purchases_outcome(std::string_view text) {
    auto v = json::parse(text);
    // A typing slip in the table gives this fixed text instead of a reader message, so it is not
    // mistaken for the behaviour under test.
    if (!v) return "(unparsable test text)";
    auto r = json::read<T>(*v);
    return r ? "ok " + json::write(*r) : r.error().message();
}

TEST(PurchasesRecords, ReadingEdgeCases) {
    struct PurchasesReadCase {
        std::string (*read)(std::string_view);
        std::string text;
        std::string expected;  // the message, or a part of the record written back
    };
    // Absent, null and short input are separate cases. A Vendor without tax_id_type gets "ein",
    // but an explicit null is refused. The value 3000000000 is refused for payment_terms, being
    // above 2147483647, the largest signed 32-bit number. In array form only a tail may be left
    // off: 23 elements are too few for a Bill, while 24 read and the last two of its 26 fields are
    // filled in as an empty line_items and a null row_version.
    const PurchasesReadCase cases[] = {
        {&purchases_outcome<Vendor>, R"({"company_name":"A","is_active":true,"row_version":3})",
         R"("is_1099_eligible":false,"tax_id_type":"ein",)"},
        {&purchases_outcome<Vendor>, R"({"company_name":"A"})", "missing field `is_active`"},
        {&purchases_outcome<Vendor>, R"({})", "missing field `company_name`"},
        {&purchases_outcome<Vendor>, R"({"company_name":"A","is_active":true,"tax_id_type":null})", "invalid type"},
        {&purchases_outcome<Vendor>, R"({"company_name":"A","is_active":true,"payment_terms":3000000000})", "invalid"},
        {&purchases_outcome<Vendor>, R"([null,null,"A",null,null,null,null,null,null,null,null,null,null,null,false,"ein",null,null,null,null,null,false,null,true,null])",
         "invalid length 25, expected struct Vendor with 27 elements"},
        {&purchases_outcome<Bill>,
         R"({"bill_number":"B","vendor_id":1,"due_date":"x","subtotal":0,"tax_amount":0,"total":0,"amount_paid":0,"balance_due":0})",
         "missing field `bill_date`"},
        {&purchases_outcome<Bill>,
         R"({"bill_number":"B","vendor_id":1,"bill_date":"x","due_date":"x","status":"Paid","subtotal":0,"tax_amount":0,"total":0,"amount_paid":0,"balance_due":0})",
         "unknown variant `Paid`, expected one of `unpaid`, `partial`, `paid`, `void`"},
        {&purchases_outcome<Bill>, R"([null,"B",1,"USD",1.0,null,"d","d","unpaid",0,0,0,0,0,null,null,null,null,null,null,null,null,null])",
         "invalid length 23, expected struct Bill with 26 elements"},
        {&purchases_outcome<Bill>, R"([null,"B",1,"USD",1.0,null,"d","d","unpaid",0,0,0,0,0,null,null,null,null,null,null,null,null,null,null])",
         R"("line_items":[],"row_version":null})"},
        {&purchases_outcome<BillArgs>, "[]", "invalid length 0, expected struct BillArgs with 2 elements"},
        {&purchases_outcome<BillFilter>, "[]", "invalid length 0, expected struct BillFilter with 7 elements"},
        // The page fields came later: an array of the first four still reads.
        {&purchases_outcome<BillFilter>, "[3, null, null, null]", R"(ok {"vendor_id":3,"status":null,)"},
        {&purchases_outcome<BillListArgs>, "{}", R"(ok {"filter":{"vendor_id":null,"status":null,)"},
        {&purchases_outcome<BillIdArgs>, "[12]", R"(ok {"bill_id":12})"},
        {&purchases_outcome<BillIdArgs>, "[]", "invalid length 0, expected struct BillIdArgs with 1 element"},
        {&purchases_outcome<OpeningBill>, R"([4, null])", "invalid length 2, expected struct OpeningBill with 6 elements"},
        {&purchases_outcome<OpeningBill>, R"({"vendor_id":4,"date":"2026-01-01","amount":310.5})",
         R"(ok {"vendor_id":4,"number":null,"date":"2026-01-01","due_date":null,"amount":310.5,"memo":null})"},
        {&purchases_outcome<VendorCreditLine>, R"([null, null, "Box", 2, 3.5])",
         R"("account_id":null,"amount":0.0})"},
        {&purchases_outcome<Report1099Args>, R"({"tax_year":2025.0})", "invalid type"},
        {&purchases_outcome<Form1099Settings>, R"(["all"])", R"(ok {"counts":"all","account_ids":[]})"},
    };
    for (const auto& c : cases) {
        const std::string got = c.read(c.text);
        // A substring match lets a row name just the part it cares about. A fragment starting with
        // "ok {" also pins the start of the written record, while a bare "invalid" accepts any
        // message containing that word.
        EXPECT_NE(got.find(c.expected), std::string::npos) << c.text << "\n  got: " << got;
    }
}

}  // namespace
}  // namespace qv::models
