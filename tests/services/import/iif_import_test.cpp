// The IIF import against a company file: account matching, the lists, the
// records each kind makes, and the preview and run frames (a block whole or
// not at all, nothing twice).
#include <gtest/gtest.h>

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "models/ledger/journal_entry.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/vendor_credit.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/invoice.hpp"
#include "services/import/iif_context.hpp"
#include "services/import/iif_import.hpp"
#include "services/import/iif_lists.hpp"
#include "services/ledger/chart_of_accounts.hpp"
#include "services/ledger/posting.hpp"
#include "models/purchases/purchase_order.hpp"
#include "models/sales/sales_lines.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/purchase_orders.hpp"
#include "services/purchases/vendor_credits.hpp"
#include "services/reports/aging.hpp"
#include "services/reports/trial_balances.hpp"
#include "services/sales/customer_credits.hpp"
#include "services/sales/new_invoice.hpp"
#include "services/sales/sales_orders.hpp"
#include "support/due_day_indexes_made.hpp"
#include "support/company_db.hpp"
#include "support/support_dir.hpp"

namespace qv::imports {
namespace {

// Runs IIF text through the preview and the import against a company database and checks three
// things: the returned results, the rows written, and the books as the reports show them.
// GoogleTest builds a new fixture object for each test, so a test starts with its own company and
// whatever it inserts is gone afterwards. The usual path is to add customers, vendors or triggers
// with company.exec, build the text from kIifHeaders and iif_block, call preview or run, then read
// rows back with scalar. Tests that compare two companies call import_iif_text themselves, because
// the helpers here work on the one member. Several tests run the same text again to show that a
// record's key keeps it from coming in twice.
class IifImportTest : public ::testing::Test {
protected:
    test::CompanyDb company;

