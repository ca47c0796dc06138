// The host's invoice and payment commands through the remote frame: worked
// figures equal to the local command's answers on an identical company, the
// delete and payment refusals, leases and row versions, and the PDF reply.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "lib/app_state.hpp"
#include "support/company_db.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv {
namespace {

using boundary::kAllAreas;
using test::RemoteHarness;

// Runs a query and gives back the first column of its row as an integer, so it also serves for row
// versions and balances, not just counts. A query without a row gives -1, which can't be mistaken
// for a count of 0.
std::int64_t invoice_count(RemoteHarness& h, const std::string& sql) {
    auto g = db::lock_connection(h.db());
    auto n = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
    return n ? *n : -1;
}

// The value with every object key folded to lower case without underscores
// (the local commands answer camelCase keys), keys sorted, time stamps left out.
json::Value key_case_folded(const json::Value& v) {
    // Array elements keep their order, so two answers listing the same rows in a different order
    // still compare as unequal.
    if (const auto* a = v.array_if()) {
        json::Value out = json::Value::array();
        for (const auto& x : *a) out.push_back(key_case_folded(x));
        return out;
    }
    if (const auto* o = v.object_if()) {
        json::Value out = json::Value::object();
        for (const auto& m : *o) {
            std::string k;
            // Both invoice_number and invoiceNumber come out as invoicenumber. The cast to
            // unsigned char is needed because std::tolower is undefined for negative values, which
            // a plain char can hold.
            for (char c : m.key)
                if (c != '_') k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Tested after folding, so created_at and createdAt are both caught, and through the
            // recursion at every depth of the answer.
            if (k == "createdat" || k == "updatedat") continue;
            out.set(k, key_case_folded(m.value));
        }
        return out;
    }
    // Strings, numbers, booleans and null pass through untouched, so any difference in a value,
    // even in how a figure is written, still fails the comparison.
    return v;
}

// The same company twice: one answers through the remote frame, the other
// through the local commands.
struct TwinCompanies {
    RemoteHarness host;
    test::CompanyDb local;
    // Declared after local, whose database it shares: members are destroyed in reverse order, so
    // the state goes first.
    lib::AppState state;
    boundary::SessionActor clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);

    TwinCompanies() { state.database = local.shared(); }
    // Set-up has to go through here rather than to one side alone. The tests address rows by fixed
    // ids such as customer 1, which only works while both databases have received the same inserts
    // in the same order.
    void exec(const std::string& sql) {
        host.exec(sql);
        local.exec(sql);
    }
    // Both answers of one command, folded; the remote one must be ok.
    std::pair<std::string, std::string> both(std::string_view remote_name, const std::string& remote_args,
                                             std::string_view local_name, const std::string& local_args) {
        // The command runs on both sides for real, so a writing command changes each company once
        // per call and the two stay in step.
        const auto r = host.ok(clerk, remote_name, remote_args);
        const auto l = test::dispatch_and_wait(state, local_name, local_args);
        EXPECT_TRUE(l.ok) << l.body;
        auto parsed = json::parse(l.body);
        EXPECT_TRUE(parsed) << l.body;
        // If the local body doesn't parse, it is returned raw. The caller's comparison then fails
        // with that text in view instead of dereferencing an empty result.
        return {json::write(key_case_folded(r)), parsed ? json::write(key_case_folded(*parsed)) : l.body};
    }
};

// One invoice and the payment made on it. The extra keys are spliced in front of "status", so a
// non-empty extra must end with its own comma, while an empty one leaves the JSON valid.
struct InvoiceFigureCase {
    const char* name;
    std::string lines;      // the line_items array
    std::string extra;      // more invoice keys
    const char* total;      // the stored total as the reply writes it
    double payment;         // paid afterwards
};

