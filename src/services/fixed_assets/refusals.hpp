#pragma once
// Error shorthands shared by the fixed-asset services.
#include <string>
#include <utility>

#include "app_error.hpp"
#include "db/db_error.hpp"

namespace qv::fixed_assets::detail {

// A database failure as the user sees it (the damaged-file text where it applies).
inline AppError db_error(const DbError& e) { return AppError::from_sqlite(e); }

// A refusal of the user's request, shown as a validation error.
inline Status refuse(std::string message) { return fail(AppError::validation(std::move(message))); }

}  // namespace qv::fixed_assets::detail
