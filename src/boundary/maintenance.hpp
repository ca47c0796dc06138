// Maintenance mode: an administrator closes the shared books so that every
// other identity may look but change nothing, while the holder (any session
// of that user) works normally. Kept in memory only, as a member of the
// Database; empty means the books are open.
//
// The state has its own mutex. enter_maintenance takes the lease lock, then
// (after releasing it) the maintenance lock, and publishes notices only after
// releasing both: no two of these locks are ever held together.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/errors.hpp"
#include "boundary/session_actor.hpp"

namespace qv::db {
class Database;
}

namespace qv::boundary {

struct MaintenanceHolder {
    HolderIdentity identity;
    std::string name;  // the holder's display name
};

class MaintenanceHold {
public:
    // The holder, or none when the books are open.
    std::optional<MaintenanceHolder> holder() const;
    // Sets the holder unless another identity holds it; that holder's name otherwise.
    std::optional<std::string> take(const HolderIdentity& who, const std::string& name);
    // Empties the state; whether there was a holder.
    bool clear();

private:
    mutable std::mutex mutex_;
    std::optional<MaintenanceHolder> holder_;
};

// The open company's maintenance hold (one per Database, made on first use).
MaintenanceHold& maintenance_hold(db::Database& db);

// The holder's name when the books are closed by an identity other than the
// actor's; none when they are open or the actor holds them.
std::optional<std::string> maintenance_block(const MaintenanceHold& hold, const SessionActor& actor);
std::optional<std::string> maintenance_block(db::Database& db, const SessionActor& actor);

// The subject of the still-editing sentence: "Ann is", "A and B are",
// "A and B and C are". `names` non-empty.
std::string still_editing_phrase(const std::vector<std::string>& names);

// The other editors that keep `actor` from closing the books: the names of
// every lease in force, sorted by bytes, repeats dropped, the actor's own
// display name dropped.
std::vector<std::string> other_editors(std::vector<std::string> names_in_force, std::string_view own_name);

}  // namespace qv::boundary
