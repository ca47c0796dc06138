// The host's class commands of the office table: one class, open to every
// signed-in user, and a new class (books write), stamped with its author,
// audited and announced. The class store checks the parent it names.
#include <cstdint>

#include "boundary/bookkeeping.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/ledger/tracking_class.hpp"
#include "services/ledger/classes.hpp"

namespace qv::boundary {

struct RemoteClassArgs {
    models::Class cls;
};
QV_JSON_RECORD_DECLARE(RemoteClassArgs);
QV_JSON_RECORD(RemoteClassArgs, field("class", &Self::cls));

namespace {

constexpr const char* kClassesTable = "classes";

RemoteResult remote_get_class(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto c = remote(ledger::load_class(db, a->id));
    if (!c) return std::unexpected(std::move(c.error()));
    return record_result(*c);
}

RemoteResult remote_create_class(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteClassArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(ledger::insert_class(db, a->cls));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kClassesTable, *id);
    return integer_result(*id);
}

}  // namespace

void register_class_handlers(RemoteHandlerBinder& binder) {
    binder.bind("get_class", &remote_get_class);
    binder.bind("create_class", &remote_create_class);
}

}  // namespace qv::boundary
