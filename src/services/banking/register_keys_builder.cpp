#include "services/banking/register_keys_builder.hpp"

#include <chrono>

#include "db/background_steps.hpp"
#include "db/connection.hpp"
#include "models/banking/register_query.hpp"
#include "services/banking/register_key_pages.hpp"
#include "services/banking/register_keys_refresh.hpp"

namespace qv::banking {

namespace {

// Between two steps: long enough for a command that takes the connection
// lock more than once (a page's reads) to take it again first, and short
// beside a step. A command already waiting when a step ends goes first in
// any case (the lock is taken in the order it was asked for).
constexpr auto kPauseBetweenSteps = std::chrono::milliseconds(2);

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
