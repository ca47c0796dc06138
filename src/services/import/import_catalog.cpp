/*
 * Holds the fixed tables behind the column-mapping side of an import: what can be imported and
 * into which fields, ready-made header mappings for other programs' exports, and common header
 * spellings. Each table is built on first use and not changed afterwards; the public functions
 * either copy entries into model structs or return a reference to a table. The position of an
 * entity in its table links the functions, since import_entity_position yields it and
 * import_target_fields takes it. The tables refer to each other by plain string keys, so a key
 * renamed in one has to be renamed in the others.
 */
#include "services/import/import_catalog.hpp"

#include <string>
#include <utility>

namespace qv::imports {

namespace {

// One target column of an entity. The pointers refer to string literals, so entries own nothing
// and may be copied freely.
struct CatalogField {
    // Unique only within its entity: "name" belongs to products, services and the chart of
    // accounts alike, so a key means something only together with the entity id.
    const char* key;
    const char* label;
    // Passed on to the caller as it is; no check is made here. An invoice needs its customer name
    // and date, for example, while its number may be left out.
    bool required;
};

// An importable kind of record. The order of its fields is the order in which import_target_fields
// returns them.
struct CatalogEntity {
    const char* id;
    const char* label;
    std::vector<CatalogField> fields;
};

// The order of this table carries meaning: customers is 0, vendors 1, and so on to bills at 7.
// Inserting an entity in the middle shifts the position of those after it, and whatever stands
// first becomes the fallback of import_target_fields. Adding at the end leaves the existing
// positions alone.
const std::vector<CatalogEntity>& catalog_entities() {
    // A function-local static is initialized once, even with several threads calling, and doesn't
    // depend on the order in which other source files set up their globals. References into it
    // stay valid until the program's static objects are destroyed. Estimates, invoices and bills
    // list document fields and item fields side by side, so one flat row can carry both the
    // customer or vendor and an item with its quantity and price.
    static const std::vector<CatalogEntity> entities = {
        {"customers", "Customers",
         {{"company_name", "Company Name", true}, {"first_name", "First Name", false},
          {"last_name", "Last Name", false}, {"email", "Email", false}, {"phone", "Phone", false},
          {"billing_address_line1", "Address Line 1", false}, {"billing_city", "City", false},
          {"billing_state", "State", false}, {"billing_postal_code", "Postal Code", false},
          {"billing_country", "Country", false}, {"payment_terms", "Payment Terms (days)", false},
          {"notes", "Notes", false}}},
        {"vendors", "Vendors",
         {{"company_name", "Company Name", true}, {"contact_name", "Contact Name", false}, {"email", "Email", false},
          {"phone", "Phone", false}, {"address_line1", "Address Line 1", false}, {"city", "City", false},
          {"state", "State", false}, {"postal_code", "Postal Code", false}, {"country", "Country", false},
          {"payment_terms", "Payment Terms (days)", false}, {"account_number", "Account Number", false},
          {"notes", "Notes", false}}},
        {"products", "Products",
         {{"name", "Product Name", true}, {"sku", "SKU", false}, {"description", "Description", false},
          {"unit_price", "Sales Price", false}, {"cost_price", "Cost Price", false},
          {"quantity_on_hand", "Qty on Hand", false}, {"reorder_point", "Reorder Point", false},
          {"unit_of_measure", "Unit of Measure", false}, {"category", "Category", false}}},
        {"services", "Services",
         {{"name", "Service Name", true}, {"code", "Code", false}, {"description", "Description", false},
          {"default_price", "Default Price", false}}},
        {"chart_of_accounts", "Chart of Accounts",
         {{"account_number", "Account Number", true}, {"name", "Account Name", true},
          {"account_type", "Account Type", true}, {"description", "Description", false},
          {"opening_balance", "Opening Balance", false}}},
        {"estimates", "Estimates",
         {{"estimate_number", "Estimate Number", false}, {"customer_name", "Customer Name", true},
          {"estimate_date", "Estimate Date", true}, {"expiry_date", "Expiry Date", false},
          {"item_description", "Item Description", false}, {"quantity", "Quantity", false},
          {"unit_price", "Unit Price", false}, {"amount", "Amount", false}, {"tax_amount", "Tax Amount", false},
          {"notes", "Notes", false}, {"status", "Status", false}}},
        {"invoices", "Invoices",
         {{"invoice_number", "Invoice Number", false}, {"customer_name", "Customer Name", true},
          {"invoice_date", "Invoice Date", true}, {"due_date", "Due Date", false},
          {"item_description", "Item Description", false}, {"quantity", "Quantity", false},
          {"unit_price", "Unit Price", false}, {"amount", "Amount", false}, {"tax_amount", "Tax Amount", false},
          {"notes", "Notes", false}, {"status", "Status", false}}},
        {"bills", "Bills",
         {{"bill_number", "Bill Number", false}, {"vendor_name", "Vendor Name", true},
          {"bill_date", "Bill Date", true}, {"due_date", "Due Date", false},
          {"item_description", "Item Description", false}, {"quantity", "Quantity", false},
          {"unit_price", "Unit Price", false}, {"amount", "Amount", false}, {"notes", "Notes", false},
          {"status", "Status", false}}},
    };
    return entities;
}

// A ready-made mapping for one program's export of one entity.
struct CatalogTemplate {
    const char* id;
    // The program the export comes from, not to be confused with the "vendors" entity.
    const char* vendor;
    // The id of a catalog entity; it decides which set of field keys the mapping targets belong
    // to.
    const char* entity;
    // The header keeps the spelling and capitals of the export, while the target is a field key.
    // The order counts, because import_templates numbers the pairs by it.
    std::vector<std::pair<const char*, const char*>> mappings;  // header, target
};

// The same header can lead to different keys depending on the entity: "City" goes to billing_city
// for customers but to city for vendors. Read the entity from its own member and not from the
// template id, as "fb_products" fills services and so sends "Rate" to default_price, where
// "zoho_products" sends it to unit_price.
const std::vector<CatalogTemplate>& catalog_templates() {
    static const std::vector<CatalogTemplate> templates = {
        {"qb_customers", "QuickBooks", "customers",
         {{"Customer", "company_name"}, {"First Name", "first_name"}, {"Last Name", "last_name"},
          {"Email", "email"}, {"Phone", "phone"}, {"Billing Address Line 1", "billing_address_line1"},
          {"Billing City", "billing_city"}, {"Billing State", "billing_state"},
          {"Billing ZIP", "billing_postal_code"}, {"Billing Country", "billing_country"},
          {"Terms", "payment_terms"}, {"Notes", "notes"}}},
        {"qb_vendors", "QuickBooks", "vendors",
         {{"Vendor", "company_name"}, {"Contact", "contact_name"}, {"Email", "email"}, {"Phone", "phone"},
          {"Address Line 1", "address_line1"}, {"City", "city"}, {"State", "state"}, {"ZIP", "postal_code"},
          {"Account No.", "account_number"}}},
        {"qb_products", "QuickBooks", "products",
         {{"Item Name", "name"}, {"Item Description", "description"}, {"Sales Price", "unit_price"},
          {"Cost", "cost_price"}, {"Quantity On Hand", "quantity_on_hand"}, {"Reorder Point", "reorder_point"}}},
        {"qb_coa", "QuickBooks", "chart_of_accounts",
         {{"Account", "name"}, {"Type", "account_type"}, {"Number", "account_number"},
          {"Description", "description"}, {"Balance", "opening_balance"}}},
        {"fb_customers", "FreshBooks", "customers",
         {{"Organization", "company_name"}, {"First Name", "first_name"}, {"Last Name", "last_name"},
          {"Email", "email"}, {"Phone", "phone"}, {"Street", "billing_address_line1"}, {"City", "billing_city"},
          {"Province/State", "billing_state"}, {"Postal Code", "billing_postal_code"},
          {"Country", "billing_country"}}},
        {"fb_products", "FreshBooks", "services",
         {{"Item Name", "name"}, {"Description", "description"}, {"Rate", "default_price"}}},
        {"wave_customers", "Wave", "customers",
         {{"Customer Name", "company_name"}, {"Email", "email"}, {"Phone", "phone"},
          {"Address Line 1", "billing_address_line1"}, {"City", "billing_city"},
          {"Province/State", "billing_state"}, {"Postal Code/Zip Code", "billing_postal_code"},
          {"Country", "billing_country"}}},
        {"wave_vendors", "Wave", "vendors",
         {{"Vendor Name", "company_name"}, {"Email", "email"}, {"Phone", "phone"},
          {"Address Line 1", "address_line1"}, {"City", "city"}, {"Province/State", "state"},
          {"Postal Code/Zip Code", "postal_code"}}},
        {"wave_coa", "Wave", "chart_of_accounts",
         {{"Account Name", "name"}, {"Account Type", "account_type"}, {"Account Number", "account_number"},
          {"Description", "description"}}},
        {"sage_customers", "Sage", "customers",
         {{"Company Name", "company_name"}, {"Contact First Name", "first_name"},
          {"Contact Last Name", "last_name"}, {"Email Address", "email"}, {"Telephone", "phone"},
          {"Address 1", "billing_address_line1"}, {"City", "billing_city"}, {"State", "billing_state"},
          {"Zip Code", "billing_postal_code"}}},
        {"sage_vendors", "Sage", "vendors",
         {{"Vendor Name", "company_name"}, {"Contact Name", "contact_name"}, {"Email Address", "email"},
          {"Telephone", "phone"}, {"Address 1", "address_line1"}, {"City", "city"}, {"State", "state"},
          {"Zip Code", "postal_code"}}},
        {"zoho_customers", "Zoho Books", "customers",
         {{"Company Name", "company_name"}, {"First Name", "first_name"}, {"Last Name", "last_name"},
          {"Email", "email"}, {"Phone", "phone"}, {"Billing Address", "billing_address_line1"},
          {"Billing City", "billing_city"}, {"Billing State", "billing_state"},
          {"Billing Code", "billing_postal_code"}, {"Billing Country", "billing_country"},
          {"Payment Terms", "payment_terms"}}},
        {"zoho_vendors", "Zoho Books", "vendors",
         {{"Company Name", "company_name"}, {"First Name", "first_name"}, {"Last Name", "last_name"},
          {"Email", "email"}, {"Phone", "phone"}, {"Billing Address", "address_line1"}, {"Billing City", "city"},
          {"Billing State", "state"}, {"Billing Code", "postal_code"}}},
        {"zoho_products", "Zoho Books", "products",
         {{"Item Name", "name"}, {"SKU", "sku"}, {"Description", "description"}, {"Rate", "unit_price"},
          {"Purchase Rate", "cost_price"}, {"Stock on Hand", "quantity_on_hand"}, {"Reorder Level", "reorder_point"},
          {"Unit", "unit_of_measure"}}},
    };
    return templates;
}

}  // namespace

// Derived from the entity table so that the two can't drift apart: index i here is position i
// there. The views point at string literals, so they stay valid however long a caller keeps them.
const std::vector<std::string_view>& import_entity_ids() {
    static const std::vector<std::string_view> ids = [] {
        std::vector<std::string_view> out;
        for (const auto& e : catalog_entities()) out.emplace_back(e.id);
        return out;
    }();
    return ids;
}

// Compares exactly, capitals included: "bills" gives 7, "Bills" gives none. None is the only sign
// of an unknown id, so test it before passing a position on.
std::optional<std::size_t> import_entity_position(std::string_view id) {
    const auto& ids = import_entity_ids();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (ids[i] == id) return i;
    }
    return std::nullopt;
}

