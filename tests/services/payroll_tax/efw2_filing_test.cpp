// The filings register rows written by record_efw2_filing and listed newest
// first.
#include <gtest/gtest.h>

#include "repositories/payroll_tax/filing_rows.hpp"
#include "services/payroll/payroll_year_company.hpp"
#include "services/payroll_tax/efw2_filing.hpp"

namespace {

class Efw2Filing : public qv::test::PayrollYearTest {};

TEST_F(Efw2Filing, RecordCarriesTheDigestAndComesBackNewestFirst) {
    auto empty = qv::payroll_tax::record_efw2_filing(db(), 2026, "/tmp/a.txt", "", 0.0, {"w"}, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->file_sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(empty->warnings, std::vector<std::string>{"w"});
    // SHA-256 of "abc" is a published test value, so the digest expected below doesn't depend on
    // this program's own hashing.
    auto abc = qv::payroll_tax::record_efw2_filing(db(), 2026, "/tmp/b.txt", "abc", 12.5, {}, 3);
    ASSERT_TRUE(abc);
    EXPECT_EQ(abc->file_sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(abc->employee_count, 3);
    EXPECT_EQ(abc->record_count, 3);
    // Inserted last, so it has the highest id, while its 2020 time stamp must put it at the end of
    // the list. It gives no record_count, which has to come back as nullopt and not as 0.
    company.exec("INSERT INTO filings (form_type, tax_year, channel, generated_at) VALUES ('other', 2026, 'paper', "
                 "'2020-01-01 00:00:00')");
    auto all = qv::repo::list_filing_rows(db(), std::nullopt);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[0].id, abc->filing_id);
    EXPECT_EQ((*all)[1].id, empty->filing_id);
    EXPECT_EQ((*all)[2].form_type, "other");  // older time stamp, though the highest id
    EXPECT_EQ((*all)[2].record_count, std::nullopt);
    // The row recorded first now has the latest time stamp, so the filtered list must put it ahead
    // of the row with the higher id. The filter also drops the 'other' row, which leaves two of
    // the three.
    company.exec("UPDATE filings SET generated_at = '2030-01-01 00:00:00' WHERE id = " +
                 std::to_string(empty->filing_id));
    auto efw2 = qv::repo::list_filing_rows(db(), std::string("efw2"));
    ASSERT_TRUE(efw2);
    ASSERT_EQ(efw2->size(), 2u);
    EXPECT_EQ((*efw2)[0].id, empty->filing_id);
    // This has to stay the last step, since the checks above need the table. Both the listing and
    // the update must then report the failure.
    company.exec("DROP TABLE filings");
    auto gone = qv::repo::list_filing_rows(db(), std::nullopt);
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "no such table: filings");  // the database's own text, no prefix
    EXPECT_EQ(qv::repo::mark_filing_row_submitted(db(), 1).error(), "no such table: filings");
}

}  // namespace
