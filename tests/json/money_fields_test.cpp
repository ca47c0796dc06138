// Every amount of money in a record the program declares is flagged `money`,
// so replies carry it in cents; rates, quantities and hours keep every digit.
// The walk covers every record declared with QV_JSON_RECORD in the linked
// program: a new double field named like an amount fails here until it is
// flagged, or named below with the reason it is not money.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "json/record.hpp"

namespace qv::json {
namespace {

// Keys that name an amount of money.
const std::regex kMoneyName(
    "(amount|total|balance|subtotal|tax|paid|due|debit|credit|gross|net|pay|wage|fee|cost|price|value|income|"
    "revenue|expense|deposit|payment|discount|premium|proceeds|budget|spent|variance|owed|withheld|sales|"
    "liabilit|deduction|cash|charge|refund|tips|bonus|commission|reimburse|advance|garnish|insurance|"
    "contribution|withholding|exemption|allowance|threshold|limit|futa|suta|medicare|social_security|"
    "overpayment|accumulated|inflow|outflow|receivable|payable|equity|assets|employer|held|current|days_|"
    "over_90|past_due|box\\d+)");

// Keys that name a rate, share, quantity or length: never flagged money.
const std::regex kNotMoneyName("((^|_)rate($|_)|_per_|percent|_pct$|hours|quantit|units_|unit_price|unit_cost|"
                               "cost_price|default_price|miles|distance|multiplier|offset_|confidence)");
// Amounts whose name holds one of those words.
const std::set<std::string> kMoneyDespiteName = {"total_zero_rate_sales"};

// Fields named like an amount that are not one (record, key; an empty record
// stands for every record).
const std::set<std::pair<std::string, std::string>> kNotMoney = {
    // Unit prices and costs carry more decimals than cents (quantity x price
    // is rounded where a line total is made).
    {"", "unit_price"},
    {"", "unit_cost"},
    {"", "cost_price"},
    {"", "default_price"},  // a service's unit price
    // Rates and shares.
    {"", "tax_rate"},
    {"", "pay_rate"},  // hourly rate or salary per period, as entered
    {"", "discount_percent"},
    {"", "variance_percent"},
    {"", "total_variance_percent"},
    {"", "total_package_rate"},
    {"", "late_fee_value"},                 // a percentage or an amount, by late_fee_type
    {"", "retirement_contribution_value"},  // a percentage or an amount, by its type
    {"", "employer_match_percent"},
    // Hours of time and of paid time off.
    {"", "total_hours"},
    {"", "budget_hours"},
    {"", "pto_balance"},
    {"", "sick_balance"},
    {"", "vacation_balance"},
    {"", "balance_after"},           // a paid-time-off ledger's hours left
    {"AdjustPtoArgs", "balance"},    // hours
    {"PtoStubSummary", "vacation_accrued"},
    {"PtoStubSummary", "vacation_used"},
    // Request arguments of the LAN host's own commands: read from the
    // request, never written.
    {"RemoteConvertArgs", "amount"},
    {"ResolveArgs", "federal_amount"},
    {"ResolveArgs", "state_amount"},
    {"AdjustmentsArgs", "sick_pay"},
    {"AdjustmentsArgs", "tips_gtl"},
    {"RemotePaidArgs", "amount"},
};

bool listed(const std::string& record, const std::string& key) {
    return kNotMoney.count({"", key}) != 0 || kNotMoney.count({record, key}) != 0;
}

// The codecs of an unflagged double field, and of a flagged one.
const std::vector<const CodecOps*>& plain_number_codecs() {
    static const std::vector<const CodecOps*> v{
        &codec_ops<double>, &codec_ops<std::optional<double>>, &codec_ops<std::vector<double>>,
        &codec_ops<std::vector<std::vector<double>>>, &codec_ops<std::map<std::string, std::vector<double>>>,
        &codec_ops<std::map<std::string, double>>};
    return v;
}
const std::vector<const CodecOps*>& money_codecs() {
    static const std::vector<const CodecOps*> v{
        &money_codec_ops<double>, &money_codec_ops<std::optional<double>>, &money_codec_ops<std::vector<double>>,
        &money_codec_ops<std::vector<std::vector<double>>>,
        &money_codec_ops<std::map<std::string, std::vector<double>>>, &money_codec_ops<std::map<std::string, double>>};
    return v;
}
bool one_of(const std::vector<const CodecOps*>& v, const CodecOps* c) {
    for (const CodecOps* x : v)
        if (x == c) return true;
    return false;
}

TEST(MoneyFields, EveryAmountOfEveryRecordIsFlagged) {
    std::vector<std::string> unflagged, flagged_not_money, stale;
    std::set<std::pair<std::string, std::string>> seen;
    std::size_t money_fields = 0;
    for (const auto& r : detail::registered_records()) {
        const RecordDesc& d = r.desc();
        for (const FieldDesc& f : d.fields) {
            const std::string key(f.key);
            const bool money = one_of(money_codecs(), f.codec);
            const bool number = one_of(plain_number_codecs(), f.codec);
            if (!money && !number) continue;
            seen.insert({d.name, key});
            seen.insert({"", key});
            if (money) {
                ++money_fields;
                if ((std::regex_search(key, kNotMoneyName) && !kMoneyDespiteName.count(key)) || listed(d.name, key))
                    flagged_not_money.push_back(d.name + "." + key);
            } else if (std::regex_search(key, kMoneyName) && !std::regex_search(key, kNotMoneyName) &&
                       !listed(d.name, key)) {
                unflagged.push_back(d.name + "." + key);
            }
        }
    }
    for (const auto& entry : kNotMoney)
        if (!seen.count(entry)) stale.push_back(entry.first + "." + entry.second);
    const auto joined = [](const std::vector<std::string>& v) {
        std::string s;
        for (const auto& x : v) s += "\n  " + x;
        return s;
    };
    EXPECT_GT(money_fields, 500u);
    EXPECT_TRUE(unflagged.empty()) << "amounts not flagged money:" << joined(unflagged);
    EXPECT_TRUE(flagged_not_money.empty()) << "flagged money but a rate, quantity or listed key:"
                                           << joined(flagged_not_money);
    EXPECT_TRUE(stale.empty()) << "listed as not money but no such double field:" << joined(stale);
}

}  // namespace
}  // namespace qv::json
