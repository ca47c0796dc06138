#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "repositories/rows/row_read.hpp"
#include "services/crypto/encryption_control.hpp"
#include "services/crypto/session_key.hpp"
#include "services/import/qbwc_connections.hpp"
#include "services/import/qbwc_soap.hpp"
#include "services/import/qbwc_sync.hpp"
#include "support/company_db.hpp"
#include "support/qbwc_stand_in.hpp"

namespace qv::imports {
namespace {

using test::QbwcStandIn;
using Answers = std::vector<QbwcStandIn::Answer>;

// Suits answers whose result is plain text, a request set included. Cases that need real child
// elements inside the result build the Answer with QbwcStandIn::result instead.
QbwcStandIn::Answer sync_text(const std::string& method, const std::string& text) {
    return {method, 200, QbwcStandIn::text_result(method, text)};
}
// The first string is the session's ticket, the second the answer word. The cases below use
// "none", "nvu" and "busy" to end the session at sign-in; an empty or absent second string lets it
// go on to sendRequestXML.
QbwcStandIn::Answer sync_auth(const std::vector<std::string>& texts) {
    return {"authenticate", 200, QbwcStandIn::strings_result(texts)};
}
// Two class adds that succeed and a CheckAddRq that is refused, which is where "2 done, 1 refused"
// comes from.
const std::string kSyncClassAdds =
    "<?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\">"
    "<ClassAddRq><ClassAdd><Name>A</Name></ClassAdd></ClassAddRq>"
    "<ClassAddRq><ClassAdd><Name>B</Name></ClassAdd></ClassAddRq><CheckAddRq/></QBXMLMsgsRq></QBXML>";
// One add and one query. The query leaves no outcome, so a set like this counts as "1 brought in"
// however often it is sent.
const std::string kSyncAddAndQuery =
    "<QBXML><QBXMLMsgsRq><ClassAddRq><ClassAdd><Name>A</Name></ClassAdd></ClassAddRq><TermsQueryRq/>"
    "</QBXMLMsgsRq></QBXML>";

class QbwcSyncTest : public ::testing::Test {
protected:
    test::CompanyDb company;
    // Starts without an encryption password; a test that needs one passes this key to
    // enable_encryption first.
    crypto::SessionKey key;

