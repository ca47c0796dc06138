// The vendor and bill commands through the real dispatch: replies, the
// validation texts in order, numbering, the vendor list and its figures,
// argument errors and the audit rows each change leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/purchases_company.hpp"

namespace qv::test {
namespace {

// Covers the life of vendors and bills by command: validation, numbering, listing, changing,
// voiding and deleting, with the audit rows that each change leaves. Commands and direct SQL work
// on one database; SQL is used to set up states quickly, such as a part-paid bill or a high
// number, and to read results back. Many expectations hold literal ids, which count on a fresh
// database and on rows being created in the order written. Moving a create call therefore breaks
// texts further down.
class PurchasesCommands : public ::testing::Test {
protected:
    PurchasesCompany co;
    lib::AppState state;
    void SetUp() override { state.database = co.shared(); }

    // Checks success but does not stop the test, so the setup calls that ignore the returned body
    // still report a refusal.
    std::string ok(std::string_view name, const std::string& args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_TRUE(r.ok) << name << " " << args << ": " << r.body;
        return r.body;
    }
    // Expects a failure and returns its text, so a case can compare the exact wording.
    std::string refused(std::string_view name, const std::string& args = "{}") {
        auto r = dispatch_and_wait(state, name, args);
        EXPECT_FALSE(r.ok) << name << " " << args << " succeeded: " << r.body;
        return r.body;
    }
    // extra is placed last and starts with a comma. It may repeat company_name: the later value is
    // the one that counts, as the names in the audit rows show.
    static std::string vendor_json(const std::string& extra) {
        return R"({"vendor":{"company_name":"Acme","is_active":true)" + extra + "}}";
    }
    // Makes a bill whose single line equals its total, so the figures agree unless extra, placed
    // last, overrides one. Amounts go through std::to_string and carry six decimals, 40 becoming
    // 40.000000. Without a line the array is sent empty rather than left out.
    std::string bill_json(std::int64_t vendor, const std::string& number, double total, const std::string& extra = "",
                          bool with_line = true) {
        const std::string t = std::to_string(total);
        const std::string line = with_line ? R"({"account_id":)" + std::to_string(co.account("6400")) +
                                                 R"(,"description":"Paper","quantity":1,"unit_price":)" + t +
                                                 R"(,"line_total":)" + t + R"(,"line_order":0})"
                                           : "";
        return R"({"bill":{"bill_number":")" + number + R"(","vendor_id":)" + std::to_string(vendor) +
               R"(,"bill_date":"2026-03-01","due_date":"2026-03-31","status":"unpaid","subtotal":)" + t +
               R"(,"tax_amount":0,"total":)" + t + R"(,"amount_paid":0,"balance_due":)" + t +
               R"(,"line_items":[)" + line + "]" + extra + "}}";
    }
    // Puts the log of one table into a single string: action, old values, new values, with a dash
    // for null and a bar between rows. The inner query sorts by id so that the rows are joined in
    // the order they were written.
    std::string audit(const std::string& table) {
        return co.scalar_text("SELECT group_concat(action || ' ' || COALESCE(old_values, '-') || ' ' || "
                              "COALESCE(new_values, '-'), ' | ') FROM (SELECT * FROM audit_log WHERE table_name = '" +
                              table + "' ORDER BY id)");
    }
};

TEST_F(PurchasesCommands, VendorValidationTextsInOrder) {
    struct VendorTextCase {
        std::string extra;
        std::string want;
    };
    // Two cases carry two faults to fix the order of the checks: a blank name is reported before a
    // bad email, and a bad tax type before negative terms. The type is taken literally, so EIN in
    // capitals and ssn with a leading space are both refused.
    const std::vector<VendorTextCase> cases = {
        {R"(,"company_name":"  ","email":"bad")", "Validation error: Company name cannot be empty"},
        {R"(,"email":"a@example")", "Validation error: Email is not a valid email address"},
        {R"(,"email":"@example.com")", "Validation error: Email is not a valid email address"},
        {R"(,"email":"a@b@example.com")", "Validation error: Email is not a valid email address"},
        {R"(,"tax_id_type":"EIN","payment_terms":-1)", "Validation error: Tax ID type must be one of: ein, ssn"},
        {R"(,"tax_id_type":" ssn")", "Validation error: Tax ID type must be one of: ein, ssn"},
        {R"(,"payment_terms":-1)", "Validation error: Payment terms cannot be negative"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused("create_vendor", vendor_json(c.extra)), c.want) << c.extra;
    // Blank optional fields count as not given, and terms of 0 are allowed. The length of the
    // fragment goes into the name, giving the two vendors different names.
    for (const std::string extra : {R"(,"email":"   ")", R"(,"tax_id_type":"  ","payment_terms":0)"})
        ok("create_vendor", vendor_json(extra + R"(,"company_name":"Ok )" + std::to_string(extra.size()) + "\""));
    // A blank tax type is stored as ein. Two values in all also means that none of the refused
    // vendors was saved.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(tax_id_type) FROM vendors"), "ein,ein");
}

TEST_F(PurchasesCommands, VendorNumbersCountUpFromTheLargest) {
    // The reply is the new row's id, and the delete below relies on it being 1.
    EXPECT_EQ(ok("create_vendor", vendor_json(R"(,"company_name":"One")")), "1");
    ok("create_vendor", vendor_json(R"(,"company_name":"Two")"));
    ok("delete_vendor", R"({"id":1})");
    // An empty number asks for the next one. The largest left is V-0002, so this vendor gets
    // V-0003 and the deleted V-0001 is not used again.
    ok("create_vendor", vendor_json(R"(,"company_name":"Three","vendor_number":"")"));
    // Two spaces, unlike an empty string, are kept as the vendor's own number, which is why the
    // list below ends in blanks.
    ok("create_vendor", vendor_json(R"(,"company_name":"Own","vendor_number":"  ")"));
    EXPECT_EQ(co.scalar_text("SELECT group_concat(vendor_number, ',') FROM (SELECT vendor_number FROM vendors ORDER BY id)"),
              "V-0002,V-0003,  ");
    // Row 3 is the vendor called Three. Raising its number to the last one with four digits tests
    // that the count goes on to V-10000 and does not wrap or stay within the padding.
    co.exec("UPDATE vendors SET vendor_number = 'V-9999' WHERE id = 3");
    ok("create_vendor", vendor_json(R"(,"company_name":"Four")"));
    EXPECT_EQ(co.scalar_text("SELECT vendor_number FROM vendors WHERE company_name = 'Four'"), "V-10000");
    // The number changed by direct SQL leaves no row here; only the commands write to the log. A
    // delete keeps the old values and has no new ones.
    EXPECT_EQ(audit("vendors"), R"(INSERT - {"company_name":"One","email":null} | INSERT - {"company_name":"Two","email":null} | )"
                                R"(DELETE {"company_name":"One","email":null} - | INSERT - {"company_name":"Three","email":null} | )"
                                R"(INSERT - {"company_name":"Own","email":null} | INSERT - {"company_name":"Four","email":null})");
}

// A vendor that some record still names is refused saying by what kind of
// record, and nothing changes; without a holder it is deleted.
TEST_F(PurchasesCommands, DeletingAVendorInUseNamesWhatHoldsIt) {
    // Bank rules need a category account, so the id is spliced into their SQL.
    const std::string expense = std::to_string(co.account("6400"));
    struct Case {
        std::string holder_sql;  // {} is the vendor's id
        std::string kinds;
    };
    // Each case ties the vendor to one kind of record, or to two joined by "and". A prepayment
    // consists of a credit and a journal entry, yet it must be reported as prepayments alone;
    // likewise a bill is reported only as bills although its posting names the vendor.
    // last_insert_rowid() links the credit to the entry inserted just before it, so those two
    // statements must stay in that order.
    const std::vector<Case> cases = {
        {"INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount) VALUES ('VC-{}', {}, "
         "'2026-02-01', 25)",
         "vendor credits"},
        {"INSERT INTO recurring_bills (name, vendor_id, next_run_date, template_data) VALUES ('Rent {}', {}, "
         "'2026-03-01', '[]')",
         "recurring bills"},
        {"INSERT INTO bank_rules (name, match_text, category_account_id, vendor_id) VALUES ('Rule {}', 'PAPER', " +
             expense + ", {})",
         "bank rules"},
        // A prepayment is kept as a vendor credit marked so, with its posting naming the vendor.
        {"INSERT INTO journal_entries (entry_number, entry_date, source_type, vendor_id) VALUES ('JE-P{}', "
         "'2026-02-01', 'vendor_prepayment', {}); INSERT INTO vendor_credits (credit_number, vendor_id, "
         "credit_date, amount, is_prepayment, journal_entry_id) VALUES ('PP-{}', {}, '2026-02-01', 40, 1, "
         "last_insert_rowid())",
         "prepayments"},
        {"INSERT INTO journal_entries (entry_number, entry_date, source_type, vendor_id) VALUES ('JE-C{}', "
         "'2026-02-01', 'bank_register', {})",
         "journal entries"},
        {"INSERT INTO vendor_credits (credit_number, vendor_id, credit_date, amount) VALUES ('VC-{}', {}, "
         "'2026-02-01', 25); INSERT INTO bank_rules (name, match_text, category_account_id, vendor_id) VALUES "
         "('Rule {}', 'INK', " + expense + ", {})",
         "vendor credits and bank rules"},
        {"", "bills"},  // a bill made by the bill service, its posting naming the vendor too
    };
    for (const auto& c : cases) {
        // A new vendor for each case keeps the holders of earlier cases out of the message.
        const std::int64_t id = co.vendor("Held by " + c.kinds);
        const std::string vid = std::to_string(id);
        if (c.holder_sql.empty()) {
            co.bill(co.bill_record(id, "B-" + vid, 60, {PurchasesCompany::bill_line(co.account("6400"), 60)}));
        } else {
            std::string sql = c.holder_sql;
            // Fills in each placeholder and goes on searching behind the inserted id. One text can
            // hold several, since the id also makes names and numbers such as VC-{} unique.
            for (auto at = sql.find("{}"); at != std::string::npos; at = sql.find("{}", at + vid.size()))
                sql.replace(at, 2, vid);
            co.exec(sql);
        }
        // Counted after the holder is in place, so any difference found later comes from the
        // refused delete.
        const std::int64_t vendors = co.scalar_int("SELECT COUNT(*) FROM vendors");
        const std::int64_t audits = co.scalar_int("SELECT COUNT(*) FROM audit_log");
        EXPECT_EQ(refused("delete_vendor", R"({"id":)" + vid + "}"),
                  "Validation error: This vendor is in use by " + c.kinds +
                      ", so it can't be deleted. Deactivate it instead.")
            << c.kinds;
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM vendors"), vendors) << c.kinds;
        // A refused delete must not be logged either, or the audit trail would tell of a removal
        // that did not happen.
        EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM audit_log"), audits) << c.kinds;
    }
    // Shows that the refusals come from the holders: a vendor without any can be deleted.
    const std::int64_t free = co.vendor("Nothing holds me");
    EXPECT_EQ(ok("delete_vendor", R"({"id":)" + std::to_string(free) + "}"), "null");
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM vendors WHERE id = " + std::to_string(free)), 0);
}

TEST_F(PurchasesCommands, VendorListWithOpenBalancesAndSearch) {
    // These become ids 1 and 2, which the expected list and the later calls use as literals.
    const std::int64_t acme = co.vendor("Acme Supply"), other = co.vendor("Zeta Tools");
    // The email is partly in capitals and the searches below are in lower case, so they succeed
    // only if case is ignored.
    co.exec("UPDATE vendors SET email = 'ORDERS@zeta.example', contact_name = 'Pat' WHERE id = " + std::to_string(other));
    const std::int64_t retired = co.vendor("Old Vendor");
    co.exec("UPDATE vendors SET is_active = 0 WHERE id = " + std::to_string(retired));
    const std::int64_t unpaid = co.bill(co.bill_record(acme, "B-1", 100, {PurchasesCompany::bill_line(co.account("6400"), 100)}));
    const std::int64_t partial = co.bill(co.bill_record(acme, "B-2", 50, {PurchasesCompany::bill_line(co.account("6400"), 50)}));
    // Set by SQL instead of by a payment, leaving 40 of the 50 open.
    co.exec("UPDATE bills SET status = 'partial', balance_due = 40 WHERE id = " + std::to_string(partial));
    const std::int64_t paid = co.bill(co.bill_record(acme, "B-3", 70, {PurchasesCompany::bill_line(co.account("6400"), 70)}));
    // A paid bill adds nothing to the vendor's balance, so Acme Supply owes 100 + 40 + 0 = 140.
    co.exec("UPDATE bills SET status = 'paid', balance_due = 0 WHERE id = " + std::to_string(paid));
    (void)unpaid;

    // Compared as a whole, which also fixes the order of the vendors and leaves out the retired
    // one. A vendor without bills shows 0.0 and not null.
    EXPECT_EQ(ok("get_vendors", R"({"filter":{"is_active":true}})"),
              R"([{"id":1,"vendor_number":"V-0001","company_name":"Acme Supply","contact_name":null,"email":null,)"
              R"("phone":null,"is_active":true,"balance_due":140.0},{"id":2,"vendor_number":"V-0002","company_name":)"
              R"("Zeta Tools","contact_name":"Pat","email":"ORDERS@zeta.example","phone":null,"is_active":true,)"
              R"("balance_due":0.0}])");
    // One search word each for the company name, the contact and the email.
    for (const char* search : {"zeta", "pat", "orders@"})
        EXPECT_NE(ok("get_vendors", std::string(R"({"filter":{"search":")") + search + R"("}})").find("Zeta Tools"),
                  std::string::npos) << search;
    // False asks for the inactive vendors only; it does not mean that the filter is off.
    EXPECT_EQ(ok("get_vendors", R"({"filter":{"is_active":false}})").find("Acme"), std::string::npos);
    EXPECT_NE(ok("get_vendors", R"({"filter":{"is_active":false}})").find("Old Vendor"), std::string::npos);
    EXPECT_NE(ok("get_vendor", R"({"id":2})").find(R"("company_name":"Zeta Tools")"), std::string::npos);
    EXPECT_EQ(refused("get_vendor", R"({"id":99})"), "Not found: Vendor 99 not found");

    // Even a draft order holds its vendor, although nothing has been billed or received on it.
    co.exec("INSERT INTO purchase_orders (po_number, vendor_id, order_date, status) VALUES ('PO-0001', " +
            std::to_string(other) + ", '2026-01-01', 'draft')");
    EXPECT_EQ(refused("delete_vendor", R"({"id":2})"),
              "Validation error: This vendor is in use by purchase orders, so it can't be deleted. Deactivate it "
              "instead.");
    EXPECT_EQ(refused("delete_vendor", R"({"id":999})"), "Not found: Vendor 999 not found");
}

TEST_F(PurchasesCommands, BillValidationTextsInOrder) {
    // The vendor must exist, so that the cases get past the vendor check and fail for the fault
    // they carry.
    const std::int64_t v = co.vendor("Acme");
    struct BillTextCase {
        std::string args;
        std::string want;
    };
    // Keeps the amount at 10, so that a case shows only what it changes; extra overrides the valid
    // keys before it.
    auto with = [&](const std::string& number, const std::string& extra, bool line = true) {
        return bill_json(v, number, 10, extra, line);
    };
    // The first case is also wrong in its total and shows that the number is checked first. An
    // empty date gets its own text, apart from one with a wrong month, day or padding. Vendor 0
    // means that none was chosen, while v + 40 is an id without a vendor. The last case has no
    // bill object at all and is refused when the arguments are read.
    const std::vector<BillTextCase> cases = {
        {with("  ", R"(,"total":-1)"), "Validation error: Bill number cannot be empty"},
        {with("B-1", R"(,"bill_date":"2026-13-01")"), "Validation error: Bill date must be a valid date in YYYY-MM-DD format"},
        {with("B-1", R"(,"bill_date":"2026-02-30")"), "Validation error: Bill date must be a valid date in YYYY-MM-DD format"},
        {with("B-1", R"(,"bill_date":"2026-2-5")"), "Validation error: Bill date must be a valid date in YYYY-MM-DD format"},
        {with("B-1", R"(,"due_date":"")"), "Validation error: Due date cannot be empty"},
        {with("B-1", R"(,"tax_amount":-1)"), "Validation error: Tax amount cannot be negative"},
        {with("B-1", "", false), "Validation error: Bill must have at least one line item"},
        {bill_json(0, "B-1", 10), "Validation error: Choose a vendor"},
        {bill_json(v + 40, "B-1", 10), "Not found: Vendor " + std::to_string(v + 40) + " not found"},
        {R"({"id":1})", "invalid args `bill` for command `create_bill`: command create_bill missing required key bill"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused("create_bill", c.args), c.want) << c.args;
    // None of the refused bills may have left a row behind.
    EXPECT_EQ(co.scalar_int("SELECT COUNT(*) FROM bills"), 0);
}

TEST_F(PurchasesCommands, BillLifecycleThroughTheDispatch) {
    const std::int64_t v = co.vendor("Acme");
    EXPECT_EQ(ok("get_next_bill_number"), R"("BILL-0001")");
    EXPECT_EQ(ok("create_bill", bill_json(v, "BILL-0007", 40)), "1");
    // Adds numbers that must not disturb the count, INV-55 and BILL-abc, and one in lower case
    // that must be part of it: bill-0099 makes the next number BILL-0100.
    co.exec("INSERT INTO bills (bill_number, vendor_id, bill_date, due_date) VALUES ('INV-55', 1, '2026-01-01', "
            "'2026-01-01'), ('BILL-abc', 1, '2026-01-01', '2026-01-01'), ('bill-0099', 1, '2026-01-01', '2026-01-01')");
    EXPECT_EQ(ok("get_next_bill_number"), R"("BILL-0100")");
    // The next number needs a fifth digit, so the padding to four is a minimum and not a limit.
    co.exec("UPDATE bills SET bill_number = 'BILL-9999' WHERE bill_number = 'bill-0099'");
    EXPECT_EQ(ok("get_next_bill_number"), R"("BILL-10000")");
    EXPECT_EQ(refused("create_bill", bill_json(v, "BILL-0007", 40)), "Validation error: Bill number BILL-0007 is already used");

    // The bill is dated 2026-03-01 and is still listed, so date_to includes its own day. Only the
    // start of the reply is compared, because the rows added by SQL match the filter too.
    const std::string listed = ok("get_bills", R"({"filter":{"vendor_id":1,"date_to":"2026-03-01"}})");
    EXPECT_EQ(listed.rfind(R"([{"id":1,"bill_number":"BILL-0007","vendor_id":1,"vendor_name":"Acme")", 0), 0u) << listed;
    // No bill matches this filter: the list is then empty and the totals are zeros, not nulls or
    // an error.
    EXPECT_EQ(ok("get_bills", R"({"filter":{"status":"Paid"}})"), "[]");
    EXPECT_EQ(ok("get_bill_totals", R"({"filter":{"status":"Paid"}})"),
              R"({"total_unpaid":0.0,"due_this_week":0.0,"overdue":0.0,"paid_this_month":0.0})");
    EXPECT_NE(ok("get_bill", R"({"id":1})").find(R"("account_name":"Office Supplies")"), std::string::npos);
    EXPECT_EQ(refused("get_bill", R"({"id":77})"), "Not found: Bill 77 not found");

    // The id is passed in extra, as the builder does not write one; the next call leaves it out
    // and is refused.
    EXPECT_EQ(ok("update_bill", bill_json(v, "BILL-0007", 45, R"(,"id":1)")), "null");
    EXPECT_EQ(refused("update_bill", bill_json(v, "BILL-0007", 45)), "Validation error: Bill ID required");
    // A posted bill has to be voided before it can be deleted, so this delete must be refused here
    // and accepted after the void.
    EXPECT_EQ(refused("delete_bill", R"({"id":1})"),
              "Business rule violation: This bill is posted to your books and can't be deleted. Void it instead — "
              "that reverses its accounting entries.");
    EXPECT_EQ(ok("void_bill", R"({"id":1})"), "null");
    EXPECT_EQ(ok("void_bill", R"({"id":1})"), "null");  // sent again: answered as the first, logged once
    EXPECT_EQ(ok("delete_bill", R"({"id":1})"), "null");
    EXPECT_EQ(refused("delete_bill", R"({"id":1})"), "Not found: Bill 1 not found");
    // The update writes two rows, one for status and total and one for the posting, which moves
    // from entry 1 to entry 3 as the total goes from 40 to 45. The void also writes two and clears
    // the entry id. Neither the refused calls nor the second void adds any.
    EXPECT_EQ(audit("bills"),
              R"(INSERT - {"bill_number":"BILL-0007","total":40.0} | UPDATE {"status":"unpaid","total":40.0} )"
              R"({"status":"unpaid","total":45.0} | UPDATE {"balance_due":40.0,"journal_entry_id":1,"subtotal":40.0} )"
              R"({"balance_due":45.0,"journal_entry_id":3,"subtotal":45.0} | )"
              R"(UPDATE {"bill_number":"BILL-0007"} {"action":"void","refunded":0.0} | )"
              R"(UPDATE {"balance_due":45.0,"journal_entry_id":3,"status":"unpaid"} )"
              R"({"balance_due":0.0,"journal_entry_id":null,"status":"void"} | DELETE )"
              R"({"bill_number":"BILL-0007","total":45.0} -)");
    // The payable account ends at zero: what was posted for 40 and then for 45 has been taken back
    // in full.
    EXPECT_EQ(co.balance(co.account("2000")), 0.0);
}

TEST_F(PurchasesCommands, SubcontractorSummaryOrderedByPaymentsOfTheYear) {
    EXPECT_EQ(ok("get_subcontractor_summary", R"({"year":2025})"), "[]");
    const std::int64_t small = co.vendor("Small Jobs", true), big = co.vendor("Big Jobs", true);
    const std::int64_t gone = co.vendor("Retired", true);
    // The third vendor is made inactive and must be missing from the summary below. Big Jobs gets
    // a tax id, which is answered only as has_tax_id and not by its value.
    co.exec("UPDATE vendors SET is_active = 0 WHERE id = " + std::to_string(gone) +
            "; UPDATE vendors SET tax_id = '12-3456789', w9_received = 1 WHERE id = " + std::to_string(big));
    const std::int64_t b1 = co.bill(co.bill_record(small, "S-1", 100, {PurchasesCompany::bill_line(co.account("6400"), 100)}, "2025-02-01"));
    const std::int64_t b2 = co.bill(co.bill_record(big, "S-2", 900, {PurchasesCompany::bill_line(co.account("6400"), 900)}, "2025-02-01"));
    // The payments are inserted by SQL and so leave the bills' own figures as they were; the two
    // refresh calls below bring them up to date before the summary is read.
    co.exec("INSERT INTO bill_payments (bill_id, payment_date, amount) VALUES (" + std::to_string(b1) + ", '2025-03-01', 100), (" +
            std::to_string(b2) + ", '2025-03-01', 300)");
    co.refresh(b1);
    co.refresh(b2);
    // Big Jobs comes first despite its higher id, because 300 paid is more than 100. Its open
    // balance is 900 − 300 = 600, while the other bill is paid in full.
    EXPECT_EQ(ok("get_subcontractor_summary", R"({"year":2025})"),
              R"([{"vendor_id":2,"company_name":"Big Jobs","contact_name":null,"email":null,"phone":null,)"
              R"("tax_id_type":"ein","has_tax_id":true,"w9_received":true,"ytd_payments":300.0,"amount_1099":300.0,)"
              R"("total_bills":1,"unpaid_balance":600.0},{"vendor_id":1,"company_name":"Small Jobs","contact_name":null,)"
              R"("email":null,"phone":null,"tax_id_type":"ein","has_tax_id":false,"w9_received":false,)"
              R"("ytd_payments":100.0,"amount_1099":100.0,"total_bills":1,"unpaid_balance":0.0}])");
    // The year may be left out; Big Jobs must still be listed then, so only its name is looked for
    // and not its figures.
    EXPECT_NE(ok("get_subcontractor_summary").find("Big Jobs"), std::string::npos);
}

}  // namespace
}  // namespace qv::test
