// quorvane-cli run as a real process on a temporary data directory: the
// arguments and usage, the reports and exit statuses of dry runs and
// imports, the header check, and how a company is found or refused.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/company_registry.hpp"
#include "db/connection.hpp"
#include "services/import/import_profiles.hpp"
#include "support/company_template.hpp"
#include "support/temp_dir.hpp"
#include "support/time_bound.hpp"

namespace qv::cli {
namespace {

namespace fs = std::filesystem;

// The result of one finished run. A status of -1 means that the program did not exit by itself,
// for instance because a signal ended it.
struct CliRun {
    int status = -1;
    std::string out, err;
};

// Reads the bytes unchanged, so that byte marks and line ends can be compared exactly. A file that
// cannot be opened reads as an empty string.
std::string cli_test_read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream is a temporary, so the file is written out and closed
// before the next statement can start the program.
void cli_test_write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// The program beside the desktop program's folder of this build.
fs::path cli_test_program() {
    // The environment variable wins. Without it the path is worked out from the test's own binary:
    // /b/tests/t leads to /b/src/shell/quorvane-cli.
    if (const char* given = std::getenv("QV_CLI_PROGRAM")) return given;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "src" / "shell" / "quorvane-cli";
}

// Wraps the text in single quotes so that the shell passes spaces, quotes and dollar signs through
// untouched. A single quote inside closes the quoting, adds an escaped quote and opens it again:
// it's becomes 'it'\''s'.
std::string cli_test_shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Each test gets its own fixture and so its own temporary home, in which the program finds its
// data through XDG_DATA_HOME. Tests call company() first when they need one, then orders() for a
// file and cli() to run the program on it.
class ImportCliTest : public ::testing::Test {
protected:
    test::TempDir home;
    // The data folder the program uses when XDG_DATA_HOME is the home above. It is initialised
    // from home and so must stay declared after it.
    fs::path data = home.path() / "quorvane";

    // Runs the program to its end through the shell and returns its exit status and both outputs.
    // The call blocks, so a test that must act during a run starts it on another thread.
    CliRun cli(const std::vector<std::string>& args) {
        // The run starts inside the temporary home, so relative names such as missing.csv are
        // looked up there. The variable is set for this one command and does not change the test's
        // own environment.
        std::string cmd = "cd " + cli_test_shell_quote(home.path().string()) + " && XDG_DATA_HOME=" +
                          cli_test_shell_quote(home.path().string()) + " " +
                          cli_test_shell_quote(cli_test_program().string());
        for (const auto& a : args) cmd += " " + cli_test_shell_quote(a);
        // Numbered output files keep each run's text apart from that of the runs before it.
        const std::string tag = std::to_string(++runs_);
        const fs::path out = home.path() / ("out" + tag), err = home.path() / ("err" + tag);
        cmd += " >" + cli_test_shell_quote(out.string()) + " 2>" + cli_test_shell_quote(err.string());
        const int raw = std::system(cmd.c_str());
        // std::system returns a wait status and not the exit code, so the code has to be taken out
        // of it, and only if the program exited normally.
        return CliRun{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, cli_test_read(out), cli_test_read(err)};
    }

    // Company "c1" (the active one) holding the mapping "Shop export".
    std::shared_ptr<db::Database> company() {
        // The folder must exist before the template database is copied into it.
        fs::create_directories(data / "companies" / "c1");
        test::copy_company_template(data / "companies" / "c1" / "accounting.db");
        // The first "c1" marks the active company, which the program uses when --company is not
        // given.
        EXPECT_TRUE(db::save_company_registry(data, {"c1", {{"c1", "Shop", "2026-01-01T00:00:00"}}}));
        // The test keeps this connection open while the program works on the same file from its
        // own process. The counts therefore show what the program has really committed.
        auto opened = db::open_company_database((data / "companies" / "c1" / "accounting.db").string());
        EXPECT_TRUE(opened);
        models::ImportProfile p;
        p.name = "Shop export";
        // Rows with the same Order value become one document, so three rows of order 101 make one
        // invoice with three lines.
        p.spec.group_by = "Order";
        // Each entry pairs a field of the document with the columns it is read from. "Ship, To"
        // has a comma in its name on purpose of the header check, and must be quoted in a CSV
        // header.
        p.spec.header_fields = {{"document_number", {"Order"}, " ", false},
                                {"document_date", {"Date"}, " ", false},
                                {"customer_name", {"Customer"}, " ", false},
                                {"shipping_address_line1", {"Ship, To"}, " ", false}};
        p.spec.line_fields = {{"description", {"Item"}, " ", false}, {"quantity", {"Qty"}, " ", false},
                              {"unit_price", {"Price"}, " ", false}};
        // The template's customers do not include Cust1 and the others, so an import creates them,
        // and that is where the "no tax rate" warnings come from.
        p.spec.create_missing_customers = true;
        EXPECT_TRUE(imports::store_import_profile(**opened, p));
        return *opened;
    }

