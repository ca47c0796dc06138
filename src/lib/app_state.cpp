#include "lib/app_state.hpp"

#include <chrono>

#include "db/connection.hpp"
#include "net/client/client_connection.hpp"
#include "net/host/lan_host.hpp"

namespace qv::lib {

// Out of line so that the Database type is complete where the pointer dies.
AppState::AppState() = default;
// A running host is stopped first, and its threads (which use the database and
// the held password) are given a moment to end before those go.
AppState::~AppState() {
    if (auto h = host.exchange(nullptr)) (void)h->stop_and_wait(std::chrono::seconds(3));
    (void)client.exchange(nullptr);
}

}  // namespace qv::lib
