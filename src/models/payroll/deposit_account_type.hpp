// The kind of an employee's direct-deposit account, read from its stored or
// typed text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::models {

enum class DepositAccountKind { Checking, Savings };

// "checking" or "savings" in any case, blanks around allowed: that kind.
// No text, or only blanks: checking, the kind a form starts with. Any other
// text: none (the caller refuses it in words).
std::optional<DepositAccountKind> read_deposit_account_type(const std::optional<std::string>& text);

// "checking" or "savings".
std::string_view deposit_account_type_text(DepositAccountKind kind);

// The text to store for a typed account type: "checking" or "savings" for a
// readable one, none for no text or blanks; another text is stored as typed
// (the record checks refuse it before any write).
std::optional<std::string> stored_deposit_account_type(const std::optional<std::string>& text);

}  // namespace qv::models
