// A company for the qbXML request handlers: the invoice company's customer
// (Acme Supply) and accounts, a context on connection 7, request sets run
// through process_qbxml_request, and the answers read back as elements.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "services/import/qbxml_processor.hpp"
#include "services/import/xml_paths.hpp"
#include "support/invoice_company.hpp"

namespace qv::test {

// Runs qbXML requests against a seeded company and turns the answer into elements a test can
// assert on. A request string goes through run_text to the processor, run parses the reply,
// run_one narrows it to one response, and the static readers take values out of that. Rows a
// request needs are inserted directly beforehand by the seeding methods, whose returned ids can be
// used in the request text. The requests of one test share ctx and the database, so what an
// earlier run stored is there for a later one.
class QbxmlBooks : public InvoiceCompany {
public:
    // db() can be called here because the base class is fully constructed before this member is
    // initialized.
    imports::QbxmlContext ctx{db(), 7, {}, {}};

    // The response text of `requests` wrapped in a request set.
    std::string run_text(const std::string& requests) {
        // The requests are pasted in unescaped, so the caller must pass well-formed XML, for
        // example &amp; within a name. Several requests may be joined in one string.
        return imports::process_qbxml_request(
            ctx, "<?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\">" + requests +
                     "</QBXMLMsgsRq></QBXML>");
    }
    // The QBXMLMsgsRs element of the answer (its children are the Rs elements).
    imports::XmlElement run(const std::string& requests) {
        auto parsed = imports::parse_xml_tree(run_text(requests));
        // ADD_FAILURE marks the test failed but doesn't stop it, so an empty element is returned
        // for the caller to go on with.
        if (!parsed.ok()) {
            ADD_FAILURE() << parsed.error;
            return {};
        }
        // rs points into the tree owned by parsed, which ends with this method; the element is
        // therefore returned as a copy. If it isn't found, the result is an empty element with no
        // failure recorded here.
        const imports::XmlElement* rs = imports::find_descendant_ignore_case(*parsed.root, "QBXMLMsgsRs");
        return rs ? *rs : imports::XmlElement{};
    }
    // The first response element of one request.
    imports::XmlElement run_one(const std::string& request) {
        imports::XmlElement rs = run(request);
        // This also catches the empty element run returns when the reply has no QBXMLMsgsRs.
        if (rs.children.empty()) {
            ADD_FAILURE() << "no response to " << request;
            return {};
        }
        return rs.children.front();
    }

    // Names are matched exactly, case included. A missing attribute and an empty one both read as
    // "", so a test can't tell them apart this way.
    static std::string attr(const imports::XmlElement& e, std::string_view name) {
        for (const auto& [k, v] : e.attributes)
            if (k == name) return v;
        return {};
    }
    static std::string code(const imports::XmlElement& e) { return attr(e, "statusCode"); }
    static std::string message(const imports::XmlElement& e) { return attr(e, "statusMessage"); }
    static std::string text(const imports::XmlElement& e, std::initializer_list<std::string_view> path) {
        return imports::xml_path_text(e, std::vector<std::string_view>(path)).value_or("");
    }
    // The names of the Ret elements in a response, in order.
    static std::vector<std::string> ret_ids(const imports::XmlElement& rs, std::string_view id_element) {
        std::vector<std::string> out;
        // A child without the id element adds "", so the result has one entry per child and
        // positions still match the response.
        for (const auto& r : rs.children) out.push_back(text(r, {id_element}));
        return out;
    }

    std::int64_t count(const std::string& table) { return scalar_int("SELECT COUNT(*) FROM " + table); }
    std::int64_t total_changes() {
        auto g = db::lock_connection(db());
        // SQLite's running count of rows inserted, updated or deleted since the connection was
        // opened. Compare a value from before a request with one from after: equal values mean no
        // row was written.
        return sqlite3_total_changes(g->raw());
    }
    // Empty names are stored as NULL: customer("", "Ann", "Lee") makes a person with no company
    // name.
    std::int64_t customer(const std::string& company, const std::string& first = "", const std::string& last = "") {
        auto g = db::lock_connection(db());
        (void)g->execute("INSERT INTO customers (company_name, first_name, last_name) VALUES (NULLIF(?1, ''), "
                         "NULLIF(?2, ''), NULLIF(?3, ''))",
                         company, first, last);
        // The row id belongs to the connection's latest insert, so it is read while g is still
        // held.
        return g->last_insert_rowid();
    }
    // Unlike in customer, an empty company name stays an empty string here.
    std::int64_t vendor(const std::string& company, bool active = true) {
        auto g = db::lock_connection(db());
        (void)g->execute("INSERT INTO vendors (company_name, is_active) VALUES (?1, ?2)", company, active ? 1 : 0);
        return g->last_insert_rowid();
    }
    std::int64_t product(const std::string& sku, const std::string& name, double price, bool tracked = true) {
        auto g = db::lock_connection(db());
        (void)g->execute("INSERT INTO products (sku, name, unit_price, track_inventory) VALUES (NULLIF(?1, ''), ?2, ?3, ?4)",
                         sku, name, price, tracked ? 1 : 0);
        return g->last_insert_rowid();
    }
    std::int64_t service_item(const std::string& code, const std::string& name, double price) {
        auto g = db::lock_connection(db());
        (void)g->execute("INSERT INTO services (code, name, default_price) VALUES (NULLIF(?1, ''), ?2, ?3)", code, name,
                         price);
        return g->last_insert_rowid();
    }
    // Setting is_default leaves other rates' flags as they are, so a test wanting a single default
    // must see to that itself.
    std::int64_t tax_rate(const std::string& name, double rate, bool is_default = false, bool active = true) {
        auto g = db::lock_connection(db());
        (void)g->execute("INSERT INTO tax_rates (name, rate, is_default, is_active) VALUES (?1, ?2, ?3, ?4)", name, rate,
                         is_default ? 1 : 0, active ? 1 : 0);
        return g->last_insert_rowid();
    }
};

}  // namespace qv::test
