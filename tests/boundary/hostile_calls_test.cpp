// Hostile calls through both doors of one company: each value no rule can
// use, each unknown record and each name of nothing is refused in the
// program's words (never the database's, the JSON reader's or an outside
// program's), and the books stay as they were. One table of calls, each sent
// through the window's dispatch and the LAN host's remote frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"
#include "support/settings_args.hpp"
#include "services/receipts/receipt_ocr.hpp"
#include "support/table_digest.hpp"
#include "support/temp_dir.hpp"

namespace qv::hostile_calls {
namespace {

// Words of the database, the JSON reader and the text reader that no
// refusal may pass on to the person.
constexpr std::string_view kRawTexts[] = {"Database error", "FOREIGN KEY", "UNIQUE constraint", "constraint failed",
                                          "no rows",        "SQLITE",      "line 1 column",     "missing field",
                                          "key must be",    "Tesseract",   "findFileFormat",    "may not write in"};

// Gives back the first phrase of the list found in the text, or an empty string when none is
// there, so a failed comparison with "" prints the phrase itself. The search is case-sensitive and
// also covers any part of the call that a refusal quotes.
std::string raw_text_in(std::string_view text) {
    for (auto raw : kRawTexts)
        if (text.find(raw) != std::string_view::npos) return std::string(raw);
    return {};
}

// One row of a table: a call and the words its refusal must hold. Rows are brace lists in field
// order, so a new field belongs at the end with a default, as the two LAN fields have; otherwise
// the existing rows would shift.
struct Hostile {
    std::string command;
    std::string args;      // the window's keys
    // An empty string is found in every text, so a row with "" here still demands a refusal, no
    // raw text and unchanged books, but leaves the wording open.
    std::string words;     // in the refusal, on both doors
    // Empty means that the window's args go to the LAN host as they are, which works where both
    // doors spell the keys alike; a key such as entityType needs its entity_type form here.
    std::string lan_args = {};  // the LAN host's keys where they differ; "-": the window's command only
    std::string lan_command = {};  // the LAN host's name where it differs
};

// A lone dash is not a JSON object, so it cannot be mistaken for real arguments. It is compared
// with lan_args by content, since that side is a std::string.
constexpr const char* kWindowOnly = "-";

// Holds one set of books behind two doors. Window calls go through state and LAN calls through h,
// and SetUp joins both to the same database, so ids made through one door are good on the other
// and one digest serves both. GoogleTest builds a new fixture, harness included, for each test.
class HostileCalls : public ::testing::Test {
protected:
    void SetUp() override {
        state.database = h.shared();
        state.active_dir.path = db::database_folder(h.db()).value_or(std::filesystem::path());
    }

    // Reads the first column of a query as an integer, for ids that no reply hands over. The guard
    // g holds the connection until the method returns. A failed query marks the test failed
    // without stopping it, and -1 goes on into whatever the caller builds.
    std::int64_t scalar(const std::string& sql) {
        auto g = db::lock_connection(h.db());
        auto v = g->query_row(sql, [](const db::Stmt& st) -> DbResult<std::int64_t> { return st.get_int64(0); });
        EXPECT_TRUE(v) << sql;
        return v ? *v : -1;
    }
    // A desktop call that must succeed; its reply body.
    std::string ok(std::string_view command, std::string_view args) {
        // A failure is recorded without stopping the test, and the refusal text comes back in
        // place of a reply. Calls that splice it in as an id will then go wrong as well, so the
        // first failure reported is the one to read.
        auto r = test::dispatch_and_wait(state, command, args);
        EXPECT_TRUE(r.ok) << command << " " << args << ": " << r.body;
        return r.body;
    }

    // Sends one row through the window and, unless it is window-only, through the LAN host. At
    // each door the call must be refused, the refusal must hold the row's words and none of the
    // raw phrases, and the table digest must equal the one taken before. Nothing here aborts, so a
    // broken row does not hide the rows after it.
    void expect_refused(const Hostile& c) {
        // Some arguments carry a megabyte of text, so the trace is cut at 300 characters.
        SCOPED_TRACE(c.command + " " + c.args.substr(0, 300));
        // Taken once, before the first door, and used for both. If the window call did alter a
        // table, the LAN comparison fails too, even when the LAN refusal itself changed nothing.
        const std::uint64_t before = test::table_digest(h.db());
        const auto mine = test::dispatch_and_wait(state, c.command, c.args);
        EXPECT_FALSE(mine.ok) << "the window accepted it: " << mine.body.substr(0, 300);
        EXPECT_NE(mine.body.find(c.words), std::string::npos) << "window: " << mine.body.substr(0, 300);
        EXPECT_EQ(raw_text_in(mine.body), "") << "window: " << mine.body.substr(0, 300);
        EXPECT_EQ(test::table_digest(h.db()), before) << "the window's refusal changed the books";
        if (c.lan_args == kWindowOnly) return;
        const std::string& command = c.lan_command.empty() ? c.command : c.lan_command;
        const std::string& args = c.lan_args.empty() ? c.args : c.lan_args;
        const auto r = h.reply(admin, command, args);
        // get_if yields null when the outcome holds something other than a BoundaryError. The
        // expectation below does not stop the method, so the check of e is needed before its
        // message is read.
        const auto* e = std::get_if<boundary::BoundaryError>(&r.outcome);
        EXPECT_NE(e, nullptr) << "the LAN host accepted " << command;
        if (e) {
            EXPECT_NE(e->message.find(c.words), std::string::npos) << "LAN " << command << ": " << e->message;
            EXPECT_EQ(raw_text_in(e->message), "") << "LAN " << command << ": " << e->message;
        }
        EXPECT_EQ(test::table_digest(h.db()), before) << "the LAN refusal of " << command << " changed the books";
    }