    // Gives the first column of the query's row as text, with SQL NULL as the word "NULL" so that
    // it differs from an empty string. The connection lock lasts only for the call, so a scalar
    // may stand inside the arguments of another. A query without a result records a failure and
    // returns "".
    std::string scalar(const std::string& sql) {
        auto g = db::lock_connection(company.db());
        auto r = g->query_row(sql, [](db::Stmt& st) { return st.is_null(0) ? std::string("NULL") : st.get_text(0); });
        EXPECT_TRUE(r) << sql;
        return r ? *r : "";
    }
    // Uses EXPECT because GoogleTest's ASSERT macros can't be used in a function that returns a
    // value. After a failed import the caller gets an empty result and carries on, so a test must
    // assert a count before it indexes created or errors.
    models::IifImportResult run(const std::string& text, const models::IifImportOptions& o) {
        auto r = import_iif_text(company.db(), text, o);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : models::IifImportResult{};
    }
    // Only for text the preview accepts: a refusal is recorded here as a failure. A test that
    // wants the refusal itself calls preview_iif_text directly.
    models::IifImportPreview preview(const std::string& text, const models::IifImportOptions& o) {
        auto r = preview_iif_text(company.db(), text, o);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        return r ? *r : models::IifImportPreview{};
    }
    // The values go in by position, an empty first member and then four flags switched on, so the
    // order of the fields in IifImportOptions matters here.
    static models::IifImportOptions all_on() { return {{}, true, true, true, true}; }
};

constexpr const char* kIifHeaders =
    "!TRNS\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\tDUEDATE\n"
    "!SPL\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tMEMO\tQNTY\tPRICE\tINVITEM\tTAXABLE\tEXTRA\tCLASS\n";

std::string iif_block(const std::string& trns, const std::vector<std::string>& spl) {
    std::string out = "TRNS\t" + trns + "\n";
    for (const auto& s : spl) out += "SPL\t" + s + "\n";
    return out + "ENDTRNS\n";
}

// A file of the IIF corpus (tests/fuzz/iif_corpus), byte for byte.
std::string iif_corpus_file(const std::string& name) {
    // Binary mode matters because some of these files are about their line ends: a text-mode
    // stream may turn CR LF into LF on some platforms, and the reader would then be tested on
    // other bytes than the file holds.
    std::ifstream in(test::support_dir() + "/../fuzz/iif_corpus/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The counterpart of scalar for ids and counts, taking the company as an argument so that a test
// with two of them can ask either. NULL and a failed query both give 0, so a caller that needs a
// real id checks that it is greater than 0.
std::int64_t iif_test_id(test::CompanyDb& c, const std::string& sql) {
    auto g = db::lock_connection(c.db());
    auto r = g->query_row(sql, [](db::Stmt& st) { return st.is_null(0) ? std::int64_t{0} : st.get_int64(0); });
    EXPECT_TRUE(r) << sql;
    return r ? *r : 0;
}

// What a company's books show: the trial balance, what customers owe and
// what is owed to vendors (the agings), as of the end of 2024.
std::string iif_test_books(test::CompanyDb& c) {
    // Goes through the report services and not through the tables, so two companies compare equal
    // only if the figures a user sees are equal. The fixed date keeps the text the same on
    // whatever day the tests run.
    auto tb = reports::compute_trial_balance(c.db(), "2024-12-31");
    auto ar = reports::compute_receivables_aging(c.db(), "2024-12-31");
    auto ap = reports::compute_payables_aging(c.db(), "2024-12-31");
    EXPECT_TRUE(tb && ar && ap);
    if (!tb || !ar || !ap) return "";
    std::string out;
    // Each account the trial balance returns adds "number debit/credit, " before the totals. With
    // no account in it the text starts with "total", which a caller can use to tell empty books
    // from filled ones.
    for (const auto& row : tb->accounts)
        out += fmt::format("{} {:.2f}/{:.2f}, ", row.account_number, row.debit_balance, row.credit_balance);
    return out + fmt::format("total {:.2f}/{:.2f}; AR {:.2f}; AP {:.2f}", tb->total_debits, tb->total_credits,
                             ar->totals.total, ap->totals.total);
}

// The lines of a record's journal entry as "account debit/credit", sorted;
// the record is a journal entry itself or a document pointing at its entry.
std::string iif_test_entry(test::CompanyDb& c, const std::string& becomes, std::int64_t id) {
    // Builds the SQL value the entry id is compared with. For a journal entry with id 7 it is just
    // 7; for a bill with id 7 it is (SELECT journal_entry_id FROM bills WHERE id = 7). A document
    // without an entry gives NULL there, which equals no row, so the result is an empty string.
    const std::string entry =
        becomes == "journal_entry"
            ? std::to_string(id)
            : "(SELECT journal_entry_id FROM " + (becomes == "invoice" ? std::string("invoices") : becomes + "s") +
                  " WHERE id = " + std::to_string(id) + ")";
    auto g = db::lock_connection(c.db());
    // Only posted entries count, so an entry that was written but left unposted also comes back as
    // an empty string.
    auto lines = g->query_all(
        "SELECT a.account_number, l.debit_amount, l.credit_amount FROM journal_entry_lines l "
        "JOIN accounts a ON a.id = l.account_id JOIN journal_entries e ON e.id = l.journal_entry_id "
        "WHERE e.is_posted = 1 AND l.journal_entry_id = " + entry,
        [](db::Stmt& st) { return fmt::format("{} {:.2f}/{:.2f}", st.get_text(0), st.get_double(1), st.get_double(2)); });
    EXPECT_TRUE(lines);
    if (!lines) return "";
    // Sorting the finished texts makes the order of the lines within the entry irrelevant: a
    // record typed by hand may list its credit before its debit and still compare equal.
    std::sort(lines->begin(), lines->end());
    std::string out;
    for (const auto& l : *lines) out += l + "; ";
    return out;
}

TEST_F(IifImportTest, AccountsMatchByMapNumberRoleAndNameOrAreCreated) {
    // Two arrangements the cases below rely on. Renaming the undeposited funds account means the
    // name "Undeposited Funds" can be matched only by role, and taking number 6010 makes the later
    // creation of Water step on to 6020.
    company.exec("UPDATE accounts SET name = 'Cash Clearing' WHERE system_role = 'undeposited_funds';"
                 "INSERT INTO accounts (account_number, name, account_type_id) VALUES ('6010', 'Old', 15);");
    // Each row sets up a different way of matching. Water has neither a number nor an account in
    // the chart, Phone has a free number, A/R Trade can be recognised only by its AR type, Rent
    // shares just the number 6200 with Rent Expense, and Mapped has number 6300 although the
    // user's map sends it elsewhere.
    const std::string text =
        "!ACCNT\tNAME\tACCNTTYPE\tACCNUM\tDESC\n"
        "ACCNT\tUtilities:Water\tEXP\t\tCity water\n"
        "ACCNT\tPhone\tEXP\t6455\n"
        "ACCNT\tA/R Trade\tAR\n"
        "ACCNT\tRent\tEXP\t6200\n"
        "ACCNT\tMapped\tEXP\t6300\n";
    auto read = parse_iif_file(text);
    ASSERT_FALSE(read.refusal);
    models::IifImportOptions options;
    // The key is written with spaces around it and in lower case, while the file says "Mapped" and
    // the case below asks for "MAPPED". All three must come to the same key. The id 999999 belongs
    // to no account.
    options.account_map = {{" mapped ", 1}, {"Ghost", 999999}};
    auto ctx = new_iif_import_context(company.db(), options, read.file, false);
    ASSERT_TRUE(ctx);
    const auto id_of = [&](const char* number) { return std::stoll(scalar(std::string("SELECT id FROM accounts WHERE account_number = '") + number + "'")); };

    struct Case {
        const char* name;
        IifResolvedAs as;
        std::optional<std::int64_t> id;
        std::optional<std::string> by;
    };
    // Creation off first: a name the chart lacks stays unresolved but creatable.
    auto water_off = resolve_iif_account(*ctx, "Utilities:Water");
    // Asked while creation is off, so the answer has to be Unresolved although the file describes
    // the account. The use is recorded under the whole upper-cased path, not only under its last
    // part.
    ASSERT_TRUE(water_off);
    EXPECT_EQ(water_off->as, IifResolvedAs::Unresolved);
    EXPECT_TRUE(ctx->account_uses.at("UTILITIES:WATER").can_create);
    // The map wins over the number: Mapped has ACCNUM 6300 but resolves to account 1. Names are
    // compared without regard to case, and a path can match by its last part, as "Income:Sales
    // Revenue" does with account 4000. The by column is what the accounts list reports as
    // matched_by.
    const std::vector<Case> cases = {
        {"A/R Trade", IifResolvedAs::Resolved, id_of("1100"), "role"},
        {"Rent", IifResolvedAs::Resolved, id_of("6200"), "number"},
        {"MAPPED", IifResolvedAs::Resolved, 1, "map"},
        {"Ghost", IifResolvedAs::Unresolved, std::nullopt, std::nullopt},  // map id naming no account: passed over
        {"Bank:Undeposited Funds", IifResolvedAs::Resolved, std::stoll(scalar("SELECT id FROM accounts WHERE system_role = 'undeposited_funds'")), "role"},
        {"sales revenue", IifResolvedAs::Resolved, id_of("4000"), "name"},
        {"Income:Sales Revenue", IifResolvedAs::Resolved, id_of("4000"), "name"},
    };
    for (const auto& c : cases) {
        auto r = resolve_iif_account(*ctx, c.name);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->as, c.as) << c.name;
        EXPECT_EQ(r->id, c.id) << c.name;
        EXPECT_EQ(ctx->account_uses.at(iif_name_key(c.name)).matched_by, c.by) << c.name;
    }
    // One name in two cases: one resolution, two uses.
    ASSERT_TRUE(resolve_iif_account(*ctx, "rent"));
    EXPECT_EQ(ctx->account_uses.at("RENT").uses, 2u);
    // The label is made from the chart's own number and name, not from the file's name "Rent", so
    // a user sees which account was picked.
    EXPECT_EQ(ctx->account_uses.at("RENT").account_label, "6200 - Rent Expense");

    // This context has already answered Utilities:Water as unresolved. The test switches creation
    // on and resets the context before it asks again, so the new answers come from the changed
    // option.
    ctx->options.create_missing_accounts = true;
    ASSERT_TRUE(reset_iif_import_context(*ctx));
    auto water = resolve_iif_account(*ctx, "Utilities:Water");
    auto phone = resolve_iif_account(*ctx, "Phone");
    ASSERT_TRUE(water && phone && water->id && phone->id);
    // Only the last part of the path becomes the name, so "Utilities:Water" is stored as Water,
    // with the type taken from EXP and the description from DESC.
    EXPECT_EQ(scalar("SELECT account_number || '|' || name || '|' || account_type_id || '|' || description FROM accounts WHERE id = " + std::to_string(*water->id)),
              "6020|Water|15|City water");  // 6010 is taken
    // A number given in the file is kept when no account has it yet; only an account without one
    // is given a number.
    EXPECT_EQ(scalar("SELECT account_number FROM accounts WHERE id = " + std::to_string(*phone->id)), "6455");
    // Counts the two accounts created since the reset. The accounts that were only matched don't
    // count.
    EXPECT_EQ(ctx->created.accounts, 2u);
    // The context's chart after the creations is the chart a fresh listing gives, in its order.
    auto listed = ledger::list_all_accounts(company.db());
    ASSERT_TRUE(listed);
    // Each account's id, number, name, role and type go into one string in list order, so the
    // comparison fails on a wrong place in the order as well as on a wrong field. Later lookups in
    // the context use this list, so it has to stay like a fresh listing.
    const auto chart = [](const std::vector<models::Account>& accounts) {
        std::string out;
        for (const auto& a : accounts)
            out += fmt::format("{} {} {} {} {};", a.id.value_or(0), a.account_number, a.name, a.system_role.value_or("-"),
                               a.account_type_name.value_or("-"));
        return out;
    };
    EXPECT_EQ(chart(ctx->accounts), chart(*listed));
}

TEST_F(IifImportTest, ListsCreateCustomersVendorsAndItems) {
    // One customer and one service exist beforehand, so the same text shows both outcomes:
    // "Acme:Job 12" and "install" must find these rows, the other names must be new.
    company.exec("INSERT INTO customers (company_name) VALUES ('Acme');"
                 "INSERT INTO services (code, name, default_price) VALUES ('INSTALL', 'Installation', 50);");
    // The two addresses are a pair. The customer's "Springfield, Illinois 62701" spells the state
    // out, the vendor's "Springfield, il 62701 USA" uses two letters and adds a country. The
    // vendor's ADDR1 merely repeats its name. TAXABLE N and 1099 Y must end up as flags on the
    // rows.
    const std::string text =
        "!CUST\tNAME\tEMAIL\tBADDR1\tBADDR2\tTAXABLE\n"
        "CUST\tAcme:Job 12\n"
        "CUST\tZed Co\tz@x.test\t400 Oak Ave\tSpringfield, Illinois 62701\tN\n"
        "!VEND\tNAME\tADDR1\tADDR2\tADDR3\t1099\n"
        "VEND\tSupply Co\tsupply co\t12 Main St\tSpringfield, il 62701 USA\tY\n"
        "!INVITEM\tNAME\tINVITEMTYPE\tDESC\tPRICE\tACCNT\n"
        "INVITEM\tConsult\tSERV\tConsulting\t95\tSales Revenue\n"
        "INVITEM\tinstall\tSERV\n"
        "INVITEM\tTax\tSTAX\n"
        "INVITEM\tWidget\tPART\t\t$4.50\n";
    // Creation off: nothing written, the names listed as new.
    const auto p = preview(text, {});
    // The job "Acme:Job 12" counts as the existing customer Acme, because only the part before the
    // colon names the customer.
    EXPECT_EQ(p.customers.existing, 1u);
    EXPECT_EQ(p.customers.new_names, (std::vector<std::string>{"Zed Co"}));
    EXPECT_EQ(p.vendors.new_names, (std::vector<std::string>{"Supply Co"}));
    EXPECT_EQ(p.items.existing, 1u);
    // The STAX row is in neither count: it is no item, so the preview doesn't offer it as one.
    EXPECT_EQ(p.items.new_names, (std::vector<std::string>{"Consult", "Widget"}));

    const auto r = run(text, all_on());
    // The streamed front() is evaluated only when the expectation fails, that is when the vector
    // has at least one element, so it does no harm on an empty one. Other tests use the same form.
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_EQ(r.customers_created, 1u);
    EXPECT_EQ(r.vendors_created, 1u);
    EXPECT_EQ(r.items_created, 2u);
    // The line with the spelled-out state is kept whole as the second address line and the city
    // stays NULL; it isn't split on a guess. TAXABLE N becomes tax_exempt 1.
    EXPECT_EQ(scalar("SELECT billing_address_line1 || '|' || billing_address_line2 || '|' || COALESCE(billing_city, '-') || '|' || tax_exempt || '|' || email FROM customers WHERE company_name = 'Zed Co'"),
              "400 Oak Ave|Springfield, Illinois 62701|-|1|z@x.test");
    EXPECT_EQ(scalar("SELECT address_line1 || '|' || COALESCE(address_line2, '-') || '|' || city || '|' || state || '|' || postal_code || '|' || is_1099_eligible FROM vendors WHERE company_name = 'Supply Co'"),
              "12 Main St|-|Springfield|IL|62701|1");
    // A SERV item becomes a service: NAME is its code, DESC its name, and ACCNT is resolved to the
    // id of its income account.
    EXPECT_EQ(scalar("SELECT code || '|' || name || '|' || default_price || '|' || income_account_id FROM services WHERE code = 'Consult'"),
              "Consult|Consulting|95.0|" + scalar("SELECT id FROM accounts WHERE account_number = '4000'"));
    // A PART item becomes a product. Without a DESC its NAME serves as both sku and name, "$4.50"
    // is read as 4.5, and stock tracking stays off.
    EXPECT_EQ(scalar("SELECT sku || '|' || name || '|' || unit_price || '|' || track_inventory FROM products"), "Widget|Widget|4.5|0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE sku = 'Tax'"), "0");
    // Nor a tax rate: rates are made only by the rate's save, which settles
    // the jurisdiction it reports to.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tax_rates"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM customers"), "2");  // Acme:Job 12 is Acme
}

TEST_F(IifImportTest, InvoiceSpreadsItsSalesTaxOverTheTaxedLines) {
    // Terms of 10 days and a single 8 % rate. With just one active rate of that percentage the
    // file's "8%" can be tied to it without doubt; the second half of the test takes that away.
    company.exec("INSERT INTO customers (company_name, payment_terms) VALUES ('Acme', 10);"
                 "INSERT INTO tax_rates (name, rate, is_active) VALUES ('State', 8, 1);");
    // The total is 100 + 50 + 12 = 162. Both revenue lines are marked taxable, and the AUTOSTAX
    // row carries the rate in its PRICE column and the tax as its amount, 8 % of 150.
    const std::string text = std::string(kIifHeaders) +
        iif_block("INVOICE\t3/1/2024\tAccounts Receivable\tAcme\t162\t1001\tSpring",
                  {"INVOICE\t3/1/2024\tSales Revenue\t\t-100\tParts\t\t\t\tY\t\t",
                   "INVOICE\t3/1/2024\tSales Revenue\t\t-50\t\t\t\t\tY\t\t",
                   "INVOICE\t3/1/2024\tSales Tax Payable\t\t-12\t\t\t8%\t\t\tAUTOSTAX"});
    const auto r = run(text, {});
    ASSERT_EQ(r.imported, 1u) << (r.errors.empty() ? "" : r.errors.front());
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
    EXPECT_EQ(r.created[0].label, "Invoice 1001");
    const std::string id = std::to_string(r.created[0].id);
    // March 1 plus 10 days is March 11. The tax row becomes the invoice's tax amount, and the key
    // joins the kind and the file's number.
    EXPECT_EQ(scalar("SELECT total || '|' || tax_amount || '|' || due_date || '|' || external_ref FROM invoices WHERE id = " + id),
              "162.0|12.0|2024-03-11|iif:INVOICE:1001");
    // The tax of 12 is spread by amount: 8 % of 100 is 8 and 8 % of 50 is 4, each with the rate's
    // id. The second line has no memo, so it takes the account's name as its description. The
    // inner SELECT puts the rows in line order before they are joined.
    EXPECT_EQ(scalar("SELECT group_concat(tax_amount || ':' || (tax_rate_id IS NOT NULL) || ':' || description, ',') FROM (SELECT * FROM invoice_line_items WHERE invoice_id = " + id + " ORDER BY line_order)"),
              "8.0:1:Parts,4.0:1:Sales Revenue");

    // A second 8 % rate: no rate is certain, the invoice comes in untaxed and the totals differ.
    company.exec("INSERT INTO tax_rates (name, rate, is_active) VALUES ('County', 8, 1);");
    std::string again = text;
    // Only the number changes. With the old number the block would have the key of the invoice
    // above and be passed over as already imported.
    again.replace(again.find("1001"), 4, "1002");
    const auto r2 = run(again, {});
    ASSERT_EQ(r2.imported, 1u);
    EXPECT_EQ(r2.warnings, (std::vector<std::string>{"Invoice 1002: totals 150.00 here against 162.00 in the file."}));
}

// Without a DUEDATE each invoice is due by its own customer's terms (30 days
// without any), however the customers' invoices interleave in the file.
TEST_F(IifImportTest, InvoicesAreDueByTheirOwnCustomersTerms) {
    company.exec("INSERT INTO customers (company_name, payment_terms) VALUES ('Acme', 10);"
                 "INSERT INTO customers (company_name, payment_terms) VALUES ('Bolt', 45);"
                 "INSERT INTO customers (company_name) VALUES ('Cog');");
    // An empty due_field means the block has no DUEDATE, so due is then worked out from the
    // customer's terms.
    struct DueCase {
        const char* customer;
        const char* number;
        const char* date;
        const char* due_field;
        const char* due;
    };
    // The customers alternate so that the terms of one can't be carried over to the next. 12/25
    // plus 10 days crosses the year end to January 4. 2/20 plus 45 days crosses the leap day: 9
    // days to February 29, 31 more to March 31 and 5 to April 5. Invoice 2005 has a DUEDATE, which
    // wins over Bolt's 45 days.
    const std::vector<DueCase> cases = {
        {"Acme", "2001", "3/1/2024", "", "2024-03-11"},  {"Bolt", "2002", "3/1/2024", "", "2024-04-15"},
        {"Cog", "2003", "3/1/2024", "", "2024-03-31"},   {"Acme", "2004", "12/25/2024", "", "2025-01-04"},
        {"Bolt", "2005", "3/2/2024", "4/1/2024", "2024-04-01"}, {"Bolt", "2006", "2/20/2024", "", "2024-04-05"},
    };
    // Everything goes into one file and one run, because the terms must hold while customers take
    // turns within a run.
    std::string text = kIifHeaders;
    for (const auto& c : cases)
        text += iif_block(std::string("INVOICE\t") + c.date + "\tAccounts Receivable\t" + c.customer + "\t10\t" +
                              c.number + "\t\t" + c.due_field,
                          {std::string("INVOICE\t") + c.date + "\tSales Revenue\t\t-10"});
    const auto r = run(text, {});
    ASSERT_EQ(r.imported, cases.size()) << (r.errors.empty() ? "" : r.errors.front());
    for (const auto& c : cases)
        EXPECT_EQ(scalar(std::string("SELECT due_date FROM invoices WHERE invoice_number = '") + c.number + "'"), c.due)
            << c.customer << " " << c.number;
}

TEST_F(IifImportTest, BlockProblemsInPreviewAndRun) {
    // The parties exist so that a case fails for the reason it is about and not for want of a
    // customer or vendor. Invoice 900 is there for the case of a number already used.
    company.exec("INSERT INTO customers (company_name) VALUES ('Acme');"
                 "INSERT INTO vendors (vendor_number, company_name) VALUES ('V-1', 'Supply Co');"
                 "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date) VALUES ('900', 1, '2024-01-01', '2024-01-31');"
                 "INSERT INTO classes (name) VALUES ('East');");
    struct Case {
        std::string block;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {iif_block("INVOICE\t2024/12/31\tAccounts Receivable\tAcme\t10", {"INVOICE\t\tSales Revenue\t\t-10"}),
         "Its date \"2024/12/31\" can't be read."},
        {iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t1e5", {"INVOICE\t\tSales Revenue\t\t-10"}),
         "Line 3: its amount \"1e5\" can't be read."},
        {iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t10", {"INVOICE\t\tSales Revenue\t\t-10\t\t2x"}),
         "Line 4: its quantity \"2x\" can't be read."},
        {iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t10.006", {"INVOICE\t\tSales Revenue\t\t-10"}),
         "Its lines don't balance (off by 0.01)."},
        {iif_block("INVOICE\t1/2/2024\tAccounts Receivable\t\t10", {"INVOICE\t\tSales Revenue\t\t-10"}),
         "It names no customer."},
        {iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tNobody:Job\t10", {"INVOICE\t\tSales Revenue\t\t-10"}),
         "Customer \"Nobody\" isn't here — tick Create customers, or add them first."},
        {iif_block("BILL\t1/2/2024\tAccounts Payable\tNew Vendor\t-10", {"BILL\t\tRent Expense\t\t10"}),
         "Vendor \"New Vendor\" isn't here — tick Create vendors, or add them first."},
        {iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t10", {"INVOICE\t\tNo Such\t\t-10"}),
         "Account \"No Such\" isn't matched to one here — choose it under Accounts."},
        {iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t1", {"INVOICE\t\tSales Revenue\t\t-1\t\t\t\t\t\tAUTOSTAX"}),
         "It has no lines."},
        {iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t1", {"INVOICE\t\tSales Revenue\t\t0", "INVOICE\t\tSales Tax Payable\t\t-1"}),
         "It charges sales tax on nothing."},
        {iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t10\t900", {"INVOICE\t\tSales Revenue\t\t-10"}),
         "Invoice number 900 is already used here."},
        {iif_block("CREDIT MEMO\t1/2/2024\tAccounts Receivable\tAcme\t0", {"CREDIT MEMO\t\tSales Revenue\t\t0"}),
         "A credit memo for nothing."},
        {iif_block("CREDIT MEMO\t1/2/2024\tAccounts Receivable\tAcme\t-108", {"CREDIT MEMO\t\tSales Revenue\t\t100", "CREDIT MEMO\t\tSales Tax Payable\t\t8"}),
         "Its 8.00 of sales tax can't be credited apart from the rest here. Enter this credit memo by hand."},
        {iif_block("GENERAL JOURNAL\t1/2/2024\tAccounts Receivable\t\t10", {"GENERAL JOURNAL\t\tSales Revenue\t\t-10"}),
         "It posts to Accounts Receivable, which only invoices, bills and their payments may move here. Enter it as one of those."},
        {iif_block("CHECK\t1/2/2024\t\t\t10", {"CHECK\t\tRent Expense\t\t-10"}), "A line names no account."},
    };
    // The cases share one company, which works because a refused block leaves nothing behind for
    // the next case to trip over.
    for (const auto& c : cases) {
        const std::string text = std::string(kIifHeaders) + c.block;
        const auto p = preview(text, {});
        ASSERT_EQ(p.transactions.size(), 1u);
        EXPECT_EQ(p.transactions[0].status, "problem") << c.problem;
        EXPECT_EQ(p.transactions[0].message, c.problem);
        const auto r = run(text, {});
        ASSERT_EQ(r.errors.size(), 1u) << c.problem;
        EXPECT_TRUE(r.errors[0].ends_with("(line 3): " + c.problem)) << r.errors[0];
        EXPECT_EQ(r.imported, 0u);
    }
    // A purchase order's number clash shows in the run only; orders are never balance-checked.
    company.exec("INSERT INTO purchase_orders (po_number, vendor_id, order_date) VALUES ('PO-9', 1, '2024-01-01');");
    const std::string po = std::string(kIifHeaders) +
        iif_block("PURCHORDER\t1/2/2024\tAccounts Payable\tSupply Co\t-999\tPO-9", {"PURCHORDER\t\tRent Expense\t\t10"});
    // The amounts are -999 and 10, yet the order is ready: its header amount isn't held against
    // its lines.
    EXPECT_EQ(preview(po, {}).transactions[0].status, "ready");
    EXPECT_EQ(run(po, {}).errors, (std::vector<std::string>{"PURCHORDER PO-9 (line 3): Purchase order number PO-9 is already used here."}));
}

TEST_F(IifImportTest, BillsCreditsOrdersAndJournalEntries) {
    // Supply Co has terms of 15 days and Plain Co has none, so the two bills of the same date must
    // get different due dates.
    company.exec("INSERT INTO customers (company_name) VALUES ('Acme');"
                 "INSERT INTO vendors (vendor_number, company_name, payment_terms) VALUES ('V-1', 'Supply Co', 15), ('V-2', 'Plain Co', NULL);"
                 "INSERT INTO classes (name) VALUES ('East');");
    // The sign decides what a BILL block becomes: -31 and -5 owe the vendor and are bills, 20 is a
    // vendor credit. The sales order's header says 1 and its line -30, and the purchase order's
    // header says 0, to show that orders go by their lines. The check has a split of 0 that must
    // vanish, and a class written as the path "Region:East".
    const std::string text = std::string(kIifHeaders) +
        iif_block("BILL\t3/1/2024\tAccounts Payable\tSupply Co\t-31\t7731\tStock", {"BILL\t\tRent Expense\t\t31\t\t3\t10"}) +
        iif_block("BILL\t3/1/2024\tAccounts Payable\tPlain Co\t-5", {"BILL\t\tSales Tax Payable\t\t5\t\t\t\t\t\tAUTOSTAX"}) +
        iif_block("BILL\t3/1/2024\tAccounts Payable\tSupply Co\t20", {"BILL\t\tOffice Supplies\t\t-20\t\t-4"}) +
        iif_block("CREDIT MEMO\t3/1/2024\tAccounts Receivable\tAcme\t-40\tCM-77", {"CREDIT MEMO\t\tService Revenue\t\t40"}) +
        iif_block("SALES ORDER\t3/1/2024\tAccounts Receivable\tAcme\t1\tSO-5", {"SALES ORDER\t\tSales Revenue\t\t-30\tBoxes\t-3"}) +
        iif_block("PURCHORDER\t3/1/2024\tAccounts Payable\tSupply Co\t0\t\t\t4/1/2024", {"PURCHORDER\t\t\t\t12"}) +
        iif_block("CHECK\t3/2/2024\tChecking Account\tAcme\t-500\t1042", {"CHECK\t\tOffice Supplies\t\t0", "CHECK\t\tRent Expense\t\t500\t\t\t\t\t\t\tRegion:East"});
    const auto r = run(text, {});
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    ASSERT_EQ(r.imported, 7u);
    std::vector<std::string> labels;
    for (const auto& c : r.created) labels.push_back(c.becomes + ": " + c.label);
    // The bill gets a number from the company, so the test has to look it up; the file's 7731 is
    // kept as the vendor's reference and shown in the label as theirs.
    const std::string bill1 = scalar("SELECT bill_number FROM bills WHERE reference_number = '7731'");
    EXPECT_EQ(labels[0], "bill: Bill " + bill1 + " (their 7731)");
    EXPECT_TRUE(labels[1].starts_with("bill: Bill BILL-")) << labels[1];
    EXPECT_TRUE(labels[2].starts_with("vendor_credit: Vendor credit VC-")) << labels[2];
    EXPECT_EQ(labels[3], "customer_credit: Customer credit CM-77");
    EXPECT_EQ(labels[4], "sales_order: Sales order SO-5");
    EXPECT_TRUE(labels[5].starts_with("purchase_order: Purchase order PO-")) << labels[5];
    EXPECT_EQ(labels[6], "journal_entry: Check 1042 — Acme");

    // Terms of 15 days, else 30; AMOUNT 31 at QNTY 3 and PRICE 10 keeps 31 / 3.
    EXPECT_EQ(scalar("SELECT due_date FROM bills WHERE reference_number = '7731'"), "2024-03-16");
    EXPECT_EQ(scalar("SELECT due_date FROM bills WHERE vendor_id = 2"), "2024-03-31");
    // The price 31 / 3 doesn't end in decimal form, so the test multiplies it back by 3 and rounds
    // to six places before comparing. The line total stays exactly 31.
    EXPECT_EQ(scalar("SELECT quantity || '|' || round(unit_price * 3, 6) || '|' || line_total FROM bill_line_items WHERE bill_id = (SELECT id FROM bills WHERE reference_number = '7731')"),
              "3.0|31.0|31.0");
    EXPECT_EQ(scalar("SELECT amount FROM vendor_credits"), "20.0");
    EXPECT_EQ(scalar("SELECT amount FROM customer_credits WHERE credit_number = 'CM-77'"), "40.0");
    // The file writes a sale as -30 with quantity -3. Both signs are turned, giving 3 at 10.
    EXPECT_EQ(scalar("SELECT quantity || '|' || unit_price FROM sales_order_line_items"), "3.0|10.0");
    // The DUEDATE column of a purchase order becomes its expected date, and the total of 12 comes
    // from the line although the header says 0.
    EXPECT_EQ(scalar("SELECT expected_date || '|' || total FROM purchase_orders"), "2024-04-01|12.0");
    const std::string je = std::to_string(r.created[6].id);
    EXPECT_EQ(scalar("SELECT (entry_number LIKE 'JE-%') || '|' || description || '|' || source_type FROM journal_entries WHERE id = " + je),
              "1|Check 1042 — Acme (from IIF)|iif_import");
    // Each line is shown as order:debit:credit:class. The TRNS row of -500 is the credit at order
    // 1. The zero split at order 2 is left out and the numbers don't close up, so the rent line
    // keeps order 3. Its class path matched East by the last part.
    EXPECT_EQ(scalar("SELECT group_concat(line_order || ':' || debit_amount || ':' || credit_amount || ':' || COALESCE(class_id, '-'), ',') FROM (SELECT * FROM journal_entry_lines WHERE journal_entry_id = " + je + " ORDER BY line_order)"),
              "1:0.0:500.0:-,3:500.0:0.0:1");

    // The same file again adds nothing.
    const auto again = run(text, {});
    // Four of the seven blocks have no DOCNUM, among them the bill of Plain Co and the purchase
    // order, so being recognised again can't depend on a number in the file.
    EXPECT_EQ(again.imported, 0u);
    EXPECT_EQ(again.already_imported, 7u);
    EXPECT_TRUE(again.errors.empty());
}

// Every kind takes its import key in its INSERT; a row reads as its insert,
// its later updates and a stamp of the key after them would have left it
// (the row-version trigger counting one per update), and updated_at is the
// posting link's, untouched by the key.
TEST_F(IifImportTest, EachRecordCarriesItsKeyAtTheRowVersionItsUpdatesGave) {
    company.exec("INSERT INTO customers (company_name) VALUES ('Acme');"
                 "INSERT INTO vendors (company_name) VALUES ('Supply Co');");
    // The three invoices differ in one thing each. 801 has no DUEDATE and falls due 30 days later,
    // so it is overdue; 802 is due in 2098, so it isn't; 803 is for nothing, so it has no entry to
    // link.
    const std::string text = std::string(kIifHeaders) +
        iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t10\t801", {"INVOICE\t\tSales Revenue\t\t-10"}) +
        iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t10\t802\t\t12/31/2098", {"INVOICE\t\tSales Revenue\t\t-10"}) +
        iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t0\t803\t\t12/31/2098", {"INVOICE\t\tSales Revenue\t\t0"}) +
        iif_block("BILL\t3/1/2024\tAccounts Payable\tSupply Co\t-31\t7731", {"BILL\t\tRent Expense\t\t31"}) +
        iif_block("CHECK\t3/2/2024\tChecking Account\t\t-50\t1042", {"CHECK\t\tRent Expense\t\t50"}) +
        iif_block("CREDIT MEMO\t3/1/2024\tAccounts Receivable\tAcme\t-40\tCM-77", {"CREDIT MEMO\t\tSales Revenue\t\t40"}) +
        iif_block("SALES ORDER\t3/1/2024\tAccounts Receivable\tAcme\t30\tSO-5", {"SALES ORDER\t\tSales Revenue\t\t-30\tBoxes\t3"}) +
        iif_block("PURCHORDER\t3/1/2024\tAccounts Payable\tSupply Co\t-12\tP-9", {"PURCHORDER\t\tRent Expense\t\t12"}) +
        iif_block("BILL\t3/1/2024\tAccounts Payable\tSupply Co\t20\tVC-3", {"BILL\t\tRent Expense\t\t-20\t\t-4"});
    const auto r = run(text, {});
    ASSERT_TRUE(r.errors.empty()) << r.errors.front();
    struct Case {
        const char* table;
        std::string row;  // external_ref|row_version|journal_entry_id set|updated_at set
    };
    // The version starts at 1 and each later update adds one. Invoice 801 therefore reads 1 for
    // the insert, 2 for the overdue mark and 3 for the entry link, while the key adds nothing. The
    // order of the cases is the order of the blocks in the text, since created is matched to them
    // by index.
    const Case cases[] = {
        {"invoices", "iif:INVOICE:801|3|1|1"},          // insert, overdue mark, entry link, key
        {"invoices", "iif:INVOICE:802|2|1|1"},          // insert, entry link, key
        {"invoices", "iif:INVOICE:803|1|0|1"},          // insert, key: an invoice of nothing posts nothing
        {"bills", "iif:BILL:7731|2|1|1"},               // insert, entry link, key
        {"journal_entries", "iif:CHECK:1042|1|0|1"},    // insert, key
        {"customer_credits", "iif:CREDIT MEMO:CM-77|1|1|1"},  // insert with its entry, key
        {"sales_orders", "iif:SALES ORDER:SO-5|1|0|1"},       // insert, key
        {"purchase_orders", "iif:PURCHORDER:P-9|1|0|1"},      // insert, key
        {"vendor_credits", "iif:BILL:VC-3|1|1|1"},            // insert with its entry, key
    };
    // Asserted before the loop, which reads created[i] for each case.
    ASSERT_EQ(r.created.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string table = cases[i].table;
        // For these three tables the query asks for the constant NULL, so the third field is
        // always 0. For the other tables it says whether an entry is linked.
        const std::string link =
            table == "journal_entries" || table == "sales_orders" || table == "purchase_orders" ? "NULL"
                                                                                                : "journal_entry_id";
        // The brackets around the IS NOT NULL tests are needed: in SQLite || binds tighter, so
        // without them the test would apply to the whole text joined so far.
        EXPECT_EQ(scalar(std::string("SELECT external_ref || '|' || row_version || '|' || (") + link +
                         " IS NOT NULL) || '|' || (updated_at IS NOT NULL) FROM " + cases[i].table +
                         " WHERE id = " + std::to_string(r.created[i].id)),
                  cases[i].row)
            << i;
    }
}

// A key given to the insert leaves the row as the insert without it and a
// stamp of the key after it leave theirs, column by column: each kind saved
// twice from the same record, once with its key and once with none and then
// "UPDATE ... SET external_ref", its number, key and entry apart.
TEST_F(IifImportTest, AKeyInTheInsertLeavesTheRowAsAStampAfterItDid) {
    company.exec("INSERT INTO customers (company_name) VALUES ('Acme');"
                 "INSERT INTO vendors (company_name) VALUES ('Supply Co');");
    // Both ids are looked up once and captured by the save functions below. iif_test_id gives 0 on
    // failure, hence the two assertions that follow.
    const std::int64_t expense = iif_test_id(company, "SELECT id FROM accounts WHERE account_number = '6000'");
    const std::int64_t income = iif_test_id(company, "SELECT id FROM accounts WHERE account_number = '4000'");
    ASSERT_GT(expense, 0);
    ASSERT_GT(income, 0);
    using Save = std::function<Result<std::int64_t>(const std::string& number, std::optional<std::string_view> key)>;
    // The column holding the document's number has a different name from table to table, and the
    // comparison must know it, because the number is bound to differ between the two rows.
    struct Case {
        const char* table;
        const char* number_column;
        Save save;
    };
    db::Database& db = company.db();
    const Case cases[] = {
        {"sales_orders", "order_number",
         [&](const std::string& n, std::optional<std::string_view> key) -> Result<std::int64_t> {
             // Each save function builds its record from scratch on every call, so the keyed and
             // the plain row start from equal data and nothing the first save changed can reach
             // the second.
             models::SalesOrder so;
             so.order_number = n;
             so.customer_id = 1;
             so.order_date = "2024-03-01";
             so.notes = "Boxes";
             models::SalesOrderLineItem li;
             li.description = "Box";
             li.quantity = 3;
             li.unit_price = 10;
             so.line_items.push_back(li);
             auto saved = sales::insert_sales_order(db, so, sales::LineTaxes::AsCharged, key);
             if (!saved) return fail(saved.error());
             return saved->id.value_or(0);
         }},
        {"purchase_orders", "po_number",
         [&](const std::string& n, std::optional<std::string_view> key) {
             models::PurchaseOrder po;
             po.po_number = n;
             po.vendor_id = 1;
             po.order_date = "2024-03-01";
             po.expected_date = "2024-04-01";
             // The subtotal and total are set on the order here and agree with its single line of
             // 12.
             po.subtotal = po.total = 12;
             models::PurchaseOrderLineItem li;
             li.description = "Paper";
             li.quantity = 1;
             li.unit_price = li.line_total = 12;
             po.line_items.push_back(li);
             return purchases::insert_purchase_order(db, po, key);
         }},
        {"customer_credits", "credit_number",
         [&](const std::string& n, std::optional<std::string_view> key) {
             models::CustomerCredit c;
             c.credit_number = n;
             c.customer_id = 1;
             c.credit_date = "2024-03-01";
             c.amount = 40;
             c.income_account_id = income;
             return sales::issue_customer_credit_tx(db, c, key);
         }},
        {"vendor_credits", "credit_number",
         [&](const std::string& n, std::optional<std::string_view> key) {
             models::VendorCredit vc;
             vc.credit_number = n;
             vc.vendor_id = 1;
             vc.credit_date = "2024-03-01";
             // The line is filled by position, so a change in the order of VendorCreditLine's
             // members would alter what these values mean.
             vc.lines.push_back({std::nullopt, std::nullopt, "Returned", 4, 5, expense, 0});
             return purchases::issue_vendor_credit_tx(db, vc, key);
         }},
    };
    for (const auto& c : cases) {
        const std::string table = c.table;
        // The same record is saved twice under two numbers, first with its key in the insert, then
        // without one. The stamp that follows gives the second row the key by the other way.
        auto keyed = c.save("N-1", "k-1");
        auto plain = c.save("N-2", std::nullopt);
        ASSERT_TRUE(keyed && plain) << table;
        company.exec("UPDATE " + table + " SET external_ref = 'k-2' WHERE id = " + std::to_string(*plain));
        // Each column of a row as text ("NULL" for none), by name.
        const auto row = [&](std::int64_t id) {
            // SELECT * takes in whatever columns the table has, so a column added later is
            // compared without a change here. The lock is held only while one row is read.
            std::vector<std::pair<std::string, std::string>> out;
            auto g = db::lock_connection(db);
            auto st = g->prepare("SELECT * FROM " + table + " WHERE id = ?1");
            EXPECT_TRUE(st);
            if (!st) return out;
            st->bind(1, id);
            // A step that fails and a step that finds no row both count as false here.
            EXPECT_TRUE(st->step().value_or(false));
            for (int i = 0; i < st->column_count(); ++i)
                out.emplace_back(std::string(st->column_name(i)), st->is_null(i) ? std::string("NULL") : st->get_text(i));
            return out;
        };
        const auto a = row(*keyed), b = row(*plain);
        ASSERT_EQ(a.size(), b.size()) << table;
        ASSERT_FALSE(a.empty()) << table;
        // Both rows come from the same SELECT, so index i is the same column in each. What isn't
        // named in a branch below, row_version included, must be equal; so the stamp may not count
        // as a new version of the row.
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::string& col = a[i].first;
            if (col == "id") continue;
            if (col == c.number_column) {
                // Comparing both numbers in one text also shows that the rows weren't swapped.
                EXPECT_EQ(a[i].second + "|" + b[i].second, "N-1|N-2") << table;
            } else if (col == "external_ref") {
                EXPECT_EQ(a[i].second + "|" + b[i].second, "k-1|k-2") << table;
            } else if (col == "journal_entry_id" || col == "created_at" || col == "updated_at") {
                // Each its own entry; the clock may pass a second between the two.
                EXPECT_EQ(a[i].second == "NULL", b[i].second == "NULL") << table << "." << col;
            } else {
                EXPECT_EQ(a[i].second, b[i].second) << table << "." << col;
            }
        }
    }
}

// A run reads its own file whatever was previewed before it: the preview's
// reading serves only a run of that very text, and only once.
TEST_F(IifImportTest, ARunAfterAPreviewReadsTheFileItIsGiven) {
    // The check and the deposit each hold one block of different kind, number and amount, so a run
    // that used the wrong reading would show it in the label of the record it makes.
    const std::string check = std::string(kIifHeaders) +
                              iif_block("CHECK\t3/2/2024\tChecking Account\t\t-50\t1042", {"CHECK\t\tRent Expense\t\t50"});
    const std::string deposit = std::string(kIifHeaders) +
                                iif_block("DEPOSIT\t3/3/2024\tChecking Account\t\t70\t77", {"DEPOSIT\t\tOther Income\t\t-70"});
    struct Case {
        const char* name;
        std::string previewed, run;
        std::string created;  // the one record the run makes
    };
    // The order matters, since all three work on the same company. The first previews the check
    // but runs the deposit. The second can then still import the check, which proves that the
    // earlier preview wrote nothing. The third finds the check already there.
    const Case cases[] = {
        {"another file previewed", check, deposit, "journal_entry: Deposit 77"},
        {"the same file previewed", check, check, "journal_entry: Check 1042"},
        {"the same file again: nothing twice", check, check, ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(preview(c.previewed, {}).transactions.size(), 1u) << c.name;
        const auto r = run(c.run, {});
        EXPECT_TRUE(r.errors.empty()) << c.name;
        if (c.created.empty()) {
            EXPECT_EQ(r.imported, 0u) << c.name;
            EXPECT_EQ(r.already_imported, 1u) << c.name;
            continue;
        }
        ASSERT_EQ(r.created.size(), 1u) << c.name;
        // Only the start is compared, because the label may go on after the number.
        EXPECT_TRUE((r.created[0].becomes + ": " + r.created[0].label).starts_with(c.created))
            << c.name << ": " << r.created[0].label;
    }
    // One deposit and one check in all: three previews and three runs left exactly two entries.
    EXPECT_EQ(iif_test_id(company, "SELECT COUNT(*) FROM journal_entries WHERE external_ref LIKE 'iif:%'"), 2);
}

TEST_F(IifImportTest, RunKeepsGoodBlocksAndLeavesNothingOfFailedOnes) {
    const std::string text = std::string("!ACCNT\tNAME\tACCNTTYPE\n") + "ACCNT\tConsulting Income\tINC\n" + kIifHeaders +
        iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tAcme\t10\t1", {"INVOICE\t\tConsulting Income\t\t-10\t\t\t\tGizmo"}) +
        iif_block("INVOICE\t1/2/2024\tAccounts Receivable\tNew Co\t10.006\t2", {"INVOICE\t\tNew Income\t\t-10"}) +
        iif_block("BILL\t1/1/2024\tAccounts Payable\tFresh Vendor\t-10", {"BILL\t\tRent Expense\t\t10\t\t\t\tBolt"}) +
        iif_block("CHECK\t1/1/2024\tChecking Account\t\t-7", {"CHECK\t\tRent Expense\t\t7"}) +
        iif_block("CHECK\t1/1/2024\tChecking Account\t\t-7", {"CHECK\t\tRent Expense\t\t7"}) +
        iif_block("PAYMENT\t1/3/2024\tChecking Account\tAcme\t7", {"PAYMENT\t\tAccounts Receivable\t\t-7"});
    // Closing the period through January 1 catches the bill and both checks, which are dated that
    // day, and leaves the invoices of January 2 open.
    company.exec("INSERT INTO customers (company_name) VALUES ('Acme');"
                 "UPDATE company_settings SET period_closed_through = '2024-01-01' WHERE id = 1;");
    // The preview with every create option on writes nothing.
    const std::string before = scalar("SELECT total_changes()");
    const auto p = preview(text, all_on());
    EXPECT_EQ(scalar("SELECT total_changes()"), before);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM accounts WHERE name = 'Consulting Income'"), "0");
    ASSERT_EQ(p.transactions.size(), 6u);
    std::vector<std::string> statuses;
    for (const auto& t : p.transactions) statuses.push_back(t.status);
    // The blocks in the closed period still show as ready, because their refusal comes only when
    // the run posts them. The payment is a kind the import skips.
    EXPECT_EQ(statuses, (std::vector<std::string>{"ready", "problem", "ready", "ready", "ready", "skipped"}));
    // Each account is shown as name:matched_by:uses. "create" marks one the run would make. Rent
    // Expense counts the bill and both checks, and Checking Account only the two checks: the
    // skipped payment adds no use.
    std::vector<std::string> accounts;
    for (const auto& a : p.accounts)
        accounts.push_back(a.name + ":" + a.matched_by.value_or("-") + ":" + std::to_string(a.uses));
    // New Income comes from the unbalanced invoice, which its lines never reach.
    EXPECT_EQ(accounts, (std::vector<std::string>{"Checking Account:name:2", "Consulting Income:create:1",
                                                  "New Income:-:1", "Rent Expense:name:3"}));

    // The bill's vendor and item are made, then its posting is refused: neither stays.
    const auto r = run(text, all_on());
    EXPECT_EQ(r.imported, 1u);
    EXPECT_EQ(r.skipped, 1u);
    // Blocks without a number are named by their place in the file, so the bill is #3 and the
    // checks are #4 and #5. Counting takes in every block, those with a number too.
    ASSERT_EQ(r.errors.size(), 4u);
    EXPECT_EQ(r.errors[0], "INVOICE 2 (line 8): Its lines don't balance (off by 0.01).");
    EXPECT_TRUE(r.errors[1].starts_with("BILL #3 (line 11): ")) << r.errors[1];
    EXPECT_TRUE(r.errors[2].starts_with("CHECK #4 (line 14): ")) << r.errors[2];
    EXPECT_TRUE(r.errors[3].starts_with("CHECK #5 (line 17): ")) << r.errors[3];
    EXPECT_EQ(r.accounts_created, 1u);  // Consulting Income, from the lists
    EXPECT_EQ(r.vendors_created, 0u);
    EXPECT_EQ(r.items_created, 1u);     // Gizmo
    // The counts in the result could be right while rows were left behind, so the tables are asked
    // as well.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM vendors WHERE company_name = 'Fresh Vendor'"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM products WHERE sku = 'Bolt'"), "0");

    // With the period open again the refused blocks get a second chance. This works only if their
    // failure left no key behind that would mark them as imported.
    company.exec("UPDATE company_settings SET period_closed_through = NULL WHERE id = 1;");
    const auto again = run(text, all_on());
    EXPECT_EQ(again.imported, 3u);  // the bill and the two identical checks (keys :1 and :2)
    EXPECT_EQ(again.already_imported, 1u);
    EXPECT_EQ(again.errors, (std::vector<std::string>{"INVOICE 2 (line 8): Its lines don't balance (off by 0.01)."}));
    EXPECT_EQ(again.vendors_created, 1u);
    EXPECT_EQ(again.items_created, 1u);
    EXPECT_EQ(again.accounts_created, 0u);
    const auto third = run(text, all_on());
    // Now four blocks are on file: the invoice, the bill and the two checks. The unbalanced
    // invoice is still refused, and nothing is created again for the others.
    EXPECT_EQ(third.already_imported, 4u);
    EXPECT_EQ(third.imported + third.vendors_created + third.items_created, 0u);
}

TEST_F(IifImportTest, AFailingListStepIsReportedAndTheBlocksStillImport) {
    // The trigger makes any insert of a vendor fail, which stands for a database error in the
    // middle of the lists.
    company.exec("CREATE TRIGGER iif_test_no_vendors BEFORE INSERT ON vendors BEGIN SELECT RAISE(ABORT, 'no vendors'); END;");
    const std::string text = std::string("!CUST\tNAME\n!VEND\tNAME\nCUST\tSolo\nVEND\tNew Vendor\n") + kIifHeaders +
        iif_block("CHECK\t1/3/2024\tChecking Account\t\t-7", {"CHECK\t\tRent Expense\t\t7"});
    const auto r = run(text, all_on());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_TRUE(r.errors[0].starts_with("Lists (line 4): Database error: ")) << r.errors[0];
    EXPECT_EQ(r.customers_created, 0u);  // rolled back with the vendor that failed
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM customers WHERE company_name = 'Solo'"), "0");
    // The check needs nothing from the lists, and it comes in although they failed as a whole.
    EXPECT_EQ(r.imported, 1u);
}

// Each list the import leaves out, and each row of an imported list it
// passes over, is named with why, the same in the preview and the run.
TEST_F(IifImportTest, NamesTheListsAndRowsItLeavesOut) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> left_out;
    };
    // Whole lists are named with their number of rows, and two equal BUD rows count as two. Single
    // rows follow the lists: in the mixed file the message for the State Tax row comes last
    // although the row stands first. The HDR row is no list and isn't named. Imported rows such as
    // Petty Cash and Mug go unmentioned.
    const std::vector<Case> cases = {
        {"an employee list", "!HDR\tPROD\nHDR\tX\n!EMP\tNAME\tSSNO\nEMP\tAnn Lee\t1\nEMP\tBo Ray\t2\n",
         {"The employee list (2 EMP rows) is left out: employees are set up under Payroll, with their tax details, "
          "not from an IIF file."}},
        {"a class list", "!CLASS\tNAME\nCLASS\tEast\n",
         {"The class list (1 CLASS row) is left out: classes are added under Classes; a transaction line's class is "
          "matched to one already there."}},
        {"an account of type AR beside one it imports",
         "!ACCNT\tNAME\tACCNTTYPE\nACCNT\tAccounts Receivable\tAR\nACCNT\tPetty Cash\tBANK\nACCNT\tNo Type\t\n",
         {"The ACCNT row \"Accounts Receivable\" (line 2) is left out: the company's own accounts receivable account "
          "is used for it.",
          "The ACCNT row \"No Type\" (line 4) is left out: it has no ACCNTTYPE."}},
        {"budget rows and tax items in a mixed file",
         "!INVITEM\tNAME\tINVITEMTYPE\nINVITEM\tState Tax\tSTAX\nINVITEM\tMug\tINVENTORY\n"
         "!BUD\tACCNT\tAMOUNT\nBUD\tRent Expense\t100\nBUD\tRent Expense\t100\n!WIDGET\tNAME\nWIDGET\tx\n" +
             std::string(kIifHeaders) + iif_block("CHECK\t1/3/2024\tChecking Account\t\t-7", {"CHECK\t\tRent Expense\t\t7"}),
         {"The budget rows (2 BUD rows) are left out: budgets are entered under Budgets, not from an IIF file.",
          "The WIDGET list (1 WIDGET row) is left out: the import doesn't read that list.",
          "The INVITEM row \"State Tax\" (line 2) is left out: sales tax comes from the company's tax rates."}},
        {"nothing left out", "!CUST\tNAME\nCUST\tSolo\n", {}},
    };
    // The preview gets no create options and the run gets all of them, so equal answers also show
    // that what is left out doesn't hang on the options.
    for (const auto& c : cases) {
        EXPECT_EQ(preview(c.text, {}).left_out, c.left_out) << c.name;
        EXPECT_EQ(run(c.text, all_on()).left_out, c.left_out) << c.name;
    }
}

