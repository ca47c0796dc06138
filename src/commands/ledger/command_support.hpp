// Small helpers of the ledger command bodies. Internal to src/commands/ledger.
#pragma once

#include <expected>
#include <string>

#include "app_error.hpp"

namespace qv::commands::ledger_detail {

// A command's own rejection text, or a service error's display text.
template <class T>
using Reply = std::expected<T, std::string>;

inline std::unexpected<std::string> rejected(const AppError& e) { return std::unexpected(format_app_error(e)); }
inline std::unexpected<std::string> rejected(std::string text) { return std::unexpected(std::move(text)); }

// A service result as a command reply.
template <class T>
Reply<T> replied(Result<T> r) {
    if (!r) return rejected(r.error());
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(*r);
}

}  // namespace qv::commands::ledger_detail
