// The LAN host's estimate, sales-order, merge and freight commands through
// the remote frame: leases and row versions on the record changed, the
// bookkeeping of creates and conversions, and the reply shapes.
#include <gtest/gtest.h>

#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::Area;
using boundary::area_bit;
using boundary::kAllAreas;
using test::RemoteHarness;

// Takes estimates, sales orders, customer merges and tax lookups through the remote harness,
// checking both the reply and the rows behind it. A second user takes and releases leases to show
// which commands wait for them, and version numbers read from the table show when an edit is
// stale. Documents feed each other: an estimate becomes an invoice or an order, and an order
// becomes an invoice, with a repeated conversion of an estimate refused. The count helper returns
// the first column of any query, so it also reads row versions, and gives -1 when there is no
// value.
std::int64_t sales_docs_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// Expects a reply object whose id is an unsigned number; it can't be used on a draft or preview
// that has no id yet.
std::int64_t id_of(const json::Value& v) { return static_cast<std::int64_t>(*v.find("id")->unsigned_if()); }

TEST(SalesDocumentHandlers, EstimatesAreWrittenUnderLeasesAndVersionsAndConvertOnce) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    const auto writer = RemoteHarness::user(kAllAreas, kAllAreas, false, "Wri Ter", 5);
    const auto other = RemoteHarness::user(kAllAreas, kAllAreas, false, "Oth Er", 6);
    // A run of keys without its outer braces, so that create and update can each put their own
    // number and id in front of it.
    const std::string body = R"("customer_id":1,"estimate_date":"2026-03-02","line_items":[{"description":"Work","unit_price":40}])";
    auto created = h.ok(writer, "create_estimate", R"({"estimate":{"estimate_number":"",)" + body + "}}");
    const auto id = id_of(created);
    EXPECT_EQ(*created.find("estimate_number")->string_if(), "EST-1000");
    EXPECT_EQ(sales_docs_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'estimates' AND action = 'INSERT'"), 1);
    // An empty number on create takes the next one, EST-1000, but an update with only a space for
    // a number is refused.
    EXPECT_EQ(h.err(writer, "update_estimate", R"({"estimate":{"estimate_number":" ",)" + body + "}}").message,
              "Estimate number cannot be empty");

    // Left open after the last key on purpose: each call below adds a version and the closing
    // brace.
    const std::string update = R"({"estimate":{"id":)" + std::to_string(id) + R"(,"estimate_number":"Q-1",)" + body +
                               R"(},"expected_row_version":)";
    const auto version = sales_docs_count(h, "SELECT row_version FROM estimates WHERE id = " + std::to_string(id));
    h.ok(other, "acquire_lease", R"({"table":"estimates","id":)" + std::to_string(id) + "}");
    // The version sent is the current one, so only the lease can be what refuses this edit.
    EXPECT_EQ(h.err(writer, "update_estimate", update + std::to_string(version) + "}").code, "record_busy");
    // Converting needs the estimate's lease as well, although the new record is an invoice; the
    // count of zero shows that the refusal came before anything was booked.
    EXPECT_EQ(h.err(writer, "convert_estimate_to_invoice", R"({"estimate_id":)" + std::to_string(id) + "}").code,
              "record_busy");
    EXPECT_EQ(sales_docs_count(h, "SELECT COUNT(*) FROM invoices"), 0);
    h.ok(other, "release_lease", R"({"table":"estimates","id":)" + std::to_string(id) + "}");
    // A version ahead of the stored one is stale too, so the two must be equal. The next call
    // still succeeds with the version read earlier, because the refused edits didn't touch the
    // row.
    EXPECT_EQ(h.err(writer, "update_estimate", update + std::to_string(version + 3) + "}").code, "stale");
    EXPECT_EQ(*h.ok(writer, "update_estimate", update + std::to_string(version) + "}").find("estimate_number")->string_if(),
              "Q-1");

    auto invoice = h.ok(writer, "convert_estimate_to_invoice", R"({"estimate_id":)" + std::to_string(id) + "}");
    EXPECT_EQ(*invoice.find("estimate_id")->unsigned_if(), static_cast<std::uint64_t>(id));
    EXPECT_EQ(sales_docs_count(h, "SELECT COUNT(*) FROM invoices WHERE created_by = 'Wri Ter'"), 1);
    // The invoice made above uses up the estimate, so a second conversion fails validation instead
    // of billing the work twice.
    EXPECT_EQ(h.err(writer, "convert_estimate_to_invoice", R"({"estimate_id":)" + std::to_string(id) + "}").code,
              "validation");
    EXPECT_EQ(h.ok(writer, "list_estimates", "null").size(), 1u);
    EXPECT_EQ(h.err(writer, "get_estimate", R"({"id":99})").code, "not_found");
    EXPECT_EQ(h.err(writer, "render_estimate_pdf", R"({"id":1})").code, "invalid_args");
}