TEST_F(IifImportTest, ListsOnlyAndNotIif) {
    const auto r = run("!CUST\tNAME\nCUST\tSolo\n", all_on());
    EXPECT_EQ(r.customers_created, 1u);
    // The three counts are unsigned, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(r.imported + r.skipped + r.already_imported, 0u);
    const auto lists = preview("!CUST\tNAME\nCUST\tSolo\n", {});
    EXPECT_TRUE(lists.transactions.empty());
    // Nothing in this text begins a transaction header, so an empty transaction list here is
    // normal and isn't a reason to warn.
    EXPECT_FALSE(lists.transaction_header);
    // A transaction header with no block read is no file of lists: the preview and the run say so.
    const std::string headed = "!TRNS\tTRNSTYPE\tNAME\n!CUST\tNAME\nCUST\tSolo\n";
    // The header alone sets the flag, although no block follows it. The one warning tells the user
    // that transactions may have been expected.
    const auto p = preview(headed, {});
    EXPECT_TRUE(p.transaction_header);
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_TRUE(p.warnings[0].starts_with("The file has a transaction header line (!TRNS)")) << p.warnings[0];
    EXPECT_EQ(run(headed, all_on()).warnings, p.warnings);
    // Called directly, since the helper would record the refusal as a failure.
    auto bad = preview_iif_text(company.db(), "a,b\n1,2\n", {});
    ASSERT_FALSE(bad);
    EXPECT_TRUE(format_app_error(bad.error()).starts_with("Validation error: This doesn't look like an IIF file"));
}

