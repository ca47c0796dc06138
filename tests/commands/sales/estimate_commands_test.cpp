// The estimate commands through the real dispatch: numbering and totals,
// the form checks in order, the expiry sweep on the local date, the list,
// audit rows, all-or-nothing writes, the conversion to an invoice (once per
// live invoice) and the estimate document.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "db/connection.hpp"
#include "db/plain_refusals.hpp"
#include "repositories/sales/estimate_rows.hpp"
#include "support/sales_company.hpp"
#include "support/statement_plans.hpp"
#include "support/temp_dir.hpp"
#include "util/dates.hpp"

namespace qv::commands {
namespace {

// Takes estimates through creation, listing, change, conversion and document output, and checks
// each reply against the stored rows and the audit log. Most tests call the commands by name; the
// two list page tests call the repository directly under the connection lock, one to compare rows
// with a plain query and one to read SQLite's plans. Expiry depends on the current day, so dates
// are built as offsets from the local today: local_day(-1) is yesterday and local_day(0) today,
// which keeps past and future right whenever the tests run.
std::string local_day(std::int64_t offset) {
    auto today = dates::parse_civil_date(dates::local_today());
    return dates::format_civil_date(*dates::add_days(*today, offset));
}

// The tests rely on fixed starting values: Acme is customer 1, the first estimate stored gets id
// 1, and numbering starts at EST-1000.
class EstimateCommandsTest : public test::SalesCommandsTest {
protected:
    std::int64_t acme = 0;
    void SetUp() override {
        SalesCommandsTest::SetUp();
        acme = customer("Acme");
    }
    // A minimal estimate: one line of 2 x 50 for Acme.
    std::string estimate_json(const std::string& extra = "", const std::string& lines = "") {
        // The extra text follows line_items and must begin with a comma. An empty lines argument
        // means the default line, so a test that wants an estimate without lines has to pass "[]".
        // The blank estimate number leaves the numbering to the command.
        return R"({"estimate":{"estimate_number":"","customer_id":)" + std::to_string(acme) +
               R"(,"estimate_date":"2026-03-02","line_items":)" +
               (lines.empty() ? std::string(R"([{"description":"Consulting","quantity":2,"unit_price":50}])") : lines) +
               extra + "}}";
    }
    // The latest audit row of the kind, or (`back`) one that many rows before it.
    std::string audit(const std::string& action, const std::string& column, int back = 0) {
        // An update can write two rows, first the estimate's own and then the fields that row
        // leaves out. That is why tests read the first of them with back = 1 and the second with
        // 0.
        return company.scalar_text("SELECT " + column + " FROM audit_log WHERE table_name = 'estimates' AND action = '" +
                                   action + "' ORDER BY id DESC LIMIT 1 OFFSET " + std::to_string(back));
    }
    // Reads the table directly, because get_estimate would run the expiry sweep first and could
    // change the very status being checked.
    std::string status_of(std::int64_t id) {
        return company.scalar_text("SELECT status FROM estimates WHERE id = " + std::to_string(id));
    }
};

TEST_F(EstimateCommandsTest, CreateNumbersPastUsedNumbersRecomputesTotalsAndAudits) {
    // This takes the number the counter would hand out first, so creation has to step past it to
    // EST-1001 and leave the counter at 1002. It also makes the created estimate id 2.
    company.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date) VALUES ('EST-1000', 1, '2026-01-01')");
    // 5 % of the line's 90.00 less its 4.50 share of the estimate's 5 %
    // discount (85.50) is its 4.28 of tax.
    company.exec("INSERT INTO tax_rates (name, rate, is_active) VALUES ('State', 5, 1)");
    // The subtotal of 999 and the total of 1 are deliberately wrong, to show that sent totals are
    // ignored. The real ones are 2 x 50 less 10 % = 90.00, less 4.50 discount, plus 4.28 tax =
    // 89.78.
    const std::string reply = ok(
        "create_estimate",
        estimate_json(R"(,"discount_percent":5,"subtotal":999,"total":1)",
                      R"([{"description":"Design","quantity":2,"unit_price":50,"discount_percent":10,"tax_rate_id":1,"tax_amount":4.28,)"
                      R"("attributes":[{"label":"Color","value":"Red"},{"label":" ","value":""}]}])"));
    EXPECT_NE(reply.find(R"("estimate_number":"EST-1001")"), std::string::npos) << reply;
    EXPECT_NE(reply.find(R"("subtotal":90.0,"tax_amount":4.28,"discount_amount":4.5,"discount_percent":5.0,"total":89.78)"),
              std::string::npos)
        << reply;
    EXPECT_NE(reply.find(R"("estimate_id":2,)"), std::string::npos) << reply;
    // The line's total is its net of 90.00 plus its tax of 4.28; the estimate's own discount is
    // not taken off here.
    EXPECT_NE(reply.find(R"("line_total":94.28)"), std::string::npos) << reply;
    EXPECT_EQ(company.scalar_int("SELECT next_estimate_number FROM company_settings WHERE id = 1"), 1002);
    // The second attribute had a blank label and an empty value, and it is dropped before storing.
    EXPECT_EQ(company.scalar_text("SELECT attributes FROM estimate_line_items"), R"([{"label":"Color","value":"Red"}])");
    EXPECT_EQ(audit("INSERT", "new_values"), R"({"estimate_number":"EST-1001","status":"draft"})");

