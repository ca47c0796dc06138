#include "services/import/qbwc_soap.hpp"

#include "services/import/qbwc_qwc_reader.hpp"
#include "services/import/xml_paths.hpp"
#include "util/text.hpp"
#include "util/unicode_space.hpp"

namespace qv::imports {

namespace {

std::expected<std::string, std::string> qbwc_soap_text_call(const QbwcCallContext& ctx, std::string_view method,
                                                            const QbwcParams& params) {
    auto r = call_qbwc_method(ctx, method, params);
    if (!r) return std::unexpected(std::move(r.error()));
    if (auto text = qbwc_result_text(*r)) return std::move(*text);
    return std::unexpected(qbwc_unreadable_answer(ctx, method));
}

bool qbwc_soap_blank(std::string_view text) { return util::trim_unicode_space(text).empty(); }

}  // namespace

std::string qbwc_envelope(std::string_view method, const QbwcParams& params) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><";
    out += method;
    out += " xmlns=\"";
    out += kQbwcProtocolNamespace;
    out += "\">";
    for (const auto& [name, value] : params) {
        out += xml_open_tag(name);
        out += xml_escape(value);
        out += xml_close_tag(name);
    }
    out += xml_close_tag(method);
    out += "</soap:Body></soap:Envelope>";
    return out;
}

std::expected<XmlElement, std::string> call_qbwc_method(const QbwcCallContext& ctx, std::string_view method,
                                                        const QbwcParams& params) {
    const std::string action = std::string(kQbwcProtocolNamespace) + std::string(method);
    auto answer = ctx.transport.post(ctx.address, action, qbwc_envelope(method, params));
    if (!answer) return std::unexpected(std::move(answer.error()));
    XmlParse parsed = parse_xml_tree(*answer);
    if (!parsed.ok())
        return std::unexpected("The program's answer to " + std::string(method) + " couldn't be read: " + parsed.error);
    if (const XmlElement* fault = find_descendant_ignore_case(*parsed.root, "Fault")) {
        std::string reason = "no reason given";
        if (const XmlElement* fs = find_child_ignore_case(*fault, "faultstring")) {
            const auto t = util::trim_unicode_space(fs->text);
            if (!t.empty()) reason = std::string(t);
        }
        return std::unexpected("The program refused " + std::string(method) + ": " + reason);
    }
    const std::string result_name = std::string(method) + "Result";
    if (const XmlElement* result = find_descendant_ignore_case(*parsed.root, result_name)) return *result;
    // A SOAP answer without its result element carries an empty (null)
    // result; XML that is no SOAP answer at all is not read as one.
    const bool soap_answer = util::ascii_iequal(parsed.root->name, "Envelope") ||
                             find_descendant_ignore_case(*parsed.root, std::string(method) + "Response");
    if (!soap_answer) return std::unexpected(qbwc_unreadable_answer(ctx, method));
    return XmlElement{};
}

std::string qbwc_unreadable_answer(const QbwcCallContext& ctx, std::string_view method) {
    return ctx.app_name + " answered " + std::string(method) + " in a form Quorvane can't read.";
}

std::optional<std::string> qbwc_result_text(const XmlElement& result) {
    if (result.children.empty()) return std::string(util::trim_unicode_space(result.text));
    const XmlElement& only = result.children.front();
    if (result.children.size() == 1 && only.children.empty() && qbwc_soap_blank(result.text))
        return std::string(util::trim_unicode_space(only.text));
    return std::nullopt;
}

std::expected<std::string, std::string> qbwc_client_version(const QbwcCallContext& ctx, std::string_view version) {
    return qbwc_soap_text_call(ctx, "clientVersion", {{"strVersion", std::string(version)}});
}

std::expected<std::vector<std::string>, std::string> qbwc_authenticate(const QbwcCallContext& ctx,
                                                                       std::string_view user,
                                                                       std::string_view password) {
    auto r = call_qbwc_method(ctx, "authenticate",
                              {{"strUserName", std::string(user)}, {"strPassword", std::string(password)}});
    if (!r) return std::unexpected(std::move(r.error()));
    std::vector<std::string> texts;
    for (const auto& c : r->children)
        if (util::ascii_iequal(c.name, "string")) texts.emplace_back(util::trim_unicode_space(c.text));
    if (!texts.empty() || (r->children.empty() && qbwc_soap_blank(r->text))) return texts;
    if (!r->children.empty())
        if (auto wrapped = qbwc_result_text(*r)) return std::vector<std::string>{std::move(*wrapped)};
    return std::unexpected(qbwc_unreadable_answer(ctx, "authenticate"));
}

std::expected<std::string, std::string> qbwc_send_request_xml(const QbwcCallContext& ctx, const QbwcSendRequest& req) {
    return qbwc_soap_text_call(ctx, "sendRequestXML",
                               {{"ticket", req.ticket},
                                {"strHCPResponse", req.hcp_response},
                                {"strCompanyFileName", req.company_file_name},
                                {"qbXMLCountry", req.country},
                                {"qbXMLMajorVers", req.major_version},
                                {"qbXMLMinorVers", req.minor_version}});
}

std::expected<std::int32_t, std::string> qbwc_receive_response_xml(const QbwcCallContext& ctx,
                                                                   std::string_view ticket,
                                                                   std::string_view response,
                                                                   std::string_view hresult,
                                                                   std::string_view message) {
    auto t = qbwc_soap_text_call(ctx, "receiveResponseXML",
                                 {{"ticket", std::string(ticket)},
                                  {"response", std::string(response)},
                                  {"hresult", std::string(hresult)},
                                  {"message", std::string(message)}});
    if (!t) return std::unexpected(std::move(t.error()));
    if (auto n = parse_qbwc_int32(*t)) return *n;
    return std::unexpected("The program answered \"" + *t + "\" where a percentage was expected.");
}

std::expected<std::string, std::string> qbwc_get_last_error(const QbwcCallContext& ctx, std::string_view ticket) {
    return qbwc_soap_text_call(ctx, "getLastError", {{"ticket", std::string(ticket)}});
}

std::expected<std::string, std::string> qbwc_close_connection(const QbwcCallContext& ctx, std::string_view ticket) {
    return qbwc_soap_text_call(ctx, "closeConnection", {{"ticket", std::string(ticket)}});
}

}  // namespace qv::imports
