// Every registered command, called through the real dispatch on a company
// file with malformed arguments: wrong types, missing keys, null, NaN-like
// texts, 2^63, 1e300, a 1 MB text, control characters, impossible dates, and
// sampled records with one field broken at a time. Each call must answer (a
// reply or a refusal) within a time bound; no reply may carry the database's
// own text ("constraint failed", "no rows", "SQLITE", "sqlite3"); a refusal
// must leave every table as it was, and the file must pass PRAGMA
// integrity_check.
//
// Commands join by being registered. The number of calls is bounded: each
// command gets an equal share of kCallBudget (at least its basic cases), the
// rest sampled with a fixed seed. QV_BAD_INPUT_SEED=n samples differently,
// QV_BAD_INPUT_ALL=1 runs every case, QV_BAD_INPUT_VERBOSE=1 prints each call
// before it is made (to find the call that crashed). No reply at all, a
// refusal or not, may carry the database's own text.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/json.hpp"
#include "lib/app_state.hpp"
#include "lib/command_registry.hpp"
#include "lib/command_table.hpp"
#include "lib/day_arguments.hpp"
#include "lib/dispatch.hpp"
#include "lib/lock_gate.hpp"
#include "support/company_db.hpp"
#include "support/table_digest.hpp"

namespace qv {
namespace {

// A target, not a hard cap. It is divided by the number of commands, and kMinPerCommand then sets
// a floor: 50 commands get 20 calls each, while 200 would get 5 and are raised to 12, which makes
// 2400 calls in all.
constexpr std::size_t kCallBudget = 1000;
constexpr std::size_t kMinPerCommand = 12;
// A slower answer fails the case; the test still waits for it, because the
// command's worker uses the test's company and returning would free it.
constexpr auto kAnswerBound = std::chrono::seconds(30);
// A placeholder string put into a value tree and then swapped for raw JSON text. It must contain
// nothing that the JSON writer escapes, or with_hole would not find it again, and it must not
// occur in sample data.
constexpr const char* kHole = "@@qv-bad-value@@";
// Texts of the database library that no refusal may pass on to a user.
constexpr const char* kDatabaseTexts[] = {"constraint failed", "no rows", "SQLITE", "sqlite3"};

// Values that no argument should take badly, as JSON text.
const std::vector<std::string>& bad_values() {
    // Positions matter: cases_for treats indexes 0, 1 and 4 ("text", 0 and null) as basic cases
    // that are run whatever the budget. Add new values after those, or adjust the indexes there
    // too.
    static const std::vector<std::string> values = [] {
        std::vector<std::string> v = {
            "\"text\"", "0", "-1", "true", "null", "[]", "{}", "\"NaN\"", "\"-Infinity\"", "9223372036854775808",
            "-9223372036854775809", "9223372036854775807", "1e300", "-1e300", "1e13", "0.004",
            "\"\\u0000\\u0001\\n\\t\\u001f\\u007f\"", "\"2026-02-30\"", "\"2026-1-5\"", "\"\"", "[[[[[[[[[[1]]]]]]]]]]",
            "[{\"id\":1}]", "\"'; DROP TABLE accounts; --\"",
        };
        // 1 << 20 is 1048576 letters, added at run time rather than written out. Cases refer to
        // values by index, so this text is copied only when a case is actually built.
        v.push_back("\"" + std::string(1 << 20, 'x') + "\"");
        return v;
    }();
    return values;
}

// Keys go through the JSON writer and are escaped; the texts are pasted in as they are. That lets
// a member carry a number such as 9223372036854775808 exactly as written. Members {"id","7"} and
// {"note","null"} give {"id":7,"note":null}, and no members give {}.
std::string object_text(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out = "{";
    for (const auto& [key, text] : members) {
        if (out.size() > 1) out += ",";
        out += json::write(json::Value(key)) + ":" + text;
    }
    return out + "}";
}

// `sample` (JSON text) with the member at `path` replaced by `bad`; the path is
// object keys, "#0" stepping into the first element of an array.
std::string with_hole(const json::Value& sample, const std::vector<std::string>& path, const std::string& bad) {
    // Works on a copy, so the sample shared by the other cases stays whole. The path must be
    // non-empty and come from member_paths on this same sample, because the steps below are
    // followed without checks.
    json::Value v = sample;
    json::Value* at = &v;
    // Stops one step early, at the parent of the member to replace. Writing i + 1 < size rather
    // than i < size - 1 avoids an unsigned wrap at zero.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        if (path[i] == "#0") at = &(*at->array_if())[0];
        else at = at->find(path[i]);
    }
    if (path.back() == "#0") (*at->array_if())[0] = json::Value(kHole);
    else at->set(path.back(), json::Value(kHole));
    std::string text = json::write(v);
    const std::string hole = "\"" + std::string(kHole) + "\"";
    // Replaces the quotes along with the marker, so the bad text stands as a bare JSON value. With
    // sample {"a":{"b":1}}, path a, b and bad text 1e300 the result is {"a":{"b":1e300}}.
    text.replace(text.find(hole), hole.size(), bad);
    return text;
}

// The member paths of a sampled value, two levels deep (fields of an object,
// fields of the first object in an array field).
void member_paths(const json::Value& v, std::vector<std::string> prefix, int depth,
                  std::vector<std::vector<std::string>>& out) {
    // Callers start at depth 1, so two levels are listed. From {"a":{"b":1},"lines":[{"c":2}]}
    // come the paths a, a/b, lines and lines/#0; the walk ends before c. An argument that is
    // itself an array gives #0 and then the fields of its first object.
    if (depth > 2) return;
    // A member is listed before its own children, so a nested object is tried both as a whole and
    // field by field. Plain values and empty arrays add nothing further.
    if (const auto* obj = v.object_if()) {
        for (const auto& m : *obj) {
            auto p = prefix;
            p.push_back(m.key);
            out.push_back(p);
            member_paths(m.value, p, depth + 1, out);
        }
    } else if (const auto* arr = v.array_if(); arr && !arr->empty()) {
        auto p = prefix;
        p.push_back("#0");
        out.push_back(p);
        member_paths((*arr)[0], p, depth + 1, out);
    }
}

// One call's arguments, made only when the call is kept: most sampled cases
// are dropped by the budget, and many would carry the 1 MB text.
struct Case {
    // The closure is kept after cases_for returns, so it must own or share everything it uses and
    // must not refer to that function's locals.
    std::function<std::string()> args;
    bool basic;  // always run
};

using Examples = std::map<std::string, std::string, std::less<>>;

// The rows the payroll and office examples refer to, made by examples().
struct OfficeRefs {
    // Ids are kept as text because they are pasted straight into JSON arguments.
    std::string employee, local_tax, customer, bank, expense, bill_id;
    std::string folder;  // the company's folder, for files the commands save
};
using ExampleCall = std::function<std::string(std::string_view, const std::string&)>;

// The "id" of a reply holding a record ({"id":N,...}), or the reply itself
// when it is a bare id.
std::string id_in(const std::string& reply) {
    // {"id":12,"name":"Roof"} gives 12, and a reply of just 12 gives 12 as well. A reply that is
    // not JSON gives 0, which keeps the arguments built from it well formed.
    auto v = json::parse(reply);
    if (!v) return "0";
    if (const json::Value* id = v->find("id")) return json::write(*id);
    return reply;
}

// Payroll: employees, pay runs and their items, time off, garnishments,
// prior payroll, tax payments and 941 adjustments, SUTA and local taxes,
// direct deposit and prenotes, and a bill payment from the bank account.
Examples payroll_examples(const OfficeRefs& r, const ExampleCall& call) {
    // The record is read back from the program rather than written by hand, so it has the
    // employee's fields as the program itself writes them. The same text, id included, serves as
    // the example for both creating and updating.
    const std::string employee = call("get_employee", "{\"id\":" + r.employee + "}");
    // This run is really created, because the payroll item and direct deposit examples below need
    // the id of one that exists. The create_pay_run example uses April dates, so it does not
    // repeat this March period.
    const std::string run = id_in(call("create_pay_run", "{\"payPeriodStart\":\"2026-03-01\",\"payPeriodEnd\":"
                                                         "\"2026-03-14\",\"payDate\":\"2026-03-20\",\"employeeIds\":null,"
                                                         "\"offCycle\":null}"));
    const std::string input =
        "{\"regular_hours\":40,\"overtime_hours\":2,\"double_time_hours\":0,\"bonus\":50,\"commission\":10,"
        "\"tips\":5,\"cash_tips\":5,\"reimbursements\":12.5,\"advance_amount\":0,\"advance_repayment\":0,"
        "\"ytd_gross_wages\":0,\"ytd_fica_wages\":0,\"vacation_hours\":4,\"sick_hours\":2,\"wage_allocations\":"
        "[{\"project_id\":null,\"description\":\"Site\",\"work_state\":\"CA\",\"hours\":8,\"base_rate\":30,"
        "\"health_welfare_rate\":1,\"health_welfare_as_cash\":false,\"pension_rate\":1,\"pension_as_cash\":false,"
        "\"training_rate\":0,\"training_as_cash\":false,\"other_fringe_rate\":0,\"other_fringe_as_cash\":false}],"
        "\"work_state\":\"CA\",\"supplemental_flat\":false,\"off_cycle\":false}";
    // Written without an id so that one text serves two commands. The update example puts an id in
    // front by dropping the opening brace with substr(1): {"id":N, followed by the rest of the
    // text.
    const std::string garnishment = "{\"employee_id\":" + r.employee +
                                    ",\"garnishment_type\":\"creditor\",\"description\":\"Card\",\"method\":"
                                    "\"fixed\",\"amount\":20,\"percent\":0,\"max_percent\":25,\"priority\":5,"
                                    "\"is_active\":true}";
    // The reply is used as the id just as it stands, without id_in. If this command came to answer
    // with a whole record, the update example would need id_in here.
    const std::string garnishment_id = call("create_garnishment", "{\"garnishment\":" + garnishment + "}");
    const std::string prior = "{\"employee_id\":" + r.employee +
                              ",\"tax_year\":2026,\"as_of\":\"2026-02-28\",\"gross_wages\":5000,\"box1_wages\":"
                              "4800,\"federal_tax\":500,\"state_tax\":100,\"state_wages\":4800,\"ss_taxable_wages\":"
                              "5000,\"employee_ss_tax\":310,\"medicare_taxable_wages\":5000,\"employee_medicare_tax\":"
                              "72.5,\"ss_tips\":0,\"employer_ss_tax\":310,\"employer_medicare_tax\":72.5,"
                              "\"employer_futa\":42}";
    const std::string settings = "{\"bank_account_id\":" + r.bank +
                                 ",\"odfi_routing\":\"021000021\",\"odfi_name\":\"First Bank\",\"company_name\":"
                                 "\"Acme\",\"company_identification\":\"1234567890\",\"immediate_origin\":"
                                 "\"021000021\",\"immediate_origin_name\":\"First Bank\",\"entry_description\":"
                                 "\"PAYROLL\",\"balanced\":false,\"offset_routing\":null,\"offset_account\":null,"
                                 "\"offset_account_last_four\":null,\"offset_account_type\":\"checking\","
                                 "\"complete\":false}";
    const std::string payment = "{\"tax_type\":\"federal_941\",\"payment_date\":\"2026-04-15\",\"amount\":100,"
                                "\"period_start\":\"2026-01-01\",\"period_end\":\"2026-03-31\",\"reference_number\":"
                                "\"EFT-1\",\"notes\":null,\"bank_account_id\":" + r.bank + "}";
    // The path is put between quotes by hand and not escaped, so the folder's name must not
    // contain a quote or a backslash.
    const std::string file = "\"" + r.folder + "/payroll.ach\"";
    const std::string definition = call("get_local_tax_definition", "{\"id\":" + r.local_tax + "}");
    // These are texts for later use; building the map runs none of them. The calls above did the
    // real work of making the rows that the texts refer to.
    return Examples{
        {"create_employee", "{\"employee\":" + employee + "}"},
        {"update_employee", "{\"employee\":" + employee + "}"},
        {"create_pay_run", "{\"payPeriodStart\":\"2026-04-01\",\"payPeriodEnd\":\"2026-04-14\",\"payDate\":"
                           "\"2026-04-20\",\"employeeIds\":[" + r.employee + "],\"offCycle\":false}"},
        {"update_payroll_item", "{\"payRunId\":" + run + ",\"employeeId\":" + r.employee + ",\"input\":" + input +
                                "}"},
        {"adjust_pto_balance", "{\"employeeId\":" + r.employee + ",\"leaveType\":\"vacation\",\"balance\":8,"
                               "\"date\":\"2026-03-02\",\"note\":\"carried over\"}"},
        {"create_garnishment", "{\"garnishment\":" + garnishment + "}"},
        {"update_garnishment", "{\"garnishment\":{\"id\":" + garnishment_id + "," + garnishment.substr(1) + "}"},
        {"set_prior_payroll", "{\"prior\":" + prior + "}"},
        {"save_direct_deposit_settings", "{\"settings\":" + settings + "}"},
        {"create_direct_deposit_file", "{\"request\":{\"pay_run_id\":" + run + ",\"bank_account_id\":" + r.bank +
                                       ",\"employee_ids\":[" + r.employee + "],\"effective_date\":\"2026-03-20\"},"
                                       "\"filePath\":" + file + "}"},
        {"create_prenote_file", "{\"employeeIds\":[" + r.employee + "],\"effectiveDate\":\"2026-03-20\",\"filePath\":" +
                                file + "}"},
        {"create_tax_payment", "{\"payment\":" + payment + "}"},
        {"set_941_adjustments", "{\"year\":2026,\"quarter\":1,\"sickPay\":10,\"tipsGtl\":5,\"note\":\"Q1\"}"},
        {"save_employer_suta_rate", "{\"rate\":{\"state_code\":\"CA\",\"tax_year\":2026,\"rate\":3.4,"
                                    "\"wage_base\":7000}}"},
        {"create_local_tax_definition", "{\"definition\":" + definition + "}"},
        {"update_local_tax_definition", "{\"definition\":" + definition + "}"},
        {"record_bill_payment", "{\"payment\":{\"bill_id\":" + r.bill_id + ",\"payment_date\":\"2026-03-10\","
                                "\"amount\":10,\"payment_method\":\"check\",\"reference_number\":\"101\","
                                "\"bank_account_id\":" + r.bank + ",\"discount_amount\":0}}"},
    };
}

// Projects, time entries and timers, vehicles, rates and trips, budgets with
// their items and alerts, the column-mapped import and the export saves.
Examples office_examples(const OfficeRefs& r, const ExampleCall& call) {
    // The project comes first because the time entry, the timer, the assignment and the trip all
    // carry its id. The reply is used in two ways: whole, as the record in the create and update
    // examples, and through id_in where only the id is wanted.
    const std::string project =
        call("create_project", "{\"project\":{\"name\":\"Roof\",\"customer_id\":" + r.customer +
                                   ",\"status\":\"active\",\"budget_hours\":100,\"budget_amount\":5000,"
                                   "\"hourly_rate\":75,\"start_date\":\"2026-01-01\",\"end_date\":\"2026-12-31\","
                                   "\"is_billable\":true}}");
    const std::string project_id = id_in(project);
    const std::string entry =
        call("create_time_entry", "{\"entry\":{\"project_id\":" + project_id + ",\"customer_id\":" + r.customer +
                                      ",\"employee_id\":" + r.employee +
                                      ",\"entry_date\":\"2026-03-02\",\"start_time\":\"09:00\",\"end_time\":"
                                      "\"10:30\",\"duration_minutes\":90,\"description\":\"Framing\","
                                      "\"is_billable\":true,\"hourly_rate\":60}}");
    // Used three times: to start a real timer, as the start_timer example, and with an id spliced
    // in as the update_timer example.
    const std::string timer = "{\"project_id\":" + project_id + ",\"employee_id\":" + r.employee +
                              ",\"description\":\"Call\",\"started_at\":\"2026-03-02T09:00:00.000Z\","
                              "\"is_billable\":true}";
    const std::string timer_id = call("start_timer", "{\"timer\":" + timer + "}");
    const std::string vehicle =
        call("create_vehicle", "{\"vehicle\":{\"name\":\"Van\",\"year\":2022,\"make\":\"Ford\",\"model\":"
                               "\"Transit\",\"license_plate\":\"ABC-1\",\"odometer_start\":1200.5,"
                               "\"is_active\":true}}");
    const std::string rate = call("create_mileage_rate", "{\"rate\":{\"effective_date\":\"2026-07-01\","
                                                         "\"rate_per_mile\":0.725,\"rate_type\":\"custom\",\"notes\":\"x\"}}");
    // Needs the vehicle, customer, project and expense account to exist already. Its status is
    // pending, which is what the get_mileage_entries filter asks for. The total agrees with the
    // other figures: 12.5 miles at 0.7 is 8.75.
    const std::string trip =
        call("create_mileage_entry", "{\"entry\":{\"entry_date\":\"2026-03-05\",\"starting_location\":\"Office\","
                                     "\"ending_location\":\"Site\",\"distance\":12.5,\"purpose\":\"Visit\","
                                     "\"vehicle_id\":" + id_in(vehicle) + ",\"is_billable\":true,\"customer_id\":" +
                                         r.customer + ",\"project_id\":" + project_id +
                                         ",\"expense_account_id\":" + r.expense +
                                         ",\"rate_per_mile\":0.7,\"total_amount\":8.75,\"status\":\"pending\"}}");
    // Start of a chain in which order matters: the item needs the budget's id, and the alert needs
    // the ids of both the budget and the item. Each reply is used directly as an id.
    const std::string budget = "{\"name\":\"Ops\",\"fiscal_year\":2026,\"start_date\":\"2026-01-01\",\"end_date\":"
                               "\"2026-12-31\",\"budget_type\":\"annual\",\"status\":\"active\",\"total_budgeted\":0,"
                               "\"total_spent\":0,\"notes\":\"n\"}";
    const std::string budget_id = call("create_budget", "{\"budget\":" + budget + "}");
    const std::string item = "{\"budget_id\":" + budget_id + ",\"account_id\":" + r.expense +
                             ",\"class_id\":null,\"location_id\":null,\"period_start\":\"2026-01-01\",\"period_end\":"
                             "\"2026-12-31\",\"budgeted_amount\":500,\"actual_amount\":0,\"variance\":0}";
    const std::string item_id = call("create_budget_item", "{\"item\":" + item + "}");
    const std::string alert = "{\"budget_id\":" + budget_id + ",\"budget_item_id\":" + item_id +
                              ",\"alert_type\":\"threshold\",\"threshold_percent\":80,\"is_enabled\":true}";
    const std::string alert_id = call("create_budget_alert", "{\"alert\":" + alert + "}");
    // The source_index values count the columns of the CSV text in the execute_import example from
    // zero: Name is 0, Price 1 and SKU 2. Changing the heading row there means changing these as
    // well.
    const std::string mappings = "[{\"source_index\":0,\"source_header\":\"Name\",\"target_field\":\"name\"},"
                                 "{\"source_index\":1,\"source_header\":\"Price\",\"target_field\":\"unit_price\"},"
                                 "{\"source_index\":2,\"source_header\":\"SKU\",\"target_field\":\"sku\"}]";
    // A fragment without braces, so that it can be placed after other members inside a filter
    // object.
    const std::string dates = "\"date_from\":\"2026-01-01\",\"date_to\":\"2026-12-31\"";
    return Examples{
        {"create_project", "{\"project\":" + project + "}"},
        {"update_project", "{\"project\":" + project + "}"},
        {"create_time_entry", "{\"entry\":" + entry + "}"},
        {"update_time_entry", "{\"entry\":" + entry + "}"},
        {"get_time_entries", "{\"filter\":{\"project_id\":" + project_id + "," + dates + "}}"},
        {"get_time_entry_totals", "{\"filter\":{\"project_id\":" + project_id + "," + dates + "}}"},
        {"start_timer", "{\"timer\":" + timer + "}"},
        {"update_timer", "{\"timer\":{\"id\":" + timer_id + "," + timer.substr(1) + "}"},
        {"assign_employee_to_project", "{\"assignment\":{\"project_id\":" + project_id + ",\"employee_id\":" +
                                       r.employee + ",\"hourly_rate\":60,\"is_active\":true}}"},
        {"create_vehicle", "{\"vehicle\":" + vehicle + "}"},
        {"update_vehicle", "{\"vehicle\":" + vehicle + "}"},
        {"create_mileage_rate", "{\"rate\":" + rate + "}"},
        {"update_mileage_rate", "{\"rate\":" + rate + "}"},
        {"create_mileage_entry", "{\"entry\":" + trip + "}"},
        {"update_mileage_entry", "{\"entry\":" + trip + "}"},
        {"get_mileage_entries", "{\"filter\":{\"status\":\"pending\"," + dates + "}}"},
        {"reimburse_mileage_entries", "{\"request\":{\"entry_ids\":[" + id_in(trip) +
                                      "],\"date\":\"2026-04-01\",\"bank_account_id\":" + r.bank +
                                      ",\"reference\":\"Check 1\"}}"},
        {"create_budget", "{\"budget\":" + budget + "}"},
        {"update_budget", "{\"budget\":{\"id\":" + budget_id + "," + budget.substr(1) + "}"},
        {"create_budget_item", "{\"item\":" + item + "}"},
        {"update_budget_item", "{\"item\":{\"id\":" + item_id + "," + item.substr(1) + "}"},
        {"create_budget_alert", "{\"alert\":" + alert + "}"},
        {"update_budget_alert", "{\"alert\":{\"id\":" + alert_id + "," + alert.substr(1) + "}"},
        {"calculate_budget_variance", "{\"accountId\":" + r.expense + ",\"startDate\":\"2026-01-01\",\"endDate\":"
                                      "\"2026-12-31\"}"},
        {"execute_import", "{\"entityType\":\"products\",\"content\":\"Name,Price,SKU\\nMug,4.5,M-1\\n\","
                           "\"mappings\":" + mappings + "}"},
        {"save_csv_export", "{\"tableName\":\"customers\",\"filePath\":\"" + r.folder + "/customers.csv\"}"},
        {"save_json_export", "{\"filePath\":\"" + r.folder + "/company.json\"}"},
        {"write_text_file", "{\"path\":\"" + r.folder + "/note.txt\",\"content\":\"x\"}"},
    };
}

// Well-formed arguments of some commands on the fixture's company, so that a
// broken field reaches the checks behind the argument reader. Commands
// without an example are called with sampled values of their types.
Examples examples(test::CompanyDb& company, lib::AppState& state) {
    // Looks accounts up by number, so the examples do not depend on the ids the chart of accounts
    // happens to get. The lock is released when the lambda returns, before a command is dispatched
    // on the same database. If no account is found the text is "1", which keeps the JSON well
    // formed.
    auto id_of = [&](const std::string& number) {
        auto g = db::lock_connection(company.db());
        auto r = g->query_row("SELECT id FROM accounts WHERE account_number = ?1",
                              [](db::Stmt& st) { return st.get_int64(0); }, number);
        return r ? std::to_string(*r) : std::string("1");
    };
    // Turns the callback style of dispatch into a plain call. The promise can live on the stack
    // because fut.get() waits until the reply has been set. A refused setup call is recorded as a
    // failure, but its message is still returned and ends up in the examples built from it, so the
    // first failure reported is the one to look at.
    auto call = [&](std::string_view name, const std::string& args) {
        std::promise<lib::CommandReply> done;
        auto fut = done.get_future();
        lib::dispatch_command(state, name, args, [&done](lib::CommandReply r) { done.set_value(std::move(r)); });
        auto r = fut.get();
        EXPECT_TRUE(r.ok) << name << ": " << r.body;
        return r.body;
    };
    const std::string cash = id_of("1010"), sales = id_of("4000");
    // Debit and credit are both 12.5, so the entry balances, and a case that breaks another field
    // is not refused for its totals instead. The recurring entry uses the same lines.
    const std::string lines = "[{\"account_id\":" + cash + ",\"debit_amount\":12.5,\"line_order\":1},{\"account_id\":" +
                              sales + ",\"credit_amount\":12.5,\"line_order\":2}]";
    const std::string entry = "{\"entry_number\":\"BI-1\",\"entry_date\":\"2026-03-02\",\"is_posted\":true,"
                              "\"lines\":" + lines + "}";
    // Posted for real, so that the examples which update, reverse and read an entry name one that
    // exists.
    const std::string entry_id = call("create_journal_entry", "{\"entry\":" + entry + "}");
    const std::string asset = "{\"name\":\"Van\",\"asset_account_id\":" + id_of("1500") +
                              ",\"accumulated_account_id\":" + id_of("1510") + ",\"expense_account_id\":" +
                              id_of("6600") + ",\"acquired_date\":\"2026-01-02\",\"in_service_date\":\"2026-01-02\","
                              "\"cost\":24000,\"useful_life_months\":60}";
    const std::string asset_id = call("save_fixed_asset", "{\"asset\":" + asset + "}");
    const std::string recurring = "{\"name\":\"Rent\",\"next_run_date\":\"2026-04-01\",\"lines\":" + lines + "}";
    // Read from the program and used unchanged in the update_company_settings example, so the
    // whole settings record is present there.
    const std::string settings = call("get_company_settings", "{}");
    const std::string account = "{\"account_number\":\"6990\",\"name\":\"Misc\",\"account_type_id\":15}";
    // The business records: one customer, vendor, bank account and invoice to
    // refer to, and a well-formed record of each kind.
    company.exec("INSERT INTO customers (company_name) VALUES ('Acme'); INSERT INTO vendors (company_name) VALUES "
                 "('Bolt'); INSERT INTO bank_accounts (name, account_type, ledger_account_id) VALUES ('Operating', "
                 "'checking', " + cash + ")");
    // These hold for a company whose customers, vendors and bank accounts were empty before the
    // insert above, since the first row of each then gets id 1. A fixture that adds such rows of
    // its own would need a lookup here, as newest does for employees.
    const std::string customer = "1", vendor = "1", bank = "1";
    const std::string invoice = "{\"invoice_number\":\"\",\"customer_id\":" + customer +
                                ",\"invoice_date\":\"2026-03-01\",\"due_date\":\"2099-03-31\",\"status\":\"sent\","
                                "\"freight_amount\":2.5,\"line_items\":[{\"description\":\"Work\",\"quantity\":1,"
                                "\"unit_price\":100,\"discount_percent\":5}]}";
    // The update_invoice and record_payment examples name invoice 1 outright, so this has to be
    // the first invoice made in the company. Another one created earlier would shift those
    // examples to the wrong invoice.
    call("create_invoice", "{\"invoice\":" + invoice + "}");
    const std::string expense = id_of("6400");
    // The amounts agree with each other: one item at 100 gives the line total, subtotal, total and
    // balance due of 100. Number B-1 is left for the example; the bill that is really created gets
    // another number.
    const std::string bill = "{\"bill_number\":\"B-1\",\"vendor_id\":" + vendor +
                             ",\"bill_date\":\"2026-03-01\",\"due_date\":\"2099-03-31\",\"status\":\"unpaid\","
                             "\"subtotal\":100,\"tax_amount\":0,\"total\":100,\"amount_paid\":0,\"balance_due\":100,"
                             "\"line_items\":[{\"account_id\":" + expense + ",\"description\":\"Paper\",\"quantity\":1,"
                             "\"unit_price\":100,\"line_total\":100,\"line_order\":0}]}";
    // The same bill under another number, to be paid.
    auto bill_numbered = [&](const std::string& number) {
        // Replaces the first three characters that read B-1, which are the bill number because
        // that member stands first. Moving the vendor or item text in front of it could redirect
        // the replacement.
        std::string other = bill;
        other.replace(other.find("B-1"), 3, number);
        return other;
    };
    const std::string order = "{\"po_number\":\"PO-1\",\"vendor_id\":" + vendor +
                              ",\"order_date\":\"2026-03-01\",\"expected_date\":\"2026-03-09\",\"status\":\"sent\","
                              "\"subtotal\":100,\"tax_amount\":0,\"total\":100,\"line_items\":[{\"description\":"
                              "\"Widgets\",\"quantity\":10,\"unit_price\":10,\"received_quantity\":0,"
                              "\"line_total\":100,\"line_order\":0}]}";
    const std::string lines_of_sale = "[{\"description\":\"a\",\"quantity\":2,\"unit_price\":5,"
                                      "\"discount_percent\":10}]";
    const std::string register_check = "{\"bank_account_id\":" + bank + ",\"entry_type\":\"check\","
                                       "\"date\":\"2026-03-05\",\"amount\":25,\"category_account_id\":" + expense +
                                       ",\"reference\":\"1001\",\"vendor_id\":" + vendor + "}";
    // An employee and a local tax to assign to them.
    company.exec("INSERT INTO employees (first_name, last_name, pay_rate, hire_date) VALUES ('Ada', 'Byrne', 20, "
                 "'2026-01-05'); "
                 "INSERT INTO local_tax_definitions (name, default_rate) VALUES ('City', 0.01)");
    // The table name is joined into the SQL because a name cannot be a bound parameter, so pass
    // only fixed names. MAX(id) finds the row just inserted without assuming that it is number 1.
    auto newest = [&](const std::string& table) {
        auto g = db::lock_connection(company.db());
        auto r = g->query_row("SELECT MAX(id) FROM " + table, [](db::Stmt& st) { return st.get_int64(0); });
        return r ? std::to_string(*r) : std::string("1");
    };
    const std::string assignment = "{\"employee_id\":" + newest("employees") + ",\"local_tax_id\":" +
                                   newest("local_tax_definitions") + ",\"rate_override\":0.02,\"is_active\":true,"
                                   "\"effective_date\":\"2026-01-01\"}";
    // Filling these fields does real work: create_bill runs here to give record_bill_payment a
    // bill to pay. The employee, the tax and the bank account must already be in the file.
    const OfficeRefs refs{.employee = newest("employees"), .local_tax = newest("local_tax_definitions"),
                          .customer = customer, .bank = bank, .expense = expense,
                          .bill_id = call("create_bill", "{\"bill\":" + bill_numbered("B-0") + "}"),
                          .folder = company.dir().path().string()};
    // Texts that name id 1, entry_id or asset_id depend on the rows made above. A missing command
    // is no error: in the main test its arguments are then sampled by type.
    Examples out{
        {"assign_local_tax_to_employee", "{\"assignment\":" + assignment + "}"},
        {"create_invoice", "{\"invoice\":" + invoice + "}"},
        {"update_invoice", "{\"invoice\":{\"id\":1," + invoice.substr(1) + "}"},
        {"record_payment", "{\"payment\":{\"invoice_id\":1,\"payment_date\":\"2026-03-05\",\"amount\":10.5,"
                           "\"bank_account_id\":" + bank + "}}"},
        {"issue_customer_credit", "{\"credit\":{\"credit_number\":\"CC-1\",\"customer_id\":" + customer +
                                  ",\"credit_date\":\"2026-03-05\",\"amount\":30}}"},
        {"create_customer", "{\"customer\":{\"company_name\":\"Zed\",\"customer_number\":\"C-9\","
                            "\"credit_limit\":500}}"},
        {"create_vendor", "{\"vendor\":{\"company_name\":\"Volt\",\"is_active\":true,\"discount_percent\":2,"
                          "\"discount_days\":10,\"w9_received_date\":\"2026-02-01\"}}"},
        {"update_vendor", "{\"vendor\":{\"id\":" + vendor + ",\"company_name\":\"Bolt\",\"is_active\":true}}"},
        {"create_product", "{\"product\":{\"name\":\"Widget\",\"sku\":\"W-1\",\"unit_price\":5,"
                           "\"quantity_on_hand\":3,\"income_account_id\":" + sales + "}}"},
        {"create_bill", "{\"bill\":" + bill + "}"},
        {"create_purchase_order", "{\"order\":" + order + "}"},
        {"create_estimate", "{\"estimate\":{\"estimate_number\":\"E-1\",\"customer_id\":" + customer +
                            ",\"estimate_date\":\"2026-03-02\",\"line_items\":" + lines_of_sale + "}}"},
        {"create_sales_order", "{\"order\":{\"order_number\":\"SO-1\",\"customer_id\":" + customer +
                               ",\"order_date\":\"2026-03-02\",\"line_items\":" + lines_of_sale + "}}"},
        {"create_sales_receipt", "{\"receipt\":{\"customer_id\":" + customer +
                                 ",\"receipt_date\":\"2026-02-10\",\"amount\":0,\"income_account_id\":0,"
                                 "\"lines\":[{\"description\":\"Box\",\"quantity\":1,\"unit_price\":100}]}}"},
        {"create_bank_register_entry", "{\"entry\":" + register_check + "}"},
        {"create_journal_entry", "{\"entry\":" + entry + "}"},
        {"update_journal_entry", "{\"entry\":{\"id\":" + entry_id + "," + entry.substr(1) + "}"},
        {"reverse_journal_entry", "{\"entryId\":" + entry_id + ",\"date\":\"2026-03-05\",\"memo\":\"m\"}"},
        {"get_journal_entry", "{\"id\":" + entry_id + "}"},
        {"get_journal_entries", "{\"filter\":{\"date_from\":\"2026-01-01\",\"date_to\":\"2026-12-31\"}}"},
        {"get_trial_balance", "{\"asOfDate\":\"2026-12-31\"}"},
        {"create_account", "{\"account\":" + account + "}"},
        {"update_account", "{\"account\":{\"id\":" + id_of("6200") + ",\"account_number\":\"6200\",\"name\":\"Rent\","
                           "\"account_type_id\":15}}"},
        {"save_fixed_asset", "{\"asset\":" + asset + "}"},
        {"get_depreciation_schedule", "{\"asset\":" + asset + "}"},
        {"dispose_fixed_asset", "{\"request\":{\"asset_id\":" + asset_id + ",\"date\":\"2026-06-30\",\"proceeds\":100,"
                                "\"proceeds_account_id\":" + cash + "}}"},
        {"save_recurring_journal_entry", "{\"recurring\":" + recurring + "}"},
        {"update_company_settings", "{\"settings\":" + settings + "}"},
    };
    // merge does not overwrite: for a command named in two groups the text already in `out` stays.
    // Both helpers also run commands while they build their maps, so this line and the next add
    // rows to the file as well as examples.
    out.merge(payroll_examples(refs, call));
    out.merge(office_examples(refs, call));
    return out;
}

// The arguments a case's text is made from, shared by the cases of one command.
struct CaseSource {
    // Both lists have one element per argument, in the argument order, so index k means the same
    // argument in each. Filling one without the other would shift the cases onto the wrong key.
    std::vector<std::pair<std::string, std::string>> base;  // key, JSON text
    std::vector<json::Value> samples;
};

std::vector<Case> cases_for(const std::vector<lib::ArgumentInfo>& args, const std::string* example) {
    std::vector<Case> out;
    // Texts that replace the whole argument object. For a command without arguments they are its
    // whole set of cases and all are basic; for the others just {} is, since it leaves every key
    // out. Capturing the pointer is sound because string literals live as long as the program.
    for (const char* whole : {"", "null", "[]", "{}", "\"x\"", "not json", "{\"a\":", "1e300"})
        out.push_back({[whole] { return std::string(whole); }, args.empty() || std::string_view(whole) == "{}"});
    if (args.empty()) return out;

    // Shared, so that hundreds of closures can use one set of samples and keep it alive after this
    // function has returned.
    auto src = std::make_shared<CaseSource>();
    const auto given = example ? json::parse(*example) : Result<json::Value>(json::Value());
    for (const auto& a : args) {
        const json::Value* known = given ? given->find(a.key) : nullptr;
        // The example's value wins, and an argument it does not mention gets a sampled text. The
        // fixed 7 gives every unbroken argument the same starting text whichever case is built.
        const std::string text = known ? json::write(*known) : a.sample_json(7);
        src->base.emplace_back(std::string(a.key), text);
        auto parsed = json::parse(text);
        // A text that does not parse becomes null instead of being skipped, which keeps the index
        // in step. Null has no members, so it adds no field cases.
        src->samples.push_back(parsed ? *parsed : json::Value());
    }
    // Every broken field of an example; one in five of a sampled record's.
    const std::size_t stride = example ? 1 : 5;
    const auto& values = bad_values();
    for (std::size_t k = 0; k < args.size(); ++k) {
        // The call with one key left out is basic only when the key is required. For an optional
        // key it is an ordinary call and can be dropped by the budget.
        out.push_back({[src, k] {
                           auto missing = src->base;
                           missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(k));
                           return object_text(missing);
                       },
                       !args[k].optional});
        // Together with {} and the left-out key this sets the basic count: two required arguments
        // give 1 + 2 * (1 + 3) = 9, below the floor of 12, while four give 17, and then all 17 are
        // run.
        for (std::size_t b = 0; b < values.size(); ++b) {
            // null and a wrong type for every key, whatever the budget.
            out.push_back({[src, k, b] {
                               auto one = src->base;
                               one[k].second = bad_values()[b];
                               return object_text(one);
                           },
                           b == 4 || b == 0 || b == 1});
        }
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            // The sampler is copied into the closure, so the case does not depend on `args` when
            // it is built later. Three other seeds vary one argument while the rest keep their
            // starting texts.
            out.push_back({[src, k, seed, sample = args[k].sample_json] {
                               auto one = src->base;
                               one[k].second = sample(seed);
                               return object_text(one);
                           },
                           false});
        }
        std::vector<std::vector<std::string>> paths;
        // A plain number or string has no members, so this list is empty and the argument gets
        // only the whole-value cases above.
        member_paths(src->samples[k], {}, 1, paths);
        for (std::size_t p = 0; p < paths.size(); ++p) {
            // Starting at p % stride spreads the values over neighbouring paths. With stride 5 the
            // first path gets values 0, 5, 10, 15 and 20, the second 1, 6, 11, 16 and 21, so five
            // paths in a row cover the whole list. With stride 1 each path gets all the values.
            for (std::size_t b = p % stride; b < values.size(); b += stride) {
                out.push_back({[src, k, b, path = paths[p]] {
                                   auto one = src->base;
                                   one[k].second = with_hole(src->samples[k], path, bad_values()[b]);
                                   return object_text(one);
                               },
                               false});
            }
        }
    }
    return out;
}

