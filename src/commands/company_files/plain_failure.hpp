// The company-file services fail with whole sentences for the user; the
// commands pass them on as the plain-message kind (no kind prefix).
#pragma once

#include <expected>
#include <string>
#include <type_traits>
#include <utility>

#include "app_error.hpp"

namespace qv::commands::company_files_detail {

template <class T>
Result<T> plain(std::expected<T, std::string>&& r) {
    if (!r) return fail(AppError::json(std::move(r.error())));
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(*r);
}

}  // namespace qv::commands::company_files_detail