    // Read back: the line keeps its attribute; totals are stored in cents, each
    // line's net rounded before it is added, as an invoice's are.
    const std::string read = ok("get_estimate", R"({"id":2})");
    EXPECT_NE(read.find(R"("attributes":[{"label":"Color","value":"Red"}])"), std::string::npos) << read;
    // Each 0.333 becomes 0.33 before it is added, giving 0.99. Rounding only the sum of 0.999
    // would give 1.00.
    ok("create_estimate", estimate_json("", R"([{"description":"a","unit_price":0.333},{"description":"b","unit_price":0.333},)"
                                            R"({"description":"c","unit_price":0.333}])"));
    EXPECT_EQ(company.scalar_text("SELECT printf('%.6f', subtotal) FROM estimates WHERE id = 3"), "0.990000");
}

TEST_F(EstimateCommandsTest, FormAndServiceChecksAnswerInOrder) {
    // Several cases break more than one rule, and the expected text shows which is checked first.
    // The first has a blank number, an impossible date and no lines, and answers for the number.
    // Line numbers in the messages count from 1. A date of the wrong shape and a date not in the
    // calendar get different texts.
    struct EstimateRefusalCase {
        const char* command;
        std::string args;
        const char* text;
    } const cases[] = {
        {"update_estimate", R"({"estimate":{"id":1,"estimate_number":"   ","customer_id":1,"estimate_date":"2026-02-30",)"
                            R"("line_items":[]}})",
         "Validation error: Estimate number cannot be empty"},
        {"create_estimate", estimate_json().replace(estimate_json().find("2026-03-02"), 10, "2026-02-30"),
         "Validation error: Estimate date must be a valid date in YYYY-MM-DD format"},
        {"create_estimate", estimate_json().replace(estimate_json().find("2026-03-02"), 10, "2026/03/02"),
         "Validation error: Estimate date must be in YYYY-MM-DD format"},
        {"create_estimate", estimate_json(R"(,"expiry_date":"1899-12-31")"),
         "Validation error: Expiry date must be a valid date in YYYY-MM-DD format"},
        {"create_estimate", estimate_json(R"(,"tax_amount":-1,"total":-1)"), "Validation error: Tax amount cannot be negative"},
        {"create_estimate", estimate_json(R"(,"discount_percent":100.5)"),
         "Validation error: Discount percent must be between 0 and 100"},
        {"create_estimate", estimate_json("", "[]"), "Validation error: Estimate must have at least one line item"},
        {"create_estimate", estimate_json("", R"([{"description":"ok"},{"description":" ","quantity":0}])"),
         "Validation error: Line item 2 description cannot be empty"},
        {"create_estimate", estimate_json("", R"([{"description":"ok"},{"description":"x","quantity":0}])"),
         "Validation error: Line item 2 quantity must be greater than zero"},
        // A negative price is an allowance line; one that makes the whole
        // estimate negative is refused by the service's one rule.
        {"create_estimate", estimate_json("", R"([{"description":"x","unit_price":-10}])"),
         "Validation error: The allowances on this estimate come to more than the charges, so it totals less than "
         "nothing."},
        {"update_estimate", R"({"estimate":{"estimate_number":"E-9","customer_id":1,"estimate_date":"2026-03-02",)"
                            R"("line_items":[{"description":"x"}]}})",
         "Validation error: Estimate ID required"},
        {"update_estimate", R"({"estimate":{"id":77,"estimate_number":"E-9","customer_id":1,"estimate_date":"2026-03-02",)"
                            R"("line_items":[{"description":"x"}]}})",
         "Not found: Estimate 77 not found"},
    };
    for (const auto& c : cases) EXPECT_EQ(refused(c.command, c.args), c.text) << c.command << " " << c.args;
    const std::string no_customer = R"({"estimate":{"estimate_number":"","customer_id":0,"estimate_date":"2026-03-02",)"
                                    R"("line_items":[{"description":"x"}]}})";
    EXPECT_EQ(refused("create_estimate", no_customer), "Validation error: Customer is required");
    // "void" is not an estimate status, so this fails while the arguments are being read, before
    // any form check. That is why the text has another form and only parts of it are compared.
    const std::string voided = refused("create_estimate", estimate_json(R"(,"status":"void")"));
    EXPECT_NE(voided.find("invalid args `estimate` for command `create_estimate`"), std::string::npos) << voided;
    EXPECT_NE(voided.find("unknown variant `void`"), std::string::npos) << voided;
    EXPECT_EQ(count("estimates"), 0);
    EXPECT_EQ(count("audit_log", "table_name = 'estimates'"), 0);
    // None of the refused creations used up a number, so the counter still stands at its start.
    EXPECT_EQ(company.scalar_int("SELECT next_estimate_number FROM company_settings WHERE id = 1"), 1000);
}

TEST_F(EstimateCommandsTest, AFailingLineLeavesNoEstimateAndNoNumberUsed) {
    // A product that does not exist is refused by name before anything is written.
    EXPECT_EQ(refused("create_estimate", estimate_json("", R"([{"description":"ok"},{"description":"x","product_id":999}])")),
              "Not found: Line item 2 product 999 not found");
    EXPECT_EQ(count("estimates"), 0);
    // The first line was valid, but it must not be stored without the second.
    EXPECT_EQ(count("estimate_line_items"), 0);
    EXPECT_EQ(company.scalar_int("SELECT next_estimate_number FROM company_settings WHERE id = 1"), 1000);

    ok("create_estimate", estimate_json());
    // An update replaces the estimate's lines, so a refusal that came after the old ones were
    // deleted would lose them. The 'Consulting' line must still be there.
    const std::string bad_update = R"({"estimate":{"id":1,"estimate_number":"EST-1000","customer_id":1,)"
                                   R"("estimate_date":"2026-03-02","line_items":[{"description":"x","product_id":999}]}})";
    EXPECT_EQ(refused("update_estimate", bad_update), "Not found: Line item 1 product 999 not found");
    EXPECT_EQ(count("estimate_line_items", "estimate_id = 1 AND description = 'Consulting'"), 1);
    EXPECT_EQ(count("audit_log", "table_name = 'estimates' AND action = 'UPDATE'"), 0);
}

TEST_F(EstimateCommandsTest, ReadsExpireOpenEstimatesPastTheirLocalExpiryDate) {
    // Only draft and sent estimates expire, and only when the date is before today: yesterday
    // expires, today does not. An accepted estimate keeps its status, and an empty expiry date
    // never lapses.
    struct ExpiryCase {
        const char* status;
        std::string expiry;
        const char* after;
    } const cases[] = {
        {"sent", local_day(-1), "expired"},   {"draft", local_day(-1), "expired"}, {"draft", local_day(0), "draft"},
        {"accepted", local_day(-1), "accepted"}, {"draft", "", "draft"},
    };
    // Counts up with the inserts, so it always equals the id of the row just added; the table
    // starts empty.
    std::int64_t id = 0;
    for (const auto& c : cases) {
        ++id;
        company.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date, expiry_date, status) VALUES "
                     "('Q-" + std::to_string(id) + "', 1, '2026-01-01', '" + c.expiry + "', '" + c.status + "')");
        const std::string read = ok("get_estimate", R"({"id":)" + std::to_string(id) + "}");
        EXPECT_NE(read.find(std::string(R"("status":")") + c.after + "\""), std::string::npos) << c.status << " " << c.expiry;
        // The reply alone is not enough: the sweep has to store the new status, not just show it.
        EXPECT_EQ(status_of(id), c.after);
    }
    // The list sweeps every estimate before it filters: a sent one past its date is no longer "sent".
    company.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date, expiry_date, status) VALUES "
                 "('Q-9', 1, '2026-01-01', '" + local_day(-3) + "', 'sent')");
    EXPECT_EQ(ok("get_estimates", R"({"filter":{"status":"sent"}})"), "[]");
    // The loop added five estimates, so Q-9 is number 6.
    EXPECT_EQ(status_of(6), "expired");
    EXPECT_EQ(refused("get_estimate", R"({"id":99})"), "Not found: Estimate 99 not found");
}

