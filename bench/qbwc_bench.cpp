// The Web Connector side's costs: reading large and deep XML, the request
// processor's frame, sync rounds against the local stand-in web service on
// 127.0.0.1 (tests/support/qbwc_stand_in.py) and in process, and the due
// check with many stored connections of which none is due; and the qbXML
// requests answered from a company of 20,000 customers, 5,000 items and
// 100,000 invoices (queries, 1,000 invoice adds sent twice, 1,000 payments).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "db/connection.hpp"
#include "services/crypto/session_key.hpp"
#include "services/import/qbwc_due.hpp"
#include "services/import/qbwc_sync.hpp"
#include "services/import/qbxml_processor.hpp"
#include "services/import/xml_tree.hpp"
#include "support/bench_fixture.hpp"

namespace {

using namespace qv;

// Measures the XML reader, the request processor and the sync session against one company that
// main seeds and publishes through g_company. The parsing benchmarks need only text; the others
// open a connection to that company and write to it or read from it. Small helpers build the
// request sets and service answers, and fixture_check inside the loops makes sure the expected
// work was done. The order of registration matters: the second pass of invoice adds expects the
// invoices of the first to be stored already.
struct QbwcBenchCompany {
    std::filesystem::path dir;
    std::shared_ptr<db::Database> db;
};
// Points at a local of main, so it is valid only while main runs. It is set as the last step of
// the fill, and the benchmarks use it without testing for null.
QbwcBenchCompany* g_company = nullptr;

// The &amp; in each name gives the reader an entity to decode in every record, besides plain text
// and nested elements.
std::string qbwc_bench_customer_adds(int n) {
    std::string s = "<?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\">";
    for (int i = 0; i < n; ++i)
        s += "<CustomerAddRq requestID=\"" + std::to_string(i) + "\"><CustomerAdd><Name>Customer number " +
             std::to_string(i) +
             " &amp; Sons</Name><CompanyName>Example Trading Company</CompanyName><BillAddress><Addr1>1 Main Street"
             "</Addr1><City>Springfield</City><State>IL</State><PostalCode>62701</PostalCode></BillAddress>"
             "<Phone>555-0100</Phone><Email>orders@example.com</Email><Notes>Imported from the web store, "
             "first order in the spring season with a long note to make the size</Notes></CustomerAdd>"
             "</CustomerAddRq>";
    return s + "</QBXMLMsgsRq></QBXML>";
}

void BM_ParseRequestSet20000CustomerAdds(benchmark::State& state) {
    const std::string text = qbwc_bench_customer_adds(20000);
    for (auto _ : state) {
        auto r = imports::parse_xml_tree(text);
        bench::fixture_check(r.ok(), "parse");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_ParseRequestSet20000CustomerAdds)->Unit(benchmark::kMillisecond);

void BM_ParseNesting100000Deep(benchmark::State& state) {
    // Makes 700,000 bytes that are nothing but depth. A reader that called itself for each level
    // would need 100,000 frames on the stack, so this checks that such input is read at all, as
    // well as how fast.
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<d>";
    for (int i = 0; i < 100000; ++i) text += "</d>";
    for (auto _ : state) {
        auto r = imports::parse_xml_tree(text);
        bench::fixture_check(r.ok(), "deep parse");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ParseNesting100000Deep)->Unit(benchmark::kMillisecond);

void BM_ProcessFrame2000UnhandledRequests(benchmark::State& state) {
    std::string text = "<QBXML><QBXMLMsgsRq>";
    for (int i = 0; i < 2000; ++i) text += "<CheckAddRq requestID=\"" + std::to_string(i) + "\"><CheckAdd/></CheckAddRq>";
    text += "</QBXMLMsgsRq></QBXML>";
    for (auto _ : state) {
        // A new context for each pass, because results gather in it; the add benchmarks below
        // count on finding exactly their own 1,000.
        imports::QbxmlContext ctx{*g_company->db, 1, {}, {}};
        benchmark::DoNotOptimize(imports::process_qbxml_request(ctx, text));
    }
    state.counters["requests/s"] = benchmark::Counter(2000.0 * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessFrame2000UnhandledRequests)->Unit(benchmark::kMillisecond);

const std::string kBenchSet =
    "<QBXML><QBXMLMsgsRq><ClassAddRq><ClassAdd><Name>North Region</Name></ClassAdd></ClassAddRq>"
    "<TermsQueryRq/></QBXMLMsgsRq></QBXML>";

// Puts inner in unchanged. Markup meant as elements, such as the string items of authenticate,
// goes in as it is, while a request set must be escaped first so that it travels as text: <QBXML>
// becomes &lt;QBXML&gt;.
std::string qbwc_bench_result(const std::string& method, const std::string& inner) {
    return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" + method +
           "Response><" + method + "Result>" + inner + "</" + method + "Result></" + method +
           "Response></soap:Body></soap:Envelope>";
}

// Insert and id lookup share one lock, so no other insert can come between them. The row gives no
// run_every_minutes or last_run_at, and the due check benchmark, which runs later on the same
// table, expects these rows not to be due either.
std::int64_t qbwc_bench_connection(const std::string& url) {
    auto g = db::lock_connection(*g_company->db);
    (void)g->execute("INSERT INTO qbwc_connections (app_name, app_url, username, password) VALUES ('Bench', ?1, 'u', 'p')",
                     url);
    return g->last_insert_rowid();
}

// 500 rounds (499 answers of 50 %, then 100 %) against the Python stand-in.
void BM_Sync500RoundsAgainstStandIn(benchmark::State& state) {
    const std::filesystem::path dir = g_company->dir / "stand_in";
    std::filesystem::create_directories(dir / "log");
    std::string escaped_set = imports::xml_escape(kBenchSet);
    {
        std::ofstream script(dir / "script.txt");
        script << "authenticate\t200\t" << qbwc_bench_result("authenticate", "<string>T</string><string></string>")
               << "\n";
        script << "sendRequestXML\t200\t" << qbwc_bench_result("sendRequestXML", escaped_set) << "\n";
        for (int i = 0; i < 499; ++i)
            script << "receiveResponseXML\t200\t" << qbwc_bench_result("receiveResponseXML", "50") << "\n";
        script << "receiveResponseXML\t200\t" << qbwc_bench_result("receiveResponseXML", "100") << "\n";
        script << "*\t200\t" << qbwc_bench_result("x", "") << "\n";
    }
    // With exec the shell is replaced by Python instead of staying as its parent. The single
    // quotes let the paths contain spaces.
    const std::string command = "exec python3 '" QV_STAND_IN_SCRIPT "' '" + (dir / "script.txt").string() + "' '" +
                                (dir / "log").string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    int port = 0, pid = 0;
    char line[64] = {};
    bench::fixture_check(pipe && std::fgets(line, sizeof line, pipe) && std::sscanf(line, "%d %d", &port, &pid) == 2,
                         "stand-in start");
    const std::int64_t id = qbwc_bench_connection("http://127.0.0.1:" + std::to_string(port) + "/qbwc");
    crypto::SessionKey key;
    auto client = imports::build_qbwc_http_client();
    bench::fixture_check(client.has_value(), "client");
    for (auto _ : state) {
        auto r = imports::run_qbwc_session(*g_company->db, key, client->transport(), id);
        bench::fixture_check(r && r->status == "ok" && r->outcomes.size() == 500, "500 rounds");
    }
    state.counters["rounds/s"] = benchmark::Counter(500.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    // The signal has to come before pclose, which waits for the process to end and would otherwise
    // wait on a server that is still running.
    kill(static_cast<pid_t>(pid), SIGTERM);
    pclose(pipe);
}
// One iteration, because the script holds the answers of one session only. Real time is used
// because most of the work of the other process and the waiting for it would not show in this
// process's CPU time, which would make rounds/s too high.
BENCHMARK(BM_Sync500RoundsAgainstStandIn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same session with an in-process service: the program's own share.
void BM_Sync500RoundsInProcess(benchmark::State& state) {
    // The address is stored but not contacted, since the transport below answers by itself.
    const std::int64_t id = qbwc_bench_connection("http://127.0.0.1/in-process");
    crypto::SessionKey key;
    const std::string set_answer = qbwc_bench_result("sendRequestXML", imports::xml_escape(kBenchSet));
    for (auto _ : state) {
        // Starts at 0 for each session, so that every one gets 499 answers of 50 and then 100, and
        // the library is free to choose the iteration count. The transport holds it by reference
        // and must not outlive this pass.
        int receives = 0;
        imports::QbwcTransport t{[&](std::string_view, std::string_view action, std::string_view)
                                     -> std::expected<std::string, std::string> {
            // Compares only the end of the action, so whatever stands before the method name does
            // not matter.
            if (action.ends_with("authenticate")) return qbwc_bench_result("authenticate", "<string>T</string>");
            if (action.ends_with("sendRequestXML")) return set_answer;
            if (action.ends_with("receiveResponseXML"))
                return qbwc_bench_result("receiveResponseXML", ++receives == 500 ? "100" : "50");
            return qbwc_bench_result("x", "");
        }};
        auto r = imports::run_qbwc_session(*g_company->db, key, t, id);
        bench::fixture_check(r && r->outcomes.size() == 500, "500 rounds in process");
    }
    state.counters["rounds/s"] = benchmark::Counter(500.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Sync500RoundsInProcess)->Unit(benchmark::kMillisecond);

void BM_DueCheck1000ConnectionsNoneDue(benchmark::State& state) {
    crypto::SessionKey key;
    int built = 0;
    for (auto _ : state) {
        // Stands in for building a client, and only counts and fails. With nothing due it must not
        // be called at all, which is checked after the loop. The seeded connections ran at fill
        // time and repeat every 60 minutes, so the result holds only if this runs within the hour.
        auto r = imports::run_due_qbwc_syncs(*g_company->db, key, [&]() -> std::expected<imports::QbwcTransport, std::string> {
            ++built;
            return std::unexpected(std::string("no client expected"));
        });
        bench::fixture_check(r && r->empty(), "nothing due");
    }
    bench::fixture_check(built == 0, "no client built");
}
BENCHMARK(BM_DueCheck1000ConnectionsNoneDue)->Unit(benchmark::kMicrosecond);

// The qbXML requests on the large company (seeded in main).
std::string qbwc_bench_set(const std::string& requests) {
    return "<?qbxml version=\"13.0\"?><QBXML><QBXMLMsgsRq onError=\"continueOnError\">" + requests +
           "</QBXMLMsgsRq></QBXML>";
}

// Counts opening tags without attributes. For CustomerRet it finds <CustomerRet> but neither
// </CustomerRet> nor a longer name that begins the same way.
std::size_t qbwc_bench_count(const std::string& answer, const std::string& element) {
    std::size_t n = 0;
    for (std::size_t at = answer.find("<" + element + ">"); at != std::string::npos;
         at = answer.find("<" + element + ">", at + 1))
        ++n;
    return n;
}

void qbwc_bench_query(benchmark::State& state, const std::string& request, const std::string& ret,
                      std::size_t expected) {
    const std::string text = qbwc_bench_set(request);
    std::size_t records = 0;
    for (auto _ : state) {
        imports::QbxmlContext ctx{*g_company->db, 1, {}, {}};
        const std::string answer = imports::process_qbxml_request(ctx, text);
        // The count runs inside the timed loop, so the figure includes one search through the
        // whole answer.
        records = qbwc_bench_count(answer, ret);
        bench::fixture_check(records == expected, "query records");
    }
    state.counters["records"] = static_cast<double>(records);
    // Seconds per record written.
    state.counters["s/record"] = benchmark::Counter(static_cast<double>(records) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_QbxmlCustomerQueryAll20000(benchmark::State& state) {
    qbwc_bench_query(state, "<CustomerQueryRq><MaxReturned>-1</MaxReturned></CustomerQueryRq>", "CustomerRet", 20000);
}
BENCHMARK(BM_QbxmlCustomerQueryAll20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QbxmlItemQueryAll5000(benchmark::State& state) {
    // The products are seeded with track_inventory 0, and all 5,000 are expected back under this
    // one element.
    qbwc_bench_query(state, "<ItemQueryRq><MaxReturned>-1</MaxReturned></ItemQueryRq>", "ItemNonInventoryRet", 5000);
}
BENCHMARK(BM_QbxmlItemQueryAll5000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QbxmlInvoiceQueryNewest100(benchmark::State& state) {
    // No MaxReturned is given here, and 100 records are expected out of the 100,000 stored.
    qbwc_bench_query(state, "<InvoiceQueryRq/>", "InvoiceRet", 100);
}
BENCHMARK(BM_QbxmlInvoiceQueryNewest100)->Unit(benchmark::kMillisecond);

std::string qbwc_bench_invoice_adds() {
    std::string requests;
    // Customers go up in steps of 7, from 1 to 6,994, and products from 1 to 3,000, so all ids
    // exist in the seeded company. Each invoice has quantities 1, 2 and 3 at 9.99, which is 59.94
    // before tax, and Bench Tax must match the name of the seeded tax rate.
    for (int i = 0; i < 1000; ++i) {
        requests += "<InvoiceAddRq><InvoiceAdd><CustomerRef><ListID>QV-C-" + std::to_string(1 + i * 7) +
                    "</ListID></CustomerRef><RefNumber>WEB-" + std::to_string(i) +
                    "</RefNumber><TxnDate>2026-06-01</TxnDate><ItemSalesTaxRef><FullName>Bench Tax</FullName>"
                    "</ItemSalesTaxRef>";
        for (int l = 0; l < 3; ++l)
            requests += "<InvoiceLineAdd><ItemRef><ListID>QV-P-" + std::to_string(1 + (i * 3 + l) % 5000) +
                        "</ListID></ItemRef><Desc>Line</Desc><Quantity>" + std::to_string(l + 1) +
                        "</Quantity><Rate>9.99</Rate></InvoiceLineAdd>";
        requests += "</InvoiceAdd></InvoiceAddRq>";
    }
    return qbwc_bench_set(requests);
}

void qbwc_bench_adds(benchmark::State& state, const std::string& text, const std::string& message) {
    for (auto _ : state) {
        imports::QbxmlContext ctx{*g_company->db, 1, {}, {}};
        benchmark::DoNotOptimize(imports::process_qbxml_request(ctx, text));
        // A set that stopped early would give fewer results, so both the number and each single
        // message are checked.
        bench::fixture_check(ctx.results.size() == 1000, "1000 results");
        for (const auto& r : ctx.results) bench::fixture_check(r.status_code == 0 && r.message == message, "added");
    }
    // Seconds per request.
    state.counters["s/request"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_QbxmlInvoiceAdd1000(benchmark::State& state) {
    qbwc_bench_adds(state, qbwc_bench_invoice_adds(), "Status OK");
}
// Must stay at one iteration: a second pass would send the same invoices again and get the other
// message.
BENCHMARK(BM_QbxmlInvoiceAdd1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QbxmlInvoiceAdd1000AlreadyAdded(benchmark::State& state) {
    // Sends the same text as the benchmark above and depends on it having run. Picked alone with a
    // filter, the invoices would be new and the check on the message would fail.
    qbwc_bench_adds(state, qbwc_bench_invoice_adds(), "Already added on an earlier sync.");
}
BENCHMARK(BM_QbxmlInvoiceAdd1000AlreadyAdded)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Customers 2, 9, 16 and so on are not among those given new invoices above, so each has just its
// five seeded ones of 100. A payment of 150 is thus enough for one of them and half of another.
void BM_QbxmlReceivePayment1000Automatic(benchmark::State& state) {
    std::string requests;
    for (int i = 0; i < 1000; ++i)
        requests += "<ReceivePaymentAddRq><ReceivePaymentAdd><CustomerRef><ListID>QV-C-" + std::to_string(2 + i * 7) +
                    "</ListID></CustomerRef><RefNumber>PAY-" + std::to_string(i) +
                    "</RefNumber><TxnDate>2026-06-02</TxnDate><TotalAmount>150</TotalAmount></ReceivePaymentAdd>"
                    "</ReceivePaymentAddRq>";
    qbwc_bench_adds(state, qbwc_bench_set(requests), "Status OK");
}
BENCHMARK(BM_QbxmlReceivePayment1000Automatic)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QbwcBenchCompany company;
    return bench::run_with_fixture(argc, argv, [&] {
        company.dir = std::filesystem::temp_directory_path() / ("quorvane-qbwc-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(company.dir);
        // The local db does not hide the namespace db in the calls below, because a name before ::
        // is looked up only among namespaces and types.
        auto db = db::open_company_database((company.dir / "accounting.db").string());
        bench::fixture_check(db.has_value(), "open company");
        company.db = std::move(*db);
        auto g = db::lock_connection(*company.db);
        // One statement inserts all 1,000 rows, so SQLite commits once for the lot; the fill of
        // the large company works the same way, table by table.
        bench::fixture_check(
            g->exec_batch(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                 "INSERT INTO qbwc_connections (app_name, app_url, username, password, run_every_minutes, last_run_at) "
                 "SELECT 'Shop ' || i, 'https://shop' || i || '.example/', 'u', 'p', 60, datetime('now') FROM n")
                .has_value(),
            "connections");
        // 20,000 customers, 5,000 products, 100,000 open invoices (100 each,
        // five per customer), one tax rate.
        bench::fixture_check(
            g->exec_batch(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                 "INSERT INTO customers (id, company_name, billing_city) SELECT i, 'Customer ' || i, 'Springfield' "
                 "FROM n;"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                 "INSERT INTO products (id, sku, name, unit_price, track_inventory) SELECT i, 'SKU-' || i, "
                 "'Product ' || i, 9.99, 0 FROM n;"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                 "INSERT INTO invoices (invoice_number, customer_id, invoice_date, due_date, status, subtotal, "
                 "tax_amount, total, amount_paid, balance_due) SELECT 'B-' || i, 1 + (i % 20000), "
                 "'2026-01-01', '2099-01-31', 'sent', 100, 0, 100, 0, 100 FROM n;"
                 "INSERT INTO tax_rates (name, rate, is_active) VALUES ('Bench Tax', 8.25, 1);")
                .has_value(),
            "large company");
        // Set only once every check above has passed.
        g_company = &company;
        return company.dir;
    });
}
