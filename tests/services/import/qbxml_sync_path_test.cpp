// The whole path once: a remote service (the local SOAP stand-in) hands a
// sync a request set with a customer add, an invoice add and a query; the
// books answer it, and the same set on the next sync adds nothing more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/crypto/session_key.hpp"
#include "services/import/qbwc_soap.hpp"
#include "services/import/qbwc_sync.hpp"
#include "support/qbwc_stand_in.hpp"
#include "support/qbxml_books.hpp"

namespace qv::imports {
namespace {

using test::QbwcStandIn;

const std::string kWebOrders =
    "<?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\">"
    "<CustomerAddRq requestID=\"1\"><CustomerAdd><Name>Web Buyer</Name></CustomerAdd></CustomerAddRq>"
    "<InvoiceAddRq requestID=\"2\"><InvoiceAdd><CustomerRef><FullName>Web Buyer</FullName></CustomerRef>"
    "<RefNumber>WEB-100</RefNumber><TxnDate>2026-06-01</TxnDate><InvoiceLineAdd><Desc>Mug</Desc><Quantity>2</Quantity>"
    "<Rate>7.50</Rate></InvoiceLineAdd></InvoiceAdd></InvoiceAddRq>"
    "<InvoiceQueryRq requestID=\"3\"><RefNumber>WEB-100</RefNumber></InvoiceQueryRq></QBXMLMsgsRq></QBXML>";

class QbxmlSyncPath : public ::testing::Test, public test::QbxmlBooks {
protected:
    crypto::SessionKey key;

    // `wrapped`: the service's SOAP library wraps each string and number
    // result in an element of its own.
    std::vector<QbxmlRequestResult> sync_once(std::string* response_sent, bool wrapped = false) {
        QbwcStandIn server(
            {{"authenticate", 200, QbwcStandIn::strings_result({"T-1"})},
             {"sendRequestXML", 200,
              wrapped ? QbwcStandIn::result("sendRequestXML", "<string>" + xml_escape(kWebOrders) + "</string>")
                      : QbwcStandIn::text_result("sendRequestXML", kWebOrders)},
             {"receiveResponseXML", 200,
              wrapped ? QbwcStandIn::result("receiveResponseXML", "<int>100</int>")
                      : QbwcStandIn::text_result("receiveResponseXML", "100")}});
        auto g = db::lock_connection(db());
        (void)g->execute("DELETE FROM qbwc_connections");
        (void)g->execute(
            "INSERT INTO qbwc_connections (id, app_name, app_url, username, password) VALUES (7, 'Shop', ?1, 'books', "
            "'pw')",
            server.url());
        auto client = build_qbwc_http_client();
        EXPECT_TRUE(client);
        auto r = run_qbwc_session(db(), key, client->transport(), 7);
        EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
        for (const auto& q : server.requests())
            if (q.method() == "receiveResponseXML") *response_sent = q.body;
        return r ? r->outcomes : std::vector<QbxmlRequestResult>{};
    }
};

TEST_F(QbxmlSyncPath, ASyncAddsOnceAndAnswersTheService) {
    std::string sent;
    auto outcomes = sync_once(&sent);
    ASSERT_EQ(outcomes.size(), 2u);  // the successful query is not listed
    EXPECT_EQ(outcomes[0].label, "Customer Web Buyer");
    EXPECT_EQ(outcomes[1].label, "Invoice WEB-100");
    EXPECT_EQ(count("invoices"), 1);
    EXPECT_NE(sent.find("&lt;InvoiceAddRs requestID=&quot;2&quot; statusCode=&quot;0&quot;"), std::string::npos);
    EXPECT_NE(sent.find("&lt;InvoiceQueryRs requestID=&quot;3&quot; statusCode=&quot;0&quot;"), std::string::npos);
    EXPECT_NE(sent.find("&lt;TotalAmount&gt;15.00&lt;/TotalAmount&gt;"), std::string::npos);

    // The next sync sends the same set: the customer exists (3100) and the
    // invoice answers as already added; nothing new is stored.
    outcomes = sync_once(&sent);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].status_code, 3100);
    EXPECT_EQ(outcomes[1].message, "Already added on an earlier sync.");
    EXPECT_EQ(outcomes[1].label, "Invoice WEB-100 (already added)");
    EXPECT_EQ(count("invoices"), 1);
    EXPECT_EQ(count("customers"), 2);
}

TEST_F(QbxmlSyncPath, AServiceThatWrapsItsResultsBringsInTheSame) {
    std::string sent;
    auto outcomes = sync_once(&sent, true);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].label, "Invoice WEB-100");
    EXPECT_EQ(count("invoices"), 1);
    EXPECT_NE(sent.find("&lt;InvoiceAddRs requestID=&quot;2&quot; statusCode=&quot;0&quot;"), std::string::npos);
    outcomes = sync_once(&sent, true);
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[1].label, "Invoice WEB-100 (already added)");
    EXPECT_EQ(count("invoices"), 1);
}

}  // namespace
}  // namespace qv::imports