TEST(SalesDocumentHandlers, SalesOrdersAreInvoicedUnderTheOrdersLease) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    const auto writer = RemoteHarness::user(kAllAreas, kAllAreas, false, "Wri Ter", 5);
    const auto other = RemoteHarness::user(kAllAreas, kAllAreas, false, "Oth Er", 6);
    auto order = h.ok(writer, "create_sales_order",
                      R"({"order":{"order_number":"","customer_id":1,"order_date":"2026-03-02","line_items":[)"
                      R"({"description":"Widget","quantity":4,"unit_price":5}]}})");
    const auto id = id_of(order);
    EXPECT_EQ(*order.find("order_number")->string_if(), "SO-1001");
    // Names no lines, so the whole order is invoiced; that is what closes it and empties the
    // open-only list further down.
    const std::string request = R"({"request":{"sales_order_id":)" + std::to_string(id) +
                                R"(,"invoice_date":"2026-03-05","due_date":null}})";
    h.ok(other, "acquire_lease", R"({"table":"sales_orders","id":)" + std::to_string(id) + "}");
    EXPECT_EQ(h.err(writer, "create_invoice_from_sales_order", request).code, "record_busy");
    EXPECT_EQ(h.err(writer, "cancel_sales_order", R"({"id":)" + std::to_string(id) + "}").code, "record_busy");
    h.ok(other, "release_lease", R"({"table":"sales_orders","id":)" + std::to_string(id) + "}");
    // Two requests wrapped in one array are refused as a whole. The single invoice reference found
    // below confirms that neither of them was carried out.
    EXPECT_EQ(h.err(writer, "create_invoice_from_sales_order", "[" + request + "," + request + "]").code, "invalid_args");
    h.ok(writer, "create_invoice_from_sales_order", request);
    auto refs = h.ok(writer, "list_sales_order_invoice_refs", R"({"id":)" + std::to_string(id) + "}");
    ASSERT_EQ(refs.size(), 1u);
    // Each reference is itself an array that starts with the invoice's id, so the reply opens with
    // two brackets.
    EXPECT_EQ(json::write(refs).substr(0, 4), "[[1,");
    EXPECT_EQ(sales_docs_count(h, "SELECT COUNT(*) FROM sales_orders WHERE status = 'closed'"), 1);
    auto listed = h.ok(writer, "list_sales_orders", R"({"filter":{"open_only":true}})");
    EXPECT_EQ(listed.size(), 0u);
    EXPECT_EQ(h.err(writer, "render_sales_order_pdf", R"({"id":1})").code, "invalid_args");
    EXPECT_EQ(h.err(writer, "update_sales_order", R"({"order":{"order_number":"x","customer_id":1,"order_date":"2026-03-02"}})")
                  .message,
              "Sales order ID required");
}

