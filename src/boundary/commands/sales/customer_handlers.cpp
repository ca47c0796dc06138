// The LAN host's customer, contact and statement commands. Customer writes
// run validate_customer, then (for an update or delete of a stored customer)
// the edit-lease and row-version checks, the local command's audited service
// once, and the bookkeeping of their kind. Contacts take no lease, no row
// version and no audit row: their writes stamp the author and announce the
// contact's customer.
#include <cstdint>
#include <optional>
#include <string>

#include "boundary/bookkeeping.hpp"
#include "boundary/versioned_save.hpp"
#include "boundary/leases.hpp"
#include "boundary/news_log.hpp"
#include "boundary/remote_command_table.hpp"
#include "json/record.hpp"
#include "models/ledger/ledger_args.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"
#include "models/sales/customer_statement.hpp"
#include "models/sales/party_choice.hpp"
#include "repositories/sales/party_choices.hpp"
#include "services/ledger/row_version.hpp"
#include "services/sales/contacts.hpp"
#include "services/sales/customer_statements.hpp"
#include "services/sales/customers.hpp"

namespace qv::boundary {

// Remote list_customers: an absent or null filter lists every customer.
struct RemoteCustomerListArgs {
    std::optional<models::CustomerFilter> filter;
};
QV_JSON_RECORD_DECLARE(RemoteCustomerListArgs);
// The record is given the name "CustomerListArgs" explicitly, so renaming the C++ struct does not
// change it. The `defaulted` mark is what allows the filter key to be left out.
QV_JSON_RECORD_NAMED(RemoteCustomerListArgs, "CustomerListArgs", field("filter", &Self::filter, defaulted));

// Remote get_customer_statement / get_statement_customers: the customer (0
// when left out; the customer list reads and ignores it) and the period.
struct RemoteStatementArgs {
    std::int64_t customer_id = 0;
    std::string start_date;
    std::string end_date;
};
QV_JSON_RECORD_DECLARE(RemoteStatementArgs);
// Only customer_id is marked `defaulted`. Both dates must be present, even for the command that
// ignores the customer.
QV_JSON_RECORD_NAMED(RemoteStatementArgs, "StatementArgs", field("customer_id", &Self::customer_id, defaulted),
                     field("start_date", &Self::start_date), field("end_date", &Self::end_date));

namespace {

// This one name keys the lease check, the row-version check and the bookkeeping of a customer.
// They must agree on it, or a lease taken on a customer would not be found when the customer is
// saved.
constexpr std::string_view kCustomerHandlerTable = "customers";
constexpr std::string_view kContactHandlerTable = "customer_contacts";

// validate_customer's text exactly as it stands (some carry a kind prefix).
BoundaryError customer_handler_refusal(std::string text) {
    // The code is set to validation whatever the text says, so a caller can rely on the code
    // without parsing the message.
    return boundary_error(std::string(codes::kValidation), std::move(text));
}

RemoteResult remote_search_customers(const SessionActor&, db::Database& db, json::Value args) {
    // Null arguments are swapped for an empty object, so the reader sees a record with its keys
    // missing and the defaults below apply.
    auto a = read_remote_args<models::PartyChoiceArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Each missing choice gets its own default. For example, a request holding only the text "ac"
    // searches for "ac" with the default limit and with owing false. The id has no default and is
    // passed on as read.
    return remote_record(sales::search_customer_choices(db, a->text.value_or(std::string()),
                                                        a->limit.value_or(repo::kPartyChoiceDefaultLimit), a->id,
                                                        a->owing.value_or(false)));
}

RemoteResult remote_list_customers(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteCustomerListArgs>(args.is_null() ? json::Value::object() : args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A missing filter becomes a default-built CustomerFilter, so the service has one path for
    // filtered and unfiltered lists.
    return remote_record(sales::query_customer_list(db, a->filter.value_or(models::CustomerFilter{})));
}

RemoteResult remote_get_customer(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::load_customer(db, a->id));
}

RemoteResult remote_create_customer(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CustomerArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // validate_customer answers a text when it objects and nothing when the customer is fine. It
    // runs before the insert, so a refused customer leaves no row and no bookkeeping.
    if (auto text = sales::validate_customer(a->customer)) return std::unexpected(customer_handler_refusal(*text));
    auto saved = remote(sales::add_customer(db, a->customer));
    if (!saved) return std::unexpected(std::move(saved.error()));
    // The id comes from the stored customer and not from the request, whose own id plays no part
    // in the bookkeeping or the reply. No lease or version is checked, because a new row has no
    // earlier state to conflict with.
    const std::int64_t id = saved->id.value_or(0);
    record_remote_create(actor, db, kCustomerHandlerTable, id);
    return integer_result(id);
}

RemoteResult remote_update_customer(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CustomerArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Validation comes before the id check, so a customer that is both invalid and without an id
    // is refused with the validation text.
    if (auto text = sales::validate_customer(a->customer)) return std::unexpected(customer_handler_refusal(*text));
    if (!a->customer.id)
        return std::unexpected(boundary_error_from_app_error(AppError::validation("Customer ID required")));
    // The dereference relies on the check just above; keep the two together and in this order.
    const std::int64_t id = *a->customer.id;
    // A value in `held` is the refusal itself, and an empty one means the update may go on. This
    // is asked before the version check, so a customer being edited elsewhere is reported as held
    // even when the caller's version is also out of date.
    if (auto held = check_record_not_held(actor, db, std::string(kCustomerHandlerTable), id))
        return std::unexpected(std::move(*held));
    // The write and its bookkeeping share one callback, so the version check lets both run or
    // neither. The callback captures `a` and `id` by reference and so must finish before this
    // handler returns.
    return remote_at_row_version(db, kCustomerHandlerTable, id, a->expected_row_version, [&]() -> RemoteResult {
        if (auto r = remote(sales::change_customer(db, a->customer)); !r) return std::unexpected(std::move(r.error()));
        // This is reached only after the service succeeded, so a failed update is neither booked
        // nor announced.
        record_remote_update(actor, db, kCustomerHandlerTable, id);
        return json::Value();
    });
}

RemoteResult remote_delete_customer(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // IdArgs brings only an id, and no row version is compared for a delete. The lease check is
    // what stands between the request and the service here.
    if (auto held = check_record_not_held(actor, db, std::string(kCustomerHandlerTable), a->id))
        return std::unexpected(std::move(*held));
    if (auto r = remote(sales::remove_customer(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    // A delete is booked with record_remote_change, where an update uses record_remote_update. It
    // comes after the service, so a refused delete leaves no trace of a change.
    record_remote_change(actor, db, kCustomerHandlerTable, a->id);
    return json::Value();
}

RemoteResult remote_list_customer_contacts(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::CustomerIdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    return remote_record(sales::fetch_customer_contacts(db, a->customer_id));
}

// The contact's author stamp, then the notice of its customer (when named).
RemoteResult contact_handler_booked(const SessionActor& actor, db::Database& db, const models::CustomerContact& contact,
                            std::int64_t contact_id, bool created, json::Value reply) {
    // `created` tells the stamp whether the author made the row or changed it. If stamping fails,
    // the prepared reply is dropped, the error is returned and no notice goes out.
    if (auto s = stamp_row_author(actor, db, kContactHandlerTable, contact_id, created); !s)
        return std::unexpected(std::move(s.error()));
    // The notice names the customer's row, not the contact's. Saving contact 12 of customer 7
    // stamps row 12 of customer_contacts and announces row 7 of customers. The customer id is
    // taken from the request's contact, so without one there is no row to announce.
    if (contact.customer_id) announce_row_change(db, kCustomerHandlerTable, *contact.customer_id);
    return reply;
}

RemoteResult remote_create_customer_contact(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ContactArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    auto id = remote(sales::insert_customer_contact(db, a->contact));
    if (!id) return std::unexpected(std::move(id.error()));
    // The id returned by the insert is used for the stamp and the reply, since the contact in the
    // request need not carry one.
    return contact_handler_booked(actor, db, a->contact, *id, true, integer_result(*id));
}

RemoteResult remote_update_customer_contact(const SessionActor& actor, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::ContactArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Without an id there is no row to compare versions with or to stamp. The service still gets
    // the contact, so the caller receives its answer, and a success ends with an empty reply.
    if (!a->contact.id) {
        if (auto r = remote(sales::update_customer_contact_row(db, a->contact)); !r)
            return std::unexpected(std::move(r.error()));
        return json::Value();
    }
    // A contact with an id does go through the version check, using the version the request
    // expects. The stamp and notice stay inside the callback so that they follow a successful
    // write only.
    return remote_at_row_version(db, kContactHandlerTable, *a->contact.id, a->expected_row_version, [&]() -> RemoteResult {
        if (auto r = remote(sales::update_customer_contact_row(db, a->contact)); !r)
            return std::unexpected(std::move(r.error()));
        return contact_handler_booked(actor, db, a->contact, *a->contact.id, false, json::Value());
    });
}

RemoteResult remote_delete_customer_contact(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<models::IdArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    if (auto r = remote(sales::delete_customer_contact_row(db, a->id)); !r) return std::unexpected(std::move(r.error()));
    return json::Value();
}

RemoteResult remote_get_customer_statement(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteStatementArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // A customer_id left out of the request reaches the service as 0; no check is made here.
    return remote_record(sales::build_customer_statement(db, a->customer_id, a->start_date, a->end_date));
}

RemoteResult remote_get_statement_customers(const SessionActor&, db::Database& db, json::Value args) {
    auto a = read_remote_args<RemoteStatementArgs>(args);
    if (!a) return std::unexpected(std::move(a.error()));
    // Only the period is used. Sharing the record with the statement command lets a caller send
    // the same arguments to both.
    return remote_record(sales::statement_customers_for_period(db, a->start_date, a->end_date));
}

}  // namespace

// These strings are the contract with remote callers, while the order of the lines carries no
// meaning. Both statement commands are bound here too, as they read the same record type.
void register_customer_handlers(RemoteHandlerBinder& binder) {
    binder.bind("list_customers", &remote_list_customers);
    binder.bind("get_customer", &remote_get_customer);
    binder.bind("search_customers", &remote_search_customers);
    binder.bind("create_customer", &remote_create_customer);
    binder.bind("update_customer", &remote_update_customer);
    binder.bind("delete_customer", &remote_delete_customer);
    binder.bind("list_customer_contacts", &remote_list_customer_contacts);
    binder.bind("create_customer_contact", &remote_create_customer_contact);
    binder.bind("update_customer_contact", &remote_update_customer_contact);
    binder.bind("delete_customer_contact", &remote_delete_customer_contact);
    binder.bind("get_customer_statement", &remote_get_customer_statement);
    binder.bind("get_statement_customers", &remote_get_statement_customers);
}

}  // namespace qv::boundary
