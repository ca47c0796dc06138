/*
 * Splits a register description into type, check number, payee and memo by peeling parts off a
 * shrinking view of the text. The label goes first, then the memo from the end, then the number,
 * and what remains is the payee. "Check #1042 — Acme (rent)" gives check, 1042, Acme and rent.
 */
#include "models/banking/register_description.hpp"

#include <array>
#include <utility>

namespace qv::banking {

namespace {

// Tried in this order; the first that fits wins ("Transfer out" before "Transfer").
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kLabels{{
    {"Deposit", "deposit"},
    {"Withdrawal", "withdrawal"},
    {"Check", "check"},
    {"Transfer out", "transfer"},
    {"Transfer in", "transfer_in"},
    {"Transfer", "transfer"},
}};

// Spelled as UTF-8 bytes and five bytes long, so it is searched for and skipped by its byte size.
constexpr std::string_view kPayeeSeparator = " \xE2\x80\x94 ";  // " — "

// Compares plain characters because std::isspace is undefined for negative char values, which
// UTF-8 bytes can be.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<std::string> non_empty(std::string_view s) {
    if (s.empty()) return std::nullopt;
    return std::string(s);
}

}  // namespace

ParsedRegisterDescription parse_register_description(std::string_view text) {
    ParsedRegisterDescription out;
    std::string_view rest;
    bool found = false;
    for (const auto& [label, type] : kLabels) {
        if (!text.starts_with(label)) continue;
        // The label must end at a word boundary: "Checking" starts with "Check" but is followed by
        // 'i', so it is passed over.
        if (text.size() > label.size() && text[label.size()] != ' ') continue;
        out.entry_type = std::string(type);
        rest = text.substr(label.size());
        found = true;
        break;
    }
    if (!found || rest.empty()) return out;

    if (text.ends_with(')')) {
        const auto open = rest.rfind(" (");
        if (open != std::string_view::npos) {
            // The memo runs from after " (" to the final ")"; rest ends with
            // that ")" too, since rest is a suffix of text.
            const std::size_t start = open + 2;
            const std::size_t end = rest.size() - 1;
            if (end > start) out.memo = std::string(rest.substr(start, end - start));
            // Cut even when the parentheses are empty, so that the memo text never ends up in the
            // payee or check number.
            rest = rest.substr(0, open);
        }
    }

    if (rest.starts_with(" #")) {
        std::string_view after = rest.substr(2);
        const auto sep = after.find(kPayeeSeparator);
        out.check_number = non_empty(trim(after.substr(0, sep)));
        // The separator is kept at the front of `rest`, since the payee test below looks for it;
        // without one, the whole remainder was the number.
        rest = sep == std::string_view::npos ? std::string_view{} : after.substr(sep);
    }

    if (rest.starts_with(kPayeeSeparator)) out.payee = non_empty(trim(rest.substr(kPayeeSeparator.size())));
    return out;
}

}  // namespace qv::banking
