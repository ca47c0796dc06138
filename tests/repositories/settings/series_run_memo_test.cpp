// A series' next number inside a bulk run (read whole once, then carried
// over the rows the run adds) is the one a whole read gives after every
// kind of write: numbers the run takes, another case or a larger value,
// another stem, numbers of no series, and changes or removals of rows read
// before.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "db/connection.hpp"
#include "db/run_lookups.hpp"
#include "repositories/settings/series_numbers.hpp"
#include "support/ledger_company.hpp"

namespace qv::repo {
namespace {

const NumberSeries kVendorSeries{"vendors", "vendor_number", "V-"};

TEST(SeriesNumbers, ARunsNextNumberIsTheWholeReadsAfterEveryWrite) {
    test::LedgerCompany company;
    company.exec("INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('V-0007', 'Seven', 1), "
                 "('V-0003', 'Three', 1)");
    // Each write, then the next number asked twice: by the run, and by a
    // thread of no run (which reads every row).
    const char* const writes[] = {
        "",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('<next>', 'Taken', 1)",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('<next>', 'Taken again', 1)",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('v-0100', 'Lower case', 1)",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('X-9', 'No series', 1)",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('V-00250', 'Wider', 1)",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('<next>', 'After wider', 1)",
        "UPDATE vendors SET vendor_number = 'V-0900' WHERE company_name = 'Three'",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('V-2026-0001', 'New stem', 1)",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('<next>', 'In new stem', 1)",
        "DELETE FROM vendors WHERE company_name IN ('In new stem', 'New stem')",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('V-abc', 'No digits', 1)",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('<next>', 'Last', 1)",
        "UPDATE vendors SET vendor_number = 'V-5000' WHERE company_name = 'Last'",
        // Several rows between two asks: the largest value, not the latest, leads.
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('V-7000', 'Large', 1), "
        "('V-6999', 'Smaller, later', 1), ('V-x', 'No digits', 1)",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('V-9000', 'Old stem', 1), "
        "('V-2027-0004', 'New stem, later', 1)",
        "INSERT INTO vendors (vendor_number, company_name, is_active) VALUES ('v-2027-0009', 'Lower case', 1), "
        "('V-2027-0005', 'Same stem', 1)",
    };
    auto g = db::lock_connection(company.db());
    auto& c = g.conn();
    const db::RunLookups run(company.db());
    ASSERT_TRUE(run.active());
    ASSERT_TRUE(c.exec_batch("BEGIN; SELECT COUNT(*) FROM vendors;"));
    std::string next;
    for (const char* write : writes) {
        SCOPED_TRACE(write);
        std::string sql = write;
        if (const auto at = sql.find("<next>"); at != std::string::npos) sql.replace(at, 6, next);
        if (!sql.empty()) {
            ASSERT_TRUE(c.exec_batch(sql));
        }
        ASSERT_NE(db::run_lookups(c), nullptr);
        auto in_run = next_series_number(c, kVendorSeries);
        ASSERT_TRUE(in_run) << in_run.error().message();
        Result<std::string> whole = fail(AppError::validation("not asked"));
        std::thread([&] { whole = next_series_number(c, kVendorSeries); }).join();
        ASSERT_TRUE(whole) << whole.error().message();
        EXPECT_EQ(*in_run, *whole);
        next = *in_run;
    }
    EXPECT_EQ(next, "V-2027-0010");
    ASSERT_TRUE(c.exec_batch("ROLLBACK"));
}

}  // namespace
}  // namespace qv::repo