// The new-order form's fields from an estimate: asked with the sales write
// grant as the order's create is, nothing stored, each line's class and item
// carried, and refused once the estimate is an order.
TEST(SalesDocumentHandlers, AnEstimateDraftsAnOrderForTheSalesWriterOnly) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (id, company_name) VALUES (1, 'Acme');"
           "INSERT INTO classes (id, name) VALUES (7, 'Remodeling')");
    const auto writer = RemoteHarness::user(kAllAreas, kAllAreas, false, "Wri Ter", 5);
    // Masks the sales bit out of the second set only, leaving a user who may read sales but not
    // write them. The cast brings the result of the bit operations back to the set's type.
    const auto reader = RemoteHarness::user(kAllAreas, static_cast<boundary::AreaSet>(kAllAreas & ~area_bit(Area::Sales)), false, "Rea Der", 6);
    auto estimate = h.ok(writer, "create_estimate",
                         R"({"estimate":{"estimate_number":"","customer_id":1,"estimate_date":"2026-03-02",)"
                         R"("line_items":[{"description":"Framing","quantity":3,"unit_price":40,"class_id":7}]}})");
    const std::string ask = R"({"estimate_id":)" + std::to_string(id_of(estimate)) + "}";

    const auto refused = h.err(reader, "draft_sales_order_from_estimate", ask);
    EXPECT_EQ(refused.code, "not_permitted");
    // The empty order would not pass as a real one, yet the answer is the same permission message,
    // so the grant is checked before the contents.
    EXPECT_EQ(refused.message, h.err(reader, "create_sales_order", R"({"order":{}})").message);

    auto draft = h.ok(writer, "draft_sales_order_from_estimate", ask);
    EXPECT_EQ(*draft.find("estimate_id")->unsigned_if(), static_cast<std::uint64_t>(id_of(estimate)));
    ASSERT_EQ(draft.find("line_items")->size(), 1u);
    EXPECT_EQ(*draft.find("line_items")->array_if()->at(0).find("class_id")->unsigned_if(), 7u);
    // Drafting leaves the orders table empty; only the create further down stores one.
    EXPECT_EQ(sales_docs_count(h, "SELECT COUNT(*) FROM sales_orders"), 0);
    EXPECT_EQ(h.err(writer, "draft_sales_order_from_estimate", R"({"estimate_id":99})").code, "not_found");
    // A misspelled key is a bad argument, whereas a well-formed id that doesn't exist is
    // not_found.
    EXPECT_EQ(h.err(writer, "draft_sales_order_from_estimate", R"({"estimateId":1})").code, "invalid_args");

    // The draft is sent back exactly as received, so its shape has to stay acceptable to
    // create_sales_order. It keeps the estimate's id, which is how the next request knows the
    // estimate has been used.
    h.ok(writer, "create_sales_order", R"({"order":)" + json::write(draft) + "}");
    const auto again = h.err(writer, "draft_sales_order_from_estimate", ask);
    EXPECT_EQ(again.code, "validation");
    EXPECT_NE(again.message.find("already converted to sales order SO-1001"), std::string::npos) << again.message;
}

TEST(SalesDocumentHandlers, MergeAndFreightAnswerAsTheLocalCommands) {
    RemoteHarness h;
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme'), ('ACME')");
    // The only estimate belongs to customer 2, the one merged away, so the preview has a single
    // table and count to report: estimates, 1.
    h.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date) VALUES ('E-1', 2, '2026-01-01')");
    const auto writer = RemoteHarness::user(kAllAreas, kAllAreas, false, "Wri Ter", 5);
    EXPECT_EQ(json::write(h.ok(writer, "preview_customer_merge", R"({"loser_id":2})")), R"([["estimates",1]])");
    // A customer can't be merged into itself.
    EXPECT_EQ(h.err(writer, "merge_customers", R"({"survivor_id":1,"loser_id":1})").code, "validation");
    EXPECT_TRUE(h.ok(writer, "merge_customers", R"({"survivor_id":1,"loser_id":2})").is_null());
    // The estimate has moved to the surviving customer, and the audit log holds one entry for the
    // customer that was merged away.
    EXPECT_EQ(sales_docs_count(h, "SELECT COUNT(*) FROM estimates WHERE customer_id = 1"), 1);
    EXPECT_EQ(sales_docs_count(h, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'customers' AND record_id = 2"), 1);
    // Freight takes the rate only through this link: the jurisdiction taxes freight and the rate
    // belongs to it, which gives 8.25 below.
    h.exec("INSERT INTO tax_jurisdictions (name, freight_taxable) VALUES ('S', 1)");
    h.exec("INSERT INTO tax_rates (name, rate, is_active, jurisdiction_id) VALUES ('A', 8.25, 1, 1)");
    EXPECT_EQ(json::write(h.ok(writer, "freight_tax_rate", R"({"customer_id":1,"tax_rate_id":1})")), "8.25");
    // Arguments may also come as a plain array in order. Here it holds the customer alone, and
    // with no rate named the answer is null.
    EXPECT_TRUE(h.ok(writer, "freight_tax_rate", "[1]").is_null());
    // Neither the customer nor the books give a default rate, so a line with no rate named gets
    // null; naming rate 1 returns its id, name and rate.
    EXPECT_EQ(json::write(h.ok(writer, "sales_line_tax_rate", R"({"customer_id":1})")), "null");
    EXPECT_EQ(json::write(h.ok(writer, "sales_line_tax_rate", R"({"customer_id":1,"tax_rate_id":1})")),
              R"({"id":1,"name":"A","rate":8.25})");
}

}  // namespace
}  // namespace qv
