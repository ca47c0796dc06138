/*
 * Keeps at most one maintenance holder behind a mutex and tells whether it blocks a given actor.
 * Callers get a copy made under the lock, so the check and the name they report come from the same
 * moment. The text helpers turn lease holders' names into the still-editing sentence.
 */
#include "boundary/maintenance.hpp"

#include <algorithm>

#include "db/connection.hpp"

namespace qv::boundary {

std::optional<MaintenanceHolder> MaintenanceHold::holder() const {
    std::lock_guard lock(mutex_);
    return holder_;
}

std::optional<std::string> MaintenanceHold::take(const HolderIdentity& who, const std::string& name) {
    std::lock_guard lock(mutex_);
    if (holder_ && !(holder_->identity == who)) return holder_->name;
    // The same identity may take the hold again, which only refreshes its name; nullopt means
    // success.
    holder_ = MaintenanceHolder{who, name};
    return std::nullopt;
}

bool MaintenanceHold::clear() {
    std::lock_guard lock(mutex_);
    const bool had = holder_.has_value();
    holder_.reset();
    return had;
}

std::optional<std::string> maintenance_block(const MaintenanceHold& hold, const SessionActor& actor) {
    auto h = hold.holder();
    if (!h || h->identity == identity_of(actor)) return std::nullopt;
    return std::move(h->name);
}

std::optional<std::string> maintenance_block(db::Database& db, const SessionActor& actor) {
    return maintenance_block(boundary::maintenance_hold(db), actor);
}

std::string still_editing_phrase(const std::vector<std::string>& names) {
    std::string who;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) who += " and ";
        who += names[i];
    }
    who += names.size() == 1 ? " is" : " are";
    return who;
}

std::vector<std::string> other_editors(std::vector<std::string> names, std::string_view own_name) {
    // unique drops only adjacent repeats, so the sort must come first: Bo, Ann, Bo with own name
    // Ann leaves Bo.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::erase(names, std::string(own_name));
    return names;
}

MaintenanceHold& maintenance_hold(db::Database& db) { return db.shared_state<MaintenanceHold>(); }

}  // namespace qv::boundary