TEST_F(EstimateCommandsTest, ListFiltersExactlyPagesAndNamesNamelessCustomersEmpty) {
    // This becomes customer 2, whose null name the list must show as an empty text.
    company.exec("INSERT INTO customers (company_name) VALUES (NULL)");
    // Raw SQL is used to store a status that the commands would not accept; 'odd' is then listed
    // as a draft. A and B share a date, so the higher id, B, comes first.
    company.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date, status, total) VALUES "
                 "('A', 1, '2026-01-05', 'draft', 10), ('B', 2, '2026-01-05', 'odd', 20), ('C', 1, '2026-02-01', 'sent', 5)");
    EXPECT_EQ(ok("get_estimates", R"({"filter":{}})"),
              R"([{"id":3,"estimate_number":"C","customer_id":1,"customer_name":"Acme","estimate_date":"2026-02-01",)"
              R"("expiry_date":null,"status":"sent","total":5.0},)"
              R"({"id":2,"estimate_number":"B","customer_id":2,"customer_name":"","estimate_date":"2026-01-05",)"
              R"("expiry_date":null,"status":"draft","total":20.0},)"
              R"({"id":1,"estimate_number":"A","customer_id":1,"customer_name":"Acme","estimate_date":"2026-01-05",)"
              R"("expiry_date":null,"status":"draft","total":10.0}])");
    // The filter is compared exactly with the stored text, so a different capital letter finds
    // nothing.
    EXPECT_EQ(ok("get_estimates", R"({"filter":{"status":"Draft"}})"), "[]");
    // The list takes no notice of search or date_from: this filter would leave nothing if it were
    // applied, yet the reply equals the unfiltered one.
    EXPECT_EQ(ok("get_estimates", R"({"filter":{"search":"zzz","date_from":"2030-01-01"}})"),
              ok("get_estimates", R"({"filter":{}})"));
    // A page size of 0 acts as 1. With the order 3, 2, 1, page 2 then holds estimate 2. The next
    // case keeps only customer 1's estimates, 3 and 1, so its page 2 holds 1.
    EXPECT_EQ(ok("get_estimates", R"({"filter":{"per_page":0,"page":2}})").substr(0, 8), R"([{"id":2)");
    EXPECT_EQ(ok("get_estimates", R"({"filter":{"customer_id":1,"per_page":1,"page":2}})").substr(0, 8), R"([{"id":1)");
}