    // Takes the lock for this query alone, so it can be called again and again during an import. A
    // failed query gives -1, which matches none of the expected counts.
    std::int64_t count(db::Database& db, const std::string& sql) {
        auto g = db::lock_connection(db);
        auto r = g->query_row(sql, [](db::Stmt& st) { return st.get_int64(0); });
        return r ? *r : -1;
    }

    // 12 rows, 4 orders of 3 lines; `bad_date` blanks the date of order 4.
    fs::path orders(bool bad_date = false, std::string header = "Order,Date,Customer,\"Ship, To\",Item,Qty,Price") {
        // A given header changes only the column names; the rows below keep the same seven values.
        std::string text = header + "\n";
        for (int o = 1; o <= 4; ++o)
            for (int l = 0; l < 3; ++l)
                text += std::to_string(100 + o) + "," + (bad_date && o == 4 ? "" : "1/2/2024") + ",Cust" +
                        std::to_string(o) + ",1 Main St,Item" + std::to_string(l) + ",1,2.5\n";
        // Each call writes a new file, so an earlier path stays valid with its own contents.
        const fs::path p = home.path() / ("orders" + std::to_string(++files_) + ".csv");
        cli_test_write(p, text);
        return p;
    }

private:
    int runs_ = 0;
    int files_ = 0;
};

// Compared byte for byte with what the program prints, so a change to its help text must be made
// here as well. The escapes are the UTF-8 bytes of a long dash.
constexpr const char* kCliTestUsage =
    "quorvane-cli \xE2\x80\x94 import data into Quorvane from another system\n"
    "\n"
    "USAGE:\n"
    "    quorvane-cli import --profile <name> --file <path> [options]\n"
    "    quorvane-cli profiles\n"
    "    quorvane-cli companies\n"
    "\n"
    "IMPORT OPTIONS:\n"
    "    --profile <name>   Saved import mapping to use (see `profiles`)\n"
    "    --file <path>      The file to import\n"
    "    --company <id>     Company to import into (see `companies`).\n"
    "                       Defaults to the one currently open in the app.\n"
    "    --dry-run          Report what would be imported, and change nothing\n"
    "    --json             Print the result as JSON instead of prose\n"
    "\n"
    "EXIT CODES:\n"
    "    0  everything imported, or there was nothing new to import\n"
    "    1  could not run (bad arguments, unknown profile, unreadable file)\n"
    "    2  ran, but one or more documents could not be imported\n"
    "    128+n  stopped by signal n (SIGTERM 15, SIGINT 2, SIGHUP 1): what the\n"
    "       import was writing then was rolled back; run it again to finish\n"
    "\n";

TEST_F(ImportCliTest, UsageAndArguments) {
    const std::string usage = kCliTestUsage;
    // The empty string stands for a run without arguments, not for an empty argument.
    for (const char* help : {"", "help", "-h", "--help"}) {
        const auto r = cli(*help ? std::vector<std::string>{help} : std::vector<std::string>{});
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_EQ(r.out, usage) << help;
        EXPECT_EQ(r.err, "") << help;
    }
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 22);  // 21 lines and one empty line

    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Command names mind their case, and an option placed first is taken for the command. A
    // --profile with no value after it counts as not given, and the profile is asked for before
    // the file. The usage follows only an unknown command.
    const std::vector<Case> cases = {
        {{"HELP"}, "error: unknown command \"HELP\"\n\n" + usage},
        {{"--json", "import"}, "error: unknown command \"--json\"\n\n" + usage},
        {{"import"}, "error: --profile is required. Run `quorvane-cli profiles` to list them.\n"},
        {{"import", "--file", "x.csv", "--profile"}, "error: --profile is required. Run `quorvane-cli profiles` to list them.\n"},
        {{"import", "--profile", "Shop"}, "error: --file is required.\n"},
        {{"import", "--profile", "Shop", "--file", "missing.csv"},
         "error: could not read missing.csv: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const auto r = cli(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(r.err, c.err) << c.args[0];
    }
    // The file is read before any company is looked for: none was made.
    EXPECT_FALSE(fs::exists(data / "companies.json"));
    // With no registry at all the command fails with status 1. A registry that lists no companies
    // is a different case, tested further down.
    const auto none = cli({"companies"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "error: no companies yet \xE2\x80\x94 open Quorvane once to create one.\n");
}

TEST_F(ImportCliTest, DryRunsAndImportsReportAndExit) {
    auto db = company();
    const std::string file = orders().string();
    // The mapping is found although the name differs in case and has spaces around it.
    auto r = cli({"import", "--profile", "  shop EXPORT ", "--file", file, "--dry-run", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"blocked\":[],\"dry_run\":true,\"ready\":4,\"total_rows\":12}\n");
    // A dry run writes no invoices and does not mark the mapping as used either.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM invoices"), 0);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM import_profiles WHERE last_used_at IS NOT NULL"), 0);

    // A document that would be blocked gives status 2 in a dry run too, so a script can tell
    // before importing.
    r = cli({"import", "--profile", "Shop export", "--file", orders(true).string(), "--dry-run"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "Dry run \xE2\x80\x94 nothing was written.\n  3 document(s) ready to import from 12 row(s).\n"
                     "  blocked  104 (line 11): no date\n");

    r = cli({"import", "--profile", "Shop export", "--file", orders(true).string()});
    EXPECT_EQ(r.status, 2);
    // Only the start is compared, as more warnings may follow the first one.
    EXPECT_TRUE(r.out.starts_with("Imported 3, skipped 0 already imported, 1 failed.\n  104 (line 11): no date\n"
                                  "  Check: 101: created the customer \"Cust1\" with no tax rate"))
        << r.out;
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM invoices"), 3);
    // The mapping counts as used although one of the documents failed.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM import_profiles WHERE last_used_at IS NOT NULL"), 1);

    // This is the sound file from the start of the test. Orders 101 to 103 came in from a
    // different file and are still recognised, so only 104 is imported. Cust4 is the one customer
    // still to be created, hence the single warning.
    r = cli({"import", "--file", file, "--profile", "Shop export", "--json", "--company", "c1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"errors\":[],\"failed\":0,\"imported\":1,\"skipped\":3,\"warnings\":[\"104: created the "
                     "customer \\\"Cust4\\\" with no tax rate, so this order is untaxed. Open the customer, choose "
                     "their tax rate (or mark them tax-exempt), then check the order.\"]}\n");
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM invoices"), 4);
}

// Each invoice and customer the program makes is in the trail once, with its
// values, under the program's own name.
TEST_F(ImportCliTest, ImportedRecordsAreInTheTrailUnderTheProgramsName) {
    auto db = company();
    auto r = cli({"import", "--profile", "Shop export", "--file", orders().string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Four orders with a customer each give four rows in either table, so the same counts hold for
    // both.
    for (const char* table : {"invoices", "customers"}) {
        const std::string t = table;
        EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM " + t), 4) << t;
        // The subquery ties each entry to a row that exists, so an entry with a wrong record id
        // would lower the count.
        EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM audit_log WHERE table_name = '" + t + "' AND action = 'INSERT' AND "
                             "user_id = 'Command-line import' AND json_valid(new_values) AND record_id IN (SELECT id "
                             "FROM " + t + ")"),
                  4)
            << t;
        // This counts the records behind all entries of the table, whatever their action: four
        // again, so none of them belongs to some other record.
        EXPECT_EQ(count(*db, "SELECT COUNT(DISTINCT record_id) FROM audit_log WHERE table_name = '" + t + "'"), 4) << t;
    }
    // Reads the number out of the stored JSON, which shows that the entry holds the invoice's real
    // values and not just valid JSON.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM audit_log WHERE table_name = 'invoices' AND "
                         "json_extract(new_values, '$.invoice_number') = '101'"),
              1);
}

TEST_F(ImportCliTest, HeaderCheckAndMappingNames) {
    auto db = company();
    // A mark and a quoted comma in the header: read as the import reads it.
    const fs::path marked = home.path() / "marked.csv";
    // Puts the UTF-8 byte order mark in front of the header. If it were read as part of the first
    // name, the column "Order" would not be found.
    cli_test_write(marked, "\xEF\xBB\xBF" + cli_test_read(orders()));
    auto r = cli({"import", "--profile", "Shop export", "--file", marked.string(), "--dry-run", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;

    // Buyer and Ship stand where Customer and "Ship, To" are expected, so two columns are missing.
    // The message joins the names with commas, which makes the two read like three.
    const std::string lacking = orders(false, "Order,Date,Buyer,Ship,Item,Qty,Price").string();
    // A missing column stops the dry run and the import alike, with status 1 and the same words,
    // because neither can start.
    for (bool dry : {true, false}) {
        std::vector<std::string> args = {"import", "--profile", "Shop export", "--file", lacking};
        if (dry) args.push_back("--dry-run");
        r = cli(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "error: " + lacking +
                             " is missing 2 column(s) the mapping \"Shop export\" expects: Customer, Ship, To. "
                             "Nothing was imported.\n");
    }
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM invoices"), 0);

    // The word after --profile is its value even when it looks like an option.
    r = cli({"import", "--profile", "--json", "--file", orders().string()});
    EXPECT_EQ(r.err, "error: no saved mapping called \"--json\". Run `quorvane-cli profiles` to list them.\n");
    // The message repeats the name as it was typed, with its spaces kept and its quotes escaped.
    r = cli({"import", "--profile", " Other \"x\" ", "--file", orders().string()});
    EXPECT_EQ(r.err,
              "error: no saved mapping called \" Other \\\"x\\\" \". Run `quorvane-cli profiles` to list them.\n");

    // These two commands accept --company but their answers here do not depend on it, even for an
    // id that does not exist.
    r = cli({"profiles", "--company", "nowhere"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Shop export\n");
    r = cli({"companies", "--company", "x"});
    // The star marks the active company.
    EXPECT_EQ(r.out, "* c1  Shop\n");
}

TEST_F(ImportCliTest, CompaniesRefusedOrWaitedFor) {
    auto db = company();
    const std::string file = orders().string();
    // An id that is not a known company is refused, and the message shows the path it would have
    // had.
    auto r = cli({"import", "--profile", "Shop export", "--file", file, "--company", "../x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: no company \"../x\" at " + (data / "companies" / "../x").string() +
                         ". Run `quorvane-cli companies` to list them.\n");

    // A staged restore beside the database is enough to refuse the import; its contents do not
    // matter here. It is removed below because the later import would be refused as well.
    const fs::path staged = data / "companies" / "c1" / "accounting.db.restore-staged";
    cli_test_write(staged, "staged");
    r = cli({"import", "--profile", "Shop export", "--file", file});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "error: a restore is waiting for company c1; open Quorvane to finish it, then import again.\n");
    fs::remove(staged);

    // The registry's text is kept so that it can be put back for the import below, which needs
    // company c1.
    const std::string registry = cli_test_read(data / "companies.json");
    cli_test_write(data / "companies.json", "{not json");
    r = cli({"profiles"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("error: could not resolve the active company: ")) << r.err;
    // The program must report the unreadable registry and leave its bytes alone, not replace it
    // with a new one.
    EXPECT_EQ(cli_test_read(data / "companies.json"), "{not json");
    cli_test_write(data / "companies.json", registry);

    // An import while the desktop holds a write transaction waits for it.
    {
        // BEGIN IMMEDIATE takes SQLite's write lock at once. The guard ends with this block, but
        // the transaction stays open on the connection until the COMMIT below.
        auto g = db::lock_connection(*db);
        ASSERT_TRUE(g->exec_batch("BEGIN IMMEDIATE"));
    }
    // cli() blocks, so it runs on its own thread while this one holds the transaction. It also
    // advances runs_, so no other cli() call may be made before running.get().
    auto running = std::async(std::launch::async, [&] {
        return cli({"import", "--profile", "Shop export", "--file", file, "--company", "c1"});
    });
    // Still running after two seconds means that the import is waiting for the lock and has not
    // given up with an error.
    EXPECT_EQ(running.wait_for(std::chrono::seconds(2)), std::future_status::timeout);
    {
        auto g = db::lock_connection(*db);
        ASSERT_TRUE(g->exec_batch("COMMIT"));
    }
    r = running.get();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("Imported 4, skipped 0 already imported, 0 failed.\n  Check: 101: ")) << r.out;

    // A valid registry with no companies gives an empty list and status 0, unlike the missing
    // registry, which gave status 1.
    cli_test_write(data / "companies.json", R"({"active_id":"","companies":[]})");
    r = cli({"companies"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

// SIGTERM in the middle of an import: the transaction open then is rolled
// back, the program says so and exits with 128 + 15; what it had committed
// before is whole and kept, and the same import run again brings in the rest.
TEST_F(ImportCliTest, ASigtermMidImportRollsBackItsOpenTransaction) {
    auto db = company();
    // Enough orders for several of the import's batches (some 300 ms each):
    // the optimised build imports 20,000 within one.
    constexpr int kOrders = test::kTimeBoundFactor == 1 ? 100000 : 20000;
    std::string text = "Order,Date,Customer,\"Ship, To\",Item,Qty,Price\n";
    // Three rows for each order, and customers that repeat after every 50 orders: orders 1 and 51
    // both belong to Cust1.
    for (int o = 1; o <= kOrders; ++o)
        for (int l = 0; l < 3; ++l)
            text += "S" + std::to_string(o) + ",1/2/2024,Cust" + std::to_string(o % 50) + ",1 Main St,Item" +
                    std::to_string(l) + ",1,2.5\n";
    const fs::path file = home.path() / "many.csv";
    cli_test_write(file, text);
    const fs::path pid_file = home.path() / "cli.pid";
    const fs::path err_file = home.path() / "sig.err";
    // The shell writes down its own process id and then replaces itself with the program through
    // exec, which keeps that id. The signal therefore reaches the program and not a shell in front
    // of it, and the status that comes back is the program's own.
    const std::string cmd = "cd " + cli_test_shell_quote(home.path().string()) + " && echo $$ > " +
                            cli_test_shell_quote(pid_file.string()) + " && XDG_DATA_HOME=" +
                            cli_test_shell_quote(home.path().string()) + " exec " +
                            cli_test_shell_quote(cli_test_program().string()) +
                            " import --profile 'Shop export' --file " + cli_test_shell_quote(file.string()) +
                            " >/dev/null 2>" + cli_test_shell_quote(err_file.string());
    auto running = std::async(std::launch::async, [&] { return std::system(cmd.c_str()); });
    // Once the import has committed some documents, and long before its end.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Waiting for ten committed invoices makes sure there is something to keep when the signal
    // comes. The deadline of 60 seconds ends the loop if the import never gets that far.
    while (count(*db, "SELECT COUNT(*) FROM invoices") < 10 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The id is written before the program starts, so the file is complete once the program has
    // stored invoices.
    const pid_t pid = static_cast<pid_t>(std::stol(cli_test_read(pid_file)));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const int raw = running.get();
    // The program has to catch the signal and exit by itself. If the signal had ended it directly,
    // there would be no exit code to look at.
    ASSERT_TRUE(WIFEXITED(raw)) << raw;
    // SIGTERM is 15, so the expected status is 143.
    EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
    const std::string err = cli_test_read(err_file);
    EXPECT_NE(err.find("error: the import was stopped by SIGTERM. What it was writing when the signal came was "
                       "rolled back; the "),
              std::string::npos)
        << err;

    // Counted after the program has ended, so the number can no longer change.
    const std::int64_t kept = count(*db, "SELECT COUNT(*) FROM invoices");
    EXPECT_GT(kept, 0);
    // If every order had been imported, the signal interrupted nothing and the checks below would
    // prove nothing.
    ASSERT_LT(kept, kOrders) << "the import ended before the signal";
    // The number the program reports must be the number the database really holds.
    EXPECT_NE(err.find("the " + std::to_string(kept) + " document(s) it had saved before then are kept"),
              std::string::npos)
        << err;
    // Looks for invoices without exactly three lines, which is what a document committed halfway
    // would leave behind.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM invoices i WHERE (SELECT COUNT(*) FROM invoice_line_items l WHERE "
                         "l.invoice_id = i.id) != 3"),
              0);
    {
        auto g = db::lock_connection(*db);
        // SQLite answers with the single word "ok" when it finds no damage, and with a description
        // of the damage otherwise.
        auto check = g->query_row("PRAGMA integrity_check", [](db::Stmt& st) { return st.get_text(0); });
        ASSERT_TRUE(check);
        EXPECT_EQ(*check, "ok");
    }
    // The same file is run again from its first row. If 30,000 of 100,000 orders were kept, it
    // must skip those and import the other 70,000.
    const auto again = cli({"import", "--profile", "Shop export", "--file", file.string(), "--json"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(again.out.find("\"imported\":" + std::to_string(kOrders - kept) + ",\"skipped\":" +
                               std::to_string(kept)) != std::string::npos)
        << again.out.substr(0, 300);
    // Exactly one invoice for each order: nothing lost to the signal and nothing imported twice.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM invoices"), kOrders);
}

}  // namespace
}  // namespace qv::cli
