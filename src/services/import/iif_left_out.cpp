/*
 * Turns what the import passes over in a parsed file into sentences for the user. iif_left_out
 * first goes through the file's list types, then through single ACCNT and INVITEM rows, asking
 * account_left_out and iif_item_left_out for a reason. The item check is shared with
 * import_iif_lists, so both judge an item's type alike. The account check repeats that function's
 * tests on NAME, ACCNTTYPE and iif_account_kind, so the two have to change together.
 */
#include "services/import/iif_left_out.hpp"

#include <algorithm>

#include "services/import/iif_context.hpp"
#include "util/text_case.hpp"

namespace qv::imports {

namespace {

// The lists the import takes: their rows are named only when passed over.
constexpr std::string_view kImportedLists[] = {"ACCNT", "CUST", "VEND", "INVITEM"};
// Rows that describe the file, not a list.
constexpr std::string_view kFileRows[] = {"HDR"};

// `what` opens the sentence and its last word picks the verb; `why` follows a colon and gets its
// full stop added, so it is written in lower case without one.
struct LeftOutList {
    std::string_view type;
    std::string_view what;  // "the employee list"
    std::string_view why;
};
constexpr LeftOutList kLeftOutLists[] = {
    {"EMP", "The employee list", "employees are set up under Payroll, with their tax details, not from an IIF file"},
    {"OTHERNAME", "The other-names list", "names that are neither customers, vendors nor employees are not kept"},
    {"CLASS", "The class list", "classes are added under Classes; a transaction line's class is matched to one already there"},
    {"BUD", "The budget rows", "budgets are entered under Budgets, not from an IIF file"},
    {"CTYPE", "The customer type list", "customer types are not kept"},
    {"VTYPE", "The vendor type list", "vendor types are not kept"},
    {"TERMS", "The terms list", "payment terms are set on each customer and vendor"},
    {"PAYMETH", "The payment method list", "payment methods are fixed in Quorvane"},
    {"SHIPMETH", "The shipping method list", "shipping methods are typed on each document"},
    {"INVMEMO", "The customer message list", "customer messages are typed on each document"},
    {"SALESREP", "The sales rep list", "sales reps are not kept"},
    {"TODO", "The to-do list", "to-do notes are not kept"},
    {"TIMEACT", "The time activity rows", "time is entered under Projects, not from an IIF file"},
    {"PRICELEVEL", "The price level list", "price levels are not kept"},
};

// Gives "1 EMP row" for one and "3 EMP rows" for three.
std::string rows_count(std::size_t n, std::string_view type) {
    return std::to_string(n) + " " + std::string(type) + (n == 1 ? " row" : " rows");
}

std::string line_of(const IifLine& l) { return "line " + std::to_string(l.line); }

// Why an ACCNT row is passed over; none when the list import takes it.
std::optional<std::string> account_left_out(const IifRow& row) {
    const auto name = iif_field(row, "NAME");
    const auto type = iif_field(row, "ACCNTTYPE");
    if (!name) return std::string("it has no NAME");
    if (!type) return std::string("it has no ACCNTTYPE");
    // Asked before the type names below, so a type the import can make is not reported, whatever
    // it is called.
    if (iif_account_kind(*type)) return std::nullopt;
    const std::string t = util::to_upper_utf8(*type);
    if (t == "AR") return std::string("the company's own accounts receivable account is used for it");
    if (t == "AP") return std::string("the company's own accounts payable account is used for it");
    if (t == "NONPOSTING") return std::string("a non-posting account holds no ledger amounts");
    return "its type \"" + *type + "\" is not an account type this import makes";
}

}  // namespace

// A row without INVITEMTYPE gives no reason, so the list import still takes it. The returned views
// point at string literals and stay valid after the row is gone.
std::optional<std::string_view> iif_item_left_out(const IifRow& row) {
    const auto type = iif_field(row, "INVITEMTYPE");
    if (!type) return std::nullopt;
    const std::string t = util::to_upper_utf8(*type);
    if (t == "GRP") return "a group of items is not kept as one item";
    if (t == "PMT") return "a payment item is not an item here; payments are recorded as payments";
    if (t == "COMPTAX" || t == "STAX") return "sales tax comes from the company's tax rates";
    if (t == "SUBT") return "a subtotal item is not an item here";
    return std::nullopt;
}

std::vector<std::string> iif_left_out(const IifFile& file) {
    std::vector<std::string> out;
    // The lists left out, in the order of their first row.
    std::vector<std::pair<std::uint64_t, std::string_view>> lists;
    for (const auto& [type, rows] : file.lists) {
        if (rows.empty() || std::ranges::find(kImportedLists, type) != std::end(kImportedLists) ||
            std::ranges::find(kFileRows, type) != std::end(kFileRows))
            continue;
        // The view points at the key inside `file.lists`, so it holds as long as `file` does.
        lists.emplace_back(rows.front().line, type);
    }
    std::ranges::sort(lists);
    for (const auto& [line, type] : lists) {
        const std::size_t n = file.lists.at(std::string(type)).size();
        // A type without an entry still gets a sentence, with a general reason. For a known one
        // the verb follows the wording: "The budget rows … are", "The terms list … is".
        const auto known = std::ranges::find(kLeftOutLists, type, &LeftOutList::type);
        if (known != std::end(kLeftOutLists))
            out.push_back(std::string(known->what) + " (" + rows_count(n, type) + ") " +
                          (std::string_view(known->what).ends_with("rows") ? "are" : "is") + " left out: " +
                          std::string(known->why) + ".");
        else
            out.push_back("The " + std::string(type) + " list (" + rows_count(n, type) +
                          ") is left out: the import doesn't read that list.");
    }
    // A row without a NAME is reported too, with empty quotes; its line number then tells which
    // row is meant.
    if (const auto it = file.lists.find("ACCNT"); it != file.lists.end())
        for (const IifLine& r : it->second)
            if (const auto why = account_left_out(r.row))
                out.push_back("The ACCNT row \"" + iif_field(r.row, "NAME").value_or("") + "\" (" + line_of(r) +
                              ") is left out: " + *why + ".");
    if (const auto it = file.lists.find("INVITEM"); it != file.lists.end())
        for (const IifLine& r : it->second)
            if (const auto why = iif_item_left_out(r.row); why && iif_field(r.row, "NAME"))
                out.push_back("The INVITEM row \"" + *iif_field(r.row, "NAME") + "\" (" + line_of(r) +
                              ") is left out: " + std::string(*why) + ".");
    return out;
}

}  // namespace qv::imports