// Each kind a run makes is on the books exactly as the same document entered
// by hand and saved (an invoice as sent), and a second run adds nothing.
TEST_F(IifImportTest, EveryKindIsOnTheBooksAsIfEnteredByHand) {
    // Each company gets one customer and one vendor. Both come out with id 1, which is why the
    // records made by hand can set customer_id and vendor_id to 1.
    constexpr const char* kParties =
        "INSERT INTO customers (company_name) VALUES ('Acme');"
        "INSERT INTO vendors (vendor_number, company_name) VALUES ('V-1', 'Supply Co');";
    const auto account = [](test::CompanyDb& c, const char* number) {
        return iif_test_id(c, std::string("SELECT id FROM accounts WHERE account_number = '") + number + "'");
    };
    // Posts an entry of two lines over one amount, first account debited and second credited. The
    // fixed number JE-HAND can't clash, because a company gets at most one such entry.
    const auto entry = [&](test::CompanyDb& c, const char* date, const char* debit, const char* credit, double amount) {
        models::JournalEntry e;
        e.entry_number = "JE-HAND";
        e.entry_date = date;
        e.description = "By hand";
        e.is_posted = true;
        models::JournalEntryLine d, k;
        d.account_id = account(c, debit);
        d.debit_amount = amount;
        d.line_order = 1;
        k.account_id = account(c, credit);
        k.credit_amount = amount;
        k.line_order = 2;
        e.lines = {d, k};
        return ledger::post_new_journal_entry(c.db(), e);
    };
    // by_hand saves the document through the same kind of service a user's own entry would use and
    // returns its id, from which its journal entry can be found.
    struct Case {
        const char* name;
        std::string block;
        std::string becomes;
        std::function<Result<std::int64_t>(test::CompanyDb&)> by_hand;
    };
    // The hand-made twins spell out what the import has to work out. The invoice's due date is 30
    // days after March 1, as Acme has no terms. For the entries the sign of the TRNS amount picks
    // the side: the check's -30 credits Checking Account 1010 and debits rent 6200, while the
    // deposit's 50 debits 1010 and credits 4200.
    const std::vector<Case> cases = {
        {"invoice", iif_block("INVOICE\t3/1/2024\tAccounts Receivable\tAcme\t20\t1\tWork", {"INVOICE\t\tSales Revenue\t\t-20\tWork"}),
         "invoice",
         [](test::CompanyDb& c) -> Result<std::int64_t> {
             models::Invoice inv;
             inv.invoice_number = "1";
             inv.customer_id = 1;
             inv.invoice_date = "2024-03-01";
             inv.due_date = "2024-03-31";
             // Sent, and not a draft, so that the invoice posts and is owed like the imported one.
             inv.status = models::InvoiceStatus::Sent;
             models::InvoiceLineItem line;
             line.description = "Work";
             line.quantity = 1;
             line.unit_price = 20;
             inv.line_items.push_back(line);
             auto saved = sales::save_new_invoice(c.db(), inv);
             if (!saved) return fail(saved.error());
             return saved->id.value_or(0);
         }},
        {"credit memo", iif_block("CREDIT MEMO\t3/2/2024\tAccounts Receivable\tAcme\t-15\tCM-1", {"CREDIT MEMO\t\tService Revenue\t\t15"}),
         "customer_credit",
         [&](test::CompanyDb& c) {
             models::CustomerCredit credit;
             credit.credit_number = "CM-1";
             credit.customer_id = 1;
             credit.credit_date = "2024-03-02";
             credit.amount = 15;
             credit.income_account_id = account(c, "4100");
             return sales::issue_customer_credit_tx(c.db(), credit);
         }},
        {"bill", iif_block("BILL\t3/3/2024\tAccounts Payable\tSupply Co\t-40\t77", {"BILL\t\tOffice Supplies\t\t40\tPaper"}),
         "bill",
         [&](test::CompanyDb& c) {
             models::Bill bill;
             // The number needn't equal the one the import gives its bill: the comparison looks at
             // balances, agings and entry lines, not at document numbers.
             bill.bill_number = "BILL-0001";
             bill.reference_number = "77";
             bill.vendor_id = 1;
             bill.bill_date = "2024-03-03";
             bill.due_date = "2024-04-02";
             // The document is saved with its totals filled in. March 3 plus 30 days gives the due
             // date of April 2.
             bill.subtotal = bill.total = bill.balance_due = 40;
             models::BillLineItem line;
             line.account_id = account(c, "6400");
             line.description = "Paper";
             line.quantity = 1;
             line.unit_price = line.line_total = 40;
             bill.line_items.push_back(line);
             return purchases::save_new_bill(c.db(), bill);
         }},
        {"vendor credit", iif_block("BILL\t3/4/2024\tAccounts Payable\tSupply Co\t12", {"BILL\t\tOffice Supplies\t\t-12\tReturn"}),
         "vendor_credit",
         [&](test::CompanyDb& c) {
             models::VendorCredit credit;
             credit.credit_number = "VC-1";
             credit.vendor_id = 1;
             credit.credit_date = "2024-03-04";
             models::VendorCreditLine line;
             line.account_id = account(c, "6400");
             line.description = "Return";
             line.quantity = 1;
             line.unit_cost = 12;
             credit.lines.push_back(line);
             return purchases::issue_vendor_credit_tx(c.db(), credit);
         }},
        {"check", iif_block("CHECK\t3/5/2024\tChecking Account\tSupply Co\t-30\t1042", {"CHECK\t\tRent Expense\t\t30"}),
         "journal_entry", [&](test::CompanyDb& c) { return entry(c, "2024-03-05", "6200", "1010", 30); }},
        {"deposit", iif_block("DEPOSIT\t3/6/2024\tChecking Account\t\t50", {"DEPOSIT\t\tOther Income\t\t-50"}),
         "journal_entry", [&](test::CompanyDb& c) { return entry(c, "2024-03-06", "1010", "4200", 50); }},
        {"general journal", iif_block("GENERAL JOURNAL\t3/7/2024\tUtilities Expense\t\t25", {"GENERAL JOURNAL\t\tCredit Card\t\t-25"}),
         "journal_entry", [&](test::CompanyDb& c) { return entry(c, "2024-03-07", "6300", "2100", 25); }},
    };
    for (const auto& c : cases) {
        // Two new companies for each case, so the books of one hold only the imported document and
        // those of the other only the typed one.
        test::CompanyDb imported, by_hand;
        imported.exec(kParties);
        by_hand.exec(kParties);
        const std::string text = std::string(kIifHeaders) + c.block;
        auto r = import_iif_text(imported.db(), text, {});
        ASSERT_TRUE(r) << c.name;
        ASSERT_EQ(r->imported, 1u) << c.name << ": " << (r->errors.empty() ? "" : r->errors.front());
        ASSERT_EQ(r->created[0].becomes, c.becomes) << c.name;
        auto typed = c.by_hand(by_hand);
        ASSERT_TRUE(typed) << c.name << ": " << format_app_error(typed.error());

        const std::string books = iif_test_books(imported);
        EXPECT_EQ(books, iif_test_books(by_hand)) << c.name;
        // Two empty books would be equal too. This check and the one on the entry's lines make
        // sure that something was really posted.
        EXPECT_FALSE(books.starts_with("total")) << c.name << ": nothing on the books";
        const std::string lines = iif_test_entry(imported, c.becomes, r->created[0].id);
        EXPECT_FALSE(lines.empty()) << c.name << ": no posted entry";
        // Equal balances could still come from differently split lines, so the posted entries are
        // compared line by line as well.
        EXPECT_EQ(lines, iif_test_entry(by_hand, c.becomes, *typed)) << c.name;

        auto again = import_iif_text(imported.db(), text, {});
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(again->imported, 0u) << c.name;
        EXPECT_EQ(again->already_imported, 1u) << c.name;
        // The second run's counts say that nothing was added; the unchanged books confirm it.
        EXPECT_EQ(iif_test_books(imported), books) << c.name;
    }
    // An invoice is stored as sent (overdue by now), so it shows as owed and not as a draft.
    const std::string text = std::string(kIifHeaders) + cases[0].block;
    // The loop used companies of its own, so the fixture's company is still empty and needs the
    // parties now. The invoice is therefore the only row the query can find.
    company.exec(kParties);
    const auto r = run(text, {});
    ASSERT_EQ(r.imported, 1u);
    EXPECT_EQ(scalar("SELECT status || ' ' || balance_due FROM invoices"), "overdue 20.0");
}