    test::RemoteHarness h;
    lib::AppState state;
    // The LAN calls go out as an administrator, so that a refusal comes from the value sent and
    // not from a missing right.
    const boundary::SessionActor admin = test::RemoteHarness::admin("Alex Admin", 1);
};


// The id in a reply: the reply itself, or its "id".
std::string id_in(const std::string& body) {
    // Replies come as a bare id or as a record: 7 stays 7, and {"id":7,"name":"Van"} gives 7. Text
    // that does not parse is returned untouched. The result is JSON text, ready to be spliced into
    // the next call without quotes.
    auto v = json::parse(body);
    if (!v) return body;
    if (const auto* id = v->find("id")) return json::write(*id);
    return body;
}

// Builds one "key":"value" pair. The value passes through the JSON writer, which quotes and
// escapes it; the key is put in as it is, so it must need no escaping.
std::string text_of(std::string_view key, const std::string& value) {
    return "\"" + std::string(key) + "\":" + json::write(json::Value(value));
}

// Creates a valid record of each kind that the update rows change, then sends names, codes and
// places that show nothing. Because the ids are real, an update cannot be refused for an unknown
// record, which leaves the blank value as the thing at fault.
TEST_F(HostileCalls, NamesCodesAndPlacesThatShowNothingAreRefused) {
    const std::string customer = id_in(ok("create_customer", R"({"customer":{"company_name":"Harbor Bakery"}})"));
    const std::string vendor = id_in(ok("create_vendor", R"({"vendor":{"company_name":"Paper Co","is_active":true}})"));
    const std::string product = id_in(ok("create_product", R"({"product":{"name":"Flour"}})"));
    const std::string service = id_in(ok("create_service", R"({"service":{"name":"Setup","default_price":80}})"));
    const std::string cls = id_in(ok("create_class", R"({"class":{"name":"Retail","is_active":true}})"));
    const std::string location = id_in(ok("create_location", R"({"location":{"name":"North","is_active":true}})"));
    // No call here creates this currency: the CHF row has to be in the books already, and its id
    // is looked up because no reply gives it.
    const std::string currency = std::to_string(scalar("SELECT id FROM currencies WHERE code = 'CHF'"));
    const std::string rate = id_in(ok("create_exchange_rate",
        R"({"rate":{"from_currency_code":"CHF","to_currency_code":"USD","rate":1.1,"effective_date":"2026-01-05","source":"manual"}})"));
    const std::string vehicle = id_in(ok("create_vehicle", R"({"vehicle":{"name":"Van","year":2022,"odometer_start":0,"is_active":true}})"));
    // Shared by the trip rows and left open after the vehicle id, so each use adds the closing
    // braces. The figures agree, 3 times 0.7 being 2.1, so they give no cause for refusal beside
    // the blank place.
    const std::string trip_fields = R"("entry_date":"2026-03-05","distance":3,"rate_per_mile":0.7,"total_amount":2.1,"vehicle_id":)" + vehicle;
    const std::string trip = id_in(ok("create_mileage_entry",
        R"({"entry":{"starting_location":"A","ending_location":"B",)" + trip_fields + "}}"));
    // The definition travels as a JSON string inside JSON, so its quotes are already escaped here
    // and each use puts it between plain quotes.
    const std::string definition = R"({\"data_source\":\"invoices\",\"columns\":[\"invoice_number\"]})";
    const std::string report = id_in(ok("save_custom_report", R"({"name":"Open","description":null,"definition":")" + definition + R"("})"));
    // A usable mapping, so that the import rows that test a name are not refused for their columns
    // instead. The row about a blank group_by sends a spec of its own.
    const std::string spec = R"({"group_by":"Order","kind":"invoice","header_fields":[{"field":"document_number","columns":["Order"]},)"
        R"({"field":"customer_name","columns":["Customer"]}],"line_fields":[{"field":"description","columns":["Item"]}]})";
    const std::string big(1 << 20, 'x');
    const std::string employee = R"("pay_rate":20,"hire_date":"2026-01-05")";

    const std::vector<Hostile> cases = {
        // Parties and items without a name.
        {"create_customer", R"({"customer":{"company_name":"  ","first_name":" ","last_name":""}})",
         "Customer must have a company name, first name, or last name"},
        {"update_customer", R"({"customer":{"id":)" + customer + R"(,"company_name":"   "}})",
         "Customer must have a company name, first name, or last name"},
        {"create_vendor", R"({"vendor":{"company_name":"   ","is_active":true}})", ""},
        {"update_vendor", R"({"vendor":{"id":)" + vendor + R"(,"company_name":"  ","is_active":true}})", ""},
        {"create_employee", R"({"employee":{"first_name":"  ","last_name":"Dole",)" + employee + "}}", ""},
        {"create_employee", R"({"employee":{"first_name":"Cy","last_name":" ",)" + employee + "}}", ""},
        {"create_product", R"({"product":{"name":"   "}})", "Product name cannot be empty"},
        {"create_product", R"({"product":{"name":"\u00a0"}})", "Product name cannot be empty"},
        {"create_customer", R"({"customer":{"company_name":"\u00a0"}})",
         "Customer must have a company name, first name, or last name"},
        {"create_vendor", R"({"vendor":{"company_name":"\u00a0","is_active":true}})", ""},
        {"update_product", R"({"product":{"id":)" + product + R"(,"name":"  "}})", ""},
        {"create_service", R"({"service":{"name":"  ","default_price":80}})", ""},
        {"update_service", R"({"service":{"id":)" + service + R"(,"name":" ","default_price":80}})", ""},
        // Tracking, currencies and rates.
        {"update_class", R"({"class":{"id":)" + cls + R"(,"name":"  ","is_active":true}})", "Class name cannot be empty"},
        {"create_location", R"({"location":{"name":"   ","is_active":true}})", "Location name cannot be empty"},
        {"create_class", R"({"class":{"name":"\u00a0\u3000","is_active":true}})", "Class name cannot be empty"},
        {"create_location", R"({"location":{"name":"\u00a0","is_active":true}})", "Location name cannot be empty"},
        {"update_location", R"({"location":{"id":)" + location + R"(,"name":" ","is_active":true}})", "Location name cannot be empty"},
        {"create_currency", R"({"currency":{"code":"SEK","name":"  ","symbol":"kr","decimal_places":2,"is_active":true}})",
         "Currency name cannot be empty"},
        {"update_currency", R"({"currency":{"id":)" + currency + R"(,"code":" ","name":"Swiss franc","symbol":"CHF","decimal_places":2,"is_active":true}})",
         "Currency code cannot be empty"},
        {"create_exchange_rate", R"({"rate":{"from_currency_code":"CHF","to_currency_code":"  ","rate":1.1,"effective_date":"2026-01-06","source":"manual"}})",
         "To currency code cannot be empty"},
        {"update_exchange_rate", R"({"rate":{"id":)" + rate + R"(,"from_currency_code":"","to_currency_code":"USD","rate":1.1,"effective_date":"2026-01-05","source":"manual"}})",
         "From currency code cannot be empty"},
        // Attachments, trips, reports and import mappings.
        {"upload_attachment", R"({"entityType":"bill","entityId":1,"originalName":"   ","fileData":[1,2],"description":null})",
         "The attachment's file name cannot be empty",
         R"({"entity_type":"bill","entity_id":1,"original_name":"   ","file_data":[1,2]})"},
        {"upload_attachment", R"({"entityType":"bill","entityId":1,"originalName":"","fileData":[1,2],"description":null})",
         "The attachment's file name cannot be empty",
         R"({"entity_type":"bill","entity_id":1,"original_name":"","file_data":[1,2]})"},
        {"create_mileage_entry", R"({"entry":{"starting_location":"","ending_location":"B",)" + trip_fields + "}}",
         "Starting location cannot be empty"},
        {"create_mileage_entry", R"({"entry":{"starting_location":"A","ending_location":"  ",)" + trip_fields + "}}",
         "Ending location cannot be empty"},
        {"update_mileage_entry", R"({"entry":{"id":)" + trip + R"(,"starting_location":" ","ending_location":"B",)" + trip_fields + "}}",
         "Starting location cannot be empty"},
        {"save_custom_report", R"({"name":"  ","description":null,"definition":")" + definition + R"("})", "Report name cannot be empty"},
        {"save_custom_report", R"({"name":"\u2003","description":null,"definition":")" + definition + R"("})", "Report name cannot be empty"},
        {"update_custom_report", R"({"id":)" + report + R"(,"name":" ","description":null,"definition":")" + definition + R"("})",
         "Report name cannot be empty"},
        {"save_import_profile", "{\"profile\":{" + text_of("name", big) + ",\"spec\":" + spec + "}}", "The mapping's name cannot exceed"},
        {"save_import_profile", R"({"profile":{"name":"Shop","spec":{"group_by":"  ","kind":"invoice"}}})",
         "Choose the column whose value groups rows into one document."},
        {"save_import_profile", R"({"profile":{"name":"\u00a0","spec":)" + spec + "}}",
         "Give the mapping a name so you can find it again."},
        {"create_mileage_entry", R"({"entry":{"starting_location":"\u00a0","ending_location":"B",)" + trip_fields + "}}",
         "Starting location cannot be empty"},
        {"create_tax_jurisdiction", R"({"jurisdiction":{"name":"\u00a0 ","tax_rate":5,"jurisdiction_type":"state","is_active":true,"filing_frequency":"monthly"}})",
         "Jurisdiction name cannot be empty"},
    };
    for (const auto& c : cases) expect_refused(c);
}

// Sends figures out of range, impossible dates and words outside fixed lists. Records and settings
// that were accepted first supply the parts around the bad value, so the refusal can name the one
// thing that is wrong.
TEST_F(HostileCalls, FiguresAndWordsNoRuleCanUseAreRefused) {
    const auto stored = json::parse(ok("get_company_settings", "{}"));
    ASSERT_TRUE(stored);
    // Each settings row starts from the stored settings and hands settings_with one key and its
    // new value, so the program's own reply supplies the rest. The lambda reads through *stored,
    // which is why a reply that does not parse ends the test above.
    auto setting = [&](const char* key, json::Value v) { return test::settings_with(*stored, key, std::move(v)); };
    const std::string customer = id_in(ok("create_customer", R"({"customer":{"company_name":"Harbor Bakery"}})"));
    const std::string invoice = id_in(ok("create_invoice",
        R"({"invoice":{"invoice_number":"","customer_id":)" + customer +
        R"(,"invoice_date":"2026-03-02","due_date":"2026-04-01","status":"sent","line_items":[{"description":"W","quantity":1,"unit_price":100}]}})"));
    // This reply is used as the link's id without id_in, as are those for the jurisdiction and the
    // filing below, so these three commands have to answer with the bare id.
    const std::string link = ok("create_payment_link", R"({"invoiceId":)" + invoice + R"(,"linkUrl":"https://pay.example/x","amount":12.5})");
    const std::string jurisdiction_fields = R"(,"jurisdiction_type":"state","is_active":true,"filing_frequency":"monthly")";
    const std::string jurisdiction = ok("create_tax_jurisdiction",
        R"({"jurisdiction":{"name":"Illinois","tax_rate":6.25)" + jurisdiction_fields + "}}");
    const std::string filing_amounts =
        R"(,"gross_sales":0,"taxable_sales":0,"exempt_sales":0,"tax_collected":0,"tax_due":0,"adjustments":0,"status":"draft")";
    const std::string filing = ok("create_sales_tax_filing", R"({"filing":{"jurisdiction_id":)" + jurisdiction +
        R"(,"period_start":"2026-01-01","period_end":"2026-01-31")" + filing_amounts + "}}");
    const std::string local_tax = id_in(ok("create_local_tax_definition",
        R"({"definition":{"name":"City","tax_type":"graduated","default_rate":0.01,"is_employer_paid":false,"is_active":true,"display_order":1}})"));
    const std::string bracket = R"([{"local_tax_id":0,"min_income":5000,"max_income":100,"rate":0.01,"flat_amount":0,"display_order":0}])";
    // No payment is recorded in this test, yet the rows expect words about the fee. The fee
    // therefore has to be judged before source 1 can be reported as unknown.
    const std::string return_fields = R"("source_type":"received_payment","source_id":1,"return_date":"2026-03-20")";
    const test::TempDir out;
    const std::string form_path = json::write(json::Value((out.path() / "f.pdf").string()));

    // A late_fee_value of -5 is refused as negative and 150 as over 100 percent, and the day list
    // "1,-7" is refused although its first entry is fine. Status words must match exactly:
    // "Active" with a capital is not accepted for a payment link. 2026-02-30 has the right form
    // but is no day of the calendar, so a check of the pattern alone would not do. The bracket row
    // runs from 5000 down to 100.
    const std::vector<Hostile> cases = {
        // The company settings the program reads as rules.
        {"update_company_settings", setting("default_reporting_basis", json::Value("weekly")),
         "Default reporting basis must be one of: accrual, cash"},
        {"update_company_settings", setting("federal_depositor_status", json::Value("yearly")),
         "Federal depositor status must be one of"},
        {"update_company_settings", setting("late_fee_type", json::Value("sometimes")), "Late fee type must be one of"},
        {"update_company_settings", setting("late_fee_value", json::Value(-5)), "Late fee amount cannot be negative"},
        {"update_company_settings", setting("late_fee_value", json::Value(150)), "Late fee percentage must be between 0 and 100"},
        {"update_company_settings", setting("default_payment_terms", json::Value(-30)), "Default payment terms cannot be negative"},
        {"update_company_settings", setting("late_fee_repeat_days", json::Value(-1)), "cannot be negative"},
        {"update_company_settings", setting("reminder_days_before_due", json::Value(-2)), "cannot be negative"},
        {"update_company_settings", setting("reminder_days_after_due", json::Value("1,-7")), "Reminder days after the due date"},
        {"update_company_settings", setting("fiscal_year_start_month", json::Value(13)), "Fiscal year start month"},
        {"update_company_settings", setting("company_name", json::Value("\u00a0")), "Company name cannot be empty"},
        {"update_company_settings", setting("currency_code", json::Value(" ")), "Home currency"},
        // Fees, rates, brackets and links.
        {"record_returned_check", R"({"request":{)" + return_fields + R"(,"bank_fee":-5}})", "The bank's fee cannot be negative"},
        {"record_returned_check", R"({"request":{)" + return_fields + R"(,"customer_fee":-5}})", "The customer's fee cannot be negative"},
        {"create_tax_jurisdiction", R"({"jurisdiction":{"name":"Cook","tax_rate":150)" + jurisdiction_fields + "}}",
         "Tax rate must be between 0 and 100"},
        {"update_tax_jurisdiction", R"({"jurisdiction":{"id":)" + jurisdiction + R"(,"name":"Illinois","tax_rate":-5)" +
         jurisdiction_fields + "}}", "Tax rate must be between 0 and 100"},
        {"update_tax_jurisdiction", R"({"jurisdiction":{"id":)" + jurisdiction + R"(,"name":"   ","tax_rate":5)" +
         jurisdiction_fields + "}}", "Jurisdiction name cannot be empty"},
        {"create_sales_tax_filing", R"({"filing":{"jurisdiction_id":)" + jurisdiction +
         R"(,"period_start":"2026-02-30","period_end":"2026-03-31")" + filing_amounts + "}}",
         "Period start must be a valid date in YYYY-MM-DD format"},
        {"update_sales_tax_filing", R"({"filing":{"id":)" + filing + R"(,"jurisdiction_id":)" + jurisdiction +
         R"(,"period_start":"2026-06-01","period_end":"2026-01-31")" + filing_amounts + "}}",
         "The filing period ends before it starts"},
        {"save_local_tax_brackets", R"({"localTaxId":)" + local_tax + R"(,"brackets":)" + bracket + "}",
         "ends below where it starts", R"({"local_tax_id":)" + local_tax + R"(,"brackets":)" + bracket + "}"},
        {"create_payment_link", R"({"invoiceId":)" + invoice + R"(,"linkUrl":"","amount":12.5})",
         "The payment link's address cannot be empty", kWindowOnly},
        {"create_payment_link", R"({"invoiceId":)" + invoice + R"(,"linkUrl":"https://pay.example/y","amount":-5})",
         "A payment link asks for an amount above zero", kWindowOnly},
        {"create_payment_link", R"({"invoiceId":)" + invoice + R"(,"linkUrl":"https://pay.example/y","amount":0})",
         "A payment link asks for an amount above zero", kWindowOnly},
        {"update_payment_link_status", R"({"linkId":)" + link + R"(,"status":"whenever"})",
         "Payment link status must be one of", kWindowOnly},
        {"update_payment_link_status", R"({"linkId":)" + link + R"(,"status":"Active"})",
         "Payment link status must be one of", kWindowOnly},
        {"update_payment_link_status", R"({"linkId":99999,"status":"cancelled"})", "Payment link 99999 not found",
         kWindowOnly},
        // Status words.
        {"create_budget", R"({"budget":{"name":"Ops","fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31",)"
                          R"("budget_type":"annual","status":"whenever","total_budgeted":0,"total_spent":0,"notes":"n"}})",
         "Status must be one of: draft, active, closed"},
        {"create_budget", R"({"budget":{"name":"Ops","fiscal_year":2026,"start_date":"2026-01-01","end_date":"2026-12-31",)"
                          R"("budget_type":"weekly","status":"active","total_budgeted":0,"total_spent":0,"notes":"n"}})",
         "Budget type must be one of"},
        {"update_purchase_order_status", R"({"id":1,"status":"whenever"})", ""},
        {"get_bank_register_totals", R"({"bankAccountId":1,"query":{"show":"whenever"}})",
         "Unknown register view: whenever", R"({"bank_account_id":1,"query":{"show":"whenever"}})"},
        {"get_bank_register_totals", R"({"bankAccountId":1,"query":{"from":"2026-02-30"}})",
         "Register dates must be real dates as YYYY-MM-DD, not 2026-02-30", R"({"bank_account_id":1,"query":{"from":"2026-02-30"}})"},
        {"save_form_94x_pdf", R"({"year":2026,"formName":"999","filePath":)" + form_path + "}",
         "Form 999 is not an annual payroll return this program makes", kWindowOnly},
        {"save_form_94x_pdf", R"({"year":2026,"formName":"","filePath":)" + form_path + "}",
         "is not an annual payroll return this program makes", kWindowOnly},
    };
    for (const auto& c : cases) expect_refused(c);
    // The digest covers tables, not files, so the refused forms need a check of their own: nothing
    // may have been written to the chosen path.
    EXPECT_FALSE(std::filesystem::exists(out.path() / "f.pdf"));
}

// Covers two values that arrive as well-formed text but mean nothing usable: a recurring invoice's
// template, which must itself be an invoice in JSON, and a work state, which must be the code of a
// US state.
TEST_F(HostileCalls, TemplatesAndWorkStatesThatAreNotWhatTheyNameAreRefused) {
    const std::string customer = id_in(ok("create_customer", R"({"customer":{"company_name":"Harbor Bakery"}})"));
    // Builds the arguments for create and update. The template goes through json::write and
    // becomes a JSON string, so even "{not json" travels inside a well-formed call and the refusal
    // must come from reading the template. extra lands after the customer id and must begin with a
    // comma, as in ,"id":7.
    auto recurring = [&](const std::string& data, const std::string& extra = "") {
        return R"({"recurring":{"customer_id":)" + customer + extra +
               R"(,"start_date":"2026-01-01","next_run_date":"2026-02-01","template_data":)" +
               json::write(json::Value(data)) + "}}";
    };
    // Accepted with an empty line_items list and a discount_percent. The second row below drops
    // discount_percent and is refused, so the missing key makes the difference, not the empty
    // list.
    const std::string schedule = id_in(ok("create_recurring_invoice", recurring(R"({"line_items":[],"discount_percent":0})")));
    h.exec("INSERT INTO employees (first_name, last_name, pay_type, pay_rate, pay_frequency) VALUES ('Ann', 'Lee', 'hourly', 25, 'weekly')");
    // The employee was put in with plain SQL, which hands back no id here; MAX(id) finds it as the
    // row added last.
    const std::string employee = std::to_string(scalar("SELECT MAX(id) FROM employees"));
    const std::string run = id_in(ok("create_pay_run",
        R"({"payPeriodStart":"2026-03-01","payPeriodEnd":"2026-03-07","payDate":"2026-03-06"})"));
    // Stops right after the work_state key, so a row adds the state as a quoted JSON string and
    // then closes two objects.
    const std::string input_start = R"({"regular_hours":10,"overtime_hours":0,"bonus":0,"commission":0,"reimbursements":0,"ytd_gross_wages":0,"work_state":)";
    const std::string mb_state = json::write(json::Value(std::string(1 << 20, 'T')));
    const std::string not_template = "The recurring invoice's template is not an invoice the program can make";

    // The templates fail at different depths: broken JSON, a missing key, an array where an object
    // belongs, an empty text, and a line whose description is the number 1 instead of text. "ZZ"
    // has two letters but names no state, so a length check would stop the megabyte of T and still
    // miss this one.
    const std::vector<Hostile> cases = {
        {"create_recurring_invoice", recurring("{not json"), not_template},
        {"create_recurring_invoice", recurring(R"({"line_items":[]})"), not_template},
        {"create_recurring_invoice", recurring("[]"), not_template},
        {"create_recurring_invoice", recurring(""), not_template},
        {"update_recurring_invoice", recurring("{not json", R"(,"id":)" + schedule), not_template},
        {"update_recurring_invoice", recurring(R"({"line_items":[{"description":1}],"discount_percent":0})", R"(,"id":)" + schedule),
         not_template},
        {"update_payroll_item", R"({"payRunId":)" + run + R"(,"employeeId":)" + employee + R"(,"input":)" + input_start + mb_state + "}}",
         "Work state must be the two-letter code of a US state",
         R"({"pay_run_id":)" + run + R"(,"employee_id":)" + employee + R"(,"input":)" + input_start + mb_state + "}}"},
        {"update_payroll_item", R"({"payRunId":)" + run + R"(,"employeeId":)" + employee + R"(,"input":)" + input_start + R"("ZZ"}})",
         "Work state must be the two-letter code of a US state",
         R"({"pay_run_id":)" + run + R"(,"employee_id":)" + employee + R"(,"input":)" + input_start + R"("ZZ"}})"},
    };
    for (const auto& c : cases) expect_refused(c);
}

// Points calls at records that do not exist and lists one area twice in a set of grants. In SQL an
// UPDATE that matches no row is not an error, so the program itself has to notice a missing id and
// say so.
TEST_F(HostileCalls, UnknownRecordsAndRepeatedAreasAreToldInWords) {
    // Ids are set by hand because the rows name them as fixed text. Bill 12 is real, so the row
    // that pairs it with receipt 999 is refused for the receipt; the row before it pairs a real
    // receipt with bill 999.
    h.exec("INSERT INTO vendors (id, company_name) VALUES (1, 'Mill');"
           "INSERT INTO bills (id, bill_number, vendor_id, bill_date, due_date, status, total, balance_due) VALUES "
           "(12, 'B-12', 1, '2026-03-01', '2026-03-31', 'open', 10, 10)");
    const std::string user = json::write(h.ok(admin, "create_user", R"({"login":"ann","display_name":"Ann","password":"12345678"})"));
    // Bytes no picture reader knows, kept as a receipt picture.
    const std::string receipt = json::write(h.ok(admin, "upload_receipt",
        R"({"original_name":"r.png","file_data_base64":"iVBORw0KGgoAAAAN"})"));
    // The two entries disagree: the first denies writing to sales and the second allows it. Taking
    // either one would be a guess at what was meant, so the whole list is refused.
    const std::string twice = R"([{"area":"sales","can_read":true,"can_write":false},{"area":"sales","can_read":true,"can_write":true}])";
    const std::string listed_twice = "The area 'sales' is listed twice";

    // 9999 and 999 are ids that nothing in this test creates. The filing and recurring invoice
    // rows also name a jurisdiction 1 and a customer 1 that it does not create, yet the words must
    // still be about 9999, the record to be changed. The user commands have other names on the LAN
    // host, hence the fifth field.
    std::vector<Hostile> cases = {
        {"set_company_user_grants", R"({"userId":)" + user + R"(,"isAdmin":false,"grants":)" + twice + "}", listed_twice,
         R"({"user_id":)" + user + R"(,"grants":)" + twice + "}", "set_user_grants"},
        {"set_company_user_grants", R"({"userId":9999,"isAdmin":false,"grants":[{"area":"sales","can_read":true,"can_write":false}]})",
         "User 9999 not found", R"({"user_id":9999,"grants":[{"area":"sales","can_read":true,"can_write":false}]})", "set_user_grants"},
        {"create_company_user", R"({"login":"bo","displayName":"Bo","password":"12345678","isAdmin":false,"grants":)" + twice + "}",
         listed_twice, R"({"login":"bo","display_name":"Bo","password":"12345678","grants":)" + twice + "}", "create_user"},
        {"set_company_user_active", R"({"userId":9999,"isActive":false})", "User 9999 not found",
         R"({"user_id":9999,"is_active":false})", "set_user_active"},
        {"change_company_user_password", R"({"userId":9999,"newPassword":"abcdefgh"})", "User 9999 not found",
         R"({"user_id":9999,"new_password":"abcdefgh"})", "change_user_password"},
        {"mark_receipt_processed", R"({"receiptId":)" + receipt + R"(,"billId":999})", "Bill 999 not found",
         R"({"receipt_id":)" + receipt + R"(,"bill_id":999})"},
        {"mark_receipt_processed", R"({"receiptId":999,"billId":12})", "Receipt 999 not found",
         R"({"receipt_id":999,"bill_id":12})"},
        {"discard_receipt", R"({"id":999})", "Receipt 999 not found"},
        {"update_email_template", R"({"template":{"template_type":"","subject":"S","body_html":"B","is_active":true}})",
         "Template type cannot be empty"},
        // A change of a record that is not there is no change made.
        {"update_currency", R"({"currency":{"id":9999,"code":"SEK","name":"Krona","symbol":"kr","decimal_places":2,"is_active":true}})",
         "Currency 9999 not found"},
        {"update_tax_jurisdiction", R"({"jurisdiction":{"id":9999,"name":"Cook","tax_rate":1,"jurisdiction_type":"county","is_active":true,"filing_frequency":"monthly"}})",
         "Tax jurisdiction 9999 not found"},
        {"update_custom_report", R"({"id":9999,"name":"Open","description":null,"definition":"{\"data_source\":\"invoices\",\"columns\":[\"invoice_number\"]}"})",
         "9999 not found"},
        {"update_class", R"({"class":{"id":9999,"name":"Retail","is_active":true}})", "Class 9999 not found"},
        {"update_location", R"({"location":{"id":9999,"name":"Dock","is_active":true}})", "Location 9999 not found"},
        {"update_customer", R"({"customer":{"id":9999,"company_name":"Nobody"}})", "9999 not found"},
        {"update_vendor", R"({"vendor":{"id":9999,"company_name":"Nobody","is_active":true}})", "9999 not found"},
        {"update_product", R"({"product":{"id":9999,"name":"Nothing"}})", "9999 not found"},
        {"update_service", R"({"service":{"id":9999,"name":"Nothing","default_price":1}})", "9999 not found"},
        {"update_vehicle", R"({"vehicle":{"id":9999,"name":"Van","year":2022,"odometer_start":0,"is_active":true}})",
         "9999 not found"},
        {"update_exchange_rate", R"({"rate":{"id":9999,"from_currency_code":"CHF","to_currency_code":"USD","rate":1.1,"effective_date":"2026-01-05","source":"manual"}})",
         "9999 not found"},
        {"update_local_tax_definition", R"({"definition":{"id":9999,"name":"City","tax_type":"flat","default_rate":0.01,"is_employer_paid":false,"is_active":true,"display_order":1}})",
         "9999 not found"},
        {"update_sales_tax_filing", R"({"filing":{"id":9999,"jurisdiction_id":1,"period_start":"2026-01-01","period_end":"2026-01-31","gross_sales":0,"taxable_sales":0,"exempt_sales":0,"tax_collected":0,"tax_due":0,"adjustments":0,"status":"draft"}})",
         "9999 not found"},
        {"update_recurring_invoice", R"({"recurring":{"id":9999,"customer_id":1,"start_date":"2026-01-01","next_run_date":"2026-02-01","template_data":"{\"line_items\":[],\"discount_percent\":0}"}})",
         "9999 not found"},
        {"update_attachment_description", R"({"attachmentId":9999,"description":"x"})", "Attachment not found",
         kWindowOnly},
        {"create_invoice", R"({"invoice":{"invoice_number":"","customer_id":9999,"invoice_date":"2026-03-02","due_date":"2026-04-01","status":"sent","line_items":[{"description":"W","quantity":1,"unit_price":100}]}})",
         "Customer 9999 not found"},
    };
    // Reading the picture needs the OCR tool, so the row is added only where it is available. The
    // refusal must be the program's own text, and raw_text_in makes sure that the tool's name and
    // its findFileFormat message stay out of it.
    if (receipts::tesseract_available())
        cases.push_back({"scan_receipt", R"({"id":)" + receipt + "}", std::string(receipts::kUnreadableReceiptText)});
    for (const auto& c : cases) expect_refused(c);
}

