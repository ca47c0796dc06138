#include "lib/app_state.hpp"

#include "db/connection.hpp"

namespace qv::lib {

// Out of line so that the Database type is complete where the pointer dies.
AppState::AppState() = default;
AppState::~AppState() = default;

}  // namespace qv::lib