// A file whose lines end in lone carriage returns, as old programs write
// them (also with one LF after the last line), or in any mix of line ends,
// reads as the same file with line feeds.
TEST_F(IifImportTest, AFileWithCarriageReturnLineEndsImportsItsTransactions) {
    const std::string cr = iif_corpus_file("cr_only.iif");
    // Guards the corpus file itself: if a tool had turned its line ends into LF, the test would
    // pass without testing anything.
    ASSERT_EQ(cr.find('\n'), std::string::npos);
    std::string lf = cr;
    // The twin is made from the same bytes, so the line ends are the only difference between the
    // two.
    std::replace(lf.begin(), lf.end(), '\r', '\n');
    // Puts kind, outcome, status and amount of each block in one line, so a block that was lost,
    // merged with its neighbour or misread shows up in the comparison.
    const auto shown = [&](const std::string& text) {
        std::string out;
        for (const auto& t : preview(text, all_on()).transactions)
            out += t.trns_type + " " + t.becomes + " " + t.status + " " + fmt::format("{:.2f}", t.amount) + "; ";
        return out;
    };
    EXPECT_EQ(shown(cr), "INVOICE invoice ready 120.00; BILL bill ready 45.00; CHECK journal_entry ready 30.00; ");
    EXPECT_EQ(shown(cr), shown(lf));
    // CR line ends with one LF after the last line, and CR LF, LF and CR mixed.
    for (const char* name : {"cr_trailing_lf.iif", "mixed_ends.iif"}) {
        // These two files are compared with the LF twin in what the preview shows, and neither may
        // bring a warning about its line ends.
        const std::string text = iif_corpus_file(name);
        EXPECT_EQ(shown(text), shown(lf)) << name;
        EXPECT_TRUE(preview(text, all_on()).warnings.empty()) << name;
    }
    const auto r = run(cr, all_on());
    EXPECT_EQ(r.imported, 3u);
    EXPECT_TRUE(r.errors.empty()) << r.errors.front();
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
    // The sum covers accounts, customers and vendors together, so the lists in the file were split
    // into rows properly too, not only its transactions.
    EXPECT_EQ(r.accounts_created + r.customers_created + r.vendors_created, 3u);
    EXPECT_EQ(scalar("SELECT email FROM customers WHERE company_name = 'Harbor Goods'"), "harbor@example.test");
    EXPECT_EQ(run(cr, all_on()).already_imported, 3u);
    // The file with one LF at its end gives the same keys as the one with none, so its three
    // records are known already. A key therefore doesn't depend on line ends.
    EXPECT_EQ(run(iif_corpus_file("cr_trailing_lf.iif"), all_on()).already_imported, 3u);
}

