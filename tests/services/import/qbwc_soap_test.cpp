/*
 * Runs the Web Connector calls against a scripted server and checks what is sent and how each
 * answer becomes a value or a message. A test lists its answers, starts the server with them, and
 * gets a call context that joins the server's address to an HTTP client's transport. It then makes
 * the calls and may ask the server which requests arrived. Answers are listed in the order of the
 * calls, so adding or moving a call means changing the list as well. Errors are plain strings here
 * and are mostly compared whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/import/qbwc_soap.hpp"
#include "services/import/web_connector_transport.hpp"
#include "support/qbwc_stand_in.hpp"

namespace qv::imports {
namespace {

using test::QbwcStandIn;

// Without a CA file the client has only its default trust, which is enough for plain http. The
// client ends with this function, so the returned context has to work with the transport alone.
QbwcCallContext soap_test_context(const QbwcStandIn& server, std::optional<std::string> ca = std::nullopt) {
    auto client = build_qbwc_http_client(std::move(ca));
    EXPECT_TRUE(client) << client.error();
    return QbwcCallContext{server.url(), client->transport()};
}

TEST(QbwcSoap, EnvelopeHeadersAndEscapingAreExact) {
    // The empty second text has to survive as an item of its own, because a caller tells the
    // authenticate texts apart by position. An empty clientVersion result is likewise a success.
    QbwcStandIn server({{"authenticate", 200, QbwcStandIn::strings_result({"T-1", ""})},
                        {"clientVersion", 200, QbwcStandIn::text_result("clientVersion", "")}});
    const auto ctx = soap_test_context(server);
    // The password has a less-than sign, an ampersand and both kinds of quote, so the body below
    // shows each of them escaped.
    auto texts = qbwc_authenticate(ctx, "books", "a<b&\"c\"'");
    ASSERT_TRUE(texts) << texts.error();
    EXPECT_EQ(*texts, (std::vector<std::string>{"T-1", ""}));
    auto version = qbwc_client_version(ctx, "2.3.0.215");
    ASSERT_TRUE(version) << version.error();
    EXPECT_EQ(*version, "");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The quotes are part of the header's value, as SOAP 1.1 writes its action.
    EXPECT_EQ(requests[0].action, "\"http://developer.intuit.com/authenticate\"");
    EXPECT_EQ(requests[0].agent, "Quorvane QuickBooks Web Connector client");
    EXPECT_EQ(requests[0].body,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><authenticate "
              "xmlns=\"http://developer.intuit.com/\"><strUserName>books</strUserName><strPassword>a&lt;b&amp;&quot;"
              "c&quot;&apos;</strPassword></authenticate></soap:Body></soap:Envelope>");
    EXPECT_EQ(requests[1].action, "\"http://developer.intuit.com/clientVersion\"");
    EXPECT_NE(requests[1].body.find("<clientVersion xmlns=\"http://developer.intuit.com/\"><strVersion>2.3.0.215"
                                    "</strVersion></clientVersion>"),
              std::string::npos);
}

TEST(QbwcSoap, AnswersFaultsAndStatuses) {
    struct Case {
        const char* name;
        QbwcStandIn::Answer answer;
        std::string expected;  // "ok:{text}" or the message; "{url}" is replaced
    };
    const std::string bad_ticket = QbwcStandIn::fault(std::string("Bad ticket"));
    // A fault is reported with its own reason under 500 and under 200 alike, so the body matters
    // before the status does. Without a fault, a status such as 404 or 302 is named together with
    // the address. Under 200 an envelope without a result element reads as empty text, but a body
    // that isn't complete XML is an error. Result elements are found whatever their prefix, and
    // their text is trimmed.
    const std::vector<Case> cases = {
        {"fault under 500", {"getLastError", 500, bad_ticket}, "The program refused getLastError: Bad ticket"},
        {"fault under 200 without faultstring", {"getLastError", 200, QbwcStandIn::fault(std::nullopt)},
         "The program refused getLastError: no reason given"},
        {"no result element", {"getLastError", 200, "<Envelope><Body/></Envelope>"}, "ok:"},
        {"note", {"getLastError", 200, QbwcStandIn::text_result("getLastError", "  Check the price list  ")},
         "ok:Check the price list"},
        {"prefixed result", {"getLastError", 200, "<s:E xmlns:s=\"x\"><s:getLastErrorResult>NoOp</s:getLastErrorResult></s:E>"},
         "ok:NoOp"},
        {"not found", {"getLastError", 404, "gone"}, "{url} answered 404 Not Found"},
        {"redirect not followed", {"getLastError", 302, "https://elsewhere.example/"}, "{url} answered 302 Found"},
        {"not XML", {"getLastError", 200, "<html><body>oops"},
         "The program's answer to getLastError couldn't be read: The XML ended before all its elements were closed."},
        {"empty body", {"getLastError", 200, ""},
         "The program's answer to getLastError couldn't be read: The XML is empty."},
    };
    for (const auto& c : cases) {
        QbwcStandIn server({c.answer});
        auto r = qbwc_get_last_error(soap_test_context(server), "T-1");
        std::string expected = c.expected;
        // The address is known only once the server runs, so it is filled in here; 5 is the length
        // of "{url}".
        if (auto at = expected.find("{url}"); at != std::string::npos) expected.replace(at, 5, server.url());
        // The "ok:" in front keeps a returned text apart from an error with the same wording, and
        // makes an empty success visible.
        EXPECT_EQ(r ? "ok:" + *r : r.error(), expected) << c.name;
    }
}

TEST(QbwcSoap, PercentagesAndAuthenticateForms) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Outer blanks are dropped and the rest must be a whole 32-bit number: "75.5" is refused, not
    // rounded, and 99999999999 is too large. -1 is returned as a value, so callers have to deal
    // with negative numbers themselves.
    const std::vector<Case> cases = {
        {" 100 ", "100"},
        {"50", "50"},
        {"-1", "-1"},
        {"75.5", "The program answered \"75.5\" where a percentage was expected."},
        {"", "The program answered \"\" where a percentage was expected."},
        {"99999999999", "The program answered \"99999999999\" where a percentage was expected."},
    };
    std::vector<QbwcStandIn::Answer> script;
    for (const auto& c : cases)
        script.push_back({"receiveResponseXML", 200, QbwcStandIn::text_result("receiveResponseXML", c.text)});
    // Children named "string" count whatever their prefix or case, and other children are skipped.
    // That leaves " T ", trimmed to "T", and "none".
    script.push_back({"authenticate", 200,
                      "<E><p:authenticateResult xmlns:p=\"u\"><p:string> T </p:string><other>x</other>"
                      "<STRING>none</STRING></p:authenticateResult></E>"});
    QbwcStandIn server(script);
    const auto ctx = soap_test_context(server);
    for (const auto& c : cases) {
        auto r = qbwc_receive_response_xml(ctx, "T", "<QBXML/>", "", "");
        EXPECT_EQ(r ? std::to_string(*r) : r.error(), c.expected) << c.text;
    }
    auto texts = qbwc_authenticate(ctx, "u", "p");
    ASSERT_TRUE(texts) << texts.error();
    EXPECT_EQ(*texts, (std::vector<std::string>{"T", "none"}));
    const auto sent = server.requests();
    ASSERT_FALSE(sent.empty());
    // The response XML travels as escaped text, not as nested elements. The empty hresult and
    // message are still sent as elements.
    EXPECT_NE(sent[0].body.find("<response>&lt;QBXML/&gt;</response><hresult></hresult><message></message>"),
              std::string::npos);
}

// SOAP libraries that wrap a string result in an element of its own: the
// one child's text is the result, for every call; other content is not read.
TEST(QbwcSoap, ResultsWrappedInOneElementAreReadAndOtherFormsRefused) {
    // The inner markup goes into the result element unescaped, so the reader meets real child
    // elements.
    const auto wrapped = [](const std::string& method, const std::string& inner) {
        return QbwcStandIn::Answer{method, 200, QbwcStandIn::result(method, inner)};
    };
    // In the first six answers the result has exactly one child holding only text, and the child's
    // name doesn't matter. The later results have two children, a child with elements inside, or
    // text beside the child. The HTML page is well-formed but no envelope, so it is refused,
    // whereas the bare Envelope in AnswersFaultsAndStatuses reads as empty text.
    QbwcStandIn server({wrapped("clientVersion", "<string>W:Old</string>"),
                        wrapped("authenticate", "<item> T-7 </item>"),
                        wrapped("sendRequestXML", "<string>&lt;QBXML/&gt;</string>"),
                        wrapped("receiveResponseXML", "<int>25</int>"),
                        wrapped("getLastError", "<string> NoOp </string>"),
                        wrapped("closeConnection", "<s:string xmlns:s=\"x\">OK</s:string>"),
                        // The second answer of each method: a form nobody can read.
                        wrapped("clientVersion", "<a>1</a><b>2</b>"),
                        wrapped("authenticate", "<ArrayOfString><string>T</string></ArrayOfString>"),
                        wrapped("sendRequestXML", "<QBXML><QBXMLMsgsRq/></QBXML>"),
                        wrapped("receiveResponseXML", "5<int>25</int>"),
                        {"getLastError", 200, "<html><body>Down for maintenance</body></html>"},
                        wrapped("closeConnection", "<string><b>OK</b></string>")});
    const auto ctx = soap_test_context(server);
    QbwcSendRequest send;
    send.ticket = "T";
    // Each run uses up one answer per method, so it can run twice: first on the readable answers,
    // then on the others.
    const auto each_call = [&]() {
        std::vector<std::string> out;
        // The calls return texts, a list or a number; show turns each value into a string so that
        // one list can hold all six outcomes.
        const auto put = [&](const auto& r, auto show) { out.push_back(r ? show(*r) : r.error()); };
        const auto same = [](const std::string& t) { return t; };
        put(qbwc_client_version(ctx, "2.3.0.215"), same);
        put(qbwc_authenticate(ctx, "u", "p"), [](const std::vector<std::string>& t) {
            // Brackets show where each text begins and ends, so one "T-7" can't be confused with
            // several pieces.
            std::string joined;
            for (const auto& x : t) joined += "[" + x + "]";
            return joined;
        });
        put(qbwc_send_request_xml(ctx, send), same);
        put(qbwc_receive_response_xml(ctx, "T", "<QBXML/>", "", ""), [](std::int32_t n) { return std::to_string(n); });
        put(qbwc_get_last_error(ctx, "T"), same);
        put(qbwc_close_connection(ctx, "T"), same);
        return out;
    };
    EXPECT_EQ(each_call(), (std::vector<std::string>{"W:Old", "[T-7]", "<QBXML/>", "25", "NoOp", "OK"}));
    std::vector<std::string> refused;
    // The methods must stand in the order each_call makes its calls, since the two lists are
    // compared item by item. This context has no app name, hence "The program".
    for (const char* m : {"clientVersion", "authenticate", "sendRequestXML", "receiveResponseXML", "getLastError",
                          "closeConnection"})
        refused.push_back(std::string("The program answered ") + m + " in a form Quorvane can't read.");
    EXPECT_EQ(each_call(), refused);

    // Named by the service when the session gives its name.
    QbwcStandIn named({wrapped("sendRequestXML", "<a/><b/>")});
    QbwcCallContext shop = soap_test_context(named);
    shop.app_name = "Shop";
    auto r = qbwc_send_request_xml(shop, send);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Shop answered sendRequestXML in a form Quorvane can't read.");
}

TEST(QbwcSoap, AnswersPastTheCapAreRefused) {
    // One byte over the limit is enough to be refused. The script gives only the size, so the test
    // needn't hold such a body itself.
    QbwcStandIn server({{"getLastError", 200, "@bytes:" + std::to_string(kQbwcMaxAnswerBytes + 1)}});
    auto r = qbwc_get_last_error(soap_test_context(server), "T");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Couldn't reach " + server.url() + ": the answer was larger than 64 MB.");
}

TEST(QbwcSoap, HttpsNeedsATrustedCertificate) {
    // One answer is scripted for two calls, because the second must fail before its request is
    // read.
    QbwcStandIn server({{"closeConnection", 200, QbwcStandIn::text_result("closeConnection", "OK")}}, true);
    auto trusted = qbwc_close_connection(soap_test_context(server, server.ca_file()), "T");
    ASSERT_TRUE(trusted) << trusted.error();
    EXPECT_EQ(*trusted, "OK");

    // The same server is called without its CA file.
    auto untrusted = qbwc_close_connection(soap_test_context(server), "T");
    ASSERT_FALSE(untrusted);
    // Only the start is compared, since the rest of the message is the reason for the failed
    // connection and its wording can vary.
    EXPECT_TRUE(untrusted.error().starts_with("Couldn't reach " + server.url() + ": ")) << untrusted.error();
    // The one request is the trusted call's, so the ticket of the second call never reached the
    // server.
    EXPECT_EQ(server.requests().size(), 1u);
}

}  // namespace
}  // namespace qv::imports