// Every page of the list, under each filter the screens send (none, each
// status, a customer, a customer and a status) and paged in several sizes,
// holds the rows, in the order, of the plain read of every estimate after the
// sweep: on a book of many estimates on few days (ties ordered by id), of
// every status (one spelt otherwise, one never given, open ones past their
// expiry that the sweep turns expired), of customers with and without a name.
TEST_F(EstimateCommandsTest, ListPagesHoldThePlainReadsRowsInItsOrder) {
    company.exec("INSERT INTO customers (company_name) VALUES (NULL), ('Bolt')");
    // The fixed seed repeats the same sequence of draws on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(208);
    const char* const statuses[] = {"draft", "sent", "accepted", "rejected", "converted", "expired", "Sent", "odd"};
    const std::string lapsed = local_day(-2), later = local_day(30);
    // All 400 inserts run as one script inside a single transaction, which spares SQLite a commit
    // for each row.
    std::string sql = "BEGIN;";
    for (int n = 0; n < 400; ++n) {
        const char* status = statuses[rng() % 8];
        const bool open = std::string(status) == "draft" || std::string(status) == "sent";
        // Only open estimates get an expiry date, and about one in four of those has lapsed, so
        // the sweep has some to change and some to leave.
        const std::string expiry = !open ? "NULL" : rng() % 4 == 0 ? "'" + lapsed + "'" : "'" + later + "'";
        sql += "INSERT INTO estimates (estimate_number, customer_id, estimate_date, expiry_date, status, total) "
               "VALUES ('Q-" + std::to_string(n) + "', " + std::to_string(1 + rng() % 3) + ", date('2026-01-01', '+" +
               std::to_string(rng() % 20) + " days'), " + expiry + ", '" + status + "', " + std::to_string(n) + ");";
    }
    company.exec(sql + "COMMIT;");
    // The status comes last so that it can be cut off at the final space later on. An empty name
    // just leaves two spaces together.
    const auto row_text = [](std::int64_t id, const std::string& name, const std::string& status) {
        return std::to_string(id) + " " + name + " " + status;
    };
    // The first filter is empty and lists every estimate. Each status then adds two, one alone and
    // one with customer 2, and the last asks for customer 1 only: 18 in all. "none such" matches
    // no row and tests empty pages.
    std::vector<models::EstimateFilter> filters(1);
    for (const char* status : {"draft", "sent", "accepted", "rejected", "converted", "expired", "Sent", "none such"}) {
        filters.emplace_back().status = status;
        filters.emplace_back(filters.back()).customer_id = 2;
    }
    filters.emplace_back().customer_id = 1;
    auto g = db::lock_connection(company.db());
    // Read once, so that the sweep and every page use the same day even if midnight passes during
    // the loop.
    const std::string today = dates::local_today();
    for (std::size_t k = 0; k < filters.size(); ++k) {
        const models::EstimateFilter& f = filters[k];
        // The sweep has to run before the plain read; otherwise lapsed estimates would still show
        // as draft or sent there but as expired in the pages.
        ASSERT_TRUE(repo::expire_estimates(g.conn(), today));
        // A filter field that is not set binds as null, and the "IS NULL OR" test then lets every
        // row through, so one query serves all the filters.
        auto plain = g->query_all(
            "SELECT e.id, COALESCE(NULLIF(TRIM(c.company_name), ''), ''), e.status FROM estimates e LEFT JOIN customers "
            "c ON c.id = e.customer_id WHERE (?1 IS NULL OR e.status = ?1) AND (?2 IS NULL OR e.customer_id = ?2) "
            "ORDER BY e.estimate_date DESC, e.id DESC",
            [&](db::Stmt& st) { return row_text(st.get_int64(0), st.get_text(1), st.get_text(2)); }, f.status,
            f.customer_id);
        ASSERT_TRUE(plain);
        // A 0 means that the field is left unset. The last two pairs start past the data: page 60
        // of 7 begins at row 413, and page 9 of 50 at exactly row 400, the number of estimates.
        for (auto [page, per] : {std::pair{0, 0}, {0, 100}, {1, 25}, {3, 25}, {2, 100}, {5, 37}, {60, 7}, {9, 50}}) {
            models::EstimateFilter paged = f;
            if (page) paged.page = page;
            if (per) paged.per_page = per;
            auto rows = repo::query_estimate_rows(g.conn(), paged, today);
            ASSERT_TRUE(rows);
            std::vector<std::string> got;
            for (const auto& r : *rows)
                got.push_back(row_text(r.id, r.customer_name, std::string(repo::estimate_status_word(r.status))));
            // The plain read's rows from the page's first on, as many as a page holds.
            std::vector<std::string> want;
            // An unset page counts as the first. Page 3 of 25 starts at index 50 and stops before
            // 75; without a page size the whole list is expected.
            const std::size_t from = per ? static_cast<std::size_t>((std::max(page, 1) - 1) * per) : 0;
            for (std::size_t i = from; i < plain->size() && (!per || i < from + per); ++i) {
                std::string r = (*plain)[i];
                // The listed status is the parsed word (any other text reads as a draft).
                const std::string stored = r.substr(r.rfind(' ') + 1);
                // Keeps the id and name and swaps the stored status for the word the list shows,
                // so that 'odd' is expected as 'draft'.
                r = r.substr(0, r.rfind(' ') + 1) +
                    std::string(repo::estimate_status_word(repo::parse_estimate_status(stored)));
                want.push_back(r);
            }
            EXPECT_EQ(got, want) << "filter " << k << ", page " << page << " of " << per;
        }
    }
}

