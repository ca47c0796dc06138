// Hostile texts in every string-bearing place of a report query: a key is
// refused naming it (or, for a sort column, ignored); a value or a date only
// ever reaches the statement as a parameter, so the SQL text stays
// byte-identical to the same query's with an innocent value and the rows
// match the literal value. Afterwards the schema and every table are as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "json/value.hpp"
#include "models/reports/report_query.hpp"
#include "services/reports/report_compiler.hpp"
#include "services/reports/report_runner.hpp"
#include "support/company_db.hpp"
#include "support/table_digest.hpp"
#include "util/utf8.hpp"

namespace qv {
namespace {

using models::ReportFilterOp;
using models::ReportQuery;

// Two of these need care when edited. The NUL text passes its length, 8, because building a string
// from the literal alone would stop at the NUL and give "nul". The bytes \xff and \xfe never occur
// in valid UTF-8, so the last text has to go through utf8_lossy before it can be compared with
// output. The 10000 letters exercise length only.
std::vector<std::string> hostile_report_texts() {
    return {"'; DROP TABLE accounts; --",
            "x' OR '1'='1",
            "c0) UNION SELECT sql FROM sqlite_master --",
            "\"",
            "%",
            "_",
            "\\",
            std::string(10000, 'q'),
            std::string("nul\0byte", 8),
            std::string("bad\xff\xfe utf8")};
}

// Joins type, name and SQL of every schema object into one comparable string. COALESCE is needed
// because SQLite keeps a NULL sql for its automatic indexes, and || with a NULL makes the whole
// row NULL. ORDER BY name keeps the order stable between the two readings a test compares.
std::string schema_text(db::Database& db) {
    auto g = db::lock_connection(db);
    auto rows = g->query_all("SELECT type || name || COALESCE(sql, '') FROM sqlite_master ORDER BY name",
                             [](db::Stmt& st) { return st.get_text(0); });
    std::string out;
    if (rows) for (const auto& r : *rows) out += r + "\n";
    return out;
}

// Models SQLite's LIKE in C++: by default it folds only the letters A to Z, so the lambda does the
// same by hand and leaves other bytes as they are, whatever the locale.
bool ascii_icontains(std::string_view hay, std::string_view needle) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != hay.end();
}

// The hostile texts are the stored data as well as the query input. expected() works out in plain
// C++ which stored numbers a literal match should give, run_numbers() asks the real compiler and
// runner, and the tests compare the two sorted lists. GoogleTest builds a new fixture for each
// test, so no rows carry over.
class ReportSafety : public ::testing::Test {
protected:
    test::CompanyDb company;
    std::vector<std::string> numbers;  // every invoice number, invoice dates equal to them

    void SetUp() override {
        company.exec("INSERT INTO customers (id, company_name) VALUES (9001, 'Acme')");
        numbers = hostile_report_texts();
        // Ordinary neighbours that a wildcard would confuse: an unescaped 50% pattern also hits
        // "500", and "inv0" must find "INV001" but not "INV_001". With the ten hostile texts this
        // makes fifteen invoices.
        for (std::string s : {"INV_001", "INV001", "50%", "500", "plain"}) numbers.push_back(s);
        auto g = db::lock_connection(company.db());
        for (const auto& n : numbers) {
            // ?1 stands twice in the statement, so one bound value becomes both the number and the
            // invoice date. The date tests rely on that: they predict rows by comparing the
            // invoice number.
            auto r = g->execute(
                "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, total) VALUES (?1, 9001, "
                "?1, '2026-01-31', 10)",
                n);
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
            // half the rows.
            ASSERT_TRUE(r) << r.error().message;
        }
    }

    // The invoice numbers a run returned, sorted.
    std::vector<std::string> run_numbers(const ReportQuery& q) {
        auto r = reports::run_report_query(company.db(), q);
        // EXPECT, not ASSERT, because ASSERT returns without a value and so compiles only in void
        // functions. A failed run is reported here and then yields an empty list.
        EXPECT_TRUE(r) << (r ? "" : r.error().message());
        std::vector<std::string> out;
        // The first cell is dereferenced as a string, so this helper suits only queries whose
        // first column is text, as in numbers_query.
        if (r) for (const auto& row : r->rows) out.push_back(*row.at(0).string_if());
        std::sort(out.begin(), out.end());
        return out;
    }

