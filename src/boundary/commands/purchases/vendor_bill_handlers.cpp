// The LAN host's vendor and bill commands. Each write runs the record's
// check first (validate_vendor: its text is the answer; a bill's checks are its service's),
// then for a stored record the edit lease and the row version the client
// sends, the local command's audited service once, and the bookkeeping of its
// kind (author stamp, audit row naming the remote user, notice, release of
// the writer's leases on the table).
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/leases.hpp"
#include "boundary/remote_command_table.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/purchases/bill.hpp"
#include "models/purchases/vendor.hpp"
#include "models/sales/party_choice.hpp"
#include "repositories/sales/party_choices.hpp"
#include "services/ledger/row_version.hpp"
#include "services/purchases/bill_void.hpp"
#include "services/purchases/bills.hpp"
#include "services/purchases/vendors.hpp"
#include "util/dates.hpp"

namespace qv::boundary {

namespace {

// Answers the vendor and bill commands by decoding JSON arguments, calling a purchases service and
// returning its result or the first error. Reads pass from arguments to service with no booking.
// Updates go through payables_save, which receives the change and its booking as one callable,
// while deletes and the void do their own lease check and then book. Creates have no stored row to
// protect, so they go straight to the service and book the id it returns. No handler keeps state
// between calls.
constexpr std::string_view kVendorHandlerTable = "vendors";
constexpr std::string_view kBillHandlerTable = "bills";

// Puts the text of the vendor check under the validation code, so the client can tell a refused
// vendor from other failures.
BoundaryError payables_refusal(std::string text) {
    return boundary_error(std::string(codes::kValidation), std::move(text));
}

// The change of a record at (table, id) when it has an id: the lease of another
// session first, then `save` at the row version the client sent (one
// transaction); without an id, `save` as it is (the service refuses it).
template <class Save>
RemoteResult payables_save(const SessionActor& actor, db::Database& db, std::string_view table,
                           std::optional<std::int64_t> id, std::optional<std::int64_t> version, Save&& save) {
    // Exactly one path calls `save`. With id 7 and version 3, the lease on row 7 is checked first
    // and `save` then runs at version 3; with no id, neither check applies.
    if (!id) return save();
    // A held lease returns before `save` is called, so neither the change nor its booking happens.
    if (auto held = check_record_not_held(actor, db, std::string(table), *id)) return std::unexpected(std::move(*held));
    // An absent version is handed on as it is; remote_at_row_version decides what that means.
    return remote_at_row_version(db, table, *id, version, save);
}

RemoteResult remote_search_vendors(const SessionActor&, db::Database& db, json::Value args) {
    // Null arguments become an empty object, so a client may leave them out and still get the
    // defaults below.
    auto a = read_remote_args<models::PartyChoiceArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // An empty object therefore searches with empty text, kPartyChoiceDefaultLimit and no id. The
    // optional id is passed on without a default.
    return remote_record(purchases::search_vendor_choices(db, a->text.value_or(std::string()),
                                                          a->limit.value_or(repo::kPartyChoiceDefaultLimit), a->id));
}

RemoteResult remote_list_vendors(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::VendorListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A missing filter becomes a default-constructed VendorFilter, so the service is given a
    // filter in both cases.
    return remote_record(purchases::list_vendor_summaries(db, a->filter.value_or(models::VendorFilter{})));
}

RemoteResult remote_get_vendor(const SessionActor&, db::Database& db, json::Value args) {
    // Null is not replaced here as it is in the list commands, because an id has no sensible
    // default.
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::load_vendor(db, a->id));
}

RemoteResult remote_create_vendor(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::VendorArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The test reads the opposite way to those below: validate_vendor returns text when it
    // refuses, so a value here means failure. It must come before add_vendor, or a refused vendor
    // would already be stored.
    if (auto text = purchases::validate_vendor(a->vendor)) return std::unexpected(payables_refusal(*text));
    auto id = remote(purchases::add_vendor(db, a->vendor));
    if (!id) return std::unexpected(std::move(id.error()));
    // The booking needs the new id, so it can only follow a successful insert.
    record_remote_create(actor, db, kVendorHandlerTable, *id);
    return integer_result(*id);
}

// Without an id the service refuses the vendor; no lease or version applies.
RemoteResult remote_update_vendor(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::VendorArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Validation precedes the lease check, so an invalid vendor gets its text even while another
    // session holds the record.
    if (auto text = purchases::validate_vendor(a->vendor)) return std::unexpected(payables_refusal(*text));
    // The lambda borrows `a`, `actor` and `db`, which is sound because payables_save calls it
    // before returning. Its return type is spelled out since an error and a JSON value would
    // otherwise give conflicting deduced types.
    return payables_save(actor, db, kVendorHandlerTable, a->vendor.id, a->expected_row_version, [&]() -> RemoteResult {
        if (auto r = remote(purchases::change_vendor(db, a->vendor)); !r) return std::unexpected(std::move(r.error()));
        // The id is tested again because payables_save also runs this lambda without one, and
        // dereferencing an empty optional is undefined behaviour.
        if (a->vendor.id) record_remote_update(actor, db, kVendorHandlerTable, *a->vendor.id);
        // Success is answered with null, so the reply carries neither the vendor nor its new row
        // version.
        return json::Value();
    });
}

RemoteResult remote_delete_vendor(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Deleting compares no row version, so the lease is what this handler checks before the
    // service runs.
    if (auto held = check_record_not_held(actor, db, std::string(kVendorHandlerTable), a->id))
        return std::unexpected(std::move(*held));
    if (auto r = remote(purchases::remove_vendor(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    // Reached only when the removal succeeded; a refusal by the service returns above and leaves
    // no booking.
    record_remote_change(actor, db, kVendorHandlerTable, a->id);
    return json::Value();
}

RemoteResult remote_list_bills(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BillListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The list, the count and the totals decode the same argument type, so a client can send one
    // filter to all three. A change to how the filter is read should be made in all of them.
    return remote_record(purchases::list_bill_summaries(db, a->filter));
}

RemoteResult remote_count_bills(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BillListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto n = remote(purchases::count_bill_list(db, a->filter));
    if (!n) return std::unexpected(std::move(n.error()));
    // The count is sent as a bare integer, not wrapped in a record like the list and the totals.
    return integer_result(*n);
}

RemoteResult remote_get_bill_totals(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BillListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The totals need a reference day besides the filter. It is the host's local day, so clients
    // in different time zones are measured against the same date.
    return remote_record(purchases::bill_list_totals(db, a->filter, dates::local_today()));
}

RemoteResult remote_get_bill(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(purchases::load_bill(db, a->id));
}

// Both the caller and the arguments are ignored, and nothing is booked for asking.
RemoteResult remote_next_bill_number(const SessionActor&, db::Database& db, json::Value) {
    auto n = remote(purchases::compute_next_bill_number(db));
    if (!n) return std::unexpected(std::move(n.error()));
    return to_json_result(std::move(*n));
}

RemoteResult remote_create_bill(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BillArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // There is no check ahead of this call as there is for vendors; a refusal comes back as the
    // service's own error, and the booking below is then skipped.
    auto id = remote(purchases::save_new_bill(db, a->bill));
    if (!id) return std::unexpected(std::move(id.error()));
    record_remote_create(actor, db, kBillHandlerTable, *id);
    return integer_result(*id);
}

RemoteResult remote_update_bill(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::BillArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Change and booking run inside payables_save, so a held lease or a refused version leaves the
    // bill unbooked.
    return payables_save(actor, db, kBillHandlerTable, a->bill.id, a->expected_row_version, [&]() -> RemoteResult {
        if (auto r = remote(purchases::save_bill_changes(db, a->bill)); !r) return std::unexpected(std::move(r.error()));
        // Guards the dereference for a bill sent without an id, since the lambda is called in that
        // case too.
        if (a->bill.id) record_remote_update(actor, db, kBillHandlerTable, *a->bill.id);
        return json::Value();
    });
}

RemoteResult remote_delete_bill(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // The lease is checked before remove_bill, because a session that is editing the bill would
    // otherwise lose it mid-edit.
    if (auto held = check_record_not_held(actor, db, std::string(kBillHandlerTable), a->id))
        return std::unexpected(std::move(*held));
    if (auto r = remote(purchases::remove_bill(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    record_remote_change(actor, db, kBillHandlerTable, a->id);
    return json::Value();
}

RemoteResult remote_void_bill(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Voiding follows the same order as deleting: lease, service, booking. Only the service call
    // differs, and a bill held by another session is not voided.
    if (auto held = check_record_not_held(actor, db, std::string(kBillHandlerTable), a->id))
        return std::unexpected(std::move(*held));
    if (auto r = remote(purchases::void_bill_with_audit(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    // The void is booked through the same helper as a delete, on the bill's table and id.
    record_remote_change(actor, db, kBillHandlerTable, a->id);
    return json::Value();
}

}  // namespace

// Binds the command names clients send to the handlers above. A handler left out here cannot be
// called through this binder, and a changed name breaks the clients that use the old one.
void register_vendor_bill_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_vendors", &remote_list_vendors);
    binder.bind("get_vendor", &remote_get_vendor);
    binder.bind("search_vendors", &remote_search_vendors);
    binder.bind("create_vendor", &remote_create_vendor);
    binder.bind("update_vendor", &remote_update_vendor);
    binder.bind("delete_vendor", &remote_delete_vendor);
    binder.bind("list_bills", &remote_list_bills);
    binder.bind("count_bills", &remote_count_bills);
    binder.bind("get_bill_totals", &remote_get_bill_totals);
    binder.bind("get_bill", &remote_get_bill);
    binder.bind("next_bill_number", &remote_next_bill_number);
    binder.bind("create_bill", &remote_create_bill);
    binder.bind("update_bill", &remote_update_bill);
    binder.bind("delete_bill", &remote_delete_bill);
    binder.bind("void_bill", &remote_void_bill);
}

}  // namespace qv::boundary