// A page of one status, or of every estimate, passes over the estimates
// before it in an index alone, in the list's order (no estimate row read but
// the page's, nothing sorted before the page is cut); a customer's page is
// found through that customer's index; the sweep keeps to its range of the
// open estimates' expiry dates.
TEST_F(EstimateCommandsTest, ListPagesPassOverTheEstimatesBeforeThemInAnIndexAlone) {
    company.exec("INSERT INTO estimates (estimate_number, customer_id, estimate_date, status) VALUES "
                 "('A', 1, '2026-01-05', 'draft'), ('B', 1, '2026-01-06', 'sent')");
    auto g = db::lock_connection(company.db());
    // Records the statements one list call really runs and only then asks SQLite for the plan of
    // each, so the test follows the code and not a copy of its SQL. Two statements are expected,
    // the sweep and then the page.
    const auto plans = [&](const models::EstimateFilter& f) {
        std::vector<std::string> out;
        const auto ran = test::statements_run(g.conn(), [&] {
            ASSERT_TRUE(repo::query_estimate_rows(g.conn(), f, dates::local_today()));
        });
        for (const auto& sql : ran) out.push_back(test::statement_plan(g.conn(), sql));
        return out;
    };
    models::EstimateFilter f;
    // A page beyond the first is needed, since the test is about how the rows before it are passed
    // over.
    f.page = 3;
    f.per_page = 100;
    auto every = plans(f);
    ASSERT_EQ(every.size(), 2u);
    EXPECT_NE(every[0].find("qv_perf_estimates_open_expiry (status=? AND expiry_date>? AND expiry_date<?)"),
              std::string::npos)
        << every[0];
    // Only the plan text before "SCAN p" is checked for a sort, so sorting the few rows already
    // picked is allowed. If that mark were absent, the whole plan would be checked.
    const std::string walked = every[1].substr(0, every[1].find("SCAN p"));
    EXPECT_NE(walked.find("SCAN e USING COVERING INDEX qv_perf_estimates_date"), std::string::npos) << every[1];
    EXPECT_EQ(walked.find("TEMP B-TREE"), std::string::npos) << every[1];
    f.status = "sent";
    auto one = plans(f);
    ASSERT_EQ(one.size(), 2u);
    const std::string status_walk = one[1].substr(0, one[1].find("SCAN p"));
    EXPECT_NE(status_walk.find("SEARCH e USING COVERING INDEX qv_perf_estimates_status_dated (status=?)"),
              std::string::npos)
        << one[1];
    EXPECT_EQ(status_walk.find("TEMP B-TREE"), std::string::npos) << one[1];
    // The status filter is still set, so this asks for a customer and a status together. The
    // customer's index must be used, and a sort is not ruled out here.
    f.customer_id = 1;
    auto customer = plans(f);
    ASSERT_EQ(customer.size(), 2u);
    EXPECT_NE(customer[1].find("idx_estimates_customer (customer_id=?)"), std::string::npos) << customer[1];
}

