#include "services/banking/register_keys_builder.hpp"

#include <chrono>

#include "db/background_steps.hpp"
#include "db/connection.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_key_pages.hpp"
#include "services/banking/register_keys_refresh.hpp"

namespace qv::banking {

namespace {

// Between two steps: none. The lock is taken in the order it was asked for,
// so a command waiting when a step ends goes first without a pause, and the
// next step then waits for its turn behind it; behind commands back to back
// the builder so takes a turn between two of them rather than only when
// the lock is free, and alone it loses no time between its steps.
constexpr auto kPauseBetweenSteps = std::chrono::milliseconds(0);

// One per open company (its shared state): the steps of holding its lines.
struct RegisterKeysBuilder : db::BackgroundSteps {
    RegisterKeysBuilder()
        : db::BackgroundSteps([](db::Connection& conn, const Waited& waited) { return step_register_keys(conn, waited); },
                              kPauseBetweenSteps) {}
};

}  // namespace

void hold_register_keys_in_background(db::Database& db) { db.shared_state<RegisterKeysBuilder>().wake(db); }

void hold_register_keys_for(db::Database& db, db::Connection& conn, const models::RegisterQuery& query) {
    if (register_keys_answer(query) && register_keys_building(conn)) hold_register_keys_in_background(db);
}

}  // namespace qv::banking