    // Static so that the captureless lambdas in the tests can call it without a fixture pointer.
    static ReportQuery numbers_query() {
        ReportQuery q;
        q.data_source = "invoices";
        q.columns = {"number"};
        return q;
    }

    // The predicate sees the raw stored bytes, but the results are converted with utf8_lossy
    // because a run returns text in that form. Sorting comes after the conversion, so both lists
    // are ordered by the same bytes.
    std::vector<std::string> expected(auto keep) const {
        std::vector<std::string> out;
        for (const auto& n : numbers) if (keep(n)) out.push_back(util::utf8_lossy(n));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ReportSafety, HostileKeysAreRefusedNamingThemAndNeverReachTheStatement) {
    const auto schema_before = schema_text(company.db());
    const auto tables_before = test::table_digest(company.db());
    // The statement of the untouched query; the ignored sort further down must compile to exactly
    // this text.
    const std::string baseline = reports::compile_report_query(numbers_query()).sql;
    for (const auto& text : hostile_report_texts()) {
        const std::string shown = util::utf8_lossy(text);
        struct KeyPlaceCase {
            const char* place;
            ReportQuery query;
            std::string message;
        };
        // Each case spoils one place and leaves the rest of numbers_query valid, so the refusal
        // can only come from that key.
        std::vector<KeyPlaceCase> cases;
        {
            ReportQuery q = numbers_query();
            q.data_source = text;
            cases.push_back({"data_source", q, "Unknown data source '" + shown + "'"});
        }
        {
            ReportQuery q = numbers_query();
            q.columns = {text};
            cases.push_back({"columns", q, "Unknown field '" + shown + "'"});
        }
        {
            ReportQuery q = numbers_query();
            q.group_by = {text};
            cases.push_back({"group_by", q, "Unknown field '" + shown + "'"});
        }
        {
            ReportQuery q = numbers_query();
            q.aggregates.push_back({text, models::ReportAggregateFunc::Count});
            cases.push_back({"aggregate field", q, "Unknown field '" + shown + "'"});
        }
        {
            ReportQuery q = numbers_query();
            q.filters.push_back({text, ReportFilterOp::Eq, "1"});
            cases.push_back({"filter field", q, "Unknown field '" + shown + "'"});
        }
        // Both entry points are checked. The compiler must return the bare message and no SQL; the
        // runner must fail with the same message behind the "Validation error: " prefix.
        for (const auto& c : cases) {
            const auto compiled = reports::compile_report_query(c.query);
            EXPECT_EQ(compiled.refusal, c.message) << c.place << " " << shown.substr(0, 60);
            EXPECT_TRUE(compiled.sql.empty());
            auto run = reports::run_report_query(company.db(), c.query);
            ASSERT_FALSE(run);
            EXPECT_EQ(format_app_error(run.error()), "Validation error: " + c.message);
        }
        // A sort key is the exception: it is dropped instead of refused, so the query still runs
        // and all fifteen invoices come back.
        ReportQuery sorted = numbers_query();
        sorted.sorts.push_back({text, models::ReportSortDir::Desc});
        EXPECT_EQ(reports::compile_report_query(sorted).sql, baseline) << "a sort on no output column is ignored";
        EXPECT_EQ(run_numbers(sorted).size(), numbers.size());
    }
    EXPECT_EQ(schema_text(company.db()), schema_before);
    EXPECT_EQ(test::table_digest(company.db()), tables_before);
}

TEST_F(ReportSafety, HostileValuesAndDatesAreBoundSoTheStatementNeverChanges) {
    const auto schema_before = schema_text(company.db());
    const auto tables_before = test::table_digest(company.db());
    // Builds the hostile query and its innocent twin with the same operator, so the value is the
    // only difference between the two statements.
    auto with_filter = [](ReportFilterOp op, std::string value) {
        ReportQuery q = numbers_query();
        q.filters.push_back({"number", op, std::move(value)});
        return q;
    };
    auto with_dates = [](std::optional<std::string> start, std::optional<std::string> end) {
        ReportQuery q = numbers_query();
        q.start_date = std::move(start);
        q.end_date = std::move(end);
        return q;
    };
    for (const auto& text : hostile_report_texts()) {
        const std::string shown = util::utf8_lossy(text).substr(0, 60);
        for (auto op : {ReportFilterOp::Eq, ReportFilterOp::Ne, ReportFilterOp::Gt, ReportFilterOp::Contains,
                        ReportFilterOp::StartsWith}) {
            const auto hostile = reports::compile_report_query(with_filter(op, text));
            const auto innocent = reports::compile_report_query(with_filter(op, "innocent"));
            // A refused query has empty SQL, so without this check two refusals would count as
            // identical statements.
            ASSERT_EQ(hostile.refusal, "");
            EXPECT_EQ(hostile.sql, innocent.sql) << shown;
        }
        EXPECT_EQ(run_numbers(with_filter(ReportFilterOp::Eq, text)), expected([&](auto& n) { return n == text; }))
            << shown;
        EXPECT_EQ(run_numbers(with_filter(ReportFilterOp::Ne, text)), expected([&](auto& n) { return n != text; }))
            << shown;
        if (text.find('\0') == std::string::npos) {  // LIKE stops at a NUL byte
            // For "_" this expects three rows: "_" itself, "INV_001" and the text naming
            // sqlite_master. Read as a wildcard it would match every invoice.
            EXPECT_EQ(run_numbers(with_filter(ReportFilterOp::Contains, text)),
                      expected([&](auto& n) { return ascii_icontains(n, text); }))
                << shown;
        }
        // A lower bound alone, an upper bound alone, and both set to the same text, which leaves
        // just the rows equal to it.
        for (const auto& [start, end] : std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>>{
                 {text, std::nullopt}, {std::nullopt, text}, {text, text}}) {
            const auto hostile = reports::compile_report_query(with_dates(start, end));
            // The twin sets the same bounds as the hostile query and leaves the same ones out, so
            // only the date texts differ.
            const auto innocent = reports::compile_report_query(
                with_dates(start ? std::optional<std::string>("2026-01-01") : std::nullopt,
                           end ? std::optional<std::string>("2026-12-31") : std::nullopt));
            EXPECT_EQ(hostile.sql, innocent.sql) << shown;
            EXPECT_EQ(run_numbers(with_dates(start, end)), expected([&](const std::string& n) {
                          // Both bounds are inclusive, and a missing one lets everything through.
                          // std::string compares bytes as unsigned values, which agrees with
                          // SQLite's default BINARY collation even for \xff.
                          return (!start || n >= *start) && (!end || n <= *end);
                      })) << shown;
        }
    }
    EXPECT_EQ(schema_text(company.db()), schema_before);
    EXPECT_EQ(test::table_digest(company.db()), tables_before);
}

TEST_F(ReportSafety, PatternCharactersMatchLiterally) {
    struct LiteralPatternCase {
        ReportFilterOp op;
        const char* value;
        std::vector<std::string> rows;
    };
    // The expected rows must be listed in byte order, because run_numbers sorts its result: "50%"
    // comes before "500" since '%' is lower than '0'.
    const LiteralPatternCase cases[] = {
        {ReportFilterOp::Contains, "INV_001", {"INV_001"}},
        {ReportFilterOp::Contains, "50%", {"50%"}},
        {ReportFilterOp::StartsWith, "50", {"50%", "500"}},
        {ReportFilterOp::StartsWith, "_", {"_"}},
        {ReportFilterOp::Contains, "10_%", {}},
        {ReportFilterOp::Contains, "inv0", {"INV001"}},
    };
    for (const auto& c : cases) {
        ReportQuery q = numbers_query();
        q.filters.push_back({"number", c.op, c.value});
        EXPECT_EQ(run_numbers(q), c.rows) << c.value;
    }
}

}  // namespace
}  // namespace qv
