/*
 * Turns the elements of a QBXML request into local data: references become database ids, and
 * customer or vendor elements become changed copies of the models passed in. The customer, vendor,
 * item, account and tax rate lookups try the reference's ID first. Once parse_list_id accepts it,
 * that ID decides the answer, and the name is used only when the ID is absent or not accepted. The
 * party lookups and the field readers share one rule about names: a party whose peer name is kept
 * apart is found by that name and not by its own. For documents, a party that cannot be found
 * becomes a refusal for the peer, while a database failure travels as an error.
 */
#include "services/import/qbxml_refs.hpp"

#include <charconv>
#include <cmath>

#include "db/connection.hpp"
#include "models/items/product.hpp"
#include "models/items/service.hpp"
#include "models/purchases/vendor.hpp"
#include "models/sales/customer.hpp"
#include "models/sales/customer_contact.hpp"
#include "repositories/import/qbwc_peer_names.hpp"
#include "repositories/rows/row_read.hpp"
#include "services/import/qbxml_identifiers.hpp"
#include "services/import/xml_paths.hpp"
#include "services/items/products.hpp"
#include "services/items/service_items.hpp"
#include "services/sales_tax/tax_rates.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

// Holds the connection lock for the whole query and gives back the first column of the first row.
// No row is a success holding an empty optional, so callers can tell "not found" from a failed
// query.
Result<std::optional<std::int64_t>> optional_id(db::Database& db, std::string_view sql, const auto&... args) {
    auto g = db::lock_connection(db);
    auto r = g->query_optional(sql, [](db::Stmt& st) { return db::read_int64(st, 0); }, args...);
    if (!r) return fail(AppError::from_sqlite(r.error()));
    return *r;
}

// The lowercase copy makes "Non", "NON" and "non-taxable" all match. An absent name gives false.
bool starts_with_non(const std::optional<std::string>& name) {
    return name && util::ascii_lower(*name).starts_with("non");
}

// The vendor flag picks the reference element, the lookup and the wording together. There are
// three ways out: a failed Result for a database error, a refusal for a missing or unmatched
// reference, or an id. Callers must look at the refusal as well as at the Result, since a refused
// document is still a successful Result.
Result<PartyOrRefusal> resolve_document_party(db::Database& db, const XmlElement& element, std::string_view kind,
                                              bool vendor) {
    const std::string_view party = vendor ? "vendor" : "customer";
    const auto ref = read_qbxml_ref(element, vendor ? "VendorRef" : "CustomerRef");
    PartyOrRefusal out;
    if (!ref) {
        out.refusal = qbxml_refusal(3000, "The " + std::string(kind) + " names no " + std::string(party) + ".");
        return out;
    }
    auto id = vendor ? find_vendor_ref(db, ref->id, ref->full_name) : resolve_customer_ref(db, ref->id, ref->full_name);
    if (!id) return fail(id.error());
    if (*id) {
        out.id = **id;
        return out;
    }
    // read_qbxml_ref returns nothing unless an id or a full name is present, so the message has
    // one of the two to show. The full name is preferred.
    const std::string shown = ref->full_name ? *ref->full_name : ref->id.value_or("");
    out.refusal = qbxml_refusal(3140, "There is an invalid reference to QuickBooks " +
                                          std::string(vendor ? "Vendor" : "Customer") + " \"" + shown + "\" in the " +
                                          std::string(kind) + ".");
    return out;
}

}  // namespace

// Returns the first breach found, or nothing when the record fits. The limit on children applies
// to the record element alone, while the text limit applies to each element at any depth. A record
// exactly at a limit passes.
std::optional<RequestOutcome> qbxml_oversized(const XmlElement& record) {
    if (record.children.size() > kQbxmlMaxChildren)
        return qbxml_refusal(3000, "The " + record.name + " has more than " + std::to_string(kQbxmlMaxChildren) +
                                       " parts.");
    // An explicit stack replaces recursion, so a deeply nested record does not use up the call
    // stack. The pointers stay valid because the tree is const and is not changed during the walk.
    std::vector<const XmlElement*> stack{&record};
    while (!stack.empty()) {
        const XmlElement* e = stack.back();
        stack.pop_back();
        if (e->text.size() > kQbxmlMaxText)
            return qbxml_refusal(3000, "The " + e->name + " text is longer than " + std::to_string(kQbxmlMaxText) +
                                           " characters.");
        for (const auto& c : e->children) stack.push_back(&c);
    }
    return std::nullopt;
}

