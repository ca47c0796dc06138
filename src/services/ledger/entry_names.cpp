/*
 * Builds the words by which a refusal names a journal entry. Both public functions trim the number
 * and ask is_made_entry_number about it: a person's number is used as it stands, otherwise the
 * words come from the source type and the date. The reference form only adds the lead-in.
 */
#include "services/ledger/entry_names.hpp"

#include <array>
#include <utility>

#include "services/ledger/entry_numbers.hpp"
#include "util/dates.hpp"
#include "util/unicode_space.hpp"

namespace qv::ledger {

namespace {

// The sources whose words are not the key's own (underscores as spaces, a
// capital first), as the screens say them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kSourceWords = {{
    {"received_payments", "Received payment"},
    {"returned_received_payment", "Returned payment"},
    {"sales_receipts", "Sales receipt"},
    {"invoice_edit", "Invoice changed"},
    {"write_off", "Write-off"},
    {"paycheck_reissue", "Reissued paycheck"},
    {"opening_balance_close", "Opening balance closed"},
    {"closing_balance", "Closing entry"},
    {"iif_import", "IIF import"},
    {"accountant", "Accountant's changes"},
}};

// Keys outside the table turn into words by rule: "bill_payment" becomes "Bill payment". The early
// return for an empty type also guarantees that out[0] exists below.
std::string source_words(std::string_view source_type) {
    if (source_type.empty()) return "Journal entry";
    for (const auto& [key, words] : kSourceWords)
        if (key == source_type) return std::string(words);
    std::string out(source_type);
    for (char& c : out)
        if (c == '_') c = ' ';
    // Only a lower-case ASCII first letter is raised; any other first character stays.
    if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

}  // namespace

std::string entry_name(std::string_view entry_number, std::string_view source_type, std::string_view entry_date) {
    const std::string_view number = util::trim_unicode_space(entry_number);
    // "ADJ-12" counts as a person's number because only two characters follow the dash, while
    // "JE-3F9A01BC" is a made one.
    if (!number.empty() && !is_made_entry_number(number)) return std::string(number);
    const std::string what = source_words(util::trim_unicode_space(source_type));
    if (entry_date.empty()) return what;
    return what + " of " + dates::display_date(entry_date);
}

std::string entry_reference(std::string_view entry_number, std::string_view source_type, std::string_view entry_date) {
    const std::string_view number = util::trim_unicode_space(entry_number);
    // This must stay the same test as in entry_name, or "the entry" could end up in front of a
    // bare number.
    if (!number.empty() && !is_made_entry_number(number)) return "journal entry " + std::string(number);
    return "the entry " + entry_name(entry_number, source_type, entry_date);
}

}  // namespace qv::ledger
