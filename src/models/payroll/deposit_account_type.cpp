/*
 * Reads an account type typed in any letter case into a kind, and turns a kind back into its one
 * lower-case spelling. Storing a typed text runs both steps, so " SAVINGS " is kept as "savings".
 */
#include "models/payroll/deposit_account_type.hpp"

#include "util/text.hpp"

namespace qv::models {

namespace {

// Folds A to Z in the first text alone, so the second must already be lower case: "Savings"
// matches "savings", but not the other way round. The size check keeps b[i] in range.
bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

}  // namespace

// An empty result means the text was unreadable, not that it was absent; absent text gives
// Checking.
std::optional<DepositAccountKind> read_deposit_account_type(const std::optional<std::string>& text) {
    if (!text) return DepositAccountKind::Checking;
    const std::string_view t = util::trim_blanks(*text);
    if (t.empty() || same_letters(t, "checking")) return DepositAccountKind::Checking;
    if (same_letters(t, "savings")) return DepositAccountKind::Savings;
    return std::nullopt;
}

std::string_view deposit_account_type_text(DepositAccountKind kind) {
    return kind == DepositAccountKind::Savings ? "savings" : "checking";
}

std::optional<std::string> stored_deposit_account_type(const std::optional<std::string>& text) {
    // This must come before the read, which would turn blank text into Checking and so store a
    // type that nobody entered.
    if (!text || util::trim_blanks(*text).empty()) return std::nullopt;
    const auto kind = read_deposit_account_type(text);
    // The text goes back untrimmed, so the record checks see exactly what was typed.
    if (!kind) return text;
    return std::string(deposit_account_type_text(*kind));
}

}  // namespace qv::models