    // Writes the row with plain SQL instead of store_qwc_connection, so a test can save an empty
    // password, an ENC: text or a plain http address exactly as given. The row id is read under
    // the same lock as the insert, so no other insert can come between, and the lock is gone
    // before the caller starts a session.
    std::int64_t add_connection(const std::string& url, const std::string& password = "pw") {
        auto g = db::lock_connection(company.db());
        auto r = g->execute(
            "INSERT INTO qbwc_connections (app_name, app_url, username, password) VALUES ('Shop', ?1, 'books', ?2)",
            url, password);
        EXPECT_TRUE(r);
        return g->last_insert_rowid();
    }
    std::pair<std::string, std::string> recorded(std::int64_t id) {
        auto g = db::lock_connection(company.db());
        auto r = g->query_row(
            "SELECT COALESCE(last_status, '<none>'), COALESCE(last_message, '<none>') FROM qbwc_connections "
            "WHERE id = ?1",
            [](db::Stmt& st) -> DbResult<std::pair<std::string, std::string>> {
                return std::pair{db::read_text(st, 0).value_or("?"), db::read_text(st, 1).value_or("?")};
            },
            id);
        return r ? *r : std::pair<std::string, std::string>{};
    }
    Result<QbwcSyncResult> sync(std::int64_t id) {
        auto client = build_qbwc_http_client();
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and so only
        // compiles in functions that return void.
        EXPECT_TRUE(client);
        return run_qbwc_session(company.db(), key, client->transport(), id);
    }
};

// Each case fixes the full list of calls in order, so a call too many fails as surely as one
// missing. A method left out of the script is still called and listed: most cases script no
// clientVersion and go on, while an unscripted getLastError leaves the general "Shop reported an
// error."
TEST_F(QbwcSyncTest, SignInAnswersAndOutcomes) {
    struct Case {
        const char* name;
        Answers script;
        std::string status;
        std::string message;
        std::vector<std::string> methods;
    };
    // An "E:" version answer ends the session with the text after it; "W:" and "O:" go on. Answer
    // words are matched by exact case: "none" closes at once, "None" goes on to sendRequestXML. An
    // empty request set leads to getLastError, whose text becomes the note unless it is "noop" in
    // any of the cases shown. After receiveResponseXML, 100 ends the session, -1 asks getLastError
    // for the reason, and "75.5" is an error because a whole number is expected. A refused, busy
    // or failed sign-in has no closeConnection; once requests were asked for, the connection is
    // closed.
    const std::vector<Case> cases = {
        {"client version refused", {sync_text("clientVersion", "E:Please upgrade")}, "error",
         "Shop won't work with this connection: Please upgrade", {"clientVersion"}},
        {"warning goes on, none", {sync_text("clientVersion", "W:Old"), sync_auth({"T", "none"}),
                                   sync_text("closeConnection", "bye")},
         "nothing", "Nothing to bring in.", {"clientVersion", "authenticate", "closeConnection"}},
        {"nvu", {sync_text("clientVersion", "O:2.0"), sync_auth({"T", "nvu"})}, "error",
         "Shop refused the user name or password.", {"clientVersion", "authenticate"}},
        {"busy", {sync_auth({"T", "busy"})}, "error", "Shop is busy; it will be tried again later.",
         {"clientVersion", "authenticate"}},
        {"None is no answer word, NoOp no note",
         {sync_auth({"T", "None"}), sync_text("sendRequestXML", ""), sync_text("getLastError", "noop")}, "nothing",
         "Nothing to bring in.", {"clientVersion", "authenticate", "sendRequestXML", "getLastError", "closeConnection"}},
        {"note", {sync_auth({"T"}), sync_text("sendRequestXML", ""), sync_text("getLastError", "No orders today")},
         "nothing", "No orders today", {"clientVersion", "authenticate", "sendRequestXML", "getLastError", "closeConnection"}},
        {"sign-in fails", {{"authenticate", 500, QbwcStandIn::fault(std::string("Bad login"))}}, "error",
         "The program refused authenticate: Bad login", {"clientVersion", "authenticate"}},
        {"refused requests",
         {sync_auth({"T", ""}), sync_text("sendRequestXML", kSyncClassAdds), sync_text("receiveResponseXML", "100"),
          sync_text("closeConnection", "")},
         "error", "2 done, 1 refused \u2014 see the list for why.",
         {"clientVersion", "authenticate", "sendRequestXML", "receiveResponseXML", "closeConnection"}},
        {"brought in",
         {sync_auth({"T", ""}), sync_text("sendRequestXML", kSyncAddAndQuery), sync_text("receiveResponseXML", "100")},
         "ok", "1 brought in.",
         {"clientVersion", "authenticate", "sendRequestXML", "receiveResponseXML", "closeConnection"}},
        {"negative percentage, getLastError fails",
         {sync_auth({"T", ""}), sync_text("sendRequestXML", kSyncAddAndQuery), sync_text("receiveResponseXML", "-1")},
         "error", "Shop reported an error.",
         {"clientVersion", "authenticate", "sendRequestXML", "receiveResponseXML", "getLastError", "closeConnection"}},
        {"negative percentage with a reason",
         {sync_auth({"T", ""}), sync_text("sendRequestXML", kSyncAddAndQuery), sync_text("receiveResponseXML", "-1"),
          sync_text("getLastError", "Mapping failed")},
         "error", "Mapping failed",
         {"clientVersion", "authenticate", "sendRequestXML", "receiveResponseXML", "getLastError", "closeConnection"}},
        {"results wrapped in an element",
         {sync_auth({"T", ""}),
          {"sendRequestXML", 200,
           QbwcStandIn::result("sendRequestXML", "<string>" + xml_escape(kSyncAddAndQuery) + "</string>")},
          {"receiveResponseXML", 200, QbwcStandIn::result("receiveResponseXML", "<int>100</int>")}},
         "ok", "1 brought in.",
         {"clientVersion", "authenticate", "sendRequestXML", "receiveResponseXML", "closeConnection"}},
        {"a request set that can't be read",
         {sync_auth({"T", ""}), {"sendRequestXML", 200, QbwcStandIn::result("sendRequestXML", kSyncAddAndQuery)}},
         "error", "Shop answered sendRequestXML in a form Quorvane can't read.",
         {"clientVersion", "authenticate", "sendRequestXML", "closeConnection"}},
        {"percentage not a number",
         {sync_auth({"T", ""}), sync_text("sendRequestXML", kSyncAddAndQuery), sync_text("receiveResponseXML", "75.5")},
         "error", "The program answered \"75.5\" where a percentage was expected.",
         {"clientVersion", "authenticate", "sendRequestXML", "receiveResponseXML", "closeConnection"}},
    };
    for (const auto& c : cases) {
        // A new server and a new row for each case, so the calls and the recorded outcome can only
        // come from this case.
        QbwcStandIn server(c.script);
        const std::int64_t id = add_connection(server.url());
        auto r = sync(id);
        // A refused sign-in or a failed call still returns a value with status "error". Only a
        // session that can't be reported at all, such as one for an unknown connection id, returns
        // an error here.
        ASSERT_TRUE(r) << c.name << ": " << format_app_error(r.error());
        EXPECT_EQ(r->status, c.status) << c.name;
        EXPECT_EQ(r->message, c.message) << c.name;
        // The saved row must say the same as the returned result, word for word.
        EXPECT_EQ(recorded(id), (std::pair{c.status, c.message})) << c.name;
        EXPECT_EQ(server.methods(), c.methods) << c.name;
    }
}

// Follows one session through three rounds, the middle one with a set that is not XML. The
// unreadable set must be reported back and counted as refused without ending the session.
TEST_F(QbwcSyncTest, RoundsCarryTheHostAnswerOnceAndTheCompanyFile) {
    const std::string second_set = "<QBXML><QBXMLMsgsRq><ClassAddRq><ClassAdd><Name>B</Name></ClassAdd></ClassAddRq>"
                                   "</QBXMLMsgsRq></QBXML>";
    // Answers to the same method are used in order. Round one sends the add and is told 50, round
    // two gets "not < xml" and 60, round three gets class B and 100. Any percentage under 100
    // means ask again, so there are three sends and three receives.
    QbwcStandIn server({sync_auth({"T-9"}), sync_text("sendRequestXML", kSyncAddAndQuery),
                        sync_text("sendRequestXML", "not < xml"), sync_text("sendRequestXML", second_set),
                        sync_text("receiveResponseXML", "50"), sync_text("receiveResponseXML", "60"),
                        sync_text("receiveResponseXML", "100")});
    // With the settings gone there is no company name to build the file name from, so the first
    // send is expected to carry just ".QBW".
    company.exec("DELETE FROM company_settings");
    const std::int64_t id = add_connection(server.url());
    auto r = sync(id);
    ASSERT_TRUE(r) << format_app_error(r.error());
    // ClassAdd A (0), the unreadable set (3000), ClassAdd B (0).
    ASSERT_EQ(r->outcomes.size(), 3u);
    // No single request could be read out of the second set, so its one outcome stands for the set
    // and carries the root element's name.
    EXPECT_EQ(r->outcomes[1].request, "QBXML");
    EXPECT_EQ(r->message, "2 done, 1 refused \u2014 see the list for why.");

    // The server's list also holds the sign-in and closing calls; splitting by method makes index
    // i mean round i.
    std::vector<std::string> sends, receives;
    for (const auto& q : server.requests()) {
        if (q.method() == "sendRequestXML") sends.push_back(q.body);
        if (q.method() == "receiveResponseXML") receives.push_back(q.body);
    }
    // Must stop the test on a wrong count, since the lines below index into the vector.
    ASSERT_EQ(sends.size(), 3u);
    // The host answer is an XML document sent as text, hence the escaped brackets and quotes. The
    // match ends at requestID= so the id itself is left open.
    EXPECT_NE(sends[0].find("<ticket>T-9</ticket><strHCPResponse>&lt;?xml version=&quot;1.0&quot; ?&gt;&lt;?qbxml "
                            "version=&quot;13.0&quot;?&gt;&lt;QBXML&gt;&lt;QBXMLMsgsRs&gt;&lt;HostQueryRs requestID="),
              std::string::npos);
    EXPECT_NE(sends[0].find("<strCompanyFileName>.QBW</strCompanyFileName><qbXMLCountry>US</qbXMLCountry>"
                            "<qbXMLMajorVers>13</qbXMLMajorVers><qbXMLMinorVers>0</qbXMLMinorVers>"),
              std::string::npos);
    // The host answer belongs to the first call only. Later calls still send the element, but
    // empty.
    for (std::size_t i = 1; i < sends.size(); ++i)
        EXPECT_NE(sends[i].find("<strHCPResponse></strHCPResponse>"), std::string::npos) << i;
    ASSERT_EQ(receives.size(), 3u);
    // This is the reply to the unreadable set: an empty response, with the failure told through
    // hresult and message.
    EXPECT_NE(receives[1].find("<response></response><hresult>0x80040400</hresult><message>QuickBooks found an error "
                               "when parsing the provided XML text stream.</message>"),
              std::string::npos);
}

// Each record the other program's requests add is in the trail once, with
// its values, under the sync's name.
TEST_F(QbwcSyncTest, AddedRecordsAreInTheTrailUnderTheSyncsName) {
    // One record in each of two tables, vendor first, so ordering the trail by id must give the
    // order of the requests.
    const std::string adds = "<QBXML><QBXMLMsgsRq><VendorAddRq><VendorAdd><Name>Paper Mill</Name></VendorAdd>"
                             "</VendorAddRq><CustomerAddRq><CustomerAdd><Name>Web Shopper</Name></CustomerAdd></CustomerAddRq>"
                             "</QBXMLMsgsRq></QBXML>";
    QbwcStandIn server({sync_auth({"T-1"}), sync_text("sendRequestXML", adds), sync_text("receiveResponseXML", "100")});
    const std::int64_t id = add_connection(server.url());
    auto r = sync(id);
    ASSERT_TRUE(r) << format_app_error(r.error());
    EXPECT_EQ(r->status, "ok") << r->message;
    for (const auto& o : r->outcomes) EXPECT_EQ(o.status_code, 0) << o.request << ": " << o.message;
    auto g = db::lock_connection(company.db());
    // The three kinds of name keys are tried in turn, and "?" stands in when none is there.
    // Joining a null with || gives null in SQL, so without that fallback a row with no name would
    // lose its table and user as well and be harder to tell apart.
    auto rows = g->query_all(
        "SELECT table_name || ' ' || action || ' ' || user_id || ' ' || "
        "COALESCE(json_extract(new_values, '$.name'), json_extract(new_values, '$.company_name'), "
        "json_extract(new_values, '$.display_name'), '?') FROM audit_log WHERE table_name IN ('vendors', 'customers') "
        "ORDER BY id",
        [](db::Stmt& st) { return db::read_text(st, 0).value_or(""); });
    ASSERT_TRUE(rows);
    // Comparing the whole list catches a second trail row for the same record as well as a missing
    // one.
    EXPECT_EQ(*rows, (std::vector<std::string>{"vendors INSERT Web Connector sync Paper Mill",
                                               "customers INSERT Web Connector sync Web Shopper"}));
}

// Each refusal here is decided from the saved row and the key alone. It still counts as a finished
// session, so it returns a value and is recorded on the connection.
TEST_F(QbwcSyncTest, ChecksBeforeAnythingIsSent) {
    QbwcStandIn server({sync_auth({"T"})});
    struct Case {
        std::string url;
        std::string password;
        std::string message;
    };
    const std::vector<Case> cases = {
        {server.url(), "", "No password is saved for this connection."},
        {server.url(), "ENC:" + std::string(56, 'A'),
         "This connection's password is sealed and the encryption password isn't entered. Unlock it under Settings "
         "\u2192 Encryption, then sync again."},
        {"http://shop.example/qbwc",
         "pw", "http://shop.example/qbwc isn't secure (http://). The Web Connector only connects over https:// except "
               "on this computer, and so does Quorvane."},
    };
    for (const auto& c : cases) {
        const std::int64_t id = add_connection(c.url, c.password);
        auto r = sync(id);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, "error");
        EXPECT_EQ(r->message, c.message);
        EXPECT_EQ(recorded(id), (std::pair<std::string, std::string>{"error", c.message}));
    }
    // Not even clientVersion may go out before the password has been checked.
    EXPECT_TRUE(server.requests().empty());
    // There is no row with this id to record an outcome on, so the caller gets an error instead of
    // a result with status "error".
    auto missing = sync(999);
    ASSERT_FALSE(missing);
    EXPECT_EQ(format_app_error(missing.error()), "Not found: Web Connector connection 999 not found");
}

TEST_F(QbwcSyncTest, SealedPasswordsOpenOnlyWithTheEncryptionPassword) {
    QbwcStandIn server({sync_auth({"T", "none"})});
    // Has to come before the connection is stored, so that the password is sealed on saving. It
    // also leaves the encryption password in key, which the first session needs to open it.
    ASSERT_TRUE(crypto::enable_encryption(company.db(), key, "books key"));
    const std::string qwc = "<QBWCXML><AppName>Shop</AppName><AppURL>" + server.url() +
                            "</AppURL><UserName>books</UserName></QBWCXML>";
    auto added = store_qwc_connection(company.db(), key, qwc, "s3cret");
    ASSERT_TRUE(added) << format_app_error(added.error());
    {
        // The inner block gives the lock back before the session starts.
        auto g = db::lock_connection(company.db());
        auto stored = g->query_row("SELECT password FROM qbwc_connections WHERE id = ?1",
                                   [](db::Stmt& st) { return db::read_text(st, 0); }, *added->id);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->starts_with("ENC:")) << *stored;
    }
    // The temporary client lives until the end of this full statement, so it outlasts the session
    // that uses its transport.
    auto opened = run_qbwc_session(company.db(), key, build_qbwc_http_client()->transport(), *added->id);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, "nothing");
    // Sign-in with "none" makes three calls: clientVersion, authenticate, closeConnection. Index 1
    // below is therefore the authenticate body, where the opened password must appear.
    ASSERT_EQ(server.requests().size(), 3u);
    EXPECT_NE(server.requests()[1].body.find("<strPassword>s3cret</strPassword>"), std::string::npos);

    crypto::SessionKey locked;  // the encryption password not entered in this run
    auto refused = run_qbwc_session(company.db(), locked, build_qbwc_http_client()->transport(), *added->id);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message,
              "This connection's password is sealed and the encryption password isn't entered. Unlock it under "
              "Settings \u2192 Encryption, then sync again.");
    // Still three, so the session with the locked key sent nothing.
    EXPECT_EQ(server.requests().size(), 3u);
}