// One preview names every account the file's lines use, past the first
// unmatched one of a block and in blocks refused before their lines; the
// blocks keep their first problem, and one pass of matching readies them.
TEST_F(IifImportTest, OnePreviewListsEveryUnmatchedAccount) {
    // Both parties are present, so that the blocks are stopped by their accounts and not by an
    // unknown name.
    company.exec("INSERT INTO customers (company_name) VALUES ('Harbor Goods');"
                 "INSERT INTO vendors (vendor_number, company_name) VALUES ('V-1', 'Paper Co');");
    const std::string text = iif_corpus_file("unknown_accounts.iif");
    const auto p = preview(text, {});
    std::vector<std::string> unmatched, problems;
    // An account without an id is one the user still has to choose. The count after the colon is
    // how many lines use it.
    for (const auto& a : p.accounts)
        if (!a.account_id) unmatched.push_back(a.name + ":" + std::to_string(a.uses));
    for (const auto& t : p.transactions) problems.push_back(t.message.value_or(t.status));
    // Seven names from four blocks, though each block reports only its first problem. If matching
    // stopped there, a user would have to preview again and again to learn the rest.
    EXPECT_EQ(unmatched, (std::vector<std::string>{"Consulting Fees:1", "Petty Cash:1", "Postage:1", "Printing:1",
                                                   "Shipping Charged:1", "Travel Billed:1", "Vehicle Costs:1"}));
    EXPECT_EQ(problems, (std::vector<std::string>{
                            "Account \"Consulting Fees\" isn't matched to one here — choose it under Accounts.",
                            "Account \"Postage\" isn't matched to one here — choose it under Accounts.",
                            "Account \"Vehicle Costs\" isn't matched to one here — choose it under Accounts.",
                            "Its lines don't balance (off by 0.50)."}));

    // Stands for the user's choices under Accounts, with every one of the seven names given an
    // account in one go.
    models::IifImportOptions matched;
    const auto id = [&](const char* number) {
        return std::stoll(scalar(std::string("SELECT id FROM accounts WHERE account_number = '") + number + "'"));
    };
    for (const char* name : {"Consulting Fees", "Travel Billed", "Shipping Charged"}) matched.account_map[name] = id("4100");
    for (const char* name : {"Postage", "Printing", "Vehicle Costs"}) matched.account_map[name] = id("6400");
    matched.account_map["Petty Cash"] = id("1000");
    const auto again = preview(text, matched);
    std::vector<std::string> statuses;
    for (const auto& t : again.transactions) statuses.push_back(t.status);
    // The last block stays a problem: a chosen account can't make its lines balance. The other
    // three are ready after this single pass.
    EXPECT_EQ(statuses, (std::vector<std::string>{"ready", "ready", "ready", "problem"}));
    for (const auto& a : again.accounts) EXPECT_TRUE(a.account_id) << a.name;
    // A run reports the same first problems.
    const auto r = run(text, {});
    ASSERT_EQ(r.errors.size(), 4u);
    EXPECT_EQ(r.errors[1], "BILL #2 (line 8): Account \"Postage\" isn't matched to one here — choose it under Accounts.");
}