// Refuses an invoice that has no lines and a rebuilt copy aimed at a folder that does not exist.
// The customer is real and the invoice's dates are in order, so the empty list is what stops it.
TEST_F(HostileCalls, DocumentsWithoutContentAndFoldersThatAreNotThereAreRefused) {
    const std::string customer = id_in(ok("create_customer", R"({"customer":{"company_name":"Harbor Bakery"}})"));
    const std::string head = R"({"invoice":{"invoice_number":"","customer_id":)" + customer +
                             R"(,"invoice_date":"2026-03-02","due_date":"2026-04-01","status":"sent","line_items":[])";
    const test::TempDir out;
    // The temporary folder is real, but the test never creates the one named inside it, so the
    // path fails at its parent folder. json::write quotes the path and escapes characters such as
    // the backslashes of a Windows path.
    const std::string missing = json::write(json::Value((out.path() / "no such folder" / "rebuilt.db").string()));
    const std::vector<Hostile> cases = {
        {"create_invoice", head + "}}", "Invoice must have at least one line item"},
        {"rebuild_database", R"({"outPath":)" + missing + "}",
         "does not exist. Choose a folder that exists for the rebuilt copy.", kWindowOnly},
    };
    for (const auto& c : cases) expect_refused(c);
}

// Builds its table in loops: 16 period reports with three bad periods each, 6 as-of reports with
// two bad dates each, and 4 rows for reports with words of their own, 64 rows in all. The 3 rows
// of get_local_tax_summary go to the window only, so the LAN host gets 61.
TEST_F(HostileCalls, EveryReportReadsRealDaysInOrder) {
    // Both extras are set right behind the end date, so they must begin with a comma. An empty
    // lan_extra means that the LAN call needs no more keys, while a null one means that there is
    // no LAN call.
    struct Period {
        const char* command;
        const char* extra;      // the window's other keys
        const char* lan_extra;  // the LAN host's; nullptr: the window's command only
    };
    const Period periods[] = {
        {"get_profit_loss", "", ""},
        {"get_profit_loss_by_location", "", ""},
        {"get_cash_flow", "", ""},
        {"get_income_by_customer", "", ""},
        {"get_expense_by_vendor", "", ""},
        {"get_vendor_expense_transactions", R"(,"vendorId":1)", R"(,"vendor_id":1)"},
        {"get_payroll_summary", "", ""},
        {"get_custom_transaction_report", "", ""},
        {"get_profit_margin_report", "", ""},
        {"get_tax_summary", R"(,"form":"schedule_c")", R"(,"form":"schedule_c")"},
        {"get_new_hire_report", "", ""},
        {"get_prevailing_wage_report", "", ""},
        {"get_workers_comp_report", R"(,"includeOvertimePremium":false)", R"(,"include_overtime_premium":false)"},
        {"get_general_ledger", "", ""},
        {"get_local_tax_summary", "", nullptr},
        {"get_withholdings_owed", "", ""},
    };
    const char* as_of[] = {"get_accounts_receivable_aging", "get_accounts_payable_aging", "get_balance_sheet",
                           "get_trial_balance_report", "get_adjusted_trial_balance", "get_fiscal_year_balances"};
    std::vector<Hostile> cases;
    for (const auto& p : periods) {
        // Makes the same bad period twice, once in each door's spelling. With vendorId as the
        // extra key the window's text becomes
        // {"startDate":"yesterday","endDate":"2026-01-31","vendorId":1}. Dates are spliced in
        // unescaped, so they must hold no quotes or backslashes.
        auto both = [&](const char* start, const char* end, const char* words) {
            const std::string window = std::string(R"({"startDate":")") + start + R"(","endDate":")" + end + "\"" + p.extra + "}";
            const std::string lan = p.lan_extra ? std::string(R"({"start_date":")") + start + R"(","end_date":")" + end +
                                                      "\"" + p.lan_extra + "}"
                                                : std::string(kWindowOnly);
            cases.push_back({p.command, window, words, lan});
        };
        // One fault per row: a start that is no date with a good end, a good start with month 13
        // as the end, then two real days in reverse, so each message can be tied to its own check.
        both("yesterday", "2026-01-31", "Start date must be a valid date in YYYY-MM-DD format");
        both("2026-01-01", "2026-13-01", "End date must be a valid date in YYYY-MM-DD format");
        both("2026-03-01", "2026-01-31", "ends before it starts");
    }
    for (const char* command : as_of) {
        cases.push_back({command, R"({"asOfDate":"2026-13-01"})", "As of date must be a valid date in YYYY-MM-DD format",
                         R"({"as_of_date":"2026-13-01"})"});
        // An empty date must not be taken for today or for no limit; it is refused in the same
        // words as month 13.
        cases.push_back({command, R"({"asOfDate":""})", "As of date must be a valid date in YYYY-MM-DD format",
                         R"({"as_of_date":""})"});
    }
    // The comparative statements and the stock valuation read their dates in
    // their services, in words of their own.
    const std::string comparative = R"(,"mode":"prior_year")";
    // A mode is sent along so that the date is what gets refused. The first message quotes the
    // date it was given, and the second is about order, with two real days.
    cases.push_back({"get_comparative_profit_loss", R"({"startDate":"yesterday","endDate":"2026-01-31")" + comparative + "}",
                     "yesterday is not a date",
                     R"({"start_date":"yesterday","end_date":"2026-01-31")" + comparative + "}"});
    cases.push_back({"get_comparative_profit_loss", R"({"startDate":"2026-03-01","endDate":"2026-01-31")" + comparative + "}",
                     "The report starts after it ends",
                     R"({"start_date":"2026-03-01","end_date":"2026-01-31")" + comparative + "}"});
    cases.push_back({"get_comparative_balance_sheet", R"({"asOfDate":"2026-13-01"})",
                     "2026-13-01 is not a date", R"({"as_of_date":"2026-13-01"})"});
    cases.push_back({"get_inventory_valuation", R"({"asOfDate":"2026-13-01"})",
                     "Choose the date to value the inventory on.", R"({"as_of_date":"2026-13-01"})"});
    // Runs once the table is complete. SCOPED_TRACE in expect_refused prints the command and its
    // arguments, which tells apart failures from rows that the same loop built.
    for (const auto& c : cases) expect_refused(c);
}

}  // namespace
}  // namespace qv::hostile_calls
