// The date order of a CSV statement is the whole file's: a file with a day
// above 12 in front is read day first on every line, a file of ambiguous
// dates stays month first, and a file that reads both ways is refused at the
// first line that contradicts the rest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/banking/statement_files.hpp"

using namespace qv;

namespace {

std::string dates_read(const std::string& csv) {
    const auto r = banking::parse_bank_statement(csv, "export.csv");
    if (!r.ok()) return "refused: " + r.error;
    std::string out;
    for (const auto& t : r.statement.transactions) out += (out.empty() ? "" : " ") + t.date;
    return out;
}

}  // namespace

TEST(StatementCsvDates, OneOrderForTheWholeFile) {
    const std::string head = "Date,Description,Amount\n";
    struct Case {
        const char* name;
        std::string rows;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"day first: the 15th decides for the 12th before it", "12/01/2024,Rent,-900\n15/01/2024,Wages,2100\n",
         "2024-01-12 2024-01-15"},
        {"day first with dashes and a time", "03-02-2024 09:15,Fee,-2\n28-02-2024 17:00,Refund,2\n",
         "2024-02-03 2024-02-28"},
        {"every date ambiguous: month first", "12/01/2024,Rent,-900\n1/2/2024,Fee,-2\n", "2024-12-01 2024-01-02"},
        {"month first shown by a day above 12", "01/15/2024,Coffee,-4.5\n02/01/2024,Tea,-3\n",
         "2024-01-15 2024-02-01"},
        {"ISO dates are not counted", "2024-01-20,A,1\n12/01/2024,B,2\n", "2024-01-20 2024-12-01"},
        {"both orders: refused at the first line against the rest",
         "12/01/2024,Rent,-900\n15/01/2024,Wages,2100\n16/01/2024,Tea,-3\n01/20/2024,Coffee,-4.5\n",
         "refused: Line 5 of the CSV file has the date \"01/20/2024\", which can only be read month first, but line 3 "
         "has \"15/01/2024\", which can only be read day first. Write every date in the file in the same order and "
         "upload it again."},
        {"both orders, month first seen first",
         "01/20/2024,Coffee,-4.5\n15/01/2024,Wages,2100\n",
         "refused: Line 3 of the CSV file has the date \"15/01/2024\", which can only be read day first, but line 2 "
         "has \"01/20/2024\", which can only be read month first. Write every date in the file in the same order and "
         "upload it again."},
        {"a day first file with a date that is no day",
         "15/01/2024,Wages,2100\n31/02/2024,Rent,-900\n",
         "refused: Line 3 of the CSV file has a date that can't be read: \"31/02/2024\". Fix that line in the file "
         "(or remove it) and upload it again."},
    };
    for (const auto& c : cases) EXPECT_EQ(dates_read(head + c.rows), c.expected) << c.name;
}