std::vector<models::ImportTargetField> import_target_fields(std::size_t position) {
    const auto& entities = catalog_entities();
    // A position past the end doesn't fail but yields the fields of the first entity: with eight
    // entities, 8 returns those of customers. A caller can't tell this from a real answer, so
    // positions should come from import_entity_position. The fallback relies on the table never
    // being empty.
    const CatalogEntity& e = position < entities.size() ? entities[position] : entities.front();
    std::vector<models::ImportTargetField> out;
    for (const auto& f : e.fields) out.push_back({f.key, f.label, f.required});
    return out;
}

std::vector<models::ImportEntityType> import_entity_types() {
    std::vector<models::ImportEntityType> out;
    const auto& entities = catalog_entities();
    // Walks by index because import_target_fields takes a position; i is in range here, so its
    // fallback plays no part.
    for (std::size_t i = 0; i < entities.size(); ++i)
        out.push_back({entities[i].id, entities[i].label, import_target_fields(i)});
    return out;
}

// Builds a fresh list on each call, so a caller may change its copy without touching the table.
std::vector<models::ImportTemplate> import_templates() {
    std::vector<models::ImportTemplate> out;
    for (const auto& t : catalog_templates()) {
        models::ImportTemplate tpl{t.id, t.vendor, t.entity, {}};
        // The index stored with each pair restarts at 0 for every template: in "qb_customers",
        // "Customer" gets 0 and "First Name" 1. It is the pair's place in the template's list, not
        // a column found in a user's file.
        for (std::size_t i = 0; i < t.mappings.size(); ++i)
            tpl.header_mappings.push_back({i, t.mappings[i].first, t.mappings[i].second});
        out.push_back(std::move(tpl));
    }
    return out;
}

