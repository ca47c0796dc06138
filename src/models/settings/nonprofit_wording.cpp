/*
 * Swaps business labels for the wording of nonprofit organizations. One fixed table serves three
 * uses: as a span, as a JSON object keyed by the business label, and through a lookup that
 * translates a single label for a given entity type. The first two hand out the table whatever the
 * entity type is, so their callers must decide whether it applies.
 */
#include "models/settings/nonprofit_wording.hpp"

#include "json/value.hpp"

namespace qv::models {

namespace {

// Labels match whole and by case, which is why "Sales Receipt" and "Sales receipt" both appear.
// Keep each business label unique, as the lookup stops at the first match. The nonprofit side
// repeats ("Net Income" and "Net Loss" share one wording), so the table cannot be used in reverse.
constexpr WordingPair kNonprofitWording[] = {
    {"Balance Sheet", "Statement of Financial Position"},
    {"Profit & Loss", "Statement of Activities"},
    {"Profit and Loss", "Statement of Activities"},
    {"Profit & Loss by Location", "Statement of Activities by Location"},
    {"Income Statement", "Statement of Activities"},
    {"Income statement", "Statement of activities"},
    {"Net Income", "Change in Net Assets"},
    {"Net Loss", "Change in Net Assets"},
    {"Net Income (YTD)", "Change in Net Assets (YTD)"},
    {"Equity", "Net Assets"},
    {"Owner's Equity", "Net Assets"},
    {"Owner Equity", "Net Assets"},
    {"Opening Balance Equity", "Opening Balance Net Assets"},
    {"Total Equity", "Total Net Assets"},
    {"Liabilities & Equity", "Liabilities & Net Assets"},
    {"Liabilities and Equity", "Liabilities and Net Assets"},
    {"Total Liabilities & Equity", "Total Liabilities & Net Assets"},
    {"Total Liabilities and Equity", "Total Liabilities and Net Assets"},
    {"Current Year Earnings", "Current Year Change in Net Assets"},
    {"Retained Earnings", "Net Assets, Prior Years"},
    {"Balance sheet is balanced", "Statement of financial position is balanced"},
    {"Balance sheet is out of balance", "Statement of financial position is out of balance"},
    {"for your business", "for your organization"},
    {"Financial overview for your business", "Financial overview for your organization"},
    {"Assets, liabilities, and equity as of a specific date", "Assets, liabilities, and net assets as of a specific date"},
    {"Income statement for the selected period", "Statement of activities for the selected period"},
    {"Customer", "Donor"},
    {"Customers", "Donors"},
    {"New Customer", "New Donor"},
    {"Edit Customer", "Edit Donor"},
    {"Customer Details", "Donor Details"},
    {"Customer Credits", "Donor Credits"},
    {"Income by Customer", "Income by Donor"},
    {"Sales Receipts", "Donations"},
    {"Sales Receipt", "Donation"},
    {"Sales receipt", "Donation"},
    {"Sales Revenue", "Support & Revenue"},
    {"Record Sales Receipt", "Record Donation"},
    {"Customer Statements", "Donor Statements"},
    {"Customer Balance", "Donor Balance"},
    {"By Customer", "By Donor"},
    {"Thank you for your business!", "Thank you for your support!"},
};

}  // namespace

// The span views a constant that lives as long as the program, so callers may keep it.
std::span<const WordingPair> nonprofit_wording() { return kNonprofitWording; }

json::Value nonprofit_wording_json() {
    json::Value v = json::Value::object();
    for (const auto& w : kNonprofitWording) v.set(std::string(w.business), json::Value(std::string(w.nonprofit)));
    return v;
}

// Exact comparison: "Nonprofit" or an empty type counts as a business.
bool is_nonprofit_entity(std::string_view entity_type) { return entity_type == "nonprofit"; }

// For "nonprofit", "Customer" gives "Donor", while "Customer List" is not in the table and comes
// back unchanged, with no replacement inside longer text.
std::string entity_word(std::string_view entity_type, std::string_view label) {
    if (is_nonprofit_entity(entity_type))
        for (const auto& w : kNonprofitWording)
            if (w.business == label) return std::string(w.nonprofit);
    // Reached for other entity types and for unlisted labels. The result is a copy, so it outlives
    // the label passed in.
    return std::string(label);
}

}  // namespace qv::models
