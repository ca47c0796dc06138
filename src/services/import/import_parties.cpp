/*
 * Turns the party and lines of a grouped document into ids and line records, creating missing
 * customers, vendors and products when the caller allows it. Each resolver asks the run's names,
 * then the books, then inserts, and remembers what it got so that later documents skip the query.
 * A new customer's tax rate is settled before the insert, because a refusal there must leave no
 * customer behind. The names also keep a journal of the open unit, so that a rolled-back document
 * can be undone in memory too.
 */
#include "services/import/import_parties.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "db/connection.hpp"
#include "models/items/product.hpp"
#include "models/purchases/vendor.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"
#include "repositories/import/import_lookup_rows.hpp"
#include "services/items/products.hpp"
#include "services/purchases/vendors.hpp"
#include "services/sales/customers.hpp"
#include "services/sales_tax/line_tax_rate.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// Folds A to Z only; other bytes must match exactly, so "CITY" equals "city" but "É" and "é"
// differ. The length test can come first because this folding never changes the length.
bool import_parties_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<std::string> import_parties_trimmed(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string_view t = util::trim_unicode_space(*text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

// A percentage such as "8.25%" or "8.2500": trailing '%' dropped, then only
// ASCII digits and '.'.
std::optional<double> import_parties_percentage(std::string_view text) {
    while (text.ends_with('%')) text.remove_suffix(1);
    // For "8.25 %", where dropping the sign leaves a trailing space.
    text = util::trim_unicode_space(text);
    if (text.empty()) return std::nullopt;
    // Keeps out forms from_chars would accept, such as "-5", "1e3", "inf" and "nan".
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.')) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: for "1.2.3" parsing stops after "1.2", so the result is
    // none.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// At most one of the two is set. Both empty means nothing to store and nothing to report: an
// exempt customer without a single matching rate, or a default rate that applies anyway.
struct ImportPartiesRate {
    std::optional<std::int64_t> id;
    std::optional<std::string> warning;
};

// The tax rate a new customer gets from the file's tax_rate: a rate named so
// (ASCII case ignored), else the one active rate at that percentage.
Result<ImportPartiesRate> import_parties_settle_rate(db::Database& db, const std::string& name,
                                                     const models::PartyDetails& party) {
    // An unset flag counts as not exempt. An exempt customer still gets a rate that matches; the
    // flag only turns the outcomes without a single match into an empty rate instead of a warning
    // or an error.
    const bool exempt = party.tax_exempt.value_or(false);
    const auto given = import_parties_trimmed(party.tax_rate);
    if (!given) {
        if (exempt) return ImportPartiesRate{};
        // With a default rate the rate chain taxes the order all the same.
        auto fallback = sales::sales_line_tax_rate(db, 0, std::nullopt);
        if (!fallback) return fail(fallback.error());
        if (*fallback) return ImportPartiesRate{};
        return ImportPartiesRate{std::nullopt, "created the customer \"" + name +
                                                   "\" with no tax rate, so this order is untaxed. Open the "
                                                   "customer, choose their tax rate (or mark them tax-exempt), "
                                                   "then check the order."};
    }
    const std::string& text = *given;
    auto listed = sales::list_active_tax_rates(db);
    const std::vector<models::TaxRate> rates = listed ? std::move(*listed) : std::vector<models::TaxRate>{};
    // Names go before numbers, so a rate that is itself named "8.25%" is chosen even when several
    // rates charge 8.25. If names differ only in case, the first in the list wins.
    for (const auto& r : rates)
        if (import_parties_iequal(r.name, text)) return ImportPartiesRate{r.id, std::nullopt};
    if (const auto percent = import_parties_percentage(text)) {
        std::vector<const models::TaxRate*> matching;
        // The rates are doubles, so a tolerance is used: 8.25 in the file matches a stored 8.2503
        // (off by 0.0003) but not 8.251 (off by 0.001). The pointers refer into rates, which must
        // not change while they are in use.
        for (const auto& r : rates)
            if (std::fabs(r.rate - *percent) < 0.0005) matching.push_back(&r);
        if (matching.size() == 1) return ImportPartiesRate{matching.front()->id, std::nullopt};
        if (matching.size() > 1) {
            if (exempt) return ImportPartiesRate{};
            std::string list;
            for (std::size_t i = 0; i < matching.size(); ++i)
                list += (i ? ", \"" : "\"") + matching[i]->name + "\"";
            return fail(AppError::validation(
                "The file's tax rate is " + text + ", and more than one Tax Rate charges that: " + list +
                ". The number cannot say which place this customer is in. Create the customer first with the "
                "right rate (Customers \xE2\x86\x92 New), or put the rate's name in the file instead of the number, "
                "then import again."));
        }
    }
    if (exempt) return ImportPartiesRate{};
    return fail(AppError::validation("The file's tax rate is \"" + text +
                                     "\", but no Tax Rate is named that or charges that percentage. Add it under "
                                     "Settings \xE2\x86\x92 Sales Tax (a rate pointing at its jurisdiction), then "
                                     "import again."));
}

}  // namespace

std::optional<std::int64_t> ImportRunNames::find(ImportNameKind kind, std::string_view key) const {
    // The enumerator's value is the index into maps_, so a new kind also needs a larger kKinds.
    const Map& map = maps_[static_cast<std::size_t>(kind)];
    const auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

void ImportRunNames::remember(ImportNameKind kind, std::string_view key, std::int64_t id) {
    // Only a key that was really added enters the journal. If an earlier unit learned "Acme" as 7
    // and this one offers 9, 7 stays and nothing is noted, so taking this unit back does not lose
    // the earlier entry.
    if (maps_[static_cast<std::size_t>(kind)].try_emplace(std::string(key), id).second)
        unit_.emplace_back(kind, std::string(key));
}

// Three answers: a null pointer means not asked yet, a pointer to an empty optional means asked
// and no rate applies, otherwise the rate. The pointer refers into the map and is good only until
// take_back_unit or forget_all erases the entry.
const std::optional<sales::SalesLineRate>* ImportRunNames::find_customer_rate(std::int64_t customer_id) const {
    const auto it = customer_rates_.find(customer_id);
    return it == customer_rates_.end() ? nullptr : &it->second;
}

void ImportRunNames::remember_customer_rate(std::int64_t customer_id,
                                            const std::optional<sales::SalesLineRate>& rate) {
    if (customer_rates_.try_emplace(customer_id, rate).second) unit_rates_.push_back(customer_id);
}

// Must run before the next open_unit, which empties the journal; after that the unit's names can
// only be dropped by forget_all.
void ImportRunNames::take_back_unit() {
    for (const auto& [kind, key] : unit_) maps_[static_cast<std::size_t>(kind)].erase(key);
    unit_.clear();
    for (const std::int64_t id : unit_rates_) customer_rates_.erase(id);
    unit_rates_.clear();
}

void ImportRunNames::forget_all() {
    for (auto& map : maps_) map.clear();
    unit_.clear();
    customer_rates_.clear();
    unit_rates_.clear();
}

std::string import_party_name(const models::GroupedDocument& doc, models::GroupedDocumentKind kind) {
    const std::string& name = kind == models::GroupedDocumentKind::PurchaseOrder ? doc.vendor_name : doc.customer_name;
    // Trimming only decides whether the name is blank; a name that is not blank is returned with
    // its outer spaces. A blank name with party number "C-17" gives "C-17".
    if (!util::trim_unicode_space(name).empty()) return name;
    if (doc.party.party_number) return *doc.party.party_number;
    return name;
}

Result<ImportCustomer> resolve_import_customer(db::Database& db, ImportRunNames& names, bool create,
                                               const std::string& name, const models::PartyDetails& party) {
    using K = ImportNameKind;
    const auto number = import_parties_trimmed(party.party_number);
    if (number) {
        // The number outranks the name: a document with number C-17 and name "Acme" goes to the
        // customer numbered C-17, whatever they are called.
        if (auto id = names.find(K::CustomerNumber, *number)) return ImportCustomer{*id, std::nullopt};
        auto g = db::lock_connection(db);
        if (auto id = repo::find_customer_id_by_number(g.conn(), *number)) {
            names.remember(K::CustomerNumber, *number, *id);
            return ImportCustomer{*id, std::nullopt};
        }
    }
    // Reached without a number or when the number led to no record. A customer found this way is
    // remembered by name only.
    if (auto id = names.find(K::CustomerName, name)) return ImportCustomer{*id, std::nullopt};
    auto by_name = sales::find_customer_id_by_name(db, name);
    if (!by_name) return fail(by_name.error());
    if (*by_name) {
        names.remember(K::CustomerName, name, **by_name);
        return ImportCustomer{**by_name, std::nullopt};
    }
    if (!create)
        return fail(AppError::validation("No customer named \"" + name +
                                         "\". Tick \"create missing customers\" to add them during import."));
    auto rate = import_parties_settle_rate(db, name, party);
    if (!rate) return fail(rate.error());

    models::Customer c;
    c.customer_number = party.party_number;
    c.company_name = name;
    if (const auto contact = import_parties_trimmed(party.contact_name)) {
        // Split at the first space: "Mary Ann Lee" becomes first name "Mary" and last name "Ann
        // Lee". A single word is a first name only.
        const std::size_t space = contact->find(' ');
        if (space == std::string::npos) {
            c.first_name = *contact;
        } else {
            c.first_name = contact->substr(0, space);
            c.last_name = import_parties_trimmed(contact->substr(space + 1));
        }
    }
    c.email = party.email;
    c.phone = party.phone;
    c.billing_address_line1 = party.billing_address_line1;
    c.billing_address_line2 = party.billing_address_line2;
    c.billing_city = party.billing_city;
    c.billing_state = party.billing_state;
    c.billing_postal_code = party.billing_postal_code;
    c.shipping_address_line1 = party.shipping_address_line1;
    c.shipping_address_line2 = party.shipping_address_line2;
    c.shipping_city = party.shipping_city;
    c.shipping_state = party.shipping_state;
    c.shipping_postal_code = party.shipping_postal_code;
    // Decided by the first shipping line alone; the other shipping fields are copied but do not
    // affect the flag.
    c.shipping_same_as_billing = !party.shipping_address_line1.has_value();
    c.payment_terms = party.payment_terms;
    c.tax_rate_id = rate->id;
    c.tax_exempt = party.tax_exempt.value_or(false);
    c.is_active = true;
    auto id = sales::insert_customer(db, c);
    if (!id) return fail(id.error());
    // The only customer of that number and name now, so later lookups would find it.
    if (number) names.remember(K::CustomerNumber, *number, *id);
    names.remember(K::CustomerName, name, *id);
    // Only the call that creates the customer returns the warning. Later documents find the id in
    // names and return none, so the warning is not repeated for each of them.
    return ImportCustomer{*id, rate->warning};
}

// Follows the customers' order: number in the run, number in the books, name in the run, name in
// the books, insert. There is no tax step, hence no warning to return.
Result<std::int64_t> resolve_import_vendor(db::Database& db, ImportRunNames& names, bool create,
                                           const std::string& name, const models::PartyDetails& party) {
    using K = ImportNameKind;
    const auto number = import_parties_trimmed(party.party_number);
    if (number) {
        if (auto id = names.find(K::VendorNumber, *number)) return *id;
        auto g = db::lock_connection(db);
        if (auto id = repo::find_vendor_id_by_number(g.conn(), *number)) {
            names.remember(K::VendorNumber, *number, *id);
            return *id;
        }
    }
    if (auto id = names.find(K::VendorName, name)) return *id;
    if (auto id = purchases::find_vendor_id_by_name(db, name)) {
        names.remember(K::VendorName, name, *id);
        return *id;
    }
    if (!create)
        return fail(AppError::validation("No vendor named \"" + name +
                                         "\". Tick \"create missing customers\" to add them during import."));
    models::Vendor v;
    v.vendor_number = party.party_number;
    v.company_name = name;
    v.contact_name = party.contact_name;
    v.email = party.email;
    v.phone = party.phone;
    v.address_line1 = party.billing_address_line1;
    v.address_line2 = party.billing_address_line2;
    v.city = party.billing_city;
    v.state = party.billing_state;
    v.postal_code = party.billing_postal_code;
    v.payment_terms = party.payment_terms;
    v.is_active = true;
    auto id = purchases::insert_vendor(db, v);
    if (!id) return fail(id.error());
    // With both keys stored, a later document finds this vendor by either one without a query.
    if (number) names.remember(K::VendorNumber, *number, *id);
    names.remember(K::VendorName, name, *id);
    return *id;
}

Result<std::optional<std::int64_t>> resolve_line_product(db::Database& db, ImportRunNames& names, bool create,
                                                         const models::GroupedLine& line, bool purchase,
                                                         std::optional<std::int64_t> vendor_id) {
    std::optional<std::string> key = import_parties_trimmed(line.product_sku);
    // A purchase line with a blank SKU and vendor item number "V-9" is looked up as SKU "V-9", and
    // a product created for it gets that SKU. On a sale the vendor item number is ignored.
    if (!key && purchase) key = import_parties_trimmed(line.vendor_item_number);
    // Success with an empty id, not a failure: the line goes on without a product.
    if (!key) return std::optional<std::int64_t>{};
    // Sales and purchase lines share one set of keys, so either kind finds a product the other has
    // created in this run.
    if (auto id = names.find(ImportNameKind::ProductKey, *key)) return id;
    if (auto id = items::find_product_id_by_sku(db, *key)) {
        names.remember(ImportNameKind::ProductKey, *key, *id);
        return id;
    }
    // The miss is not remembered, so the next line with this key asks the books again.
    if (!create) return std::optional<std::int64_t>{};
    // The first line with a new key shapes the product; later lines with that key get its id and
    // leave its name and prices alone.
    models::Product p;
    p.sku = *key;
    p.name = line.description;
    // A line knows one side of the price: 45.00 becomes cost 45.00 and price 0 on a purchase,
    // price 45.00 and cost 0 on a sale.
    p.unit_price = purchase ? 0.0 : line.unit_price;
    p.cost_price = purchase ? line.unit_price : 0.0;
    p.track_inventory = false;
    p.unit_of_measure = "each";
    p.is_taxable = false;
    p.is_service = false;
    p.is_active = true;
    if (purchase) p.vendor_id = vendor_id;
    auto id = items::insert_product(db, p);
    if (!id) return fail(id.error());
    names.remember(ImportNameKind::ProductKey, *key, *id);
    return std::optional<std::int64_t>(*id);
}

Result<models::InvoiceLineItem> build_invoice_line_from_import(db::Database& db, ImportRunNames& names,
                                                               const models::GroupedLine& line, std::int32_t position,
                                                               bool create_products) {
    // Comes first because it may insert a product and can fail; no line record is built then. An
    // empty id is carried into the item as it is.
    auto product = resolve_line_product(db, names, create_products, line, false, std::nullopt);
    if (!product) return fail(product.error());
    models::InvoiceLineItem item;
    item.product_id = *product;
    item.line_order = position;
    item.description = line.description;
    item.quantity = line.quantity;
    item.unit_price = line.unit_price;
    item.discount_percent = line.discount_percent;
    item.attributes = line.attributes;
    return item;
}

Result<models::SalesOrderLineItem> build_sales_order_line_from_import(db::Database& db, ImportRunNames& names,
                                                                      const models::GroupedLine& line,
                                                                      std::int32_t position, bool create_products) {
    auto product = resolve_line_product(db, names, create_products, line, false, std::nullopt);
    if (!product) return fail(product.error());
    models::SalesOrderLineItem item;
    item.product_id = *product;
    item.line_order = position;
    item.description = line.description;
    item.attributes = line.attributes;
    item.quantity = line.quantity;
    item.unit_price = line.unit_price;
    item.discount_percent = line.discount_percent;
    return item;
}

Result<models::PurchaseOrderLineItem> build_purchase_order_line_from_import(db::Database& db, ImportRunNames& names,
                                                                            const models::GroupedLine& line,
                                                                            std::int32_t position,
                                                                            bool create_products,
                                                                            std::int64_t vendor_id) {
    // The vendor must be resolved before its lines, since a product created here is tied to
    // vendor_id.
    auto product = resolve_line_product(db, names, create_products, line, true, vendor_id);
    if (!product) return fail(product.error());
    models::PurchaseOrderLineItem item;
    item.product_id = *product;
    item.description = line.description;
    item.vendor_item_number = line.vendor_item_number;
    item.attributes = line.attributes;
    item.quantity = line.quantity;
    item.unit_price = line.unit_price;
    // Taken from the grouped line as it stands, not worked out again from quantity and price.
    item.line_total = line.line_total;
    item.line_order = position;
    return item;
}

}  // namespace qv::imports
