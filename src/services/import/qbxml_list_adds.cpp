// CustomerAdd / CustomerMod, VendorAdd / VendorMod and the four item adds.
// Each runs its check and its write in one transaction, so two connections
// syncing at once cannot add one name twice, and a change based on an old
// read (a stale EditSequence) is refused instead of overwriting newer edits.
#include "db/connection.hpp"
#include "models/items/product.hpp"
#include "models/items/service.hpp"
#include "models/purchases/vendor.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"
#include "repositories/import/qbwc_peer_names.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/import/qbxml_document_steps.hpp"
#include "services/import/qbxml_handlers.hpp"
#include "services/import/qbxml_refs.hpp"
#include "services/import/qbxml_writers.hpp"
#include "services/import/xml_paths.hpp"
#include "services/items/products.hpp"
#include "services/items/service_items.hpp"
#include "services/purchases/vendors.hpp"
#include "services/sales/contacts.hpp"
#include "services/sales/customers.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// Answered as an ordinary outcome with status 3100, not as an AppError: the peer gets a normal
// response for its request, and the handler's transaction lambda returns it inside a Written.
RequestOutcome name_in_use(const std::string& name) {
    return qbxml_refusal(3100, "The name \"" + name + "\" of the list element is already in use.");
}

// The refusal of a stale EditSequence (none when it is absent or current).
Result<std::optional<RequestOutcome>> stale_edit_sequence(db::Connection& conn, std::string_view table,
                                                          std::int64_t id, const XmlElement& record) {
    // A record without an EditSequence passes here, so the change goes ahead without any check on
    // how old the peer's copy is.
    const auto sent = xml_path_text(record, {"EditSequence"});
    if (!sent) return std::optional<RequestOutcome>{};
    // The table name is pasted into the SQL, so it has to be a fixed literal as in both callers
    // ("customers", "vendors") and must not come from the request. The id is bound as a parameter.
    auto version = conn.query_row("SELECT row_version FROM " + std::string(table) + " WHERE id = ?1",
                                  [](db::Stmt& st) { return db::read_int64(st, 0); }, id);
    if (!version) return fail(AppError::from_sqlite(version.error()));
    // The comparison is on text, not numbers: with row_version 7 only "7" is current, while "6",
    // "8" or a word is answered with 3200.
    if (*sent == std::to_string(*version)) return std::optional<RequestOutcome>{};
    return std::optional<RequestOutcome>(
        qbxml_refusal(3200, "The provided edit sequence \"" + *sent + "\" is out-of-date."));
}

// A party write's outcome: a refusal, or the id of the row written.
struct Written {
    // When set, nothing was written and id is 0. Callers test it before they use id or label,
    // since a refusal comes back as a successful Result and not as an error.
    std::optional<RequestOutcome> refusal;
    std::int64_t id = 0;
    std::string label;
};

// The request's Contact kept as the customer's contact person (primary when
// the customer has none yet); none is added when one of that name is there,
// so a request sent again adds nothing.
Status keep_customer_contact(db::Database& db, std::int64_t customer_id, const XmlElement& record) {
    // A record without a Contact leaves the customer's contact persons as they are; nothing is
    // removed.
    const auto name = xml_path_text(record, {"Contact"});
    if (!name) return {};
    auto contacts = sales::fetch_customer_contacts(db, customer_id);
    if (!contacts) return fail(contacts.error());
    // The stored name is trimmed and ASCII case ignored, so a stored " Ann Lee " matches a sent
    // "ann lee" and no second person is added. Letters outside ASCII have to match exactly.
    for (const auto& c : *contacts)
        if (util::ascii_iequal(util::trim_unicode_space(c.name), *name)) return {};
    models::CustomerContact contact;
    contact.customer_id = customer_id;
    contact.name = *name;
    // Judged by the list read before the insert: the first contact person becomes primary, and a
    // later one doesn't displace whoever is there.
    contact.is_primary = contacts->empty();
    auto id = sales::insert_customer_contact(db, contact);
    if (!id) return fail(id.error());
    return {};
}

}  // namespace