TEST_F(EstimateCommandsTest, UpdateKeepsConversionFieldsAndDeleteAuditsOnlyRealRows) {
    ok("create_estimate", estimate_json());
    // Marks the estimate as converted by hand, without an invoice, so that the update has a
    // conversion date it could lose.
    company.exec("UPDATE estimates SET status = 'converted', converted_at = '2026-03-03 10:00:00' WHERE id = 1");
    // The request says nothing of converted_at. The status may go back to draft, but the stored
    // date must survive an update that does not mention it.
    const std::string saved =
        ok("update_estimate", R"({"estimate":{"id":1,"estimate_number":"Q-1","customer_id":1,"estimate_date":"2026-03-02",)"
                              R"("status":"draft","line_items":[{"description":"New","quantity":3,"unit_price":10}]}})");
    EXPECT_NE(saved.find(R"("total":30.0)"), std::string::npos) << saved;
    EXPECT_EQ(status_of(1), "draft");
    EXPECT_EQ(company.scalar_text("SELECT converted_at FROM estimates WHERE id = 1"), "2026-03-03 10:00:00");
    // The joined text would also show the old line if the update had added to the lines instead of
    // replacing them.
    EXPECT_EQ(company.scalar_text("SELECT group_concat(description) FROM estimate_line_items"), "New");
    EXPECT_EQ(audit("UPDATE", "old_values", 1), R"({"estimate_number":"EST-1000","status":"converted"})");
    EXPECT_EQ(audit("UPDATE", "new_values", 1), R"({"estimate_number":"Q-1","status":"draft"})");
    // The fields the estimate's own row leaves out are logged beside it.
    EXPECT_EQ(audit("UPDATE", "old_values"), R"({"subtotal":100.0,"total":100.0})");
    EXPECT_EQ(audit("UPDATE", "new_values"), R"({"subtotal":30.0,"total":30.0})");

    EXPECT_EQ(refused("delete_estimate", R"({"id":42})"), "Not found: Estimate 42 not found");
    // Deleting an unknown estimate must not leave an audit row for a removal that never took
    // place.
    EXPECT_EQ(count("audit_log", "table_name = 'estimates' AND action = 'DELETE'"), 0);
    EXPECT_EQ(ok("delete_estimate", R"({"id":1})"), "null");
    EXPECT_EQ(count("estimate_line_items"), 0);
    EXPECT_EQ(audit("DELETE", "old_values"), R"({"estimate_number":"Q-1","status":"draft"})");
}