RequestOutcome qbxml_refusal(std::int32_t code, std::string message) {
    return outcome_status(code, "Error", std::move(message));
}

// A request named "CustomerAddRq" is searched for a child "CustomerAdd". If there is none, the
// request itself is taken as the record. The result refers into the request and must not outlive
// it.
const XmlElement& qbxml_record_element(const XmlElement& request) {
    std::string_view name = request.name;
    if (name.ends_with("Rq")) name.remove_suffix(2);
    if (const XmlElement* c = find_child_ignore_case(request, name)) return *c;
    return request;
}

// A ListID wins over a TxnID. A reference element that carries neither of these nor a FullName
// counts as no reference at all, so a returned value holds at least one of the two fields.
std::optional<QbxmlRef> read_qbxml_ref(const XmlElement& element, std::string_view child) {
    const XmlElement* c = find_child_ignore_case(element, child);
    if (!c) return std::nullopt;
    QbxmlRef ref;
    ref.id = xml_path_text(*c, {"ListID"});
    if (!ref.id) ref.id = xml_path_text(*c, {"TxnID"});
    ref.full_name = xml_path_text(*c, {"FullName"});
    if (!ref.id && !ref.full_name) return std::nullopt;
    return ref;
}

// An absent child and one that is not a number both give an empty result, so the caller cannot
// tell them apart from this value alone.
std::optional<double> read_number_child(const XmlElement& element, std::string_view child) {
    const auto text = xml_path_text(element, {child});
    if (!text) return std::nullopt;
    double v = 0;
    const char* end = text->data() + text->size();
    const auto r = std::from_chars(text->data(), end, v, std::chars_format::general);
    // The whole text has to be used up: "12.50" gives 12.5, but "1,200" stops at the comma and is
    // rejected. from_chars also accepts "inf" and "nan", which is why the finite check is needed.
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Trailing colons are stripped first, so that they do not yield an empty segment: "Parts:Bolts: "
// becomes "Parts:Bolts" and then "Bolts". Text made only of colons and spaces gives an empty
// string.
std::string last_name_segment(std::string_view full_name) {
    std::string_view t = util::trim_unicode_space(full_name);
    while (t.ends_with(':')) t = util::trim_unicode_space(t.substr(0, t.size() - 1));
    const auto colon = t.rfind(':');
    if (colon != std::string_view::npos) t = t.substr(colon + 1);
    return std::string(util::trim_unicode_space(t));
}

// Fields the element lacks stay empty in the result, and a null element gives an empty set.
AddressFields read_address_fields(const XmlElement* element, const std::vector<std::string>& skip) {
    AddressFields out;
    if (!element) return out;
    std::vector<std::string> lines;
    for (int n = 1; n <= 5; ++n)
        if (auto line = xml_address_line(*element, n, skip)) lines.push_back(std::move(*line));
    if (!lines.empty()) out.line1 = lines[0];
    if (lines.size() > 1) out.line2 = lines[1];
    out.city = xml_path_text(*element, {"City"});
    out.state = xml_path_text(*element, {"State"});
    out.postal_code = xml_path_text(*element, {"PostalCode"});
    return out;
}

std::string qbxml_customer_own_name(const models::Customer& c) {
    if (c.company_name) {
        if (const std::string_view company = util::trim_unicode_space(*c.company_name); !company.empty())
            return std::string(company);
    }
    // The outer trim removes the joining space when one name is missing: no first name and last
    // name "Lee" gives "Lee". With both missing the result is empty.
    const std::string joined = c.first_name.value_or("") + " " + c.last_name.value_or("");
    return std::string(util::trim_unicode_space(joined));
}

// Keeps the part before the first colon, where last_name_segment keeps the part after the last
// one: "Acme:Job 12" gives "Acme". A name that starts with a colon gives an empty key, which
// callers treat as no name.
std::string qbxml_customer_key(std::string_view name) {
    if (const auto colon = name.find(':'); colon != std::string_view::npos) name = name.substr(0, colon);
    return std::string(util::trim_unicode_space(name));
}

// Starts from the customer passed in and changes only what the element mentions. peer_name goes
// both ways: on entry the name kept apart, if there is one, and on return the name to keep apart,
// or empty when the customer's own name serves.
Result<models::Customer> read_customer_fields(db::Database& db, const XmlElement& element, models::Customer c,
                                             std::optional<std::string>& peer_name) {
    const auto name = xml_path_text(element, {"Name"});
    const auto first = xml_path_text(element, {"FirstName"});
    const auto last = xml_path_text(element, {"LastName"});
    const auto company = xml_path_text(element, {"CompanyName"});
    // The name the peer knows the customer by before this request: the one
    // kept apart, else its own.
    const bool kept_apart = peer_name.has_value();
    // This has to run before the company and personal names change below. If "Acme" is renamed by
    // CompanyName "Apex" with no Name sent, peer_name ends as "Acme", so the peer's old name is
    // not lost.
    if (!kept_apart) {
        if (std::string own = qbxml_customer_own_name(c); !own.empty()) peer_name = std::move(own);
    }
    // A Name counts as personal only when it is exactly the first and last names sent in the same
    // request, joined by one space. "Ann Lee" with FirstName "Ann" and LastName "Lee" therefore
    // leaves the company name alone.
    const bool personal = name && first && last && *name == *first + " " + *last;
    const std::string key = name ? qbxml_customer_key(*name) : std::string();
    // The company name is the CompanyName; without one, a Name that is no
    // person's names is the company's, unless the peer's name is kept apart
    // (then a Name changes that alone).
    if (company) c.company_name = company;
    else if (!key.empty() && !personal && !kept_apart) c.company_name = key;
    if (first) c.first_name = first;
    if (last) c.last_name = last;
    // The key is compared with the own name as it stands after the changes above, and case
    // matters. With company "Acme" and Name "Acme West", "Acme West" is kept apart; with Name
    // "Acme", peer_name is cleared.
    if (!key.empty()) peer_name = key;
    // Kept apart only where it differs from the customer's own name.
    if (peer_name && *peer_name == qbxml_customer_own_name(c)) peer_name.reset();
    // Built after the company name is settled, so that the name now stored is in the list too.
    std::vector<std::string> skip;
    if (name) skip.push_back(*name);
    if (company) skip.push_back(*company);
    if (c.company_name) skip.push_back(*c.company_name);
    // An address is replaced as a whole: a BillAddress without a City clears the stored city.
    // Without a BillAddress the stored one stays.
    if (const XmlElement* bill = find_child_ignore_case(element, "BillAddress")) {
        AddressFields a = read_address_fields(bill, skip);
        c.billing_address_line1 = a.line1;
        c.billing_address_line2 = a.line2;
        c.billing_city = a.city;
        c.billing_state = a.state;
        c.billing_postal_code = a.postal_code;
    }
    if (const XmlElement* ship = find_child_ignore_case(element, "ShipAddress")) {
        AddressFields a = read_address_fields(ship, skip);
        c.shipping_address_line1 = a.line1;
        c.shipping_address_line2 = a.line2;
        c.shipping_city = a.city;
        c.shipping_state = a.state;
        c.shipping_postal_code = a.postal_code;
        // Set only when a shipping address was sent, since the two addresses are now held
        // separately.
        c.shipping_same_as_billing = false;
    }
    if (auto v = xml_path_text(element, {"Phone"})) c.phone = v;
    if (auto v = xml_path_text(element, {"AltPhone"})) c.mobile = v;
    if (auto v = xml_path_text(element, {"Email"})) c.email = v;
    if (auto v = xml_path_text(element, {"AccountNumber"})) c.customer_number = v;
    if (auto v = xml_path_text(element, {"Notes"})) c.notes = v;
    // Only the exact text "false" makes the customer inactive.
    if (auto v = xml_path_text(element, {"IsActive"})) c.is_active = *v != "false";
    if (auto code = read_qbxml_ref(element, "SalesTaxCodeRef"); code && code->full_name)
        c.tax_exempt = starts_with_non(code->full_name);
    // A reference that matches no active rate clears the customer's rate, while an absent
    // reference leaves it as it was.
    if (auto rate = read_qbxml_ref(element, "ItemSalesTaxRef")) c.tax_rate_id = find_tax_rate_ref(db, rate->id, rate->full_name);
    return c;
}

// Follows the same in-and-out rule for peer_name as read_customer_fields, but the Name is used
// whole, without a cut at a colon, and there is no test for a person's name.
models::Vendor read_vendor_fields(const XmlElement& element, models::Vendor v, std::optional<std::string>& peer_name) {
    const auto name = xml_path_text(element, {"Name"});
    const auto company = xml_path_text(element, {"CompanyName"});
    // The name the peer knows the vendor by before this request: the one
    // kept apart, else its own.
    const bool kept_apart = peer_name.has_value();
    // Filled from the old company name before that is overwritten, so a change of CompanyName
    // alone leaves the peer's earlier name findable.
    if (!kept_apart) {
        if (std::string own(util::trim_unicode_space(v.company_name)); !own.empty()) peer_name = std::move(own);
    }
    // The company name is the CompanyName; without one, the Name, unless the
    // peer's name is kept apart (then a Name changes that alone).
    if (company) v.company_name = *company;
    else if (name && !kept_apart) v.company_name = *name;
    if (name) peer_name = *name;
    // Kept apart only where it differs from the vendor's own name.
    if (peer_name && *peer_name == util::trim_unicode_space(v.company_name)) peer_name.reset();
    if (const XmlElement* addr = find_child_ignore_case(element, "VendorAddress")) {
        std::vector<std::string> skip{v.company_name};
        if (name) skip.push_back(*name);
        AddressFields a = read_address_fields(addr, skip);
        v.address_line1 = a.line1;
        v.address_line2 = a.line2;
        v.city = a.city;
        v.state = a.state;
        v.postal_code = a.postal_code;
    }
    if (auto t = xml_path_text(element, {"Phone"})) v.phone = t;
    if (auto t = xml_path_text(element, {"Email"})) v.email = t;
    if (auto t = xml_path_text(element, {"Contact"})) v.contact_name = t;
    if (auto t = xml_path_text(element, {"VendorTaxIdent"})) v.tax_id = t;
    // The two flags lean opposite ways on unexpected text: eligibility needs exactly "true", while
    // activity is lost only on exactly "false".
    if (auto t = xml_path_text(element, {"IsVendorEligibleFor1099"})) v.is_1099_eligible = *t == "true";
    if (auto t = xml_path_text(element, {"IsActive"})) v.is_active = *t != "false";
    return v;
}

Result<std::optional<std::int64_t>> resolve_customer_ref(db::Database& db, const std::optional<std::string>& id,
                                                         const std::optional<std::string>& name) {
    if (id) {
        if (auto n = parse_list_id(util::trim_unicode_space(*id), "C"))
            return optional_id(db, "SELECT id FROM customers WHERE id = ?1", *n);
    }
    if (!name) return std::optional<std::int64_t>{};
    // A job name such as "Acme:Job 12" resolves to the customer "Acme".
    const std::string wanted = qbxml_customer_key(*name);
    if (wanted.empty()) return std::optional<std::int64_t>{};
    {
        // The block releases the guard before optional_id below takes the connection lock itself.
        auto g = db::lock_connection(db);
        auto kept = repo::find_customer_by_peer_name(g.conn(), wanted);
        if (!kept) return fail(kept.error());
        if (*kept) return *kept;
    }
    // Where several customers share a name, the lowest id wins, so the same request gives the same
    // customer each time.
    return optional_id(db,
                       // Each key where it is not blank, as its index holds it (the name is not blank). A
                       // customer the peer keeps under a name of its own is found by that name alone.
                       "SELECT id FROM customers WHERE ((LOWER(TRIM(COALESCE(company_name, ''))) = LOWER(?1) AND "
                       "LOWER(TRIM(COALESCE(company_name, ''))) <> '') OR (LOWER(TRIM(COALESCE(first_name, '') || "
                       "' ' || COALESCE(last_name, ''))) = LOWER(?1) AND LOWER(TRIM(COALESCE(first_name, '') || ' ' "
                       "|| COALESCE(last_name, ''))) <> '')) AND id NOT IN (SELECT customer_id FROM "
                       "qv_side_customer_names) ORDER BY id LIMIT 1",
                       wanted);
}

Result<std::optional<std::int64_t>> find_vendor_ref(db::Database& db, const std::optional<std::string>& id,
                                                    const std::optional<std::string>& name) {
    if (id) {
        if (auto n = parse_list_id(util::trim_unicode_space(*id), "V"))
            return optional_id(db, "SELECT id FROM vendors WHERE id = ?1", *n);
    }
    if (!name) return std::optional<std::int64_t>{};
    const std::string wanted(util::trim_unicode_space(*name));
    if (wanted.empty()) return std::optional<std::int64_t>{};
    {
        auto g = db::lock_connection(db);
        auto kept = repo::find_vendor_by_peer_name(g.conn(), wanted);
        if (!kept) return fail(kept.error());
        if (*kept) return *kept;
    }
    // A vendor the peer keeps under a name of its own is found by that name alone.
    return optional_id(db,
                       "SELECT id FROM vendors WHERE LOWER(TRIM(company_name)) = LOWER(?1) AND id NOT IN (SELECT "
                       "vendor_id FROM qv_side_vendor_names) ORDER BY id LIMIT 1",
                       wanted);
}

Result<ItemRefKind> resolve_item_ref(db::Database& db, const std::optional<std::string>& id,
                                     const std::optional<std::string>& name) {
    using Kind = ItemRefKind::Kind;
    if (id) {
        const std::string_view t = util::trim_unicode_space(*id);
        if (auto n = parse_list_id(t, "P")) {
            if (!items::load_product(db, *n)) return ItemRefKind{};
            return ItemRefKind{Kind::Product, *n};
        }
        if (auto n = parse_list_id(t, "S")) {
            if (!items::load_service(db, *n)) return ItemRefKind{};
            return ItemRefKind{Kind::Service, *n};
        }
    }
    if (!name) return ItemRefKind{};
    const std::string whole(util::trim_unicode_space(*name));
    const std::string last = last_name_segment(whole);
    // Both tables are tried with the whole name before either is tried with the last segment. For
    // "Hardware:Bolts", a service called "Hardware:Bolts" beats a product called "Bolts", but for
    // the same text a product beats a service.
    for (const std::string& candidate : {whole, last}) {
        if (candidate.empty()) continue;
        // An exact sku match sorts first: with product 4 as "ab-1" and product 9 as "AB-1", asking
        // for "AB-1" gives 9. The other matches, by name or by sku in another case, rank equally
        // and go by lowest id.
        auto p = optional_id(db,
                             "SELECT id FROM products WHERE sku = ?1 OR (LOWER(TRIM(COALESCE(sku, ''))) = LOWER(?1) "
                             "AND LOWER(TRIM(COALESCE(sku, ''))) <> '') OR LOWER(TRIM(name)) = LOWER(?1) "
                             "ORDER BY (sku = ?1) DESC, id LIMIT 1",
                             candidate);
        if (!p) return fail(p.error());
        if (*p) return ItemRefKind{Kind::Product, **p};
        auto s = optional_id(db,
                             "SELECT id FROM services WHERE (LOWER(TRIM(COALESCE(code, ''))) = LOWER(?1) AND "
                             "LOWER(TRIM(COALESCE(code, ''))) <> '') OR LOWER(TRIM(name)) = LOWER(?1) "
                             "ORDER BY id LIMIT 1",
                             candidate);
        if (!s) return fail(s.error());
        if (*s) return ItemRefKind{Kind::Service, **s};
    }
    return ItemRefKind{};
}

// A missing reference and one that matches nothing both give an empty optional.
Result<std::optional<std::int64_t>> resolve_account_ref(db::Database& db, const XmlElement& element,
                                                        std::string_view ref_name) {
    const auto ref = read_qbxml_ref(element, ref_name);
    if (!ref) return std::optional<std::int64_t>{};
    if (ref->id) {
        if (auto n = parse_list_id(util::trim_unicode_space(*ref->id), "A"))
            return optional_id(db, "SELECT id FROM accounts WHERE id = ?1", *n);
    }
    if (!ref->full_name) return std::optional<std::int64_t>{};
    const std::string whole(util::trim_unicode_space(*ref->full_name));
    // "Expenses:Fuel" also matches an account named "Fuel". Active accounts sort ahead of inactive
    // ones, whichever of the three conditions matched; the lookup by ID above does not look at
    // is_active.
    return optional_id(db,
                       "SELECT id FROM accounts WHERE account_number = ?1 OR LOWER(name) = LOWER(?1) OR "
                       "LOWER(name) = LOWER(?2) ORDER BY is_active DESC, id LIMIT 1",
                       whole, last_name_segment(whole));
}

std::optional<std::int64_t> find_tax_rate_ref(db::Database& db, const std::optional<std::string>& id,
                                              const std::optional<std::string>& name) {
    auto rates = sales::list_active_tax_rates(db);
    // A failure to read the rates is reported as no match, because the return type has no room for
    // an error.
    if (!rates) return std::nullopt;
    if (id) {
        if (auto n = parse_list_id(util::trim_unicode_space(*id), "T")) {
            for (const auto& r : *rates)
                if (r.id == *n) return *n;
            // The ID of a rate outside the active list ends the search here, even if the name
            // would match another rate.
            return std::nullopt;
        }
    }
    if (!name) return std::nullopt;
    const std::string_view wanted = util::trim_unicode_space(*name);
    for (const auto& r : *rates)
        if (util::ascii_iequal(r.name, wanted)) return r.id;
    return std::nullopt;
}

Result<PartyOrRefusal> resolve_document_customer(db::Database& db, const XmlElement& element, std::string_view kind) {
    return resolve_document_party(db, element, kind, false);
}

Result<PartyOrRefusal> resolve_document_vendor(db::Database& db, const XmlElement& element, std::string_view kind) {
    return resolve_document_party(db, element, kind, true);
}

Result<std::optional<std::int64_t>> find_deposit_bank_account(db::Database& db, const XmlElement& element) {
    const auto ref = read_qbxml_ref(element, "DepositToAccountRef");
    // Only the FullName is used here, so a reference with just an ID gives an empty result.
    if (!ref || !ref->full_name) return std::optional<std::int64_t>{};
    const std::string wanted(util::trim_unicode_space(*ref->full_name));
    // Returns the bank account's id, not the ledger account's. The left join keeps bank accounts
    // with no ledger account, which can still match by their own name.
    return optional_id(db,
                       "SELECT b.id FROM bank_accounts b LEFT JOIN accounts a ON a.id = b.ledger_account_id "
                       "WHERE LOWER(b.name) = LOWER(?1) OR LOWER(a.name) = LOWER(?1) ORDER BY b.id LIMIT 1",
                       wanted);
}

}  // namespace qv::imports
