/*
 * Tracks who is editing which record, as leases in a map keyed by table and id. One identity holds
 * a lease, possibly from several sessions with their own expiries, and the lease lasts until the
 * latest of them. A lapsed lease may stay in the map, but lookups treat the record as free until
 * an acquire replaces it or a removal takes it out. Map access happens under mutex_, with the time
 * read before locking. The free functions at the end tie the map to an actor, a Database and the
 * notice log.
 */
#include "boundary/leases.hpp"

#include <algorithm>
#include <array>

#include "boundary/news_log.hpp"
#include "db/connection.hpp"

namespace qv::boundary {

namespace {

struct LeasableTable {
    std::string_view table;
    Area area;
};

// The area decides whose write access a lease needs: products and services count as Books, not
// Sales. The size must match the rows, because a larger one would add entries with an empty table
// name, which table_area would match for an empty name.
constexpr std::array<LeasableTable, 20> kLeasableTables = {{
    {"invoices", Area::Sales},          {"customers", Area::Sales},
    {"estimates", Area::Sales},         {"sales_orders", Area::Sales},
    {"customer_credits", Area::Sales},  {"recurring_invoices", Area::Sales},
    {"bills", Area::Purchasing},        {"vendors", Area::Purchasing},
    {"vendor_credits", Area::Purchasing}, {"purchase_orders", Area::Purchasing},
    {"recurring_bills", Area::Purchasing}, {"bank_accounts", Area::Banking},
    {"bank_transactions", Area::Banking}, {"pay_runs", Area::Payroll},
    {"employees", Area::Payroll},       {"accounts", Area::Books},
    {"products", Area::Books},          {"services", Area::Books},
    {"projects", Area::Books},          {"journal_entries", Area::Books},
}};

}  // namespace

std::optional<Area> table_area(std::string_view table) {
    for (const auto& t : kLeasableTables) {
        if (t.table == table) return t.area;
    }
    return std::nullopt;
}

// std::hash of an integer is often the number itself, so the multiplication spreads neighbouring
// ids before they are mixed with the table's hash.
std::size_t LeaseMap::KeyHash::operator()(const Key& k) const {
    return std::hash<std::string>{}(k.table) ^ (std::hash<std::int64_t>{}(k.id) * 0x9E3779B97F4A7C15ull);
}

LeaseMap::LeaseMap() : now_([] { return LeaseClock::now(); }) {}

void LeaseMap::set_clock(std::function<LeaseClock::time_point()> now) {
    std::lock_guard lock(mutex_);
    now_ = std::move(now);
}

// Locks mutex_ itself, so callers read the time before taking that lock. The clock is copied out
// and called unlocked, which lets a replaced clock function use the map without blocking on it.
LeaseClock::time_point LeaseMap::now() const {
    std::function<LeaseClock::time_point()> clock;
    {
        std::lock_guard lock(mutex_);
        clock = now_;
    }
    return clock();
}

namespace {

// The lease's expiry from its sessions' holds still in force at `t`; the
// others dropped.
void settle_sessions(Lease& lease, LeaseClock::time_point t) {
    // With no hold left, expires becomes the clock's epoch; both callers erase such a lease at
    // once.
    LeaseClock::time_point latest{};
    for (auto it = lease.sessions.begin(); it != lease.sessions.end();) {
        if (!(t < it->second)) {
            it = lease.sessions.erase(it);
        } else {
            latest = std::max(latest, it->second);
            ++it;
        }
    }
    lease.expires = latest;
}

}  // namespace

// The same identity joins its own running lease from any session. The name given first is kept
// then, and the new one is not used.
LeaseMap::Answer LeaseMap::acquire(const std::string& table, std::int64_t id, HolderIdentity who,
                                   const std::string& name, std::string_view session) {
    const auto t = now();
    std::lock_guard lock(mutex_);
    Key key{table, id};
    auto it = leases_.find(key);
    // A lease is in force only while t is before expires; at the exact moment of expiry it has
    // lapsed and anyone may take the record.
    if (it != leases_.end() && t < it->second.expires) {
        if (!(it->second.holder == who)) return Answer{Outcome::Busy, it->second.holder_name};
        it->second.sessions.insert_or_assign(std::string(session), t + kLeaseTtl);
        it->second.expires = t + kLeaseTtl;
        return Answer{};
    }
    // Reached when the record is free or its lease has lapsed. The fresh lease replaces the old
    // one whole, so no earlier session's hold carries over.
    Lease lease{who, name, t + kLeaseTtl, {}};
    lease.sessions.emplace(std::string(session), t + kLeaseTtl);
    leases_.insert_or_assign(std::move(key), std::move(lease));
    return Answer{};
}

LeaseMap::Answer LeaseMap::renew(const std::string& table, std::int64_t id, HolderIdentity who,
                                 std::string_view session) {
    const auto t = now();
    std::lock_guard lock(mutex_);
    auto it = leases_.find(Key{table, id});
    // A lapsed lease is not revived even for its former holder, who must acquire again, since
    // another user may have edited in between.
    if (it == leases_.end() || !(t < it->second.expires)) return Answer{Outcome::Lost, {}};
    if (!(it->second.holder == who)) return Answer{Outcome::Busy, it->second.holder_name};
    it->second.sessions.insert_or_assign(std::string(session), t + kLeaseTtl);
    it->second.expires = t + kLeaseTtl;
    return Answer{};
}

// True means the record became free. If session A holds until 30 and B until 20, A releasing at 10
// moves the expiry to 20 and answers false; at 25 B's hold has lapsed too, so the lease goes and
// the answer is true.
bool LeaseMap::release(const std::string& table, std::int64_t id, HolderIdentity who, std::string_view session) {
    const auto t = now();
    std::lock_guard lock(mutex_);
    auto it = leases_.find(Key{table, id});
    if (it == leases_.end() || !(it->second.holder == who)) return false;
    if (auto held = it->second.sessions.find(session); held != it->second.sessions.end())
        it->second.sessions.erase(held);
    settle_sessions(it->second, t);
    if (!it->second.sessions.empty()) return false;
    leases_.erase(it);
    return true;
}

std::optional<std::string> LeaseMap::held_by_other(const std::string& table, std::int64_t id,
                                                   HolderIdentity who) const {
    const auto t = now();
    std::lock_guard lock(mutex_);
    auto it = leases_.find(Key{table, id});
    if (it == leases_.end() || it->second.holder == who || !(t < it->second.expires)) return std::nullopt;
    return it->second.holder_name;
}

// Returns only the ids that became free; a lease that another session of the same identity still
// holds stays and is left out.
std::vector<std::int64_t> LeaseMap::release_all_on_table(const std::string& table, HolderIdentity who,
                                                         std::string_view session) {
    const auto t = now();
    std::vector<std::int64_t> ids;
    std::lock_guard lock(mutex_);
    for (auto it = leases_.begin(); it != leases_.end();) {
        if (it->first.table == table && it->second.holder == who) {
            if (auto held = it->second.sessions.find(session); held != it->second.sessions.end())
                it->second.sessions.erase(held);
            settle_sessions(it->second, t);
            if (it->second.sessions.empty()) {
                ids.push_back(it->first.id);
                it = leases_.erase(it);
                // erase already gave the next element, so the increment below must be skipped.
                continue;
            }
        }
        ++it;
    }
    return ids;
}

// Removes what it reports, so one lapse is not returned twice.
std::vector<std::pair<std::string, std::int64_t>> LeaseMap::take_lapsed() {
    const auto t = now();
    std::vector<std::pair<std::string, std::int64_t>> lapsed;
    std::lock_guard lock(mutex_);
    for (auto it = leases_.begin(); it != leases_.end();) {
        if (!(t < it->second.expires)) {
            lapsed.emplace_back(it->first.table, it->first.id);
            it = leases_.erase(it);
        } else {
            ++it;
        }
    }
    return lapsed;
}

std::vector<std::string> LeaseMap::names_in_force() const {
    const auto t = now();
    std::vector<std::string> names;
    std::lock_guard lock(mutex_);
    // One name per lease: a user editing three records appears three times.
    for (const auto& [key, lease] : leases_) {
        if (t < lease.expires) names.push_back(lease.holder_name);
    }
    return names;
}

// Expiry plays no part here: running and lapsed leases of everyone else go alike.
std::vector<std::pair<std::string, std::int64_t>> LeaseMap::remove_all_but(HolderIdentity keep) {
    std::vector<std::pair<std::string, std::int64_t>> removed;
    std::lock_guard lock(mutex_);
    for (auto it = leases_.begin(); it != leases_.end();) {
        if (!(it->second.holder == keep)) {
            removed.emplace_back(it->first.table, it->first.id);
            it = leases_.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

// Includes lapsed leases that have not been removed yet.
std::size_t LeaseMap::size() const {
    std::lock_guard lock(mutex_);
    return leases_.size();
}

std::optional<BoundaryError> check_lease_table(const SessionActor& actor, std::string_view table) {
    const auto area = table_area(table);
    // The table is checked before the permission, so an unknown name is invalid_args for a local
    // actor too.
    if (!area) {
        return boundary_error_with_details(std::string(codes::kInvalidArgs),
                                           "'" + std::string(table) + "' is not a document that can be edited under a lease.",
                                           json::Value());
    }
    if (!actor.is_local && !has_area(actor.write_areas, *area)) {
        return boundary_error_with_details(std::string(codes::kNotPermitted),
                                           fill_sentence(sentences::kReadOnly, area_name(*area)), json::Value());
    }
    return std::nullopt;
}

std::optional<BoundaryError> check_record_not_held(const SessionActor& actor, db::Database& db,
                                                   const std::string& table, std::int64_t id) {
    // Compares identities, not sessions: a lease the same user holds from another session does not
    // block the change.
    if (auto holder = boundary::leases(db).held_by_other(table, id, identity_of(actor))) return record_busy_error(*holder);
    return std::nullopt;
}

std::vector<std::int64_t> release_session_leases(const SessionActor& actor, db::Database& db,
                                                 const std::string& table) {
    return boundary::leases(db).release_all_on_table(table, identity_of(actor), actor.session_tag);
}

void announce_lapsed_leases(db::Database& db) {
    // Taken under the map's lock, announced after it is released; nobody
    // freed them, whoever's look at the notices found them lapsed.
    const auto lapsed = boundary::leases(db).take_lapsed();
    // Stops before the writer scope and the log are touched when nothing lapsed.
    if (lapsed.empty()) return;
    // Must stay alive through the loop, so that each push happens under the empty writer.
    const NoticeWriterScope nobody(NoticeWriter{});
    for (const auto& [table, id] : lapsed)
        news_log(db).push(Notice{0, NoticeKind::RecordFreed, table, id, std::nullopt});
}

LeaseMap& leases(db::Database& db) { return db.shared_state<LeaseMap>(); }

}  // namespace qv::boundary