// Refuses an oversized or nameless record before any transaction starts, then looks the name up,
// inserts the customer and keeps the peer's name and the contact person in one transaction. The
// answer is built afterwards from the stored row.
Result<RequestOutcome> qbxml_customer_add(QbxmlContext& ctx, const XmlElement& request) {
    const XmlElement& record = qbxml_record_element(request);
    if (auto too_big = qbxml_oversized(record)) return std::move(*too_big);
    const auto name = xml_path_text(record, {"Name"});
    // The Name's key is both what is stored and what the duplicate check looks for.
    if (!name || qbxml_customer_key(*name).empty()) return qbxml_refusal(3000, "A customer needs a Name.");
    auto written = db::with_transaction(ctx.db, [&]() -> Result<Written> {
        // Looked up by name alone, since an add has no ListID to go by. It has to stay inside the
        // transaction with the insert; checked outside, two connections could both find the name
        // free.
        auto existing = resolve_customer_ref(ctx.db, std::nullopt, name);
        if (!existing) return fail(existing.error());
        if (*existing) return Written{name_in_use(*name), 0, {}};
        std::optional<std::string> peer_name;
        // Starts from a blank Customer, so what the record leaves out keeps the model's defaults.
        // peer_name is filled by this call and must be read only after it.
        auto fields = read_customer_fields(ctx.db, record, models::Customer{}, peer_name);
        if (!fields) return fail(fields.error());
        auto id = sales::insert_customer(ctx.db, *fields);
        if (!id) return fail(id.error());
        // The name is stored in a second step because it is kept against the customer's id, which
        // exists only after the insert. The connection guard ends with this block, before the
        // contact step below works through ctx.db again.
        if (peer_name) {
            auto g = db::lock_connection(ctx.db);
            if (auto kept = repo::keep_peer_customer_name(g.conn(), *id, peer_name); !kept) return fail(kept.error());
        }
        if (auto kept = keep_customer_contact(ctx.db, *id, record); !kept) return fail(kept.error());
        return Written{std::nullopt, *id, "Customer " + *name};
    });
    if (!written) return fail(written.error());
    // A refusal must leave here: its id is 0, so there is no customer to read back.
    if (written->refusal) return std::move(*written->refusal);
    auto ret = write_customer_ret(ctx.db, written->id);
    if (!ret) return fail(ret.error());
    return added_outcome(std::move(*ret), "customer", written->id, written->label);
}

// Finds the customer by ListID, never by name, so a Name in the record is read as part of the
// change and not as the key. The steps run in a fixed order: find, compare the EditSequence, load,
// apply the record, save.
Result<RequestOutcome> qbxml_customer_mod(QbxmlContext& ctx, const XmlElement& request) {
    const XmlElement& record = qbxml_record_element(request);
    if (auto too_big = qbxml_oversized(record)) return std::move(*too_big);
    const auto list_id = xml_path_text(record, {"ListID"});
    auto written = db::with_transaction(ctx.db, [&](db::Connection& conn) -> Result<Written> {
        auto id = resolve_customer_ref(ctx.db, list_id, std::nullopt);
        if (!id) return fail(id.error());
        // Two levels of result: an error means the lookup failed, an empty optional that no
        // customer matches. Only the second is the peer's to correct, so it becomes a 3120
        // refusal.
        if (!*id) return Written{qbxml_refusal(3120, "That customer can't be found in Quorvane."), 0, {}};
        // Checked before the row is loaded and in the same transaction as the save, so no other
        // edit can slip in between the comparison and the write.
        auto stale = stale_edit_sequence(conn, "customers", **id, record);
        if (!stale) return fail(stale.error());
        if (*stale) return Written{std::move(**stale), 0, {}};
        auto loaded = sales::load_customer(ctx.db, **id);
        if (!loaded) return fail(loaded.error());
        // Loaded first because read_customer_fields takes it as its starting value and may change
        // it, just as it starts from the loaded customer instead of a blank one.
        auto peer_name = repo::read_peer_customer_name(conn, **id);
        if (!peer_name) return fail(peer_name.error());
        auto changed = read_customer_fields(ctx.db, record, std::move(*loaded), *peer_name);
        if (!changed) return fail(changed.error());
        auto saved = sales::change_customer(ctx.db, *changed);
        if (!saved) return fail(saved.error());
        // Called without a test for a value, unlike in the add: the row exists already, so an
        // empty name has to be passed on as well.
        if (auto kept = repo::keep_peer_customer_name(conn, **id, *peer_name); !kept) return fail(kept.error());
        if (auto kept = keep_customer_contact(ctx.db, **id, record); !kept) return fail(kept.error());
        // The label comes from the customer as saved, because a change need not carry a Name.
        return Written{std::nullopt, **id, "Customer " + customer_display_name(*saved)};
    });
    if (!written) return fail(written.error());
    if (written->refusal) return std::move(*written->refusal);
    auto ret = write_customer_ret(ctx.db, written->id);
    if (!ret) return fail(ret.error());
    return added_outcome(std::move(*ret), "customer", written->id, written->label);
}