// A file of 60 blocks (taxed invoices, bills, checks, deposits, credit memos)
// whose 8th block does not balance, whose 21st (an invoice to a customer of
// its own) a trigger refuses, and whose 34th (a bill) a trigger answers by
// rolling back the whole transaction.
std::string iif_test_run_file(std::vector<std::string>* blocks) {
    // The account list goes before each single-block file as well, so a block imported alone finds
    // Consulting Income just as it does in the long file.
    const std::string lists = std::string("!ACCNT\tNAME\tACCNTTYPE\n") + "ACCNT\tConsulting Income\tINC\n";
    std::string text = lists + kIifHeaders;
    for (int b = 0; b < 60; ++b) {
        // Month and day run through 1 to 12 and 1 to 27, so every date exists in every month. For
        // b = 20 this gives 9/21/2024.
        const std::string d = std::to_string(1 + b % 12) + "/" + std::to_string(1 + b % 27) + "/2024";
        // The number ties a block to the triggers of iif_test_run_setup, which look for 5020 and
        // 5032, the blocks with b = 20 and b = 32. Changing the base or the order of the kinds
        // would break that link.
        const std::string doc = std::to_string(5000 + b);
        const std::string customer = b == 20 ? "Only Here" : "Customer " + std::to_string(b % 4);
        std::string block;
        // Must come before the choice by remainder, where 7 would be a bill. 10.5 against -10
        // leaves the block off by 0.50.
        if (b == 7) {
            block = iif_block("INVOICE\t" + d + "\tAccounts Receivable\t" + customer + "\t10.5\t" + doc,
                              {"INVOICE\t\tConsulting Income\t\t-10"});
        } else if (b % 5 == 0 || b % 5 == 1) {
            // 60 + 40 + 8 makes 108, with the tax at 8 % of 100. The first line has a quantity of
            // 2 at 30 and one of three items; the second has only an amount. Three items and four
            // regular customers recur over the blocks, so later blocks must find what earlier ones
            // created.
            block = iif_block("INVOICE\t" + d + "\tAccounts Receivable\t" + customer + "\t108\t" + doc,
                              {"INVOICE\t\tConsulting Income\t\t-60\t\t2\t30\tGizmo " + std::to_string(b % 3) + "\tY",
                               "INVOICE\t\tConsulting Income\t\t-40\t\t\t\t\tY",
                               "INVOICE\t\tSales Tax Payable\t\t-8\t\t\t8%\t\t\tAUTOSTAX"});
        } else if (b % 5 == 2) {
            block = iif_block("BILL\t" + d + "\tAccounts Payable\tVendor " + std::to_string(b % 3) + "\t-75.25\t" + doc,
                              {"BILL\t\tRent Expense\t\t75.25\tRent"});
        } else if (b % 5 == 3) {
            // Numbers with remainder 3 take turns: odd ones are checks with -40 on the bank line,
            // even ones deposits with 40. Their splits leave the type and the date empty.
            block = iif_block(std::string(b % 2 ? "CHECK" : "DEPOSIT") + "\t" + d + "\tChecking Account\t\t" +
                                  (b % 2 ? "-40" : "40") + "\t" + doc,
                              {std::string("\t\t") + (b % 2 ? "Rent Expense\t\t40" : "Other Income\t\t-40")});
        } else {
            block = iif_block("CREDIT MEMO\t" + d + "\tAccounts Receivable\t" + customer + "\t-25\t" + doc,
                              {"CREDIT MEMO\t\tConsulting Income\t\t25"});
        }
        // With a list given, each block is also stored as a complete file of its own, lists and
        // headers included. A null pointer asks for the long text only.
        if (blocks) blocks->push_back(lists + kIifHeaders + block);
        text += block;
    }
    return text;
}

void iif_test_run_setup(test::CompanyDb& c) {
    // The two refusals differ in kind. RAISE(ABORT) undoes the statement and leaves the
    // transaction open, while RAISE(ROLLBACK) ends the whole transaction, along with any earlier
    // blocks written in it. A run has to come out right after both.
    c.exec("INSERT INTO tax_rates (name, rate, is_active) VALUES ('State', 8, 1);"
           "CREATE TRIGGER iif_test_refused BEFORE INSERT ON invoices WHEN NEW.invoice_number = '5020' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
           "CREATE TRIGGER iif_test_gone BEFORE INSERT ON bills WHEN NEW.reference_number = '5032' "
           "BEGIN SELECT RAISE(ROLLBACK, 'gone'); END;");
}

// "{label}: {message}" without the file line, which differs between files.
std::vector<std::string> iif_test_errors_without_lines(const std::vector<std::string>& errors) {
    std::vector<std::string> out;
    for (const auto& e : errors) {
        const std::size_t open = e.find(" (line "), close = e.find("): ");
        out.push_back(open != std::string::npos && close != std::string::npos ? e.substr(0, open) + e.substr(close + 1)
                                                                              : e);
    }
    return out;
}

TEST_F(IifImportTest, ARunsBooksEqualTheBlocksImportedOneFileAtATime) {
    std::vector<std::string> one_by_one;
    const std::string text = iif_test_run_file(&one_by_one);
    iif_test_run_setup(company);
    // Previewed first, as the import view does: the run takes the preview's
    // reading and passes over the text checks of the blocks it found ready.
    const auto looked = preview(text, all_on());
    EXPECT_EQ(std::count_if(looked.transactions.begin(), looked.transactions.end(),
                            [](const auto& t) { return t.status == "ready"; }),
              59);  // and the two refused only when written
    const auto r = run(text, all_on());

    // The reference: each block alone in a file of its own, so in a run and a
    // transaction of its own.
    test::CompanyDb reference;
    // The reference needs the same tax rate and the same triggers, or its blocks would meet other
    // conditions than those of the long run.
    iif_test_run_setup(reference);
    models::IifImportResult sum;
    // The errors are added in block order, the order in which the long run reports them, so the
    // two lists can be compared as they stand.
    for (const auto& file : one_by_one) {
        auto one = import_iif_text(reference.db(), file, all_on());
        ASSERT_TRUE(one) << format_app_error(one.error());
        sum.imported += one->imported;
        sum.errors.insert(sum.errors.end(), one->errors.begin(), one->errors.end());
        sum.customers_created += one->customers_created;
        sum.vendors_created += one->vendors_created;
        sum.items_created += one->items_created;
    }
    // 60 blocks less the unbalanced one and the two refused by triggers. The figure is also
    // checked against the sum, so both ways must have failed on the same number.
    EXPECT_EQ(r.imported, 57u);
    EXPECT_EQ(r.imported, sum.imported);
    EXPECT_EQ(r.customers_created, sum.customers_created);
    EXPECT_EQ(r.vendors_created, sum.vendors_created);
    EXPECT_EQ(r.items_created, sum.items_created);
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_TRUE(r.errors[0].starts_with("INVOICE 5007 (line ")) << r.errors[0];
    EXPECT_TRUE(r.errors[0].ends_with("): Its lines don't balance (off by 0.50).")) << r.errors[0];
    EXPECT_TRUE(r.errors[1].starts_with("INVOICE 5020 (line ")) << r.errors[1];
    EXPECT_TRUE(r.errors[2].starts_with("BILL 5032 (line ")) << r.errors[2];
    // In a file of one block the TRNS row is always at the same line, while in the long file it
    // moves down, so the line numbers are taken out before comparing.
    EXPECT_EQ(iif_test_errors_without_lines(r.errors), iif_test_errors_without_lines(sum.errors));
    // The block whose trigger rolls back the transaction is the hard one here: if earlier blocks
    // were lost with it, the balances would differ from the reference.
    EXPECT_EQ(iif_test_books(company), iif_test_books(reference));
    // (The invoice list's indexes of one due day are made again by the
    // refresh after a run, off its path.)
    test::make_due_day_indexes(company.db());
    test::make_due_day_indexes(reference.db());
    // Counts and sums find a lost or doubled document. The bill numbers joined in id order also
    // show that the refused bill used up no number. The index and trigger texts show that the run
    // leaves the schema as the single imports do.
    for (const char* sql : {"SELECT COUNT(*) || '/' || SUM(total) FROM invoices",
                            "SELECT COUNT(*) || '/' || SUM(total) FROM bills",
                            "SELECT COUNT(*) || '/' || SUM(amount) FROM customer_credits",
                            "SELECT COUNT(*) FROM journal_entries", "SELECT COUNT(*) FROM journal_entry_lines",
                            "SELECT COUNT(*) FROM sales_tax_collected", "SELECT COUNT(*) FROM customers",
                            "SELECT group_concat(bill_number, ',') FROM (SELECT bill_number FROM bills ORDER BY id)",
                            // The run held its list indexes back and built them again as they were.
                            "SELECT group_concat(name || ': ' || sql, '; ') FROM (SELECT name, sql FROM sqlite_master "
                            "WHERE type = 'index' AND name LIKE 'qv_perf_%' ORDER BY name)",
                            // And the tables' own indexes, in the schema's text.
                            "SELECT group_concat(name || ': ' || COALESCE(sql, ''), '; ') FROM (SELECT name, sql FROM "
                            "sqlite_master WHERE type = 'index' AND name NOT LIKE 'qv_perf_%' ORDER BY name)",
                            // And every trigger, in its text.
                            "SELECT group_concat(name || ': ' || sql, '; ') FROM (SELECT name, sql FROM sqlite_master "
                            "WHERE type = 'trigger' ORDER BY name)"}) {
        // Both locks are taken anew for each query and released at the end of the pass; they
        // belong to two different databases.
        auto g1 = db::lock_connection(company.db());
        auto a = g1->query_row(sql, [](db::Stmt& st) { return st.get_text(0); });
        auto g2 = db::lock_connection(reference.db());
        auto b = g2->query_row(sql, [](db::Stmt& st) { return st.get_text(0); });
        ASSERT_TRUE(a && b) << sql;
        EXPECT_EQ(*a, *b) << sql;
    }
    // The failed blocks left nothing: not their documents, not the customer
    // only the refused invoice named.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM invoices WHERE invoice_number IN ('5007', '5020')"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM bills WHERE reference_number = '5032'"), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM customers WHERE company_name = 'Only Here'"), "0");
    // A second run adds nothing and tries the failed blocks again.
    const auto again = run(text, all_on());
    // The triggers are still in place, so the same three blocks fail again while the 57 others are
    // known by their keys.
    EXPECT_EQ(again.already_imported, 57u);
    EXPECT_EQ(again.imported, 0u);
    EXPECT_EQ(again.errors.size(), 3u);
}

}  // namespace
}  // namespace qv::imports