TEST_F(EstimateCommandsTest, ConversionMakesOneLiveDraftInvoiceAndAuditsTheStatus) {
    // These terms set the invoice's due date, 15 days after the day of conversion.
    company.exec("UPDATE customers SET payment_terms = 15 WHERE id = 1");
    ok("create_estimate",
       estimate_json(R"(,"status":"accepted","notes":"Thanks","terms":"Net 15","footer":"Bye")",
                     R"([{"description":"A","quantity":2,"unit_price":50},{"description":"B","unit_price":25}])"));
    const std::string invoice = ok("convert_to_invoice", R"({"estimateId":1})");
    EXPECT_NE(invoice.find(R"("estimate_id":1,)"), std::string::npos) << invoice;
    // The invoice is dated on the day of conversion, not on the estimate's own date of 2026-03-02.
    EXPECT_NE(invoice.find(R"("invoice_date":")" + local_day(0) + R"(","due_date":")" + local_day(15) + R"(","status":"draft")"),
              std::string::npos)
        << invoice;
    // Line B gives no quantity and counts as one: 2 x 50 + 25 = 125, all of it still due.
    EXPECT_NE(invoice.find(R"("total":125.0,"amount_paid":0.0,"balance_due":125.0)"), std::string::npos) << invoice;
    EXPECT_NE(invoice.find(R"("notes":"Thanks","terms":"Net 15")"), std::string::npos) << invoice;
    EXPECT_EQ(count("invoice_line_items"), 2);
    EXPECT_EQ(status_of(1), "converted");
    EXPECT_EQ(company.scalar_int("SELECT converted_to_invoice_id FROM estimates WHERE id = 1"),
              company.scalar_int("SELECT id FROM invoices"));
    EXPECT_EQ(audit("UPDATE", "old_values", 1), R"({"status":"accepted"})");
    // The audit row spells the new status with a capital, while the table stores 'converted'. A
    // query on the log has to use the log's spelling.
    EXPECT_EQ(audit("UPDATE", "new_values", 1), R"({"status":"Converted"})");
    // The link to the invoice the conversion made is logged beside the status.
    EXPECT_EQ(audit("UPDATE", "old_values"), R"({"converted_at":null,"converted_to_invoice_id":null})");
    // The closing brace is part of the search, so an id of 1 cannot match the start of a longer
    // number.
    EXPECT_NE(audit("UPDATE", "new_values").find(R"("converted_to_invoice_id":)" +
                                                  std::to_string(company.scalar_int("SELECT id FROM invoices")) + "}"),
              std::string::npos);

    // A second conversion while that invoice lives is refused and changes nothing.
    const std::string number = company.scalar_text("SELECT invoice_number FROM invoices");
    EXPECT_EQ(refused("convert_to_invoice", R"({"estimateId":1})"),
              "Validation error: This estimate was already converted to invoice " + number +
                  ". Open that invoice, or void it first if the estimate should be invoiced again.");
    EXPECT_EQ(count("invoices"), 1);
    // Once that invoice is void, the estimate converts again.
    company.exec("UPDATE invoices SET status = 'void'");
    // The estimate's status is still 'converted' at this point. What allows the second conversion
    // is the state of the linked invoice, so the void invoice stays and a new one joins it.
    ok("convert_to_invoice", R"({"estimateId":1})");
    EXPECT_EQ(count("invoices"), 2);
    EXPECT_EQ(refused("convert_to_invoice", R"({"estimateId":5})"), "Not found: Estimate 5 not found");
}

