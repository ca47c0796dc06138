// The invoice commands through the real dispatch: list sorting and paging,
// search, reads, the input checks' texts, time billed elsewhere, the
// deletion refusal and the audit rows of each change.
#include <gtest/gtest.h>

#include <string>

#include "support/sales_company.hpp"

namespace qv::test {
namespace {

// Sends invoice commands as JSON through the fixture's ok and refused helpers and compares the
// replies, error texts and stored rows with literal values. SetUp creates one customer, and
// invoice_json puts its id into each body it builds, so the base SetUp has to run first. Commands
// make most changes; direct SQL only prepares states or reads results back. Within a test the
// steps build on each other: later expectations on balances, audit rows and journal entry ids
// depend on the commands before them, so steps can't be reordered freely.
class InvoiceCommands : public SalesCommandsTest {
protected:
    std::int64_t acme = 0;
    void SetUp() override {
        SalesCommandsTest::SetUp();
        acme = customer("ACME Supply");
    }
    // The extra text is spliced in after the line_items array, so it must bring its own leading
    // comma, as in ,"discount_percent":100. The body carries no id, which an update has to add for
    // itself. std::to_string writes the price with six decimals, so 10 is sent as 10.000000.
    std::string invoice_json(const std::string& number, double price, const std::string& status = "sent",
                             const std::string& extra = "") {
        return R"({"invoice_number":")" + number + R"(","customer_id":)" + std::to_string(acme) +
               R"(,"invoice_date":"2026-03-01","due_date":"2099-03-31","status":")" + status +
               R"(","line_items":[{"description":"Work","quantity":1,"unit_price":)" + std::to_string(price) + "}]" +
               extra + "}";
    }
    // Goes through ok, so a refused invoice fails the test here; the return value is the command's
    // reply.
    std::string create(const std::string& number, double price, const std::string& status = "sent") {
        return ok("create_invoice", R"({"invoice":)" + invoice_json(number, price, status) + "}");
    }
    // The latest audit row of the kind, or (`back`) one that many rows before it.
    std::string audit(const std::string& action, const std::string& table = "invoices", int back = 0) {
        // In SQL, joining text with NULL gives NULL, so each side is replaced by the word NULL
        // first. An insert then reads NULL -> {...} and a delete {...} -> NULL. Ordering by id
        // makes offset 0 the newest matching row.
        return company.scalar_text("SELECT COALESCE(old_values, 'NULL') || ' -> ' || COALESCE(new_values, 'NULL') "
                                   "FROM audit_log WHERE table_name = '" + table + "' AND action = '" + action +
                                   "' ORDER BY id DESC LIMIT 1 OFFSET " + std::to_string(back));
    }
};