namespace qv::imports {
namespace {

// Two journal entries as a tab file, then the same as other programs write
// them with commas: unquoted, with blank rows and blank header columns and
// "ENDTRNS,,,,,,", and quoted with a comma inside a memo.
struct IifSeparatorCase {
    const char* name;
    std::string text;
};

// The four texts hold the same two entries, J-1 over 25.00 and J-2 over 40.10. The tab version
// comes first because the test takes its books as the measure for the others.
std::vector<IifSeparatorCase> iif_separator_cases() {
    const std::string tab =
        "!TRNS\tTRNSID\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\n"
        "!SPL\tSPLID\tTRNSTYPE\tDATE\tACCNT\tNAME\tAMOUNT\tDOCNUM\tMEMO\n!ENDTRNS\n"
        "TRNS\t\tGENERAL JOURNAL\t7/1/2024\tUtilities Expense\t\t25.00\tJ-1\tPower\n"
        "SPL\t\tGENERAL JOURNAL\t7/1/2024\tChecking Account\t\t-25.00\tJ-1\tPower\nENDTRNS\n"
        "TRNS\t\tGENERAL JOURNAL\t7/2/2024\tUtilities Expense\t\t40.10\tJ-2\tPaper and ink\n"
        "SPL\t\tGENERAL JOURNAL\t7/2/2024\tChecking Account\t\t-40.10\tJ-2\tPaper and ink\nENDTRNS\n";
    std::string commas = tab;
    // A plain swap is enough, as no field of the tab text has a comma in it; such a field would
    // need quotes.
    std::replace(commas.begin(), commas.end(), '\t', ',');
    // The empty header columns have no name and must not be taken for data. The rows of commas
    // alone and the empty line stand between the blocks, and ENDTRNS carries fewer commas than the
    // header has columns.
    std::string blanks =
        "!TRNS,TRNSID,TRNSTYPE,DATE,ACCNT,NAME,AMOUNT,DOCNUM,MEMO,,,\n"
        "!SPL,SPLID,TRNSTYPE,DATE,ACCNT,NAME,AMOUNT,DOCNUM,MEMO,,,\n!ENDTRNS,,,,,,,,,,,\n,,,,,,,,\n"
        "TRNS,,GENERAL JOURNAL,7/1/2024,Utilities Expense,,25.00,J-1,Power,,,\n"
        "SPL,,GENERAL JOURNAL,7/1/2024,Checking Account,,-25.00,J-1,Power,,,\nENDTRNS,,,,,,\n,,,,,,,,\n\n"
        "TRNS,,GENERAL JOURNAL,7/2/2024,Utilities Expense,,40.10,J-2,Paper and ink,,,\n"
        "SPL,,GENERAL JOURNAL,7/2/2024,Checking Account,,-40.10,J-2,Paper and ink,,,\nENDTRNS,,,,,,\n";
    // Every field is in quotes, the row tags and the empty fields too, so a tag must be recognised
    // after its quotes are taken off.
    std::string quoted =
        "\"!TRNS\",\"TRNSID\",\"TRNSTYPE\",\"DATE\",\"ACCNT\",\"NAME\",\"AMOUNT\",\"DOCNUM\",\"MEMO\"\n"
        "\"!SPL\",\"SPLID\",\"TRNSTYPE\",\"DATE\",\"ACCNT\",\"NAME\",\"AMOUNT\",\"DOCNUM\",\"MEMO\"\n\"!ENDTRNS\"\n"
        "\"TRNS\",\"\",\"GENERAL JOURNAL\",\"7/1/2024\",\"Utilities Expense\",\"\",\"25.00\",\"J-1\",\"Power\"\n"
        "\"SPL\",\"\",\"GENERAL JOURNAL\",\"7/1/2024\",\"Checking Account\",\"\",\"-25.00\",\"J-1\",\"Power\"\n\"ENDTRNS\"\n"
        "\"TRNS\",\"\",\"GENERAL JOURNAL\",\"7/2/2024\",\"Utilities Expense\",\"\",\"40.10\",\"J-2\",\"Paper and ink\"\n"
        "\"SPL\",\"\",\"GENERAL JOURNAL\",\"7/2/2024\",\"Checking Account\",\"\",\"-40.10\",\"J-2\",\"Paper and ink\"\n"
        "\"ENDTRNS\"\n";
    return {{"tabs", tab}, {"commas without quotes", commas}, {"commas with blank rows and columns", blanks},
            {"commas with quotes", quoted}};
}


// A comma-separated file is read as its header lines say, like a tab file:
// the same blocks, the same books, nothing left out, and a second run adds
// nothing.
TEST_F(IifImportTest, CommaSeparatedFilesImportAsTheirTabTwin) {
    std::string tab_books;
    for (const auto& c : iif_separator_cases()) {
        // A new company for each text, because the four hold the same entries and a shared one
        // would take the later ones as already imported.
        test::CompanyDb books;
        const auto p = preview_iif_text(books.db(), c.text, all_on());
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->transactions.size(), 2u) << c.name;
        EXPECT_TRUE(p->warnings.empty()) << c.name << ": " << p->warnings.front();
        EXPECT_TRUE(p->left_out.empty()) << c.name << ": " << p->left_out.front();
        const auto first = import_iif_text(books.db(), c.text, all_on());
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(first->imported, 2u) << c.name;
        EXPECT_TRUE(first->errors.empty()) << c.name << ": " << first->errors.front();
        EXPECT_EQ(first->skipped, 0u) << c.name << ": " << (p->transactions.empty() ? "" : p->transactions[0].status + " " + p->transactions[0].message.value_or(""));
        const auto again = import_iif_text(books.db(), c.text, all_on());
        ASSERT_TRUE(again) << c.name;
        EXPECT_EQ(again->imported, 0u) << c.name;
        EXPECT_EQ(again->already_imported, 2u) << c.name;
        const std::string shown = iif_test_books(books);
        // 25.00 + 40.10 is 65.10 on both sides. The fixed figure matters for the first text, which
        // has nothing else to be compared with.
        EXPECT_NE(shown.find("total 65.10/65.10"), std::string::npos) << c.name << ": " << shown;
        // The first pass stores the books of the tab text; each later pass is held against them.
        if (tab_books.empty()) tab_books = shown;
        EXPECT_EQ(shown, tab_books) << c.name;
    }
}

// Journal blocks naming an unmatched bank account between blocks that
// import, in every order: each refused block is named by its line, every
// other one is on the books, whether the run follows a preview or not.
TEST_F(IifImportTest, RefusedBlocksAmongImportedOnesAreNamedByLine) {
    // The refused function decides by block number which account the TRNS row names. "Petty Cash
    // Box" is in no chart here and creation is off, so such a block must fail, while one on
    // Checking Account balances at -40 and 40 and comes in.
    const auto file = [](const std::function<bool(int)>& refused) {
        std::string text = kIifHeaders;
        for (int b = 0; b < 120; ++b) {
            const std::string d = std::to_string(1 + b % 12) + "/" + std::to_string(1 + b % 28) + "/2024";
            text += iif_block("GENERAL JOURNAL\t" + d + "\t" + (refused(b) ? "Petty Cash Box" : "Checking Account") +
                                  "\t\t-40\tJ" + std::to_string(b),
                              {"GENERAL JOURNAL\t\tRent Expense\t\t40"});
        }
        return text;
    };
    // Each order refuses 60 of the 120 blocks, so the expected counts are the same and only the
    // pattern changes: failures after every success, before all of them, or after all of them.
    const std::vector<std::pair<const char*, std::function<bool(int)>>> orders = {
        {"alternating", [](int b) { return b % 2 == 1; }},
        {"the first half refused", [](int b) { return b < 60; }},
        {"the second half refused", [](int b) { return b >= 60; }},
    };
    for (const auto& [name, refused] : orders) {
        // Run both ways because a run that follows a preview of the same text takes over its
        // reading, and the errors and their lines must not depend on that.
        for (const bool previewed : {false, true}) {
            test::CompanyDb books;
            const std::string text = file(refused);
            if (previewed) {
                ASSERT_TRUE(preview_iif_text(books.db(), text, {})) << name;
            }
            auto r = import_iif_text(books.db(), text, {});
            ASSERT_TRUE(r) << name;
            std::vector<std::string> expected;
            for (int b = 0; b < 120; ++b)
                if (refused(b))
                    expected.push_back("(line " + std::to_string(3 + 3 * b) +
                                       "): Account \"Petty Cash Box\" isn't matched to one here — choose it under Accounts.");
            // Asserted before the loop, which indexes errors by the expected count.
            ASSERT_EQ(r->errors.size(), expected.size()) << name;
            for (std::size_t k = 0; k < expected.size(); ++k)
                EXPECT_TRUE(r->errors[k].ends_with(expected[k])) << name << ": " << r->errors[k];
            EXPECT_EQ(r->imported, 60u) << name << (previewed ? " after a preview" : "");
            auto g = db::lock_connection(books.db());
            auto entries = g->query_row("SELECT COUNT(*) FROM journal_entries", [](db::Stmt& st) { return st.get_int64(0); });
            ASSERT_TRUE(entries);
            // The company starts without entries, so 60 means that the good blocks are all there
            // and the refused ones left none.
            EXPECT_EQ(*entries, 60) << name;
        }
    }
}

}  // namespace
}  // namespace qv::imports
