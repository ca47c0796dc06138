#include "lib/app_state.hpp"

#include <chrono>

#include "db/connection.hpp"
#include "net/client/client_connection.hpp"
#include "net/host/lan_host.hpp"

namespace qv::lib {

// Out of line so that the Database type is complete where the pointer dies.
AppState::AppState() = default;
namespace {
// How long the states' end waits for the LAN requests under way to finish
// and be answered before it cuts the connections. The program's own end
// (lib/program_end.hpp) has drained the host within its shorter limit
// before, so this wait is met at once there.
constexpr std::chrono::seconds kHostDrainLimit{10};
}  // namespace

// The close path of the program (a closed window, a restart, a stop signal):
// a running host stops taking requests and lets the ones under way finish
// and be answered; then its threads (which use the database and the held
// password) have ended, and the database closes after this body (its last
// holder gone: the connection closes and checkpoints its log).
AppState::~AppState() {
    if (auto h = host.exchange(nullptr)) (void)h->drain_and_wait(kHostDrainLimit);
    (void)client.exchange(nullptr);
}

}  // namespace qv::lib