// An in-process web service for the cases where a script of answers is not
// enough: every sendRequestXML gets a set, every receiveResponseXML 50.
std::expected<std::string, std::string> sync_endless_service(std::string_view action, int& sends) {
    auto result = [](std::string_view method, std::string_view inner) {
        return QbwcStandIn::result(std::string(method), std::string(inner));
    };
    // The action is matched by its ending, as the method name comes last in it.
    if (action.ends_with("authenticate")) return result("authenticate", "<string>T</string>");
    if (action.ends_with("sendRequestXML")) {
        ++sends;
        // The set has to be escaped to arrive as text. Put in as raw elements it is the "can't be
        // read" case of the first test.
        return result("sendRequestXML", xml_escape(kSyncAddAndQuery));
    }
    // Below 100 every time, so the service itself never ends the session.
    if (action.ends_with("receiveResponseXML")) return result("receiveResponseXML", "50");
    // Takes what follows the last slash. If there is none, rfind gives npos, npos + 1 wraps to 0,
    // and the whole action is used.
    return result(action.substr(action.rfind('/') + 1), "");
}

// Also: the company connection's lock is never held while the web service
// is waited for.
TEST_F(QbwcSyncTest, StopsAfterTheLastAllowedRequestCall) {
    // Nothing connects to this address, since the transport below answers in-process. It only has
    // to pass the check that allows plain http on this computer.
    const std::int64_t id = add_connection("http://127.0.0.1/none");
    int sends = 0, posts_under_lock = 0;
    // Violations are counted here and asserted once after the run, which keeps thousands of calls
    // from each printing a failure.
    QbwcTransport t{[&](std::string_view, std::string_view action, std::string_view) {
        if (company.db().connection_lock().held_by_this_thread()) ++posts_under_lock;
        return sync_endless_service(action, sends);
    }};
    auto r = run_qbwc_session(company.db(), key, t, id);
    ASSERT_TRUE(r) << format_app_error(r.error());
    EXPECT_EQ(posts_under_lock, 0);
    EXPECT_EQ(sends, kQbwcMaxSendRequests);
    // Reaching the cap is a normal end: what was brought in counts and the status stays "ok".
    EXPECT_EQ(r->status, "ok");
    EXPECT_EQ(r->outcomes.size(), static_cast<std::size_t>(kQbwcMaxSendRequests));
    // The number is written out, so a change to kQbwcMaxSendRequests needs a change here too.
    EXPECT_EQ(r->message, "2000 brought in.");
}