// Follows the same path as the customer add, but without a contact person, and the only test on
// the Name before the lookup is that there is one.
Result<RequestOutcome> qbxml_vendor_add(QbxmlContext& ctx, const XmlElement& request) {
    const XmlElement& record = qbxml_record_element(request);
    if (auto too_big = qbxml_oversized(record)) return std::move(*too_big);
    const auto name = xml_path_text(record, {"Name"});
    if (!name) return qbxml_refusal(3000, "A vendor needs a Name.");
    auto written = db::with_transaction(ctx.db, [&]() -> Result<Written> {
        auto existing = find_vendor_ref(ctx.db, std::nullopt, name);
        if (!existing) return fail(existing.error());
        if (*existing) return Written{name_in_use(*name), 0, {}};
        models::Vendor v;
        // Set before the record is read, since read_vendor_fields works on top of the vendor it is
        // given.
        v.tax_id_type = "ein";
        v.is_active = true;
        std::optional<std::string> peer_name;
        // read_vendor_fields gets no database and returns a plain Vendor, so the insert is the
        // only step here that can fail. It also fills peer_name, which is why the test for it
        // comes after.
        auto id = purchases::insert_vendor(ctx.db, read_vendor_fields(record, std::move(v), peer_name));
        if (!id) return fail(id.error());
        if (peer_name) {
            auto g = db::lock_connection(ctx.db);
            if (auto kept = repo::keep_peer_vendor_name(g.conn(), *id, peer_name); !kept) return fail(kept.error());
        }
        return Written{std::nullopt, *id, "Vendor " + *name};
    });
    if (!written) return fail(written.error());
    if (written->refusal) return std::move(*written->refusal);
    auto ret = write_vendor_ret(ctx.db, written->id);
    if (!ret) return fail(ret.error());
    return added_outcome(std::move(*ret), "vendor", written->id, written->label);
}