TEST_F(InvoiceCommands, ListSortsPagesAndSearches) {
    // Creation order, number order and total order all differ, so the first invoice in a reply
    // tells which order was used: INV-9 is the cheapest, INV-10 the dearest and INV-11 the last
    // created. All three share one invoice date.
    create("INV-10", 300);
    create("INV-9", 100);
    create("INV-11", 200);
    // Neither of these two customers has an invoice; the second also matches the search for acme,
    // by first name.
    customer("Other");
    company.exec("INSERT INTO customers (first_name, last_name) VALUES ('Acme', 'Person')");
    struct ListCase {
        const char* filter;
        const char* first_number;
    };
    // Only the exact word asc, in either case, sorts upwards; "ascending" falls back to descending
    // and gives INV-10. The sort key is case-sensitive: "Total" isn't recognised and the default
    // order puts INV-11 first. Sorting by number puts INV-9 before INV-10, which plain text order
    // would not. The last case passes the filter as an array of ten positional values.
    const ListCase cases[] = {
        {R"({"sort_by":"total","sort_dir":"ASC"})", "INV-9"},
        {R"({"sort_by":"total","sort_dir":"asc"})", "INV-9"},
        {R"({"sort_by":"total","sort_dir":"ascending"})", "INV-10"},
        {R"({"sort_by":"total"})", "INV-10"},
        {R"({"sort_by":"Total"})", "INV-11"},
        {R"({"sort_by":"number","sort_dir":"asc"})", "INV-9"},
        {R"({"search":"acme"})", "INV-11"},
        {"[null,null,null,null,null,null,null,null,null,null]", "INV-11"},
    };
    for (const auto& k : cases) {
        const std::string body = ok("get_invoices", std::string(R"({"filter":)") + k.filter + "}");
        EXPECT_NE(body.find(std::string(R"("invoice_number":")") + k.first_number), std::string::npos) << k.filter;
        // The longer text can't be found before the first invoice_number key, and no second key
        // can start within two characters of it. Being below that position plus 2 therefore means
        // the expected invoice is the first one listed.
        EXPECT_LT(body.find(std::string(R"("invoice_number":")") + k.first_number), body.find(R"("invoice_number")") + 2)
            << k.filter << " " << body;
    }
    // A page size of 0 still returns a row, the first in default order, rather than an empty or
    // unlimited page.
    const std::string one = ok("get_invoices", R"({"filter":{"per_page":0}})");
    EXPECT_EQ(one.find("INV-10"), std::string::npos);
    EXPECT_NE(one.find("INV-11"), std::string::npos);
    // Nine positions instead of ten are refused, so the array form must have its full length.
    refused("get_invoices", R"({"filter":[null,null,null,null,null,null,null,null,null]})");
    EXPECT_EQ(refused("get_invoice", R"({"id":0})"), "Not found: Invoice 0 not found");
}

TEST_F(InvoiceCommands, ChecksSpeakTheirTexts) {
    struct CheckCase {
        const char* command;
        // Some cases build their body at run time with invoice_json, so the struct must own the
        // text; a const char* would point into a destroyed temporary.
        std::string invoice;
        const char* text;
    };
    // Several bodies break more than one rule, so the expected text also fixes the order of the
    // checks. The first two have no line items, yet the due date is reported. 2026/01/05 fails on
    // its shape, while 2026-02-30 has the right shape but is no real day. The update case lacks an
    // id and line items too, but the blank number is reported first.
    const CheckCase cases[] = {
        {"create_invoice", R"({"invoice_number":"","customer_id":1,"invoice_date":"2026-03-01","due_date":"2026/01/05"})",
         "Validation error: Due date must be in YYYY-MM-DD format"},
        {"create_invoice", R"({"invoice_number":"","customer_id":1,"invoice_date":"2026-03-01","due_date":"2026-02-30"})",
         "Validation error: Due date must be a valid date in YYYY-MM-DD format"},
        {"create_invoice", R"({"invoice_number":"","customer_id":1,"invoice_date":"2026-03-01","due_date":"2026-03-05"})",
         "Validation error: Invoice must have at least one line item"},
        {"update_invoice", R"({"invoice_number":" ","customer_id":1,"invoice_date":"2026-03-01","due_date":"2026-03-05"})",
         "Validation error: Invoice number cannot be empty"},
        {"create_invoice", invoice_json("X-1", 10, "sent", R"(,"discount_percent":100.5)"),
         "Validation error: Discount percent must be between 0 and 100"},
        // A negative unit price is a credit line; the invoice as a whole may
        // not come to less than nothing (the service's one rule).
        {"create_invoice",
         R"({"invoice_number":"","customer_id":1,"invoice_date":"2026-03-01","due_date":"2026-03-05","line_items":[{"description":"a","unit_price":1},{"description":"b","unit_price":-2}]})",
         "Validation error: The credit lines on this invoice come to more than the charges, so the invoice totals less "
         "than nothing. Issue a credit memo instead."},
    };
    for (const auto& k : cases)
        EXPECT_EQ(refused(k.command, std::string(R"({"invoice":)") + k.invoice + "}"), k.text) << k.invoice;
    // The upper bound is inclusive: 100 percent off 10 leaves a total of 0, which is accepted
    // because only a total below zero is refused.
    ok("create_invoice", R"({"invoice":)" + invoice_json("X-2", 10, "draft", R"(,"discount_percent":100)") + "}");
    // The counterpart of the refused credit case: 5 less 1 leaves 4, so a negative line passes
    // while the charges outweigh it.
    ok("create_invoice",
       R"({"invoice":{"invoice_number":"X-4","customer_id":1,"invoice_date":"2026-03-01","due_date":"2026-03-05","line_items":[{"description":"a","unit_price":5},{"description":"discount","unit_price":-1}]}})");
    // The body is otherwise valid, so the missing id is what gets reported.
    EXPECT_EQ(refused("update_invoice", R"({"invoice":)" + invoice_json("X-3", 10) + "}"),
              "Validation error: Invoice ID required");
}

TEST_F(InvoiceCommands, TimeBilledElsewhereStoresNothing) {
    create("INV-1", 10);
    const auto first = company.scalar_int("SELECT MAX(id) FROM invoices");
    // Marks the hour as billed on the first invoice directly in the table, so the refusal can name
    // INV-1.
    company.exec("INSERT INTO time_entries (customer_id, entry_date, duration_minutes, is_billed, invoice_id) VALUES (" +
                 std::to_string(acme) + ", '2026-03-01', 60, 1, " + std::to_string(first) + ")");
    const auto entry = company.scalar_int("SELECT MAX(id) FROM time_entries");
    // The timeEntryIds list sits beside the invoice object, not inside it.
    EXPECT_EQ(refused("create_invoice", R"({"invoice":)" + invoice_json("INV-2", 10) + R"(,"timeEntryIds":[)" +
                                            std::to_string(entry) + "]}"),
              "Validation error: Some of this time was already billed on invoice INV-1.");
    // The one invoice and the one journal entry both belong to INV-1; the refused invoice left
    // neither behind.
    EXPECT_EQ(count("invoices"), 1);
    EXPECT_EQ(count("journal_entries"), 1);
}

TEST_F(InvoiceCommands, ChangesWriteTheirAuditRows) {
    const std::string created = create("INV-1", 150);
    EXPECT_EQ(audit("INSERT"), R"(NULL -> {"invoice_number":"INV-1","total":150.0})");
    const auto id = company.scalar_int("SELECT id FROM invoices WHERE invoice_number = 'INV-1'");
    ok("record_payment", R"({"payment":{"invoice_id":)" + std::to_string(id) +
                             R"(,"payment_date":"2026-03-05","amount":50}})");
    EXPECT_EQ(audit("INSERT", "payments"), R"(NULL -> {"amount":50.0,"invoice_id":)" + std::to_string(id) + "}");
    // The payment of 50 brought the balance from 150 to 100, so 100.02 is two cents too much.
    EXPECT_EQ(refused("record_payment", R"({"payment":{"invoice_id":)" + std::to_string(id) +
                                            R"(,"payment_date":"2026-03-05","amount":100.02}})"),
              "Validation error: Payment amount 100.02 exceeds balance due 100.00");
    EXPECT_NE(ok("get_invoice_payments", R"({"invoiceId":)" + std::to_string(id) + "}").find(R"("amount":50.0)"),
              std::string::npos);
    EXPECT_NE(ok("get_customer_payments", R"({"customerId":)" + std::to_string(acme) + "}").find("INV-1"),
              std::string::npos);

    std::string edited = invoice_json("INV-1", 200);
    // Position 1 is just after the opening brace, so the id becomes the first key of the object.
    edited.insert(1, R"("id":)" + std::to_string(id) + ",");
    const std::string saved = ok("update_invoice", R"({"invoice":)" + edited + "}");
    // The body says sent, but 50 is already paid, so the saved status follows the payments and
    // stays partial.
    EXPECT_NE(saved.find(R"("status":"partial")"), std::string::npos) << saved;
    // The edit writes two UPDATE rows, so the main one is one row back and the newest holds the
    // remaining fields. The new balance is 200 - 50 = 150. The journal entry ids 1 and 4 are
    // literal, so another posting added earlier in this test would shift them.
    EXPECT_EQ(audit("UPDATE", "invoices", 1), R"({"status":"partial","total":150.0} -> {"status":"partial","total":200.0})");
    // The fields the invoice's own row leaves out are logged beside it.
    EXPECT_EQ(audit("UPDATE"),
              R"({"balance_due":100.0,"journal_entry_id":1,"subtotal":150.0} -> )"
              R"({"balance_due":150.0,"journal_entry_id":4,"subtotal":200.0})");

    EXPECT_EQ(refused("delete_invoice", R"({"id":)" + std::to_string(id) + "}"),
              "This invoice has been issued or has payments and can't be deleted. Void it instead — that reverses "
              "its accounting entries.");
    EXPECT_EQ(refused("delete_invoice", R"({"id":999})"), "Not found: Invoice 999 not found");
    // Must come before the draft is deleted below, which does write a DELETE row.
    EXPECT_EQ(count("audit_log", "action = 'DELETE'"), 0);

    EXPECT_EQ(ok("void_invoice", R"({"id":)" + std::to_string(id) + "}"), "null");
    // The void also writes two rows; the older one records the 50.0 that had been paid as
    // refunded.
    EXPECT_EQ(audit("UPDATE", "invoices", 1), R"({"invoice_number":"INV-1"} -> {"action":"void","refunded":50.0})");
    // The fields the void changed, each with its old and new value.
    EXPECT_EQ(audit("UPDATE"),
              R"({"amount_paid":50.0,"balance_due":150.0,"invoice_number":"INV-1","journal_entry_id":4,"status":"partial"})"
              R"( -> {"amount_paid":0.0,"balance_due":0.0,"invoice_number":"INV-1-VOID","journal_entry_id":null,"status":"void"})");
    // Voiding an invoice that is already void succeeds with the same reply.
    EXPECT_EQ(ok("void_invoice", R"({"id":)" + std::to_string(id) + "}"), "null");

    // A draft without payments is the case that may be deleted.
    create("INV-2", 10, "draft");
    const auto draft = company.scalar_int("SELECT id FROM invoices WHERE invoice_number = 'INV-2'");
    EXPECT_EQ(ok("delete_invoice", R"({"id":)" + std::to_string(draft) + "}"), "null");
    EXPECT_EQ(audit("DELETE"), R"({"invoice_number":"INV-2","total":10.0} -> NULL)");
}

// A service given its income account on creation credits that account on
// every invoice line naming it, not the company's default income account.
TEST_F(InvoiceCommands, AServiceLineCreditsTheServicesOwnIncomeAccount) {
    // The new account copies its type from 4000, so it is the same kind of account as the default
    // income account.
    company.exec("INSERT INTO accounts (account_number, name, account_type_id) SELECT '4400', 'Grants', "
                 "account_type_id FROM accounts WHERE account_number = '4000'");
    const std::int64_t grants = company.account("4400");
    const std::int64_t default_income = company.account("4000");
    ASSERT_NE(grants, 0);
    ok("create_service", R"({"service":{"name":"Program grant","income_account_id":)" + std::to_string(grants) + "}}");
    const std::int64_t service = company.scalar_int("SELECT id FROM services WHERE name = 'Program grant'");
    EXPECT_EQ(company.scalar_int("SELECT income_account_id FROM services WHERE id = " + std::to_string(service)),
              grants);
    // Taken before the invoice is posted, so the later check proves that the default account
    // didn't move.
    const double before_default = company.line_sum(default_income);
    ok("create_invoice", R"({"invoice":{"invoice_number":"G-1","customer_id":)" + std::to_string(acme) +
                             R"(,"invoice_date":"2026-03-01","due_date":"2026-03-31","status":"sent",)"
                             R"("line_items":[{"description":"Grant","quantity":1,"unit_price":10000,"service_id":)" +
                             std::to_string(service) + "}]}}");
    // Credits count as negative in line_sum, so income of 10000 reads as -10000.
    EXPECT_DOUBLE_EQ(company.line_sum(grants), -10000.0);
    EXPECT_DOUBLE_EQ(company.line_sum(default_income), before_default);

    // Changing the service's account by an edit moves the next invoice's credit.
    ok("update_service", R"({"service":{"id":)" + std::to_string(service) +
                             R"(,"name":"Program grant","income_account_id":)" +
                             std::to_string(company.account("4100")) + "}}");
    ok("create_invoice", R"({"invoice":{"invoice_number":"G-2","customer_id":)" + std::to_string(acme) +
                             R"(,"invoice_date":"2026-03-02","due_date":"2026-03-31","status":"sent",)"
                             R"("line_items":[{"description":"Grant","quantity":1,"unit_price":250,"service_id":)" +
                             std::to_string(service) + "}]}}");
    EXPECT_DOUBLE_EQ(company.line_sum(company.account("4100")), -250.0);
    // The edit affects later invoices only: G-1 keeps its credit on the old account.
    EXPECT_DOUBLE_EQ(company.line_sum(grants), -10000.0);
}

}  // namespace
}  // namespace qv::test
