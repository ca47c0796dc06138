/*
 * Turns the text of one qbXML message into the text of its answer. The parsed requests run one
 * after another in document order; each is matched by name to a handler, and whatever comes back,
 * success, refusal or error, is written as one response element. The outcome_ functions build the
 * value that passes between handlers and writer, so status codes and wording are settled before
 * any response tag is written. Beside the answer, the context shared by all handlers collects a
 * result for each request that isn't a plain query.
 */
#include "services/import/qbxml_processor.hpp"

#include <array>

#include "services/import/qbxml_handlers.hpp"
#include "services/import/qbxml_request_scan.hpp"
#include "services/import/xml_paths.hpp"
#include "util/text.hpp"

namespace qv::imports {

namespace {

constexpr std::string_view kQbxmlNothingFound = "A query request did not find a matching object in Quorvane.";

// The company keeps no such list: nothing found, flag off.
Result<RequestOutcome> qbxml_empty_list_query(QbxmlContext&, const XmlElement&) {
    // The false says that the request named no particular object, so the empty answer is status 1
    // "Info" and not the 500 warning.
    return outcome_query({}, false);
}

// The company keeps no such list either: acknowledged, nothing stored, so
// that the web service can go on.
Result<RequestOutcome> qbxml_echoed_list_add(QbxmlContext&, const XmlElement& request) {
    // Taken from the record's Name, else its Initial, else left empty; the request is acknowledged
    // in each case.
    std::string name;
    if (!request.children.empty()) {
        const XmlElement& record = request.children.front();
        if (auto n = xml_path_text(record, {"Name"})) name = std::move(*n);
        else if (auto i = xml_path_text(record, {"Initial"})) name = std::move(*i);
    }
    std::string request_name = request.name;
    if (request_name.ends_with("Rq")) request_name.resize(request_name.size() - 2);
    std::string ret_name;
    // Copies the name and puts "Ret" wherever "Add" stands: "ClassAdd" becomes "ClassRet", the
    // element the peer expects in the answer.
    for (std::size_t i = 0; i < request_name.size();) {
        if (request_name.compare(i, 3, "Add") == 0) {
            ret_name += "Ret";
            i += 3;
        } else {
            ret_name += request_name[i++];
        }
    }
    // Derived from the name alone, so the same name gets the same ListID each time although
    // nothing is stored: "Net 30" gives "QV-X-Net_30".
    std::string list_id = "QV-X-" + name;
    for (char& c : list_id)
        if (c == ' ') c = '_';
    std::string body = xml_open_tag(ret_name);
    body += xml_text_element("ListID", list_id);
    body += xml_text_element("Name", name);
    body += xml_text_element("IsActive", "true");
    body += xml_close_tag(ret_name);
    // Not outcome_added: there is no row, so the outcome carries no id, label or kind.
    return outcome_success(std::move(body));
}

struct QbxmlRoute {
    std::string_view name;  // without "Rq", compared exactly
    QbxmlHandler handler;   // null: not answered yet (3250)
};

// Queries, list adds and changes and the document adds have their own
// handlers (qbxml_handlers.hpp); a null row answers 3250.
constexpr auto kQbxmlRoutes = std::to_array<QbxmlRoute>({
    {"HostQuery", &qbxml_host_query},
    {"CompanyQuery", &qbxml_company_query},
    {"PreferencesQuery", &qbxml_preferences_query},
    {"AccountQuery", &qbxml_account_query},
    {"CustomerQuery", &qbxml_customer_query},
    {"VendorQuery", &qbxml_vendor_query},
    {"ItemQuery", &qbxml_item_query},
    {"ItemServiceQuery", &qbxml_item_query},
    {"ItemInventoryQuery", &qbxml_item_query},
    {"ItemNonInventoryQuery", &qbxml_item_query},
    {"ItemOtherChargeQuery", &qbxml_item_query},
    {"ItemSalesTaxQuery", &qbxml_item_sales_tax_query},
    {"SalesTaxCodeQuery", &qbxml_sales_tax_code_query},
    {"InvoiceQuery", &qbxml_transaction_query},
    {"SalesReceiptQuery", &qbxml_transaction_query},
    {"SalesOrderQuery", &qbxml_transaction_query},
    {"PurchaseOrderQuery", &qbxml_transaction_query},
    {"BillQuery", &qbxml_transaction_query},
    {"CustomerAdd", &qbxml_customer_add},
    {"CustomerMod", &qbxml_customer_mod},
    {"VendorAdd", &qbxml_vendor_add},
    {"VendorMod", &qbxml_vendor_mod},
    {"ItemServiceAdd", &qbxml_item_add},
    {"ItemInventoryAdd", &qbxml_item_add},
    {"ItemNonInventoryAdd", &qbxml_item_add},
    {"ItemOtherChargeAdd", &qbxml_item_add},
    {"InvoiceAdd", &qbxml_invoice_add},
    {"SalesReceiptAdd", &qbxml_sales_receipt_add},
    {"BillAdd", &qbxml_bill_add},
    {"PurchaseOrderAdd", &qbxml_purchase_order_add},
    {"SalesOrderAdd", &qbxml_sales_order_add},
    {"ReceivePaymentAdd", &qbxml_receive_payment_add},
    {"TermsQuery", &qbxml_empty_list_query},
    {"StandardTermsQuery", &qbxml_empty_list_query},
    {"ClassQuery", &qbxml_empty_list_query},
    {"JobTypeQuery", &qbxml_empty_list_query},
    {"SalesRepQuery", &qbxml_empty_list_query},
    {"ShipMethodQuery", &qbxml_empty_list_query},
    {"VendorTypeQuery", &qbxml_empty_list_query},
    {"CustomerTypeQuery", &qbxml_empty_list_query},
    {"PriceLevelQuery", &qbxml_empty_list_query},
    {"CustomerMsgQuery", &qbxml_empty_list_query},
    {"PaymentMethodQuery", &qbxml_empty_list_query},
    {"ItemGroupQuery", &qbxml_empty_list_query},
    {"ItemPaymentQuery", &qbxml_empty_list_query},
    {"ItemDiscountQuery", &qbxml_empty_list_query},
    {"ItemSubtotalQuery", &qbxml_empty_list_query},
    {"ClassAdd", &qbxml_echoed_list_add},
    {"JobTypeAdd", &qbxml_echoed_list_add},
    {"SalesRepAdd", &qbxml_echoed_list_add},
    {"ShipMethodAdd", &qbxml_echoed_list_add},
    {"VendorTypeAdd", &qbxml_echoed_list_add},
    {"CustomerTypeAdd", &qbxml_echoed_list_add},
    {"CustomerMsgAdd", &qbxml_echoed_list_add},
    {"StandardTermsAdd", &qbxml_echoed_list_add},
    {"PaymentMethodAdd", &qbxml_echoed_list_add},
});

// Null stands both for a name that isn't in the table and for a row without a handler; the caller
// answers either with 3250. Names are compared with case, so "customerquery" finds nothing.
QbxmlHandler qbxml_route(std::string_view name) {
    for (const auto& r : kQbxmlRoutes)
        if (r.name == name) return r.handler;
    return nullptr;
}

// Points into the request, so it is valid only as long as the request is. Null lets the writer
// leave the attribute out instead of sending an empty one.
const std::string* qbxml_request_id(const XmlElement& request) {
    for (const auto& [name, value] : request.attributes)
        if (util::ascii_iequal(name, "requestID")) return &value;
    return nullptr;
}

void qbxml_write_response(std::string& out, std::string_view name, const XmlElement& request,
                          const RequestOutcome& o) {
    out += '<';
    out += name;
    out += "Rs";
    if (const std::string* id = qbxml_request_id(request)) {
        out += " requestID=\"";
        out += xml_escape(*id);
        out += '"';
    }
    out += " statusCode=\"" + std::to_string(o.status_code) + "\"";
    out += " statusSeverity=\"" + o.severity + "\"";
    out += " statusMessage=\"" + xml_escape(o.status_message) + "\"";
    // Both iterator attributes are written only when set, so the answer to an ordinary query
    // doesn't look like part of an iteration.
    if (o.iterator_remaining) out += " iteratorRemainingCount=\"" + std::to_string(*o.iterator_remaining) + "\"";
    if (o.iterator_id) out += " iteratorID=\"" + xml_escape(*o.iterator_id) + "\"";
    out += '>';
    // Added without escaping because handlers deliver finished XML; escaping here would turn their
    // tags into text. Text from the request has to be escaped by whoever builds the body.
    out += o.body;
    out += "</";
    out += name;
    out += "Rs>";
}

}  // namespace

// Sets no code or severity: a success keeps the ones RequestOutcome starts with.
RequestOutcome outcome_success(std::string body) {
    RequestOutcome o;
    o.status_message = "Status OK";
    o.body = std::move(body);
    return o;
}

RequestOutcome outcome_status(std::int32_t code, std::string severity, std::string message) {
    RequestOutcome o;
    o.status_code = code;
    o.severity = std::move(severity);
    o.status_message = std::move(message);
    return o;
}

// Sorts a query's answer into three cases: something asked for is missing (500, Warn), nothing
// matched a general query (1, Info), or records were found. The records must be finished XML, as
// they are joined unchanged.
RequestOutcome outcome_query(const std::vector<std::string>& records, bool named_by_reference,
                             const std::vector<std::string>& not_found) {
    // Tested first because a partly answered query has records too: two found and one missing
    // gives 500 with both records in the body, not a plain success.
    if (!not_found.empty() || (records.empty() && named_by_reference)) {
        std::string message = "The query request has not been fully completed. ";
        if (not_found.empty()) {
            message += "A required object could not be found in Quorvane.";
        } else {
            message += not_found.size() == 1 ? "This requested object was not found in Quorvane: "
                                             : "These requested objects were not found in Quorvane: ";
            for (std::size_t i = 0; i < not_found.size(); ++i) message += (i ? ", " : "") + not_found[i];
            message += records.empty() ? "." : "; the others found are answered.";
        }
        RequestOutcome o = outcome_status(500, "Warn", std::move(message));
        for (const auto& r : records) o.body += r;
        return o;
    }
    // Only a query that named nothing gets here without records; the branch above has taken the
    // others.
    if (records.empty()) return outcome_status(1, "Info", std::string(kQbxmlNothingFound));
    std::string body;
    for (const auto& r : records) body += r;
    return outcome_success(std::move(body));
}

// The id, label and kind aren't part of the response; process_qbxml_request copies them into the
// session's results.
RequestOutcome outcome_added(std::string body, std::int64_t id, std::string label, std::string kind) {
    RequestOutcome o = outcome_success(std::move(body));
    o.created_id = id;
    o.label = std::move(label);
    o.kind = std::move(kind);
    return o;
}

std::string qbxml_reference_words(std::string_view element, std::string_view text) {
    return std::string(element) + " \"" + std::string(text) + "\"";
}

std::string qbxml_unhandled_message(std::string_view name) {
    return "Quorvane's QuickBooks connection doesn't handle " + std::string(name) + " requests.";
}

// Returns an empty string in two cases: text that doesn't parse, which also leaves a 3000 result
// under the name "QBXML", and a document without a request list, which leaves no result. Otherwise
// there is always a full document, even for an empty list.
std::string process_qbxml_request(QbxmlContext& ctx, std::string_view request_text) {
    const std::string version = qbxml_request_version(request_text);
    XmlParse parsed = parse_xml_tree(request_text);
    if (!parsed.ok()) {
        QbxmlRequestResult r;
        r.request = "QBXML";
        r.message = std::move(parsed.error);
        r.status_code = 3000;
        ctx.results.push_back(std::move(r));
        return {};
    }
    const XmlElement* list = find_qbxml_request_list(*parsed.root);
    if (!list) return {};
    const bool stop_on_error = qbxml_stops_on_error(*list);

    std::string body;
    for (const XmlElement& request : list->children) {
        std::string_view name = request.name;
        if (name.ends_with("Rq")) name.remove_suffix(2);
        RequestOutcome outcome;
        if (QbxmlHandler handler = qbxml_route(name)) {
            auto r = handler(ctx, request);
            // An error from a handler becomes a 1000 response for that request alone, so the
            // answers already written are kept and the loop can go on.
            outcome = r ? std::move(*r) : outcome_status(1000, "Error", format_app_error(r.error()));
        } else {
            outcome = outcome_status(3250, "Error", qbxml_unhandled_message(name));
        }
        qbxml_write_response(body, name, request, outcome);
        // A query answered with 0, 1 or 500 leaves no result, so routine polling doesn't fill the
        // list; one refused with 3000 does. Adds and changes leave one whatever their status.
        if (!(name.ends_with("Query") && outcome.status_code < 3000)) {
            QbxmlRequestResult rec;
            rec.id = outcome.created_id;
            rec.request = request.name;
            rec.message = outcome.status_message;
            rec.label = outcome.label;
            rec.kind = outcome.kind;
            rec.status_code = outcome.status_code;
            ctx.results.push_back(std::move(rec));
        }
        // Comes after the response and the result, so the failed request is still answered; the
        // requests after it are neither run nor answered. A "Warn", such as the 500 of a partly
        // answered query, doesn't stop the run.
        if (stop_on_error && outcome.severity == "Error") break;
    }
    return "<?xml version=\"1.0\" ?><?qbxml version=\"" + version + "\"?><QBXML><QBXMLMsgsRs>" + body +
           "</QBXMLMsgsRs></QBXML>";
}

}  // namespace qv::imports
