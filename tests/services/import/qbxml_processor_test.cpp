/*
 * Passes whole QBXML request sets to process_qbxml_request and checks the answer text, in several
 * tests character for character, so attribute order and escaping are fixed too. Two builders wrap
 * request and answer bodies in their envelopes. The context gathers recorded results across calls,
 * so counts add up within a test unless it makes a fresh context. The version scan is tested by
 * itself, on text that need not be well-formed XML.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/import/qbxml_processor.hpp"
#include "services/import/qbxml_request_scan.hpp"
#include "support/company_db.hpp"

namespace qv::imports {
namespace {

// Carries no XML declaration, so the qbxml instruction holds the first version in the text and the
// answers come back as 13.0.
std::string qbxml_set(const std::string& requests, const std::string& on_error = "continueOnError") {
    return "<?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"" + on_error + "\">" + requests +
           "</QBXMLMsgsRq></QBXML>";
}

std::string qbxml_answer(const std::string& body, const std::string& version = "13.0") {
    return "<?xml version=\"1.0\" ?><?qbxml version=\"" + version + "\"?><QBXML><QBXMLMsgsRs>" + body +
           "</QBXMLMsgsRs></QBXML>";
}

// Begins at statusCode without a leading space, so each use must put one after the element name or
// the requestID.
const std::string kNothingFound =
    "statusCode=\"1\" statusSeverity=\"Info\" statusMessage=\"A query request did not find a matching object in "
    "Quorvane.\"";

TEST(QbxmlFrame, VersionScan) {
    struct Case {
        const char* text;
        const char* version;
    };
    // The first version attribute wins, so an XML declaration in front yields 1.0. A value that
    // isn't numeric, or no attribute at all, falls back to 13.0, while an empty value stays empty
    // and a missing closing quote still gives the text up to the end.
    const std::vector<Case> cases = {
        {"<?xml version=\"1.0\"?><?qbxml version=\"13.0\"?><QBXML/>", "1.0"},
        {"<?qbxml version=\"13.0\"?><QBXML/>", "13.0"},
        {"<?qbxml version=\"12.0\"?><QBXML/>", "12.0"},
        {"<?qbxml version=\"13a\"?><QBXML/>", "13.0"},
        {"<?qbxml version=\"\"?><QBXML/>", ""},
        {"<QBXML/>", "13.0"},
        {"version=\"2.5", "2.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(qbxml_request_version(c.text), c.version) << c.text;
}

class QbxmlFrameTest : public ::testing::Test {
protected:
    // Must stay declared before ctx: members are initialized in declaration order, and ctx takes
    // its database from company.
    test::CompanyDb company;
    QbxmlContext ctx{company.db(), 7, {}, {}};
};

TEST_F(QbxmlFrameTest, NamesDispatchExactlyAndUnhandledOnesAnswer3250) {
    const std::string answer = process_qbxml_request(
        ctx, qbxml_set("<CustomerQueryRq requestID=\"a\"/><customerqueryrq/><CheckAddRq requestID='x\"y'/>"
                       "<TermsQuery/><VendorTypeQueryRq><MaxReturned>1</MaxReturned></VendorTypeQueryRq>"));
    // Only an exact Rq ending is removed before Rs is added, so customerqueryrq becomes
    // customerqueryrqRs and isn't matched to the customer query, while TermsQuery is handled
    // without the ending. The double quote inside the single-quoted requestID has to come back as
    // &quot;, since answers use double quotes. An empty query is status 1, information and not an
    // error.
    EXPECT_EQ(answer,
              qbxml_answer("<CustomerQueryRs requestID=\"a\" " + kNothingFound + "></CustomerQueryRs>"
                           "<customerqueryrqRs statusCode=\"3250\" statusSeverity=\"Error\" statusMessage=\"Quorvane&apos;s "
                           "QuickBooks connection doesn&apos;t handle customerqueryrq requests.\"></customerqueryrqRs>"
                           "<CheckAddRs requestID=\"x&quot;y\" statusCode=\"3250\" statusSeverity=\"Error\" "
                           "statusMessage=\"Quorvane&apos;s QuickBooks connection doesn&apos;t handle CheckAdd "
                           "requests.\"></CheckAddRs>"
                           "<TermsQueryRs " + kNothingFound + "></TermsQueryRs>"
                           "<VendorTypeQueryRs " + kNothingFound + "></VendorTypeQueryRs>"));
    // Queries below 3000 are not recorded; 3250s are, with the name as received.
    ASSERT_EQ(ctx.results.size(), 2u);
    EXPECT_EQ(ctx.results[0].request, "customerqueryrq");
    EXPECT_EQ(ctx.results[1].request, "CheckAddRq");
    EXPECT_EQ(ctx.results[1].status_code, 3250);
    // The recorded message keeps its plain apostrophes; escaping is applied only to the answer
    // text.
    EXPECT_EQ(ctx.results[1].message, "Quorvane's QuickBooks connection doesn't handle CheckAdd requests.");
    EXPECT_FALSE(ctx.results[1].id || ctx.results[1].label || ctx.results[1].kind);
}

TEST_F(QbxmlFrameTest, EchoedListAddsStoreNothing) {
    const std::string answer = process_qbxml_request(
        ctx, qbxml_set("<ClassAddRq requestID=\"1\"><ClassAdd><Name>North Region</Name></ClassAdd></ClassAddRq>"
                       "<SalesRepAddRq><SalesRepAdd><Initial>JD</Initial></SalesRepAdd></SalesRepAddRq>"
                       "<CustomerMsgAddRq><CustomerMsgAdd/></CustomerMsgAddRq>"));
    // The ListID is made from the name, with the space in "North Region" turned into an
    // underscore. A sales rep's Initial serves as its name, and an add without any name still
    // succeeds, giving a bare QV-X- and no Name element.
    EXPECT_EQ(answer,
              qbxml_answer("<ClassAddRs requestID=\"1\" statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status "
                           "OK\"><ClassRet><ListID>QV-X-North_Region</ListID><Name>North Region</Name>"
                           "<IsActive>true</IsActive></ClassRet></ClassAddRs>"
                           "<SalesRepAddRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
                           "<SalesRepRet><ListID>QV-X-JD</ListID><Name>JD</Name><IsActive>true</IsActive></SalesRepRet>"
                           "</SalesRepAddRs>"
                           "<CustomerMsgAddRs statusCode=\"0\" statusSeverity=\"Info\" statusMessage=\"Status OK\">"
                           "<CustomerMsgRet><ListID>QV-X-</ListID><IsActive>true</IsActive></CustomerMsgRet>"
                           "</CustomerMsgAddRs>"));
    // Unlike the queries above, adds are recorded even when they succeed.
    ASSERT_EQ(ctx.results.size(), 3u);
    EXPECT_EQ(ctx.results[0].status_code, 0);
    EXPECT_EQ(ctx.results[0].request, "ClassAddRq");
}

TEST_F(QbxmlFrameTest, StopOnErrorInAnyCaseEndsTheSet) {
    const std::string requests = "<ClassAddRq><ClassAdd><Name>A</Name></ClassAdd></ClassAddRq><CheckAddRq/>"
                                 "<ClassAddRq><ClassAdd><Name>B</Name></ClassAdd></ClassAddRq>";
    // The failing request is still answered and recorded, giving two results; only what follows it
    // is skipped, so QV-X-B never appears.
    const std::string stopped = process_qbxml_request(ctx, qbxml_set(requests, "STOPONERROR"));
    EXPECT_NE(stopped.find("CheckAddRs"), std::string::npos);
    EXPECT_EQ(stopped.find("QV-X-B"), std::string::npos);
    EXPECT_EQ(ctx.results.size(), 2u);

    // A fresh context keeps the two results of the stopped run out of this count.
    QbxmlContext go_on{company.db(), 7, {}, {}};
    EXPECT_NE(process_qbxml_request(go_on, qbxml_set(requests)).find("QV-X-B"), std::string::npos);
    EXPECT_EQ(go_on.results.size(), 3u);
}

TEST_F(QbxmlFrameTest, SetsThatAreNotXmlOrHaveNoRequestList) {
    // Text that can't be parsed gets an empty answer, and the reason survives only as a recorded
    // result under the name QBXML.
    EXPECT_EQ(process_qbxml_request(ctx, "<QBXML><QBXMLMsgsRq>"), "");
    ASSERT_EQ(ctx.results.size(), 1u);
    EXPECT_EQ(ctx.results[0].request, "QBXML");
    EXPECT_EQ(ctx.results[0].status_code, 3000);
    EXPECT_EQ(ctx.results[0].message, "The XML ended before all its elements were closed.");

    // Well-formed XML without a request list also gives an empty answer but records nothing, so
    // the count below stays at 1.
    EXPECT_EQ(process_qbxml_request(ctx, "<QBXML><Other/></QBXML>"), "");
    // The list element is found in any letter case, unlike request names, and an empty list still
    // gets a full envelope.
    EXPECT_EQ(process_qbxml_request(ctx, "<QBXML><qbxmlmsgsrq/></QBXML>"), qbxml_answer("", "13.0"));
    EXPECT_EQ(ctx.results.size(), 1u);
}

}  // namespace
}  // namespace qv::imports