TEST_F(EstimateCommandsTest, AnExpiredEstimateConvertsAndAuditsItsExpiredStatus) {
    ok("create_estimate", estimate_json(R"(,"status":"sent","expiry_date":")" + local_day(-2) + "\""));
    // The reply is not used. The read is there to run the sweep that turns the sent estimate into
    // an expired one.
    ok("get_estimate", R"({"id":1})");
    EXPECT_EQ(status_of(1), "expired");
    ok("convert_to_invoice", R"({"estimateId":1})");
    EXPECT_EQ(status_of(1), "converted");
    EXPECT_EQ(count("invoices"), 1);
    // The log must name the status held just before the conversion, so 'expired' and not the
    // 'sent' it was created with.
    EXPECT_EQ(audit("UPDATE", "old_values", 1), R"({"status":"expired"})");
}

TEST_F(EstimateCommandsTest, ARefusedConversionLeavesNoInvoiceAndTheEstimateAsItWas) {
    ok("create_estimate", estimate_json(R"(,"status":"sent")"));
    // The invoice row is stored before its lines fail: both must roll back.
    company.exec("CREATE TEMP TRIGGER refuse_invoice_lines BEFORE INSERT ON invoice_line_items "
                 "BEGIN SELECT RAISE(ABORT, 'line refused'); END");
    // As with other database faults, the reply is the general text and does not carry the
    // trigger's message.
    const std::string refusal = refused("convert_to_invoice", R"({"estimateId":1})");
    EXPECT_EQ(refusal, db::kBooksFaultText) << refusal;
    EXPECT_EQ(count("invoices"), 0);
    EXPECT_EQ(count("journal_entries"), 0);
    // The status and its audit row belong to the same all-or-nothing step as the invoice, so
    // neither may show the attempt.
    EXPECT_EQ(status_of(1), "sent");
    EXPECT_EQ(count("audit_log", "table_name = 'estimates' AND action = 'UPDATE'"), 0);
}

TEST_F(EstimateCommandsTest, DocumentCommandsBuildFromTheStoredEstimate) {
    ok("create_estimate", estimate_json());
    // The document comes back as a JSON array of numbers. Only its opening is compared, as the
    // rest varies with the contents.
    EXPECT_EQ(ok("generate_estimate_pdf", R"({"estimateId":1})").substr(0, 13), "[37,80,68,70,");
    EXPECT_EQ(refused("generate_estimate_pdf", R"({"estimateId":3})"), "Not found: Estimate 3 not found");
    test::TempDir dir;
    // The folder is deliberately not created, and the command must report the failed write instead
    // of making the folder itself.
    const std::string missing = (dir.path() / "no-such-folder" / "e.pdf").string();
    const std::string r = refused("save_estimate_pdf", R"({"estimateId":1,"filePath":")" + missing + "\"}");
    // Searching backwards from position 0 can only match at the very start, so this checks the
    // prefix and ignores the system's own error text after it.
    EXPECT_EQ(r.rfind("Failed to save PDF: ", 0), 0u) << r;
    const std::string saved = (dir.path() / "e.pdf").string();
    EXPECT_EQ(ok("save_estimate_pdf", R"({"estimateId":1,"filePath":")" + saved + "\"}"), "null");
    EXPECT_TRUE(std::filesystem::exists(saved));
}

}  // namespace
}  // namespace qv::commands