// The vendor counterpart of qbxml_customer_mod, with the same order of steps: ListID lookup,
// EditSequence, load, apply, save, keep the peer's name.
Result<RequestOutcome> qbxml_vendor_mod(QbxmlContext& ctx, const XmlElement& request) {
    const XmlElement& record = qbxml_record_element(request);
    if (auto too_big = qbxml_oversized(record)) return std::move(*too_big);
    const auto list_id = xml_path_text(record, {"ListID"});
    auto written = db::with_transaction(ctx.db, [&](db::Connection& conn) -> Result<Written> {
        auto id = find_vendor_ref(ctx.db, list_id, std::nullopt);
        if (!id) return fail(id.error());
        if (!*id) return Written{qbxml_refusal(3120, "That vendor can't be found in Quorvane."), 0, {}};
        // Comes after the lookup because it needs the row's id, and before the load so that a
        // stale change is refused with nothing touched.
        auto stale = stale_edit_sequence(conn, "vendors", **id, record);
        if (!stale) return fail(stale.error());
        if (*stale) return Written{std::move(**stale), 0, {}};
        auto loaded = purchases::load_vendor(ctx.db, **id);
        if (!loaded) return fail(loaded.error());
        auto peer_name = repo::read_peer_vendor_name(conn, **id);
        if (!peer_name) return fail(peer_name.error());
        models::Vendor changed = read_vendor_fields(record, std::move(*loaded), *peer_name);
        if (auto s = purchases::change_vendor(ctx.db, changed); !s) return fail(s.error());
        if (auto kept = repo::keep_peer_vendor_name(conn, **id, *peer_name); !kept) return fail(kept.error());
        // Prefers the name the peer knows the vendor by and falls back to the company name when
        // none is kept.
        return Written{std::nullopt, **id, "Vendor " + peer_name->value_or(changed.company_name)};
    });
    if (!written) return fail(written.error());
    if (written->refusal) return std::move(*written->refusal);
    auto ret = write_vendor_ret(ctx.db, written->id);
    if (!ret) return fail(ret.error());
    return added_outcome(std::move(*ret), "vendor", written->id, written->label);
}

