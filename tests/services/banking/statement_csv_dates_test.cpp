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

// Returns the dates alone, so a case fails over its date order and not over amounts or texts. A
// refusal comes back in full, because the line numbers in it are part of what is tested.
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

// A month's name makes a date unambiguous; its two-digit year is read by
// the file's other dates, else in the 2000s.
TEST(StatementCsvDates, MonthNames) {
    const std::string head = "Date,Description,Amount\n";
    struct Case {
        const char* name;
        std::string rows;
        std::string expected;
    };
    // Dates such as "Jan 5, 2026" are quoted because their comma would otherwise split the cell.
    // The year 85 on its own gives 2085, while the window for numbered dates would give 1985.
    // Beside a full 2000, the 99 becomes 1999, one year away, and not 2099, which is 99 years
    // away. "Mai" shows that a month in another language is refused and not guessed.
    const std::vector<Case> cases = {
        {"day, month, year in their forms",
         "06 May 2020,A,1\n30 Dec 2026,B,1\n5-Jan-2026,C,1\n7/feb/2026,D,1\n08.MAR.2026,E,1\n", 
         "2020-05-06 2026-12-30 2026-01-05 2026-02-07 2026-03-08"},
        {"month, day, year", "\"Jan 5, 2026\",A,1\nJanuary 5 2026,B,1\n\"Sept 30, 2026\",C,1\nDEC 1 2026,D,1\n",
         "2026-01-05 2026-01-05 2026-09-30 2026-12-01"},
        {"a time after the date", "06 May 2020 14:05,A,1\n", "2020-05-06"},
        {"two-digit year alone: the 2000s", "01 Jan 01,A,1\n15 Mar 85,B,1\n", "2001-01-01 2085-03-15"},
        {"two-digit year by the file's other dates", "30 Dec 99,A,1\n02 Jan 2000,B,1\n", "1999-12-30 2000-01-02"},
        {"beside day-first numbered dates", "13/01/2024,A,1\n14 Jan 2024,B,1\n", "2024-01-13 2024-01-14"},
        {"a named day that doesn't exist", "31 Feb 2026,A,1\n",
         "refused: Line 2 of the CSV file has a date that can't be read: \"31 Feb 2026\". Fix that line in the file "
         "(or remove it) and upload it again."},
        {"a word that is no month", "05 Mai 2026,A,1\n",
         "refused: Line 2 of the CSV file has a date that can't be read: \"05 Mai 2026\". Fix that line in the file "
         "(or remove it) and upload it again."},
    };
    for (const auto& c : cases) EXPECT_EQ(dates_read(head + c.rows), c.expected) << c.name;
    // Parses again because dates_read drops the statement, and the reading can only be taken from
    // there.
    const auto r = banking::parse_bank_statement(head + "30 Dec 99,A,1\n02 Jan 2000,B,1\n", "x.csv");
    EXPECT_EQ(r.statement.date_reading.value_or("-"),
              "\"30 Dec 99\" is 1999-12-30: a two-digit year with a month's name is read nearest 2000, the latest "
              "year the file writes in full.");
}
