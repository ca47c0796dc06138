// The general ledger's reply text, written into room taken at once or section
// by section as they come, is the record's own compact JSON: for an empty report, for lines far longer than
// the room kept for them (long descriptions full of escapes) and for pages
// with and without a next offset.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/reports/general_ledger.hpp"

using namespace qv;

namespace {

models::GeneralLedgerEntry gl_text_line(std::string description, double debit, double credit) {
    models::GeneralLedgerEntry e;
    e.entry_date = "2024-06-03";
    e.entry_number = "JE-1";
    e.description = std::move(description);
    e.debit = debit;
    e.credit = credit;
    e.running_balance = debit - credit;
    return e;
}

}  // namespace

TEST(GeneralLedgerText, SizedTextIsTheRecordsOwnJson) {
    struct Case {
        const char* name;
        int accounts;
        int lines;
        std::string description;
    };
    const Case cases[] = {
        {"empty report", 0, 0, ""},
        {"account without lines", 1, 0, ""},
        {"many short lines", 3, 400, "rent"},
        {"lines past their room", 2, 30, std::string(900, '"') + "\n\t\\ long"},
    };
    for (const auto& c : cases) {
        models::GeneralLedgerPage page;
        page.start_date = "2024-06-01";
        page.end_date = "2024-06-30";
        for (int a = 0; a < c.accounts; ++a) {
            models::GeneralLedgerAccount acc;
            acc.account_number = std::to_string(1000 + a);
            acc.account_name = "Account \"" + std::to_string(a) + "\"";
            acc.opening_balance = -12.5 * a;
            for (int l = 0; l < c.lines; ++l) acc.entries.push_back(gl_text_line(c.description, l * 0.01, 1e-7));
            if (!acc.entries.empty()) acc.entries.back().class_name = "Shop";
            acc.closing_balance = 4.25;
            page.accounts.push_back(std::move(acc));
        }
        const models::GeneralLedgerReport& report = page;
        EXPECT_EQ(models::general_ledger_json(report), json::write(report)) << c.name;
        // Section by section, without room taken first.
        models::GeneralLedgerJsonText text(report.start_date, report.end_date);
        for (const auto& a : report.accounts) text.add(a);
        EXPECT_EQ(std::move(text).finish(), json::write(report)) << c.name << ", section by section";
        page.total_lines = c.accounts * c.lines;
        EXPECT_EQ(models::general_ledger_json(page), json::write(page)) << c.name;
        page.next_offset = 7;
        EXPECT_EQ(models::general_ledger_json(page), json::write(page)) << c.name << ", with a next page";
    }
}