TEST(InvoiceHandlers, WorkedFiguresEqualTheLocalCommandsAnswers) {
    const std::vector<InvoiceFigureCase> cases = {
        {"one line", R"([{"description":"Work","quantity":2,"unit_price":50}])", "", "100.0", 40},
        {"cents add up", R"([{"description":"A","quantity":3,"unit_price":19.99},{"description":"B","quantity":1,"unit_price":0.03}])",
         "", "60.0", 60},
        // The rate in the books is 8.25 %: the line's 8.254 is within half a
        // cent of the 8.25 it gives, and 8.25 is what is stored.
        {"taxed at 8.25%", R"([{"description":"Taxed","quantity":1,"unit_price":100,"tax_rate_id":1,"tax_amount":8.254}])", R"("tax_rate_id":1,)",
         "108.25", 8.25},
        // No rate of its own but a tax: the document's rate (8.25 %) is the
        // line's, and its tax the rate's.
        {"the document's rate", R"([{"description":"Taxed","quantity":2,"unit_price":50,"tax_amount":8.25}])", R"("tax_rate_id":1,)",
         "108.25", 8.25},
        // An auction lot: the value given in return is kept as sent.
        {"a value in return", R"([{"description":"Weekend cabin stay","quantity":1,"unit_price":450}])",
         R"("goods_services_value":300,)", "450.0", 225},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair of companies per case keeps the numbering predictable: the invoice is id 1
        // and INV-1000 every time.
        TwinCompanies t;
        t.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
        t.exec("INSERT INTO tax_rates (name, rate, is_active) VALUES ('State', 8.25, 1)");
        const std::string invoice = R"({"invoice_number":"","customer_id":1,"invoice_date":"2026-03-02","due_date":"2026-04-01",)" +
                                    c.extra + R"("status":"sent","line_items":)" + c.lines + "}";
        auto [remote, local] = t.both("create_invoice", R"({"invoice":)" + invoice + "}", "create_invoice",
                                      R"({"invoice":)" + invoice + "}");
        EXPECT_EQ(remote, local);
        // Read back by a separate command, so the figures checked below are the stored ones and
        // not merely what the create command replied.
        auto stored = t.host.ok(t.clerk, "get_invoice", R"({"id":1})");
        EXPECT_EQ(json::write(*stored.find("total")), c.total);
        // Counts lines whose tax strays more than half a cent from their rate. line_total includes
        // the tax, so the net is taken first: 108.25 - 8.25 = 100.00, times 8.25 / 100 gives 8.25,
        // a difference of 0. A line without a rate looks up id 0, gets NULL and isn't counted.
        EXPECT_EQ(invoice_count(t.host, "SELECT COUNT(*) FROM invoice_line_items WHERE ABS(tax_amount - "
                                        "ROUND(line_total - tax_amount, 2) * (SELECT rate FROM tax_rates WHERE id = "
                                        "COALESCE(tax_rate_id, 0)) / 100) > 0.005"),
                  0);
        EXPECT_EQ(*stored.find("invoice_number")->string_if(), "INV-1000");
        // A value that wasn't sent must come back as null, not as zero.
        EXPECT_EQ(json::write(*stored.find("goods_services_value")),
                  c.extra.find("goods_services_value") == std::string::npos ? "null" : "300.0");

        char amount[32];
        // Two decimals exactly, so 40 is sent as 40.00 and 8.25 stays 8.25.
        std::snprintf(amount, sizeof amount, "%.2f", c.payment);
        const std::string payment = R"({"payment":{"invoice_id":1,"payment_date":"2026-03-10","amount":)" +
                                    std::string(amount) + "}}";
        auto [paid_remote, paid_local] = t.both("record_payment", payment, "record_payment", payment);
        EXPECT_EQ(paid_remote, paid_local);
        auto [after_remote, after_local] = t.both("get_invoice", R"({"id":1})", "get_invoice", R"({"id":1})");
        // The two companies are paid a moment apart: the clock's second of
        // "paid at" may differ, every figure may not. The edit version counts
        // each company's own writes (the host also stamps who wrote).
        const std::regex paid_at(R"("paidat":"[^"]*")");
        const std::regex version(R"("rowversion":[0-9]+)");
        const auto same_part = [&](const std::string& text) {
            return std::regex_replace(std::regex_replace(text, paid_at, "\"paidat\":\"(when paid)\""), version,
                                      "\"rowversion\":(its own)");
        };
        EXPECT_EQ(same_part(after_remote), same_part(after_local));
        // The command and its argument key are named differently on the two sides, but the folded
        // rows must be equal.
        auto [rows_remote, rows_local] = t.both("list_customer_payments", R"({"customer_id":1})", "get_customer_payments",
                                                R"({"customerId":1})");
        EXPECT_EQ(rows_remote, rows_local);
    }
}

// A line whose tax its rate does not give is refused by name, over the LAN as
// on the desktop, and nothing is stored; within half a cent it passes.
TEST(InvoiceHandlers, ALineTaxTheRateDoesNotGiveIsRefusedOnBothSides) {
    struct Case {
        const char* name;
        // Sent as the second line, after a plain one of 10, which is why the refusals speak of
        // line item 2.
        std::string line;
        const char* refusal;  // nullptr: saved
    };
    const std::vector<Case> cases = {
        {"under by a cent", R"({"description":"Cake","quantity":1,"unit_price":100,"tax_rate_id":1,"tax_amount":8.24})",
         "Line item 2 carries 8.24 of tax, but the rate that applies to it, State (8.25%), on 100.00 gives 8.25."},
        {"rate sent without its tax", R"({"description":"Cake","quantity":1,"unit_price":100,"tax_rate_id":1})",
         "Line item 2 carries 0.00 of tax, but the rate that applies to it, State (8.25%), on 100.00 gives 8.25."},
        {"tax of a retired rate's", R"({"description":"Cake","quantity":1,"unit_price":100,"tax_rate_id":2,"tax_amount":5})",
         "Line item 2 carries 5.00 of tax, but the rate that applies to it, State (8.25%), on 100.00 gives 8.25."},
        {"within half a cent", R"({"description":"Cake","quantity":1,"unit_price":100,"tax_rate_id":1,"tax_amount":8.2549})",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwinCompanies t;
        t.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
        // State becomes id 1 and Old id 2. The retired rate would give exactly the 5.00 sent on
        // 100, yet the refusal names State, the active default, as the rate that applies.
        t.exec("INSERT INTO tax_rates (name, rate, is_active, is_default) VALUES ('State', 8.25, 1, 1), "
               "('Old', 5, 0, 0)");
        const std::string args = R"({"invoice":{"invoice_number":"","customer_id":1,"invoice_date":"2026-03-02",)"
                                 R"("due_date":"2026-04-01","status":"sent","line_items":[)"
                                 R"({"description":"Plain","quantity":1,"unit_price":10},)" +
                                 c.line + "]}}";
        const auto local = test::dispatch_and_wait(t.state, "create_invoice", args);
        // 8.2549 is 0.0049 away from 8.25 and passes, whereas 8.24 is a full 0.01 away and is
        // refused. The accepted line must be stored as 8.25, not as sent.
        if (!c.refusal) {
            EXPECT_TRUE(local.ok) << local.body;
            (void)t.host.ok(t.clerk, "create_invoice", args);
            EXPECT_EQ(invoice_count(t.host, "SELECT COUNT(*) FROM invoice_line_items WHERE tax_amount = 8.25"), 1);
            continue;
        }
        EXPECT_FALSE(local.ok);
        EXPECT_NE(local.body.find(c.refusal), std::string::npos) << local.body;
        const auto remote = t.host.err(t.clerk, "create_invoice", args);
        EXPECT_EQ(remote.code, "validation");
        EXPECT_NE(remote.message.find(c.refusal), std::string::npos) << remote.message;
        // The refusal covers the whole invoice: the faultless first line leaves nothing behind
        // either.
        EXPECT_EQ(invoice_count(t.host, "SELECT COUNT(*) FROM invoices"), 0);
    }
}

TEST(InvoiceHandlers, DeletesVoidsAndPaymentsKeepTheirRefusals) {
    RemoteHarness h;
    const auto clerk = RemoteHarness::user(kAllAreas, kAllAreas, false, "Cler K", 5);
    const auto ann = RemoteHarness::user(kAllAreas, kAllAreas, false, "Ann", 6);
    h.exec("INSERT INTO customers (company_name) VALUES ('Acme')");
    const std::string body = R"("customer_id":1,"invoice_date":"2026-03-02","due_date":"2026-04-01","line_items":[{"description":"W","quantity":1,"unit_price":80}])";
    // The draft becomes invoice 1 and the sent one invoice 2. Everything below relies on these
    // ids.
    auto draft = h.ok(clerk, "create_invoice", R"({"invoice":{"invoice_number":"","status":"draft",)" + body + "}}");
    auto sent = h.ok(clerk, "create_invoice", R"({"invoice":{"invoice_number":"","status":"sent",)" + body + "}}");
    EXPECT_EQ(h.err(clerk, "update_invoice", R"({"invoice":{"id":1,"invoice_number":"",)" + body + "}}").code, "validation");
    // An explicit null filter is refused, while leaving the key out lists everything.
    EXPECT_EQ(h.err(clerk, "list_invoices", R"({"filter":null})").code, "invalid_args");
    EXPECT_EQ(h.ok(clerk, "list_invoices", "{}").size(), 2u);

    // Update under a lease and a row version.
    const auto version = invoice_count(h, "SELECT row_version FROM invoices WHERE id = 1");
    // Left open after the last key, so each call appends the row version it wants to try and the
    // closing brace.
    const std::string update = R"({"invoice":{"id":1,"invoice_number":"INV-1000","status":"draft",)" + body +
                               R"(},"expected_row_version":)";
    h.ok(ann, "acquire_lease", R"({"table":"invoices","id":1})");
    // The version sent here is the current one, so only Ann's lease can be the cause of the
    // refusal.
    EXPECT_EQ(h.err(clerk, "update_invoice", update + std::to_string(version) + "}").code, "record_busy");
    EXPECT_EQ(h.err(clerk, "delete_invoice", R"({"id":1})").message, "Ann is editing this record.");
    h.ok(ann, "release_lease", R"({"table":"invoices","id":1})");
    // The lease has to be released first, or record_busy would hide the stale answer. None of the
    // refused calls touched the row, so the version read above is still good for the update that
    // follows.
    EXPECT_EQ(h.err(clerk, "update_invoice", update + std::to_string(version - 1) + "}").code, "stale");
    EXPECT_EQ(json::write(*h.ok(clerk, "update_invoice", update + std::to_string(version) + "}").find("total")), "80.0");
    EXPECT_EQ(invoice_count(h, "SELECT COUNT(*) FROM invoices WHERE id = 1 AND updated_by = 'Cler K'"), 1);

    const auto refused = h.err(clerk, "delete_invoice", R"({"id":2})");
    EXPECT_EQ(refused.code, "business_rule");
    EXPECT_EQ(refused.message,
              "This invoice has been issued or has payments and can't be deleted. Void it instead — that reverses its "
              "accounting entries.");
    // Works because the update kept invoice 1 a draft. The remaining count of 1 also shows that
    // the refused delete left invoice 2 in place.
    EXPECT_TRUE(h.ok(clerk, "delete_invoice", R"({"id":1})").is_null());
    EXPECT_EQ(invoice_count(h, "SELECT COUNT(*) FROM invoices"), 1);
    EXPECT_EQ(h.err(clerk, "delete_invoice", R"({"id":1})").code, "not_found");
    (void)draft;
    (void)sent;

    const auto zero = h.err(clerk, "record_payment", R"({"payment":{"invoice_id":2,"payment_date":"2026-03-10","amount":0}})");
    EXPECT_EQ(zero.code, "validation");
    EXPECT_EQ(zero.message, "Payment amount must be greater than zero");
    // Two cents more than the 80.00 owed.
    EXPECT_EQ(h.err(clerk, "record_payment", R"({"payment":{"invoice_id":2,"payment_date":"2026-03-10","amount":80.02}})").code,
              "validation");
    auto payment = h.ok(clerk, "record_payment", R"({"payment":{"invoice_id":2,"payment_date":"2026-03-10","amount":30}})");
    EXPECT_EQ(h.ok(clerk, "list_invoice_payments", R"({"invoice_id":2})").size(), 1u);
    EXPECT_TRUE(h.ok(clerk, "delete_payment", R"({"payment_id":)" + std::to_string(*payment.find("id")->unsigned_if()) + "}")
                    .is_null());
    // Deleting the payment of 30 must restore the full balance. It is multiplied by 100 before
    // being read as an integer, so cents count too: 80.00 reads as 8000, and 5000 would mean the
    // payment still counted.
    EXPECT_EQ(invoice_count(h, "SELECT balance_due * 100 FROM invoices WHERE id = 2"), 8000);

    // Voiding keeps the row and changes its status, and the voided invoice can still be rendered
    // below.
    EXPECT_TRUE(h.ok(clerk, "void_invoice", R"({"id":2})").is_null());
    EXPECT_EQ(invoice_count(h, "SELECT COUNT(*) FROM invoices WHERE id = 2 AND status = 'void'"), 1);
    auto pdf = h.ok(clerk, "render_invoice_pdf", R"({"invoice_id":2})");
    // Must be an ASSERT, since the next line dereferences the pointer.
    ASSERT_TRUE(pdf.string_if());
    // Six characters carry 36 bits: the four bytes of "%PDF" and the upper half of the "-" that
    // follows them in a PDF header.
    EXPECT_EQ(pdf.string_if()->substr(0, 6), "JVBERi");  // "%PDF" in base64
}

}  // namespace
}  // namespace qv