// Field keys with the header spellings that suggest them, independent of any entity. The spellings
// are in lower case and keep their punctuation, so "account no" and "account no." are separate
// entries; a new one should follow the same form.
const std::vector<HeaderSynonym>& header_synonyms() {
    // Neither side is unique. The key "name" has two entries, one for items and one for accounts,
    // so a map keyed by target would have to merge them. The spelling "memo" stands under both
    // description and notes, so a lookup by spelling can find more than one target, and the order
    // of the entries matters to a reader that takes the first.
    static const std::vector<HeaderSynonym> table = {
        {"company_name", {"company", "company name", "organization", "customer", "vendor", "vendor name", "customer name"}},
        {"first_name", {"first name", "first", "given name"}},
        {"last_name", {"last name", "last", "surname", "family name"}},
        {"email", {"email", "email address", "e-mail"}},
        {"phone", {"phone", "telephone", "phone number", "work phone", "mobile"}},
        {"billing_address_line1",
         {"address", "street", "address line 1", "address 1", "billing address", "billing address line 1"}},
        {"billing_city", {"city", "billing city"}},
        {"billing_state", {"state", "province", "billing state", "province/state"}},
        {"billing_postal_code",
         {"zip", "postal code", "zip code", "billing zip", "billing code", "postal code/zip code"}},
        {"billing_country", {"country", "billing country"}},
        {"name", {"name", "item name", "product name", "service name"}},
        {"sku", {"sku", "item code", "product code"}},
        {"description", {"description", "item description", "memo"}},
        {"unit_price", {"price", "rate", "unit price", "sales price", "amount"}},
        {"cost_price", {"cost", "cost price", "purchase price", "purchase rate"}},
        {"quantity_on_hand", {"qty", "quantity", "quantity on hand", "stock on hand", "qty on hand"}},
        {"account_number", {"account number", "account no", "number", "acct no", "account no."}},
        {"name", {"account name", "account"}},
        {"account_type", {"account type", "type"}},
        {"notes", {"notes", "note", "memo", "comment"}},
        {"payment_terms", {"terms", "payment terms"}},
        {"contact_name", {"contact", "contact name"}},
    };
    return table;
}

}  // namespace qv::imports
