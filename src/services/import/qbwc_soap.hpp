// SOAP 1.1 calls of the Web Connector protocol to the remote web service:
// the envelope writer, the reading of the answer (result element or Fault)
// and the six calls with their result forms. Calls never retry.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/import/web_connector_transport.hpp"
#include "services/import/xml_tree.hpp"

namespace qv::imports {

inline constexpr std::string_view kQbwcProtocolNamespace = "http://developer.intuit.com/";

struct QbwcCallContext {
    std::string address;  // app_url as stored
    QbwcTransport transport;
    std::string app_name = "The program";  // the service as messages name it
};

using QbwcParams = std::vector<std::pair<std::string, std::string>>;

// The one-line envelope of `method` with its parameters (values escaped).
std::string qbwc_envelope(std::string_view method, const QbwcParams& params);

// One call: the result element "{method}Result" found anywhere below the
// envelope (ASCII case ignored; an empty element when there is none but the
// answer is an Envelope or holds a "{method}Response"), or: the transport's
// message; "The program's answer to {method} couldn't be read: {reader's
// message}"; "The program refused {method}: {faultstring or "no reason
// given"}" for a Fault under any HTTP status; qbwc_unreadable_answer for XML
// that holds none of those.
std::expected<XmlElement, std::string> call_qbwc_method(const QbwcCallContext& ctx, std::string_view method,
                                                        const QbwcParams& params);

// "{app_name} answered {method} in a form Quorvane can't read."
std::string qbwc_unreadable_answer(const QbwcCallContext& ctx, std::string_view method);

// The text a result carries: its own text, or, when its only content is one
// child element holding text (a string its SOAP library wrapped), that
// child's text; trimmed. Any other content is unreadable (none).
std::optional<std::string> qbwc_result_text(const XmlElement& result);

// The calls with a text result read it with qbwc_result_text; a result they
// can't read fails with qbwc_unreadable_answer.
std::expected<std::string, std::string> qbwc_client_version(const QbwcCallContext& ctx, std::string_view version);
// The trimmed texts of the result's `string` children, in order. Without
// such children: the text of a lone child element holding text, no texts for
// an empty result, and qbwc_unreadable_answer for any other content.
std::expected<std::vector<std::string>, std::string> qbwc_authenticate(const QbwcCallContext& ctx,
                                                                       std::string_view user,
                                                                       std::string_view password);
struct QbwcSendRequest {
    std::string ticket;
    std::string hcp_response;
    std::string company_file_name;
    std::string country = "US";
    std::string major_version = "13";
    std::string minor_version = "0";
};
std::expected<std::string, std::string> qbwc_send_request_xml(const QbwcCallContext& ctx, const QbwcSendRequest& req);
// The percentage done; "The program answered "{text}" where a percentage was
// expected." when the result is not a signed 32-bit whole number.
std::expected<std::int32_t, std::string> qbwc_receive_response_xml(const QbwcCallContext& ctx,
                                                                   std::string_view ticket,
                                                                   std::string_view response,
                                                                   std::string_view hresult,
                                                                   std::string_view message);
std::expected<std::string, std::string> qbwc_get_last_error(const QbwcCallContext& ctx, std::string_view ticket);
std::expected<std::string, std::string> qbwc_close_connection(const QbwcCallContext& ctx, std::string_view ticket);

}  // namespace qv::imports