// Serves four requests and tells them apart by name: ItemServiceAdd stores a service, the other
// three store a product, and only ItemInventoryAdd tracks stock. Prices and accounts are worked
// out before the transaction, which then holds just the name check and the insert.
Result<RequestOutcome> qbxml_item_add(QbxmlContext& ctx, const XmlElement& request) {
    std::string_view request_name = request.name;
    // The view points into request.name, so nothing is copied and it stays valid while the request
    // does. It is used again for track_inventory further down.
    if (request_name.ends_with("Rq")) request_name.remove_suffix(2);
    const bool service = request_name == "ItemServiceAdd";
    const XmlElement& record = qbxml_record_element(request);
    if (auto too_big = qbxml_oversized(record)) return std::move(*too_big);
    const auto name = xml_path_text(record, {"Name"});
    if (!name) return qbxml_refusal(3000, "An item needs a Name.");

    // Either group may be missing, so s and o can be null; every use below has to allow for that.
    const XmlElement* s = find_child_ignore_case(record, "SalesAndPurchase");
    const XmlElement* o = find_child_ignore_case(record, "SalesOrPurchase");
    // The order of the places is their priority: the first one with text wins, and a group that is
    // null is passed over.
    auto first_text = [&](std::initializer_list<std::pair<const XmlElement*, std::string_view>> places) {
        for (const auto& [el, child] : places)
            if (el)
                if (auto t = xml_path_text(*el, {child})) return t;
        return std::optional<std::string>{};
    };
    // A number that is present wins even when it is 0; the 0.0 at the end is only for the case
    // where no place has one. So a SalesPrice of 0 in the first group is kept and the later places
    // aren't read.
    auto first_number = [&](std::initializer_list<std::pair<const XmlElement*, std::string_view>> places) {
        for (const auto& [el, child] : places)
            if (el)
                if (auto n = read_number_child(*el, child)) return *n;
        return 0.0;
    };
    const auto description = first_text({{s, "SalesDesc"}, {o, "Desc"}, {&record, "SalesDesc"}});
    const double price = first_number({{s, "SalesPrice"}, {o, "Price"}, {&record, "SalesPrice"}});
    // The SalesOrPurchase group isn't searched for a cost: its Price of 25 becomes the selling
    // price, and the cost stays 0 unless the record itself has a PurchaseCost.
    const double cost = first_number({{s, "PurchaseCost"}, {&record, "PurchaseCost"}});

    // An account reference that names no account here leaves the account
    // empty, and the answer's status message says which one (the item is
    // still added: its name is taken, and the account can be set on it).
    std::vector<std::string> unresolved;
    // Three results are possible: an error, an id, or empty. Empty covers both no reference and a
    // reference that matches nothing; only the second is noted in unresolved, by its full name or
    // else its id.
    auto account_in = [&](const XmlElement& el, std::string_view ref) -> Result<std::optional<std::int64_t>> {
        auto id = resolve_account_ref(ctx.db, el, ref);
        if (id && !*id)
            if (const auto given = read_qbxml_ref(el, ref))
                unresolved.push_back(std::string(ref) + " \"" + given->full_name.value_or(given->id.value_or("")) + "\"");
        return id;
    };
    Result<std::optional<std::int64_t>> income = std::optional<std::int64_t>{};
    if (const XmlElement* group = s ? s : o) {
        // Once a group is present only that group is searched, IncomeAccountRef before the plain
        // AccountRef. An IncomeAccountRef directly on the record counts only when there is no
        // group.
        income = find_child_ignore_case(*group, "IncomeAccountRef") ? account_in(*group, "IncomeAccountRef")
                                                                    : account_in(*group, "AccountRef");
    } else {
        income = account_in(record, "IncomeAccountRef");
    }
    if (!income) return fail(income.error());
    // With a SalesAndPurchase group the expense side is its ExpenseAccountRef; in every other
    // case, a SalesOrPurchase group included, it is the record's COGSAccountRef.
    auto expense = s ? account_in(*s, "ExpenseAccountRef") : account_in(record, "COGSAccountRef");
    if (!expense) return fail(expense.error());

    auto written = db::with_transaction(ctx.db, [&]() -> Result<Written> {
        auto existing = resolve_item_ref(ctx.db, std::nullopt, name);
        if (!existing) return fail(existing.error());
        if (existing->found()) return Written{name_in_use(*name), 0, {}};
        Result<std::int64_t> id = 0;
        if (service) {
            models::Service sv;
            sv.code = *name;
            // The peer's Name becomes the code and the description becomes the name: "CONS-1" with
            // the description "Consulting hour" is stored as code CONS-1, name Consulting hour.
            // Without a description the Name serves as both.
            sv.name = description.value_or(*name);
            sv.description = description;
            sv.default_price = price;
            sv.income_account_id = *income;
            sv.is_taxable = true;
            sv.is_active = true;
            id = items::insert_service(ctx.db, sv);
        } else {
            models::Product p;
            p.sku = *name;
            p.name = description.value_or(*name);
            p.description = description;
            p.unit_price = price;
            p.cost_price = cost;
            // Non-inventory and other-charge items are therefore products without stock tracking,
            // not services.
            p.track_inventory = request_name == "ItemInventoryAdd";
            p.unit_of_measure = "each";
            p.income_account_id = *income;
            p.expense_account_id = *expense;
            p.is_taxable = true;
            p.is_service = false;
            p.is_active = true;
            id = items::insert_product(ctx.db, p);
        }
        if (!id) return fail(id.error());
        return Written{std::nullopt, *id, "Item " + *name};
    });
    if (!written) return fail(written.error());
    if (written->refusal) return std::move(*written->refusal);
    // The kind has to match the branch taken above, as the id alone doesn't say whether it belongs
    // to a service or a product.
    auto ret = build_item_ret(ctx.db, service ? kQbxmlServiceItem : kQbxmlProductItem, written->id);
    if (!ret) return fail(ret.error());
    RequestOutcome added = added_outcome(std::move(*ret), service ? "service" : "product", written->id, written->label);
    if (!unresolved.empty()) {
        std::string names;
        // Two entries are joined as: IncomeAccountRef "Sales" and COGSAccountRef "Materials". The
        // verb in the message below follows the count, "names" for one and "name" for two.
        for (const auto& u : unresolved) names += (names.empty() ? "" : " and ") + u;
        // Replaces only the text of the outcome; its status code stays that of a successful add,
        // so the peer doesn't take the item for refused.
        added.status_message = "Added, but " + names + (unresolved.size() == 1 ? " names" : " name") +
                               " no account in Quorvane, so the item has none there. Add the account, or pick one on "
                               "the item.";
    }
    return added;
}

}  // namespace qv::imports