// Holds one session inside its first call while a second is tried on the same connection. Then
// checks that the claim on the connection is given up after a failed call and after an exception
// alike.
TEST_F(QbwcSyncTest, OneSessionPerConnectionAndTheClaimAlwaysGoes) {
    const std::int64_t id = add_connection("http://127.0.0.1/none");
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, release = false;
    // entered tells the test that the session is under way; release lets it finish. release is
    // never set back, so a later session on this transport gets its answer without waiting.
    QbwcTransport blocking{[&](std::string_view, std::string_view action, std::string_view)
                               -> std::expected<std::string, std::string> {
        std::unique_lock lock(m);
        entered = true;
        cv.notify_all();
        // The predicate covers spurious wake-ups and a release set before the wait began.
        cv.wait(lock, [&] { return release; });
        (void)action;
        return std::unexpected(std::string("stopped"));
    }};
    // launch::async is needed: a deferred task would not start until get(), and the wait for
    // entered below would never end.
    auto first = std::async(std::launch::async, [&] { return run_qbwc_session(company.db(), key, blocking, id); });
    {
        std::unique_lock lock(m);
        // Once the first session is inside its transport it already holds the claim, so the second
        // call below can't win by starting early.
        cv.wait(lock, [&] { return entered; });
    }
    QbwcTransport unused{[](std::string_view, std::string_view, std::string_view)
                             -> std::expected<std::string, std::string> {
        ADD_FAILURE() << "a busy session sent something";
        return std::unexpected(std::string("no"));
    }};
    auto second = run_qbwc_session(company.db(), key, unused, id);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, "busy");
    EXPECT_EQ(second->message, "This connection is already syncing.");
    EXPECT_TRUE(second->outcomes.empty());
    // The busy attempt must leave the row alone; the first session has yet to finish and write its
    // own outcome.
    EXPECT_EQ(recorded(id).first, "<none>");
    {
        // Changed under the mutex so the waiting thread can't miss it between testing the
        // predicate and going to sleep.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // Waits for the first session to end, so the running check below can't see it half finished.
    auto done = first.get();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->message, "stopped");
    EXPECT_FALSE(qbwc_session_running(company.db(), id));

    QbwcTransport throwing{[](std::string_view, std::string_view, std::string_view)
                               -> std::expected<std::string, std::string> { throw std::runtime_error("dropped"); }};
    // The exception reaches the caller, and the claim has to be released while the stack unwinds.
    // Otherwise the connection would stay "already syncing" for good.
    EXPECT_THROW((void)run_qbwc_session(company.db(), key, throwing, id), std::runtime_error);
    EXPECT_FALSE(qbwc_session_running(company.db(), id));
    auto again = run_qbwc_session(company.db(), key, blocking, id);  // released: answers at once
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, "error");
}

}  // namespace
}  // namespace qv::imports