std::string shown(const std::string& args) {
    // Keeps a 1 MB argument out of the log: beyond 300 bytes the start is shown, followed by the
    // full length.
    return args.size() > 300 ? args.substr(0, 300) + "... (" + std::to_string(args.size()) + " bytes)" : args;
}

// Unset, empty and "0" all count as off, so a switch can be turned off by value as well as by
// removing it.
bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::string_view(v) != "0";
}

// Runs the calls with the company's folder as the working directory, so that
// a command given a relative path as an argument (a backup destination "text")
// writes inside the test's own folder and never into the tree it was run from.
// The company's folder as the working folder and as the home folder, so that
// what a command writes beside itself or in the user's folders (a save in the
// documents folder when no file chooser answers) stays inside the test. GLib
// reads the home folder once per process: this holds where the test runs in a
// process of its own, as the sanitizer pass runs it.
struct BadInputWorkingDir {
    // The old folder is saved in the initializer, before the body moves away from it, and the
    // variables are saved before they are changed. Both must stay in that order or the destructor
    // would put back the test's own values.
    explicit BadInputWorkingDir(const std::filesystem::path& dir) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
        keep("HOME", home);
        keep("XDG_CONFIG_HOME", config);
        ::setenv("HOME", dir.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    // The error_code form is used because a destructor must not throw, even when the old folder
    // has gone. The tests declare this object after the company, so it is destroyed first and the
    // process leaves the folder before the company goes away.
    ~BadInputWorkingDir() {
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
        put_back("HOME", home);
        put_back("XDG_CONFIG_HOME", config);
    }
    // Copies the text, because the pointer from getenv may stop being valid at the next setenv. A
    // variable that is not set leaves the optional empty, which put_back reads as "unset it
    // again".
    static void keep(const char* name, std::optional<std::string>& into) {
        if (const char* v = std::getenv(name)) into = v;
    }
    static void put_back(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    std::filesystem::path previous;
    std::optional<std::string> home, config;
};

// Runs the kept cases of all commands one after another on one company, so later calls see
// whatever earlier accepted calls wrote. What is checked is therefore that a call answers and that
// a refusal leaves no trace, not which answer it gives.
TEST(BadInput, EveryCommandAnswersAndARefusalChangesNothing) {
    test::CompanyDb company;
    // The test reads the whole file after every write (the digest) and after
    // every command (the integrity check); a page cache that holds it all
    // keeps those reads out of the operating system.
    company.exec("PRAGMA cache_size = -131072");
    const BadInputWorkingDir working_dir(company.dir().path());
    lib::AppState state;
    // The commands work on the same database object that the digest and the change counter read,
    // so the test sees their writes directly.
    state.database = company.shared();
    const auto& registry = lib::command_registry();
    const auto table = lib::command_table();
    // Must come before the first digest below, because building the examples writes rows of its
    // own.
    const Examples known = examples(company, state);

    // The commands that may lock the program run last, so that a password one
    // of them sets cannot turn every later call into the lock refusal.
    std::vector<std::size_t> rows;
    // The table also has rows without a registered body; those cannot be called, so they count
    // neither as commands nor in the division of the budget.
    for (std::size_t r = 0; r < table.size(); ++r)
        if (registry.body(r)) rows.push_back(r);
    // The partition is stable, so inside both groups the commands keep the table's order and a
    // given seed meets them in the same sequence.
    std::stable_partition(rows.begin(), rows.end(),
                          [&](std::size_t r) { return !lib::runs_while_locked(table[r].name); });
    // Also protects the division by rows.size() below.
    ASSERT_FALSE(rows.empty());

    const bool all = env_set("QV_BAD_INPUT_ALL");
    const bool verbose = env_set("QV_BAD_INPUT_VERBOSE");
    const char* seed_text = std::getenv("QV_BAD_INPUT_SEED");
    // Without the variable the seed is fixed, so repeated runs pick the same cases. Text that does
    // not start with a number is read as 0, which is a valid seed too.
    std::mt19937_64 rng(seed_text ? std::strtoull(seed_text, nullptr, 10) : 20261215u);
    // Whole-number division: with 84 or more commands the share is 11 or less, and the floor of 12
    // takes over.
    const std::size_t per_command = std::max(kMinPerCommand, kCallBudget / rows.size());

    // The state that the next refusal is compared with. It is moved forward after accepted writes,
    // so the file does not need a digest before every call.
    std::uint64_t digest = test::table_digest(company.db());
    std::size_t calls = 0;
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t row : rows) {
        const std::string_view name = table[row].name;
        const auto example = known.find(name);
        auto cases = cases_for(registry.arguments(row), example == known.end() ? nullptr : &example->second);
        if (!all) {
            // Basic cases are moved to the front and only the part after them is shuffled. Cutting
            // the tail then drops sampled cases and no basic one.
            auto basic_end = std::stable_partition(cases.begin(), cases.end(), [](const Case& c) { return c.basic; });
            std::shuffle(basic_end, cases.end(), rng);
            // When the basic cases alone exceed the share, all of them are kept and the command
            // goes over its share.
            const std::size_t keep = std::max<std::size_t>(per_command, static_cast<std::size_t>(basic_end - cases.begin()));
            if (cases.size() > keep) cases.resize(keep);
        }
        for (const auto& c : cases) {
            const std::string args = c.args();
            if (verbose) std::fprintf(stderr, "bad input: %.*s %s\n", static_cast<int>(name.size()), name.data(),
                                      shown(args).c_str());
            // A cheap counter read before the call. If it has not moved afterwards, the costly
            // digest of all the tables is skipped.
            const std::int64_t changes = test::total_changes(company.db());
            // The callback holds a share of the promise, so the promise lives until the callback
            // has been released, even if that is a moment after the waiting thread has its reply.
            auto promise = std::make_shared<std::promise<lib::CommandReply>>();
            auto future = promise->get_future();
            lib::dispatch_command(state, name, args,
                                  [promise](lib::CommandReply r) { promise->set_value(std::move(r)); });
            ++calls;
            // An EXPECT, so a late answer is recorded and the get() below goes on waiting for it
            // without a limit.
            EXPECT_EQ(future.wait_for(kAnswerBound), std::future_status::ready)
                << name << " did not answer within the bound: " << shown(args);
            const lib::CommandReply reply = future.get();
            // Applied to accepted replies as well as refusals, before the shortcut for calls that
            // wrote nothing.
            for (const char* raw : kDatabaseTexts) {
                EXPECT_EQ(reply.body.find(raw), std::string::npos)
                    << name << " answered a database text (" << shown(reply.body) << "): " << shown(args);
            }
            if (verbose) std::fprintf(stderr, "  -> %s %s\n", reply.ok ? "ok" : "refused", shown(reply.body).c_str());
            if (test::total_changes(company.db()) == changes) continue;  // nothing was written
            const std::uint64_t after = test::table_digest(company.db());
            // A counter that moved does not prove a lasting change, since SQLite goes on counting
            // rows whose change was rolled back. The digest decides whether the refused call left
            // something behind.
            if (!reply.ok) {
                EXPECT_EQ(after, digest) << name << " refused (" << shown(reply.body)
                                         << ") but changed the file: " << shown(args);
            }
            // Taken over even after a failed comparison, so one faulty refusal is reported once
            // and not again for every later call.
            digest = after;
        }
        // Run once per command instead of once per call, which still names the command. It is an
        // ASSERT because later results from a damaged file would mean nothing.
        ASSERT_EQ(test::integrity_check(company.db()), "ok") << "after " << name;
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("bad input: %zu calls over %zu commands in %.1f s\n", calls, rows.size(), seconds);
}


// A value that can't be true, one per call, on a company with the rows the
// calls refer to: each call is refused in the words given (what is wrong and
// with which field), and the file is as it was.
struct Impossible {
    // The answer is compared with the whole reply, so a change to one of the program's messages
    // has to be made here too.
    std::string command;
    std::string args;
    std::string answer;
};

// Builds a JSON string from raw text, with quotes and escapes. Text that already contains a JSON
// escape must not go through it, because its backslash would be escaped again.
std::string quoted(const std::string& text) { return json::write(json::Value(text)); }

// Where the main test accepts any answer, this one fixes the exact words. The rows left by
// examples() matter: employee 1 and account 1 must exist, so that the refusal is about the bad
// value and not about a missing row.
TEST(BadInput, ImpossibleValuesAreRefusedInWordsAndChangeNothing) {
    test::CompanyDb company;
    const BadInputWorkingDir working_dir(company.dir().path());
    lib::AppState state;
    state.database = company.shared();
    (void)examples(company, state);
    const std::string folder = company.dir().path().string();
    // The two long texts reach different checks. A megabyte of letters as an SSN is refused for
    // its characters, while a megabyte of digits passes that check and is refused for its length.
    const std::string mb(1 << 20, 'x'), mb_digits(1 << 20, '1');
    // In C++ this is a backslash followed by u0000, with no zero byte in the string. The JSON
    // reader turns it into the NUL, so the cases paste it between quotes by hand instead of using
    // quoted().
    const std::string nul = "021\\u0000000021";  // a NUL inside, as JSON writes it

    // `fields` must start with a comma, since it follows the pay rate. There is no hire date here,
    // which the first cases rely on. The update_employee case adds a second last_name, and its
    // expected answer is about that later value.
    auto employee = [](const std::string& fields) {
        return "{\"employee\":{\"first_name\":\"Cy\",\"last_name\":\"Dole\",\"pay_rate\":20" + fields + "}}";
    };
    // Adds a good hire date, so the refusal expected is the one for the field under test.
    auto hired = [&](const std::string& fields) { return employee(",\"hire_date\":\"2026-01-05\"" + fields); };
    auto garnishment = [](const std::string& type, const std::string& percent) {
        return "{\"garnishment\":{\"employee_id\":1,\"garnishment_type\":" + type +
               ",\"method\":\"percent\",\"amount\":0,\"percent\":" + percent +
               ",\"max_percent\":25,\"priority\":5,\"is_active\":true}}";
    };
    // The four parameters are JSON texts with their own quotes. Each case breaks one and passes
    // good values for the others, so the answer can be traced to a single field.
    auto settings = [](const std::string& routing, const std::string& origin, const std::string& name,
                       const std::string& type) {
        return "{\"settings\":{\"bank_account_id\":1,\"odfi_routing\":" + routing +
               ",\"odfi_name\":\"First Bank\",\"company_name\":" + name +
               ",\"company_identification\":\"1234567890\",\"immediate_origin\":" + origin +
               ",\"immediate_origin_name\":\"First Bank\",\"entry_description\":\"PAYROLL\",\"balanced\":false,"
               "\"offset_account_type\":" + type + "}}";
    };
    const std::string good_routing = "\"021000021\"", good_origin = "\"1234567890\"", good_name = "\"Acme\"";
    // Swaps one option's value in place. The old value is taken to end at the next comma or
    // closing brace, so no default value may contain either character, and `field` must be one of
    // the keys listed here. `value` is JSON text and brings its own quotes.
    auto efw2 = [&](const std::string& field, const std::string& value) {
        std::string options = "{\"user_id\":\"ABCD1234\",\"employment_code\":\"R\",\"contact_name\":\"Ann Lee\","
                              "\"contact_phone\":\"555-0100\",\"contact_email\":\"ann@example.com\"}";
        const std::string key = "\"" + field + "\":";
        const auto at = options.find(key) + key.size();
        options.replace(at, options.find_first_of(",}", at) - at, value);
        return "{\"year\":2026,\"options\":" + options + ",\"filePath\":" + quoted(folder + "/w2.txt") + "}";
    };
    auto vehicle = [](const std::string& year) {
        return "{\"vehicle\":{\"name\":\"Van\",\"year\":" + year + ",\"odometer_start\":0,\"is_active\":true}}";
    };

    const std::string ssn_digits = "SSN can hold only digits (spaces and dashes between them are fine).";
    const std::string routing_digits =
        "A bank routing number can hold only digits (spaces and dashes between them are fine).";
    const std::string account_digits =
        "A bank account number can hold only digits (spaces and dashes between them are fine).";
    const std::string not_a_state = "Validation error: State must be the two-letter code of a US state (such as TX)";
    // Shared by Form 941, its adjustments and Form 940, while the W-2 report and the state
    // certificate use the second wording, which begins with "Tax year".
    const std::string year_941 = "Validation error: Year must be from 2000 to 2100, the years the program has tax "
                                 "tables for";
    const std::string tax_year = "Validation error: Tax year must be from 2000 to 2100, the years the program has "
                                 "tax tables for";
    const std::string folder_words = "That is a folder. Choose a file name to save to.";
    const std::string plain_path = "The rebuilt copy needs a plain file path, such as /home/you/Books-rebuilt.db (not "
                                   "a \"file:\" address). Choose a new file name.";
    // Since every case must leave the file unchanged, their order does not matter and new ones can
    // be added anywhere. Where two faults could be reported, the expected text also fixes which
    // check speaks first.
    const std::vector<Impossible> cases = {
        {"create_employee", employee(""), "Validation error: Hire date cannot be empty"},
        {"create_employee", employee(",\"hire_date\":\"\""), "Validation error: Hire date cannot be empty"},
        {"create_employee", employee(",\"hire_date\":null"), "Validation error: Hire date cannot be empty"},
        {"create_employee", hired(",\"ssn\":\"abc-de-fghi\""), ssn_digits},
        {"create_employee", hired(",\"ssn\":" + quoted(mb)), ssn_digits},
        {"create_employee", hired(",\"ssn\":" + quoted(mb_digits)),
         "SSN must be 9 digits and cannot begin with 9, 000, or 666."},
        {"create_employee", hired(",\"bank_routing_number\":" + quoted(mb_digits)),
         "A bank routing number must be 9 digits."},
        {"create_employee", hired(",\"bank_routing_number\":\"" + nul + "\""), routing_digits},
        {"create_employee", hired(",\"bank_account_number\":" + quoted(mb_digits)),
         "A bank account number is at most 17 digits."},
        {"create_employee", hired(",\"bank_account_number\":\"" + nul + "\""), account_digits},
        {"create_employee", hired(",\"federal_allowances\":-1"), "Validation error: Federal allowances can't be negative"},
        {"create_employee", hired(",\"state_allowances\":-1"), "Validation error: State allowances can't be negative."},
        {"create_employee", hired(",\"federal_allowances\":100000"),
         "Validation error: Federal allowances can't be more than 99"},
        {"create_employee", hired(",\"work_state\":" + quoted(mb)),
         "Validation error: Work state cannot exceed 200 characters"},
        {"create_employee", hired(",\"work_state\":\"ZZ\""),
         "Validation error: Work state must be the two-letter code of a US state (such as TX)"},
        {"create_employee", hired(",\"job_title\":\"Boss\\u0000\""),
         "Validation error: Job title cannot contain control characters such as line breaks or tabs"},
        {"update_employee", employee(",\"id\":1,\"last_name\":" + quoted(mb)),
         "Validation error: Last name cannot exceed 200 characters"},
        {"create_garnishment", garnishment("\"creditor\"", "150"),
         "Validation error: Garnishment percent must be between 0 and 100"},
        {"create_garnishment", garnishment("\"\"", "10"), "Validation error: Garnishment type cannot be empty"},
        {"create_garnishment", garnishment("\" \"", "10"), "Validation error: Garnishment type cannot be empty"},
        {"delete_tax_payment", "{\"id\":-1}", "Not found: Tax payment -1 not found"},
        {"delete_tax_payment", "{\"id\":987654}", "Not found: Tax payment 987654 not found"},
        {"delete_project", "{\"id\":-1}", "Not found: Project -1 not found"},
        {"delete_import_profile", "{\"id\":987654}", "Not found: Import profile 987654 not found"},
        {"delete_employee", "{\"id\":-1}", "Not found: Employee -1 not found"},
        {"get_form_941", "{\"year\":0,\"quarter\":1}", year_941},
        {"get_form_941", "{\"year\":-1,\"quarter\":1}", year_941},
        {"get_form_941", "{\"year\":99999,\"quarter\":1}", year_941},
        {"get_form_940", "{\"year\":1999}", year_941},
        {"get_w2_report", "{\"taxYear\":2101}", tax_year},
        {"set_941_adjustments", "{\"year\":0,\"quarter\":1,\"sickPay\":1,\"tipsGtl\":0,\"note\":null}", year_941},
        {"set_941_adjustments", "{\"year\":99999,\"quarter\":1,\"sickPay\":1,\"tipsGtl\":0,\"note\":null}",
         year_941},
        {"get_state_certificate", "{\"state\":\"ZZ\",\"taxYear\":2026}", not_a_state},
        {"get_state_certificate", "{\"state\":\"\",\"taxYear\":2026}", not_a_state},
        {"get_state_certificate", "{\"state\":\"../../etc\",\"taxYear\":2026}", not_a_state},
        {"get_state_certificate", "{\"state\":\"TX\",\"taxYear\":0}", tax_year},
        {"save_efw2_file", efw2("user_id", "\"ABCD\\u00001234\""),
         "Validation error: The BSO User ID cannot contain control characters such as line breaks or tabs"},
        {"save_efw2_file", efw2("contact_email", "\"not an email\""),
         "Validation error: The contact e-mail is not a valid email address"},
        {"save_efw2_file", efw2("contact_name", quoted(mb)), "Validation error: The contact name cannot exceed 200 characters"},
        {"save_efw2_file", efw2("contact_phone", quoted(mb)),
         "Validation error: The contact phone cannot exceed 200 characters"},
        {"get_withholdings_owed", "{\"startDate\":\"2026-02-30\",\"endDate\":\"2026-03-31\"}",
         "Validation error: Start date must be a valid date in YYYY-MM-DD format"},
        {"get_withholdings_owed", "{\"startDate\":\"2026-04-01\",\"endDate\":\"2026-03-31\"}",
         "Validation error: The period ends before it starts"},
        {"calculate_budget_variance", "{\"accountId\":1,\"startDate\":\"2026-01-01\",\"endDate\":\"zzzz\"}",
         "Validation error: End date must be a valid date in YYYY-MM-DD format"},
        {"calculate_budget_variance", "{\"accountId\":1,\"startDate\":\"2026-12-31\",\"endDate\":\"2026-01-01\"}",
         "Validation error: The period ends before it starts"},
        {"calculate_budget_variance", "{\"accountId\":987654,\"startDate\":\"2026-01-01\",\"endDate\":\"2026-12-31\"}",
         "Not found: Account 987654 not found"},
        {"save_direct_deposit_settings", settings("\"abc\"", good_origin, good_name, "\"checking\""),
         "Validation error: The routing number can hold only digits (spaces and dashes between them are fine)"},
        {"save_direct_deposit_settings", settings(good_routing, "\"12\"", good_name, "\"checking\""),
         "Validation error: The immediate origin is 10 digits (1 and your EIN) or your bank's 9-digit routing number, "
         "as your bank's ACH details give it."},
        {"save_direct_deposit_settings", settings(good_routing, good_origin, "\"Acme\\u0007\\nCo\"", "\"checking\""),
         "Validation error: The company name cannot contain control characters such as line breaks or tabs"},
        {"save_direct_deposit_settings", settings(good_routing, good_origin, good_name, "\"bogus\""),
         "Validation error: The offset account type must be one of: checking, savings"},
        {"create_vehicle", vehicle("-1"), "Validation error: Year must be from 1900 to 2100"},
        {"create_vehicle", vehicle("99999"), "Validation error: Year must be from 1900 to 2100"},
        {"save_csv_export", "{\"tableName\":\"customers\",\"filePath\":" + quoted(folder + "/") + "}", folder_words},
        {"save_csv_export", "{\"tableName\":\"customers\",\"filePath\":" + quoted(folder) + "}", folder_words},
        {"save_json_export", "{\"filePath\":" + quoted(folder + "/") + "}", folder_words},
        {"create_company", "{\"name\":" + quoted(mb) + "}", "Validation error: Company name cannot exceed 200 characters"},
        {"create_company", "{\"name\":\"Acme\\u0000Books\"}",
         "Validation error: Company name cannot contain control characters such as line breaks or tabs"},
        {"rename_company", "{\"id\":\"x\",\"name\":" + quoted(mb) + "}",
         "Validation error: Company name cannot exceed 200 characters"},
        {"rebuild_database", "{\"outPath\":\"\"}", "Choose where to save the rebuilt copy."},
        {"rebuild_database", "{\"outPath\":\"" + folder + "/re\\u0000built.db\"}", "Choose where to save the rebuilt copy."},
        {"rebuild_database", "{\"outPath\":\"file:" + folder + "/rebuilt.db?mode=memory\"}", plain_path},
        {"rebuild_database", "{\"outPath\":\"rebuilt.db\"}", plain_path},
    };
    for (const auto& c : cases) {
        // Here the digest is taken before and after every call without the change counter, which
        // is affordable because the list is short.
        const std::uint64_t before = test::table_digest(company.db());
        std::promise<lib::CommandReply> done;
        auto reply_of = done.get_future();
        lib::dispatch_command(state, c.command, c.args, [&done](lib::CommandReply r) { done.set_value(std::move(r)); });
        const lib::CommandReply reply = reply_of.get();
        EXPECT_FALSE(reply.ok) << c.command << " accepted " << shown(c.args);
        EXPECT_EQ(reply.body, c.answer) << c.command << ": " << shown(c.args);
        EXPECT_EQ(test::table_digest(company.db()), before) << c.command << " changed the file: " << shown(c.args);
    }
    // Nothing was written beside the company either: no hidden ".csv" or
    // ".json", no rebuilt copy.
    for (const char* name : {".csv", ".json", "rebuilt.db"})
        EXPECT_FALSE(std::filesystem::exists(company.dir().path() / name)) << name;
}

// Every delete by id, of an id no row has: refused as not found, the file as
// it was (a delete that answers ok for nothing tells the user it removed
// what was never there).
TEST(BadInput, EveryDeleteOfAnUnknownIdAnswersNotFound) {
    // Rows made by examples() are in the file, so a delete that ignored its id would have
    // something to remove and would show in the digest.
    test::CompanyDb company;
    const BadInputWorkingDir working_dir(company.dir().path());
    lib::AppState state;
    state.database = company.shared();
    (void)examples(company, state);
    const auto& registry = lib::command_registry();
    const auto table = lib::command_table();
    std::size_t deletes = 0;
    for (std::size_t row = 0; row < table.size(); ++row) {
        const std::string_view name = table[row].name;
        const auto args = registry.arguments(row);
        // The size is tested before args[0] is read, so a command without arguments is passed over
        // without reading past the end. New delete commands of this form join by themselves.
        if (!registry.body(row) || !name.starts_with("delete_") || args.size() != 1 || args[0].key != "id") continue;
        // A sampled id with any other character, such as the quotes of a string, means that the id
        // is not a plain integer, and the numeric ids below would test the argument reader instead
        // of the delete.
        if (args[0].sample_json(1).find_first_not_of("-0123456789") != std::string::npos) continue;  // not a number
        ++deletes;
        // One id that cannot be a row number in normal use, and one far above the ids the examples
        // create.
        for (const char* id : {"-1", "987654321"}) {
            const std::uint64_t before = test::table_digest(company.db());
            std::promise<lib::CommandReply> done;
            auto reply_of = done.get_future();
            lib::dispatch_command(state, name, std::string("{\"id\":") + id + "}",
                                  [&done](lib::CommandReply r) { done.set_value(std::move(r)); });
            const lib::CommandReply reply = reply_of.get();
            EXPECT_FALSE(reply.ok) << name << " of id " << id << " answered ok";
            // The reply must name the id that was asked for, as in "Project -1 not found". The
            // word for the kind of record is left open, since it differs between commands.
            EXPECT_NE(reply.body.find(std::string(id) + " not found"), std::string::npos)
                << name << " of id " << id << ": " << reply.body;
            EXPECT_EQ(test::table_digest(company.db()), before) << name << " changed the file";
        }
    }
    // Without a lower bound the test would also pass if the filter above matched nothing, for
    // instance after a change to the naming of commands.
    EXPECT_GT(deletes, 40u);
}

// The paths of `v`'s members that name a day, two levels deep.
void day_paths(const json::Value& v, std::vector<std::string> prefix, int depth,
               std::vector<std::vector<std::string>>& out) {
    // Uses the same walk as the broken-field cases, so the same depth limit holds. A member is
    // then picked by its name alone, whatever value it holds now.
    std::vector<std::vector<std::string>> all;
    member_paths(v, std::move(prefix), depth, all);
    for (auto& p : all)
        if (p.back() != "#0" && lib::names_a_day(p.back())) out.push_back(std::move(p));
}

// `v` with the member at `path` set to `day`.
void set_at(json::Value& v, const std::vector<std::string>& path, const json::Value& day) {
    // More forgiving than with_hole: if a key on the way is missing, or the parent is not an
    // object, the value is left as it is.
    json::Value* at = &v;
    for (std::size_t i = 0; i + 1 < path.size() && at; ++i) {
        if (path[i] == "#0") at = &(*at->array_if())[0];
        else at = at->find(path[i]);
    }
    if (at && at->object_if()) at->set(path.back(), day);
}

// Every registered command that reads a day, top-level or inside a record,
// called with each impossible day in turn (the other days well formed): none
// answers ok, so no list, total or report is made of a day that does not
// exist, and none is stored: a call with a day that is not blank changes no
// row, its refusal included. A record's day may be "" for none (an employee
// not terminated), so records get the impossible days that are not empty;
// top-level days and a filter's bounds get "" too.
TEST(BadInput, EveryDayArgumentRefusesAnImpossibleDay) {
    // Breaks one day at a time while all the other days are well formed, and collects the
    // offending calls in two lists, so a single run names every command that needs attention.
    test::CompanyDb company;
    const BadInputWorkingDir working_dir(company.dir().path());
    lib::AppState state;
    state.database = company.shared();
    const Examples known = examples(company, state);
    const auto& registry = lib::command_registry();
    const auto table = lib::command_table();
    // Six texts; the empty one is treated separately below, so a day inside a record gets five
    // calls and a top-level day or filter bound gets six.
    const std::vector<std::string> impossible = {"2026-02-30", "0000-00-00", "9999-99-99", "2026-13-01", "abc", ""};
    // Not days though named so: the wording of an invoice's labels; a check
    // of prior figures that reads no day (its save refuses the day).
    const std::vector<std::string_view> not_days = {"update_invoice_labels", "check_prior_payroll"};
    std::size_t commands = 0, calls = 0;
    std::vector<std::string> answered, stored;
    std::uint64_t digest = test::table_digest(company.db());
    for (std::size_t row = 0; row < table.size(); ++row) {
        const std::string_view name = table[row].name;
        // Commands that also run while the program is locked are left out, so this loop cannot
        // lock it and turn later calls into refusals for the wrong reason.
        if (!registry.body(row) || lib::runs_while_locked(name)) continue;
        if (std::ranges::find(not_days, name) != not_days.end()) continue;
        const auto& args = registry.arguments(row);
        const auto example = known.find(name);
        const auto given = example != known.end() ? json::parse(example->second) : Result<json::Value>(json::Value());
        // The arguments, every day in them well formed.
        std::vector<std::pair<std::string, json::Value>> base;
        std::vector<std::pair<std::size_t, std::vector<std::string>>> days;  // argument, path inside it
        for (std::size_t k = 0; k < args.size(); ++k) {
            // Prefers the example's value, as cases_for does, so that the call gets past the
            // argument reader and the date is what decides. A sample that does not parse becomes
            // null.
            const json::Value* g = given ? given->find(args[k].key) : nullptr;
            auto parsed = g ? Result<json::Value>(*g) : json::parse(args[k].sample_json(7));
            json::Value v = parsed ? *parsed : json::Value();
            // The name alone is not enough: a number or an object under such a name is kept. Null
            // is replaced too, so an optional day left empty is tested as well.
            if (lib::names_a_day(args[k].key) && (v.is_null() || v.string_if())) {
                v = json::Value("2026-03-02");
                days.push_back({k, {}});
            }
            std::vector<std::vector<std::string>> inner;
            day_paths(v, {}, 1, inner);
            for (auto& p : inner) {
                // Each day found is first set to a good one, even if the example left it null. A
                // refusal later on can then be put down to the one day that was broken.
                set_at(v, p, json::Value("2026-03-02"));
                days.push_back({k, std::move(p)});
            }
            base.emplace_back(std::string(args[k].key), std::move(v));
        }
        // Commands without a day are not counted, so the total checked at the end is the number of
        // commands really tested.
        if (days.empty()) continue;
        ++commands;
        for (const auto& [k, path] : days) {
            // A top-level day or a filter's bound limits what is read, so blank is tried there
            // too. In any other record a blank day may mean "none" and is skipped two lines below.
            const bool bound = path.empty() || args[k].key == "filter";
            for (const std::string& bad : impossible) {
                if (bad.empty() && !bound) continue;
                // A fresh copy for each call, so the previous bad day does not carry over.
                auto one = base;
                if (path.empty()) one[k].second = json::Value(bad);
                else set_at(one[k].second, path, json::Value(bad));
                std::vector<std::pair<std::string, std::string>> members;
                for (const auto& [key, v] : one) members.emplace_back(key, json::write(v));
                const std::string text = object_text(members);
                const std::int64_t changes = test::total_changes(company.db());
                std::promise<lib::CommandReply> done;
                auto reply_of = done.get_future();
                lib::dispatch_command(state, name, text, [&done](lib::CommandReply r) { done.set_value(std::move(r)); });
                const lib::CommandReply reply = reply_of.get();
                ++calls;
                std::string where(args[k].key);
                for (const auto& p : path) where += "." + p;
                // Reads like the failing call, for example get_time_entries
                // filter.date_from="abc", so a line of the report can be tried by hand.
                const std::string call = std::string(name) + " " + where + "=\"" + bad + "\"";
                if (reply.ok) answered.push_back(call);
                if (test::total_changes(company.db()) == changes) continue;
                const std::uint64_t now = test::table_digest(company.db());
                // A blank day is not held against a call that writes. The digest is still moved on
                // below, or the next call would be blamed for this change.
                if (now != digest && !bad.empty()) stored.push_back(call);
                digest = now;
            }
        }
    }
    std::string list;
    for (const auto& a : answered) list += "\n  " + a;
    EXPECT_TRUE(answered.empty()) << answered.size() << " calls answered ok for an impossible day:" << list;
    list.clear();
    for (const auto& s : stored) list += "\n  " + s;
    EXPECT_TRUE(stored.empty()) << stored.size() << " calls changed the books for an impossible day:" << list;
    std::printf("impossible days: %zu calls over %zu commands\n", calls, commands);
    // Guards against a pass over nothing: if days were no longer recognised by name, both lists
    // would be empty and the checks above would hold.
    EXPECT_GT(commands, 100u);
}

// A move, conversion, approval or void sent twice (an answer lost, the
// request sent again) makes or changes nothing the second time, the audit
// trail included: a conversion or approval is refused in words naming what
// the first made or left; a void answers as the first did.
TEST(BadInput, AMoveOrVoidSentTwiceIsDoneOnce) {
    test::CompanyDb company;
    const BadInputWorkingDir working_dir(company.dir().path());
    lib::AppState state;
    state.database = company.shared();
    const Examples known = examples(company, state);
    // Unlike the helper in examples(), this one returns the reply without judging it, because the
    // second of two calls is often expected to be refused.
    auto call = [&](std::string_view name, const std::string& args) {
        std::promise<lib::CommandReply> done;
        auto reply_of = done.get_future();
        lib::dispatch_command(state, name, args, [&done](lib::CommandReply r) { done.set_value(std::move(r)); });
        return reply_of.get();
    };
    // Sends a create example unchanged, which makes a new record, and returns its id. A command
    // without an example makes at() throw.
    auto made = [&](const char* create) {
        const auto r = call(create, known.at(create));
        EXPECT_TRUE(r.ok) << create << ": " << r.body;
        return id_in(r.body);
    };
    // Each table's row count and digest of its rows, to name what a second call changed.
    auto table_rows = [&] {
        // For each table it holds the row count and the highest rowid, as in "3 7". This shows
        // rows added or removed, but not a row changed in place; the digest covers that.
        std::map<std::string, std::string> out;
        auto g = db::lock_connection(company.db());
        auto names = g->query_all("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
                                  [](db::Stmt& st) { return st.get_text(0); });
        for (const auto& n : names ? *names : std::vector<std::string>{}) {
            // The table name stands in double quotes so that an unusual name still works as an
            // identifier. A table whose query fails is entered as "?".
            auto rows = g->query_row("SELECT COUNT(*) || ' ' || COALESCE(MAX(rowid), 0) FROM \"" + n + "\"",
                                     [](db::Stmt& st) { return st.get_text(0); });
            out[n] = rows ? *rows : "?";
        }
        return out;
    };
    struct Twice {
        const char* what;
        std::string command, args;
        bool answered_again = false;  // the second answers as the first (a void)
    };
    // Made ahead of the list, whose entries are built in the order written. All the records
    // therefore exist before the first case runs, and none is made between two digests.
    const std::string run = made("create_pay_run");
    const std::vector<Twice> cases = {
        {"an invoice voided", "void_invoice", "{\"id\":" + made("create_invoice") + "}", true},
        {"a bill voided", "void_bill", "{\"id\":" + made("create_bill") + "}", true},
        {"a sales receipt voided", "void_sales_receipt", "{\"id\":" + made("create_sales_receipt") + "}", true},
        {"a customer credit voided", "void_customer_credit", "{\"creditId\":" + made("issue_customer_credit") + "}",
         true},
        {"an estimate made an invoice", "convert_to_invoice", "{\"estimateId\":" + made("create_estimate") + "}"},
        {"a pay run approved", "approve_pay_run", "{\"id\":" + run + "}"},
    };
    for (const Twice& c : cases) {
        const auto first = call(c.command, c.args);
        EXPECT_TRUE(first.ok) << c.what << ", first: " << first.body;
        // Taken after the first call, because that one is meant to write. Only what the second
        // call does is held against the test.
        const std::uint64_t after_first = test::table_digest(company.db());
        const auto rows_before = table_rows();
        const auto second = call(c.command, c.args);
        std::string changed;
        // Builds text for the failure message and decides nothing itself. It may be empty even
        // when the digest differs, namely when a row was changed in place.
        for (const auto& [table, rows] : table_rows())
            if (rows_before.at(table) != rows) changed += " " + table + " (" + rows_before.at(table) + " -> " + rows + ")";
        // For a void both the outcome and the exact reply must repeat, so a caller that lost the
        // first answer gets the same one. For the rest a refusal with some wording is enough; the
        // wording is printed below and not compared.
        if (c.answered_again) {
            EXPECT_EQ(second.ok, first.ok) << c.what << ": " << second.body;
            EXPECT_EQ(second.body, first.body) << c.what;
        } else {
            EXPECT_FALSE(second.ok) << c.what << " was done twice: " << second.body;
            EXPECT_FALSE(second.body.empty()) << c.what;
        }
        EXPECT_EQ(test::table_digest(company.db()), after_first) << c.what << ": the second call changed the books:"
                                                                 << changed;
        std::printf("twice: %s -> %s\n", c.what, second.body.c_str());
    }
}

}  // namespace
}  // namespace qv
