/*
 * Chooses a line in two steps: the account type picks a branch, then words in the lower-cased name
 * pick a set of five line codes, one for each return. pick_line_for_form takes the code for the
 * return in hand from that set. Tests run from special to general and the first hit wins, so their
 * order is part of the result. The codes are plain text that must agree with the lists in
 * tax_forms.cpp; nothing here checks them.
 */
#include "services/ledger/tax_line_suggestions.hpp"

#include <array>
#include <initializer_list>

#include "util/unicode_lower.hpp"

namespace qv::ledger {

namespace {

// These five values are compared with the account_type_id of the accounts, so they must stay equal
// to the ids of those account types.
constexpr std::int64_t kSuggestSalesRevenueType = 12;
constexpr std::int64_t kSuggestOtherRevenueType = 13;
constexpr std::int64_t kSuggestCostOfGoodsType = 14;
constexpr std::int64_t kSuggestOperatingType = 15;
constexpr std::int64_t kSuggestPayrollType = 16;

// Lines in the order Schedule C, 1120-S, 1065, 1120, other.
struct SuggestedLines {
    // The sets below are filled by position, so moving a field would send codes to the wrong
    // return without a compile error.
    const char* schedule_c;
    const char* s_corp;
    const char* partnership;
    const char* c_corp;
    const char* other;
};

// Up to six words; the unused places are null.
using SuggestWords = std::array<const char*, 6>;

struct ExpenseKeywordRow {
    SuggestWords words;
    SuggestedLines lines;
};

// Tried in order; the first row with a word in the name wins. "car " keeps
// its trailing blank.
const std::array<ExpenseKeywordRow, 27>& expense_keyword_rows() {
    // Rows with narrower words must stand above the wider ones they overlap. "officer" contains
    // "office", "health insurance" contains "insurance", and "payroll tax" contains "tax".
    // "Mortgage Interest" on schedule_c gives 16a only because the mortgage row comes before the
    // interest row, which would give 16b. The blank in "car " keeps "Credit Card Fees" out of the
    // vehicle row.
    static const std::array<ExpenseKeywordRow, 27> rows = {{
        {{"officer"}, {"26", "7", "10", "12", "15"}},
        {{"guaranteed payment"}, {"27a", "20", "10", "26", "15"}},
        {{"wage", "salar", "payroll expense"}, {"26", "8", "9", "13", "15"}},
        {{"payroll tax", "employer tax"}, {"23", "12", "14", "17", "15"}},
        {{"benefit", "health insurance"}, {"14", "18", "19", "24", "15"}},
        {{"401", "pension", "retirement", "profit-sharing", "profit sharing"}, {"19", "17", "18", "23", "15"}},
        {{"advertis", "marketing"}, {"8", "16", "21", "22", "17"}},
        {{"car ", "truck", "vehicle", "mileage", "fuel", "gas"}, {"9", "20", "21", "26", "17"}},
        {{"commission"}, {"10", "20", "21", "26", "17"}},
        {{"contract labor", "subcontract", "contractor"}, {"11", "20", "21", "26", "17"}},
        {{"depreciation", "amortization"}, {"13", "14", "16a", "20", "17"}},
        {{"insurance"}, {"15", "20", "21", "26", "17"}},
        {{"mortgage"}, {"16a", "13", "15", "18", "17"}},
        {{"interest"}, {"16b", "13", "15", "18", "17"}},
        {{"legal", "accounting", "professional"}, {"17", "20", "21", "26", "17"}},
        {{"office"}, {"18", "20", "21", "26", "17"}},
        {{"equipment rent", "equipment lease", "vehicle lease"}, {"20a", "11", "13", "16", "17"}},
        {{"rent", "lease"}, {"20b", "11", "13", "16", "17"}},
        {{"repair", "maintenance"}, {"21", "9", "11", "14", "17"}},
        {{"suppl"}, {"22", "20", "21", "26", "17"}},
        {{"tax", "license", "permit"}, {"23", "12", "14", "17", "17"}},
        {{"travel", "lodging", "airfare"}, {"24a", "20", "21", "26", "17"}},
        {{"meal"}, {"24b", "20", "21", "26", "17"}},
        {{"utilit", "electric", "water", "phone", "internet"}, {"25", "20", "21", "26", "17"}},
        {{"bad debt"}, {"27a", "10", "12", "15", "17"}},
        {{"grant"}, {"27a", "20", "21", "26", "13"}},
        {{"fundrais"}, {"27a", "20", "21", "26", "16a"}},
    }};
    return rows;
}

// Read by column: a "Sales Returns" account goes to 2 on schedule_c, 1b on 1120s, 1065 and 1120,
// and 9 on 990.
constexpr SuggestedLines kSuggestSalesReturns{"2", "1b", "1b", "1b", "9"};
constexpr SuggestedLines kSuggestSales{"1", "1a", "1a", "1a", "9"};
constexpr SuggestedLines kSuggestGain{"6", "4", "6", "8", "11"};
constexpr SuggestedLines kSuggestInterestIncome{"6", "5", "7", "5", "10"};
constexpr SuggestedLines kSuggestOtherIncome{"6", "5", "7", "10", "11"};
constexpr SuggestedLines kSuggestCostOfGoods{"4", "2", "2", "2", "17"};
// The catch-all for expenses, used when no keyword row matches.
constexpr SuggestedLines kSuggestOtherExpense{"27a", "20", "21", "26", "17"};

// `words` must be in lower case, since only the name has been lower-cased. A word also matches
// inside a longer one, so "return" finds "returns".
bool suggest_name_has_any(const std::string& name, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (name.find(w) != std::string::npos) return true;
    return false;
}

bool suggest_name_has_any(const std::string& name, const SuggestWords& words) {
    for (const char* w : words)
        if (w && name.find(w) != std::string::npos) return true;
    return false;
}

std::string suggest_pick(std::string_view form, const SuggestedLines& l) {
    return pick_line_for_form(form, l.schedule_c, l.s_corp, l.partnership, l.c_corp, l.other);
}

}  // namespace

// The five codes follow the order of SuggestedLines, in which 1065 comes before 1120. They are all
// of one type, so swapped arguments would still compile.
std::string pick_line_for_form(std::string_view form, std::string_view schedule_c, std::string_view s_corp,
                               std::string_view partnership, std::string_view c_corp, std::string_view other) {
    if (form == "schedule_c") return std::string(schedule_c);
    if (form == "1120s") return std::string(s_corp);
    if (form == "1065") return std::string(partnership);
    if (form == "1120") return std::string(c_corp);
    return std::string(other);
}

std::optional<std::string> suggest_tax_line(std::string_view form, std::int64_t account_type_id,
                                            std::string_view name) {
    const std::string lower = util::unicode_lower(name);
    if (account_type_id == kSuggestSalesRevenueType) {
        // Tested before the general sales line, because a name such as "Sales Returns" would
        // otherwise be proposed as gross receipts.
        if (suggest_name_has_any(lower, {"return", "allowance", "refund", "discount"}))
            return suggest_pick(form, kSuggestSalesReturns);
        // Only 990 has a line for contributions, so on the other returns a "Donations" account
        // falls through to the sales line.
        if (form == "990" && suggest_name_has_any(lower, {"donation", "contribution", "grant", "tithe", "offering"}))
            return std::string("8");
        return suggest_pick(form, kSuggestSales);
    }
    if (account_type_id == kSuggestOtherRevenueType) {
        if (suggest_name_has_any(lower, {"gain", "sale of asset"})) return suggest_pick(form, kSuggestGain);
        // Only 1120 and 990 place interest apart from other income here (5 and 10); on the
        // remaining three returns both sets give the same line.
        if (suggest_name_has_any(lower, {"interest"})) return suggest_pick(form, kSuggestInterestIncome);
        if (form == "990" && suggest_name_has_any(lower, {"donation", "contribution", "grant"}))
            return std::string("8");
        return suggest_pick(form, kSuggestOtherIncome);
    }
    if (account_type_id == kSuggestCostOfGoodsType ||
        suggest_name_has_any(lower, {"cost of goods", "cogs", "purchase discount"}))
        return suggest_pick(form, kSuggestCostOfGoods);
    if (account_type_id == kSuggestOperatingType || account_type_id == kSuggestPayrollType) {
        // "Office Supplies" on schedule_c stops at the office row and gives 18; the supplies row
        // with 22 comes later and is not reached.
        for (const auto& row : expense_keyword_rows())
            if (suggest_name_has_any(lower, row.words)) return suggest_pick(form, row.lines);
        return suggest_pick(form, kSuggestOtherExpense);
    }
    return std::nullopt;
}

}  // namespace qv::ledger
