// The qbXML request processor's frame: reads a request set, dispatches each
// request by its exact name, answers every one with a status and records
// what a sync shows the user. Handlers of the record families plug into the
// dispatch table (qbxml_processor.cpp); a name without a handler answers 3250.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_error.hpp"
#include "models/import/qbwc_records.hpp"
#include "services/import/xml_tree.hpp"

namespace qv::db {
class Database;
}

namespace qv::imports {

using models::QbxmlRequestResult;

// One row an iterated query still has to answer: the record kind (the item
// kinds of qbxml_writers.hpp; 0 for other records) and its id.
struct QbxmlIteratorRow {
    std::int32_t kind = 0;
    std::int64_t id = 0;
};

// An iterator a query started (qbXML iterator="Start"): the request it
// answers, the rows not answered yet, in order, and the batch size.
struct QbxmlIterator {
    std::string request;
    std::vector<QbxmlIteratorRow> rest;
    std::int64_t batch = 0;
};

// One call's context, owned by the caller. It lives for a sync session, so
// an iterator started in one request set is continued in a later one.
struct QbxmlContext {
    db::Database& db;
    std::int64_t connection_id = 0;  // 0 when the caller has none; part of added documents' keys
    std::vector<QbxmlRequestResult> results;
    std::vector<std::pair<std::string, QbxmlIterator>> iterators;  // by iteratorID
};

struct RequestOutcome {
    std::optional<std::int64_t> created_id;
    std::string status_message;
    std::string body;  // complete Ret elements, already XML
    std::optional<std::string> label;
    std::string severity = "Info";  // "Info", "Warn" or "Error"
    std::optional<std::string> kind;
    std::int32_t status_code = 0;
    // An iterated query's answer: written as the Rs element's iteratorID
    // and iteratorRemainingCount attributes.
    std::optional<std::string> iterator_id;
    std::optional<std::int64_t> iterator_remaining;
};

// statusCode 0, "Info", "Status OK", with `body`.
RequestOutcome outcome_success(std::string body);
// A code, severity and message with an empty body.
RequestOutcome outcome_status(std::int32_t code, std::string severity, std::string message);
// Joined record texts; an empty list gives 1/"Info" (or 500/"Warn" when the
// request named records by reference). `not_found`: the references of the
// request that found nothing, each as written ("ListID \"QV-C-9\""); with
// any, 500/"Warn" naming them, the records found still answered.
RequestOutcome outcome_query(const std::vector<std::string>& records, bool named_by_reference,
                             const std::vector<std::string>& not_found = {});

// A reference of a request as the not-found warning names it: `ListID "QV-C-9"`.
std::string qbxml_reference_words(std::string_view element, std::string_view text);
// Success with `body` plus the created record's id, label and kind.
RequestOutcome outcome_added(std::string body, std::int64_t id, std::string label, std::string kind);

// A handler answers one request element (a child of QBXMLMsgsRq).
using QbxmlHandler = Result<RequestOutcome> (*)(QbxmlContext& ctx, const XmlElement& request);

// The response text for `request_text`; never fails. Appends to ctx.results.
// A set that is not XML records one "QBXML" result with code 3000 and
// answers the empty text; a set without QBXMLMsgsRq answers the empty text.
std::string process_qbxml_request(QbxmlContext& ctx, std::string_view request_text);

// The message of a request name outside the table (the name without "Rq").
std::string qbxml_unhandled_message(std::string_view name);

}  // namespace qv::imports
