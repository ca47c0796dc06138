// The report builder by grant: each user runs the sources of their own
// area's rows and is refused the others in words, a query naming another
// area's field needs that area too, and the schema offers only what runs.
// Over the host's dispatch as a signed-in LAN user, and through the
// desktop's dispatch on the same company.
#include "boundary/report_areas.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "services/reports/report_catalog.hpp"
#include "support/dispatch_call.hpp"
#include "support/remote_harness.hpp"

namespace qv::boundary {
namespace {

using test::RemoteHarness;

// A set of grants under a name; the name appears only in failure messages.
struct Who {
    const char* name;
    AreaSet read;
    AreaSet write;
};

// Running a report depends on the read set. The readers below have kNoAreas to write and still get
// answers, so the write set here makes no difference to a run.
constexpr Who kSales{"sales read and change", area_bit(Area::Sales), area_bit(Area::Sales)};
constexpr Who kPurchasingReader{"purchasing read", area_bit(Area::Purchasing), kNoAreas};
constexpr Who kPayrollReader{"payroll read", area_bit(Area::Payroll), kNoAreas};
constexpr Who kBooks{"books read", area_bit(Area::Books), kNoAreas};
// Both bits go into one set, since a ledger query that names the customer needs books and sales
// together.
constexpr Who kBooksAndSales{"books and sales read", static_cast<AreaSet>(area_bit(Area::Books) | area_bit(Area::Sales)),
                             kNoAreas};

// One query run by one user. The refusal is compared word for word, so it also fixes which missing
// area is named.
struct Case {
    Who who;
    const char* query;    // the ReportQuery as JSON
    const char* refusal;  // empty: answered
};

// The areas a query needs are its source's own plus those of the fields it reads in groups,
// aggregates, filters and, when it isn't grouped, columns. Transactions grouped by customer
// therefore needs books and sales: kBooks is refused for sales, and kBooksAndSales is answered.
const Case kCases[] = {
    // Each user's own area.
    {kSales, R"({"data_source":"invoices","group_by":["customer"],"aggregates":[{"field":"total","func":"sum"}]})", ""},
    {kSales, R"({"data_source":"invoices","columns":["number","customer","balance_due"]})", ""},
    {kPurchasingReader, R"({"data_source":"bills","group_by":["vendor"],"aggregates":[{"field":"total","func":"sum"}]})",
     ""},
    {kPayrollReader, R"({"data_source":"payroll","group_by":["employee"],"aggregates":[{"field":"gross_pay","func":"sum"}]})",
     ""},
    {kPayrollReader, R"({"data_source":"employees","columns":["name","pay_rate"]})", ""},
    {kBooks, R"({"data_source":"transactions","group_by":["account_name"],"aggregates":[{"field":"debit","func":"sum"}]})",
     ""},
    {kBooks, R"({"data_source":"time_entries","columns":["project","hours"]})", ""},
    // Another area's source.
    {kSales, R"({"data_source":"bills","columns":["total"]})", "You don't have access to purchasing."},
    {kSales, R"({"data_source":"transactions","columns":["debit"]})", "You don't have access to books."},
    {kSales, R"({"data_source":"payroll","columns":["net_pay"]})", "You don't have access to payroll."},
    {kPurchasingReader, R"({"data_source":"invoices","columns":["total"]})", "You don't have access to sales."},
    {kPayrollReader, R"({"data_source":"invoices","columns":["total"]})", "You don't have access to sales."},
    {kBooks, R"({"data_source":"employees","columns":["pay_rate"]})", "You don't have access to payroll."},
    // A query mixing areas needs each of them.
    {kBooks, R"({"data_source":"transactions","group_by":["customer"],"aggregates":[{"field":"debit","func":"sum"}]})",
     "You don't have access to sales."},
    {kBooks, R"({"data_source":"transactions","columns":["debit"],"filters":[{"field":"vendor","op":"eq","value":"X"}]})",
     "You don't have access to purchasing."},
    {kBooks, R"({"data_source":"time_entries","group_by":["customer"],"aggregates":[{"field":"hours","func":"sum"}]})",
     "You don't have access to sales."},
    {kBooksAndSales,
     R"({"data_source":"transactions","group_by":["customer"],"aggregates":[{"field":"debit","func":"sum"}]})", ""},
    {kSales, R"({"data_source":"invoices","group_by":["project"],"aggregates":[{"field":"total","func":"sum"}]})",
     "You don't have access to books."},
    // Plain columns a grouped query ignores are not read.
    {kBooks, R"({"data_source":"transactions","columns":["customer"],"aggregates":[{"field":"debit","func":"sum"}]})", ""},
};

// An answered case only has to come back without an error; its rows are not looked at, so no
// invoices or bills need to be set up first.
TEST(ReportBuilderGrants, EachUserRunsTheSourcesOfTheirOwnAreaAndIsRefusedTheRest) {
    RemoteHarness h;
    for (const Case& c : kCases) {
        const SessionActor actor = RemoteHarness::user(c.who.read, c.who.write);
        // The query goes in as a nested object, not as quoted text, so it needs no escaping here.
        // A saved definition further down does.
        const auto reply = h.reply(actor, "run_custom_report", std::string(R"({"query":)") + c.query + "}");
        const auto* e = std::get_if<BoundaryError>(&reply.outcome);
        if (*c.refusal) {
            // Fatal, because the next two checks read through e. A query answered by mistake ends
            // the test at this case.
            ASSERT_NE(e, nullptr) << c.who.name << " " << c.query << " answered";
            EXPECT_EQ(e->code, "not_permitted") << c.who.name << " " << c.query;
            EXPECT_EQ(e->message, c.refusal) << c.who.name << " " << c.query;
        } else {
            EXPECT_EQ(e, nullptr) << c.who.name << " " << c.query << ": " << (e ? e->message : "");
        }
    }
}

TEST(ReportBuilderGrants, TheDesktopAndTheLanAnswerTheSameQueryAlike) {
    RemoteHarness h;
    lib::AppState state;
    // Both routes work on the same database, so a difference between the answers comes from the
    // dispatch and not from the data.
    state.database = h.shared();
    const std::string args =
        R"({"query":{"data_source":"invoices","group_by":["customer"],"aggregates":[{"field":"total","func":"sum"}]}})";
    const auto lan = h.ok(RemoteHarness::user(kSales.read, kSales.write), "run_custom_report", args);
    // This route hands back its answer as text, which has to be parsed before its members can be
    // compared with the LAN answer.
    const auto desk = test::dispatch_and_wait(state, "run_custom_report", args);
    ASSERT_TRUE(desk.ok) << desk.body;
    auto desk_value = json::parse(desk.body);
    ASSERT_TRUE(desk_value);
    // Columns and rows are compared as written JSON, so their order counts. Other members of the
    // two answers may differ.
    EXPECT_EQ(json::write(*desk_value->find("columns")), json::write(*lan.find("columns")));
    EXPECT_EQ(json::write(*desk_value->find("rows")), json::write(*lan.find("rows")));
}

// Every source and field the schema offers a user runs for that user.
TEST(ReportBuilderGrants, TheSchemaOffersOnlyWhatRuns) {
    RemoteHarness h;
    for (const Who& who : {kSales, kPurchasingReader, kPayrollReader, kBooks, kBooksAndSales}) {
        const SessionActor actor = RemoteHarness::user(who.read, who.write);
        const auto schema = h.ok(actor, "get_report_builder_schema");
        ASSERT_TRUE(schema.is_array()) << who.name;
        // An empty schema would let the loops below pass without running a single query.
        EXPECT_GT(schema.size(), 0u) << who.name;
        for (const auto& s : *schema.array_if()) {
            const std::string key = *s.find("key")->string_if();
            for (const auto& f : *s.find("fields")->array_if()) {
                const std::string field = *f.find("key")->string_if();
                // One plain column per query, so the run needs the source's area and that field's
                // area and nothing else. A field offered without its grant is refused here and
                // named in the failure.
                const std::string args = R"({"query":{"data_source":")" + key + R"(","columns":[")" + field + R"("]}})";
                const auto reply = h.reply(actor, "run_custom_report", args);
                const auto* e = std::get_if<BoundaryError>(&reply.outcome);
                EXPECT_EQ(e, nullptr) << who.name << " " << key << "." << field << ": " << (e ? e->message : "");
            }
        }
    }
    // The customer and vendor of a ledger line are withheld from a books-only reader.
    const auto books = h.ok(RemoteHarness::user(kBooks.read, kBooks.write), "get_report_builder_schema");
    // The first source offered to a books reader is the ledger. Its field keys are joined into one
    // text, and find then also catches a longer key that merely contains customer or vendor.
    std::string fields;
    for (const auto& f : *books.array_if()->front().find("fields")->array_if()) fields += *f.find("key")->string_if() + " ";
    EXPECT_EQ(fields.find("customer"), std::string::npos) << fields;
    EXPECT_EQ(fields.find("vendor"), std::string::npos) << fields;
    // Shows that the list was really filled; the two checks above would also pass on an empty
    // text.
    EXPECT_NE(fields.find("debit"), std::string::npos) << fields;
}

TEST(ReportBuilderGrants, SavedReportsAreListedToThoseWhoMayRunThem) {
    RemoteHarness h;
    const auto admin = RemoteHarness::admin();
    for (const char* source : {"invoices", "bills", "payroll"}) {
        // The definition is JSON text inside a JSON string, so the raw literals hold a backslash
        // before each inner quote. Once the arguments are parsed, it reads
        // {"data_source":"invoices","columns":["status"]} for the first source.
        const std::string definition = std::string(R"({\"data_source\":\")") + source + R"(\",\"columns\":[\"status\"]})";
        h.ok(admin, "save_custom_report", std::string(R"({"name":")") + source + R"(","definition":")" + definition + "\"}");
    }
    struct ListCase {
        Who who;
        const char* names;
    };
    // Each report is named after its source, so the listed names show directly which areas got
    // through. The books reader gets an empty list, not a refusal.
    for (const ListCase& c : {ListCase{kSales, "invoices "}, ListCase{kPurchasingReader, "bills "},
                              ListCase{kPayrollReader, "payroll "}, ListCase{kBooks, ""}}) {
        std::string names;
        const auto listed = h.ok(RemoteHarness::user(c.who.read, c.who.write), "list_custom_reports");
        for (const auto& r : *listed.array_if()) names += *r.find("name")->string_if() + " ";
        EXPECT_EQ(names, c.names) << c.who.name;
    }
    // The administrator sees all three, so the shorter lists above come from filtering and not
    // from a save that failed.
    EXPECT_EQ(h.ok(admin, "list_custom_reports").size(), 3u);
}

TEST(ReportBuilderGrants, EveryCatalogueSourceHasItsArea) {
    for (const auto& s : reports::report_sources()) {
        // A source added to the catalogue without an area fails here by its key.
        EXPECT_TRUE(report_source_area(s.key)) << s.key;
        for (const auto& f : s.fields) {
            // A field named for another area's party or record is that area's.
            if (f.key == "customer" && *report_source_area(s.key) != Area::Sales) {
                // Customer on transactions, a books source, has to come back as sales. On invoices
                // the condition skips it, because there the field already belongs to the source's
                // own area.
                EXPECT_EQ(report_field_area(s.key, f.key), Area::Sales) << s.key;
            }
            if (f.key == "vendor" && *report_source_area(s.key) != Area::Purchasing) {
                EXPECT_EQ(report_field_area(s.key, f.key), Area::Purchasing) << s.key;
            }
            if (f.key == "project" && *report_source_area(s.key) != Area::Books) {
                EXPECT_EQ(report_field_area(s.key, f.key), Area::Books) << s.key;
            }
        }
    }
}

// Saved reports are changed by whoever reads every area their query reads
// and may change one of them.
const SessionActor kSavedReportSalesUser = RemoteHarness::user(area_bit(Area::Sales), area_bit(Area::Sales), false, "Sam Sales", 11);

// A saved report's query as the definition text a save carries.
std::string saved_args(const std::string& name, const std::string& query) {
    // Puts a backslash before each quote, so {"a":1} becomes {\"a\":1}. That is enough only for
    // queries without backslashes or control characters, which holds for those used here.
    std::string escaped;
    for (char ch : query) {
        if (ch == '"') escaped += '\\';
        escaped += ch;
    }
    return R"({"name":")" + name + R"(","description":null,"definition":")" + escaped + R"("})";
}

// One attempt to save. An empty refusal means the save goes through, and it also decides how many
// reports must be stored afterwards.
struct SaveCase {
    const char* who_name;
    AreaSet read;
    AreaSet write;
    const char* query;
    const char* refusal;  // empty: saved
};

// Reading is checked before changing. The books changer may change one of the two areas of the
// customer query, but is refused for sales, which they can't read. Someone who reads both and
// changes neither is told about books, the source's own area; a change grant for sales alone is
// enough to save.
const SaveCase kSaveCases[] = {
    // The change grant of the source's own area.
    {"sales", area_bit(Area::Sales), area_bit(Area::Sales), R"({"data_source":"invoices","columns":["invoice_number"]})", ""},
    {"purchasing", area_bit(Area::Purchasing), area_bit(Area::Purchasing), R"({"data_source":"bills","columns":["total"]})", ""},
    {"books", area_bit(Area::Books), area_bit(Area::Books), R"({"data_source":"transactions","columns":["debit"]})", ""},
    // Reading alone does not save.
    {"sales reader", area_bit(Area::Sales), kNoAreas, R"({"data_source":"invoices","columns":["total"]})",
     "You can look at sales, but not change it."},
    {"payroll reader", area_bit(Area::Payroll), kNoAreas, R"({"data_source":"employees","columns":["name"]})",
     "You can look at payroll, but not change it."},
    // Another area's rows are not saved by who may not read them.
    {"sales", area_bit(Area::Sales), area_bit(Area::Sales), R"({"data_source":"bills","columns":["total"]})",
     "You don't have access to purchasing."},
    {"books", area_bit(Area::Books), area_bit(Area::Books), R"({"data_source":"invoices","columns":["total"]})", "You don't have access to sales."},
    {"sales", area_bit(Area::Sales), area_bit(Area::Sales), R"({"data_source":"transactions","columns":["customer","debit"]})",
     "You don't have access to books."},
    // A query of two areas: both read, one of them changed.
    {"books reader, sales changer", static_cast<AreaSet>(area_bit(Area::Books) | area_bit(Area::Sales)), area_bit(Area::Sales),
     R"({"data_source":"transactions","columns":["customer","debit"]})", ""},
    {"books and sales reader", static_cast<AreaSet>(area_bit(Area::Books) | area_bit(Area::Sales)), kNoAreas,
     R"({"data_source":"transactions","columns":["customer","debit"]})", "You can look at books, but not change it."},
    {"books changer", area_bit(Area::Books), area_bit(Area::Books), R"({"data_source":"transactions","columns":["customer","debit"]})",
     "You don't have access to sales."},
    // A definition that reads as no query is books'.
    {"sales", area_bit(Area::Sales), area_bit(Area::Sales), "{}", "You don't have access to books."},
};

TEST(SavedReportGrants, ASaveNeedsTheQuerysReadingGrantsAndOneChangeGrant) {
    for (const SaveCase& c : kSaveCases) {
        // A new company for each case, so the count below is 0 or 1 for this save alone and names
        // can repeat.
        RemoteHarness h;
        const auto who = RemoteHarness::user(c.read, c.write, false, "Rita", 21);
        auto r = h.reply(who, "save_custom_report", saved_args("Mine", c.query));
        const auto* e = std::get_if<BoundaryError>(&r.outcome);
        // No error turns into an empty text, which equals the empty refusal of a case that should
        // save, so one comparison covers both outcomes.
        EXPECT_EQ(e ? e->message : std::string(), c.refusal) << c.who_name << " saving " << c.query;
        if (e) {
            EXPECT_EQ(e->code, "not_permitted") << c.who_name << " saving " << c.query;
        }
        // Counted as the administrator, because a user's own list leaves out reports they may not
        // run and could hide one that was stored.
        const auto count = h.ok(RemoteHarness::admin(), "list_custom_reports").size();
        EXPECT_EQ(count, *c.refusal ? 0u : 1u) << c.who_name << ": a refused save stores nothing";
    }
}

// The report already stored is judged as well as the query sent to replace it. Otherwise a user
// could take over a report of another area by overwriting it with a query of their own.
TEST(SavedReportGrants, AStoredReportIsChangedOnlyByWhoMayChangeIt) {
    RemoteHarness h;
    const std::string payroll_query = R"({"data_source":"employees","columns":["name","pay_rate"]})";
    const std::string invoices_query = R"({"data_source":"invoices","columns":["invoice_number"]})";
    const auto id = h.ok(RemoteHarness::admin(), "save_custom_report", saved_args("Pay rates", payroll_query));
    // The save answers with the new id as a number. The check guards the dereference on the next
    // line.
    ASSERT_TRUE(id.unsigned_if()) << json::write(id);
    const std::string n = std::to_string(*id.unsigned_if());
    // A sales user may not turn a payroll report into an invoices one, delete it or pin it.
    std::string update = saved_args("Mine now", invoices_query);
    // Position 1 is just after the opening brace, so {"name":... becomes {"id":n,"name":... and
    // the save's arguments serve as an update.
    update.insert(1, R"("id":)" + n + ",");
    // The new query reads only invoices, which this user may change, so a refusal naming payroll
    // can only come from the stored query.
    EXPECT_EQ(h.err(kSavedReportSalesUser, "update_custom_report", update).message, "You don't have access to payroll.");
    EXPECT_EQ(h.err(kSavedReportSalesUser, "delete_custom_report", R"({"id":)" + n + "}").message, "You don't have access to payroll.");
    EXPECT_EQ(h.err(kSavedReportSalesUser, "set_report_dashboard", R"({"id":)" + n + R"(,"on_dashboard":true})").message,
              "You don't have access to payroll.");
    const auto stored = h.ok(RemoteHarness::admin(), "list_custom_reports");
    ASSERT_EQ(stored.size(), 1u);
    // The old name shows that the refused update wrote nothing, and the count above that the
    // refused delete removed nothing.
    EXPECT_EQ(*(*stored.array_if())[0].find("name")->string_if(), "Pay rates");
    // A payroll changer may.
    const auto payroll = RemoteHarness::user(area_bit(Area::Payroll), area_bit(Area::Payroll), false, "Pam", 22);
    // Pinned before it is deleted, since both calls need the report to be there. h.ok fails the
    // test if either is refused.
    h.ok(payroll, "set_report_dashboard", R"({"id":)" + n + R"(,"on_dashboard":true})");
    h.ok(payroll, "delete_custom_report", R"({"id":)" + n + "}");
    EXPECT_EQ(h.ok(RemoteHarness::admin(), "list_custom_reports").size(), 0u);
}

TEST(SavedReportGrants, ASaveWaitsForTheBooksToReopen) {
    RemoteHarness h;
    // Maintenance is held under another name than the caller's. The caller has the grants for this
    // invoices query, so the refusal below comes from the maintenance and not from the grants.
    h.set_maintenance(std::make_pair(HolderIdentity{false, 99}, std::string("Mo Maint")));
    const auto e = h.err(kSavedReportSalesUser, "save_custom_report",
                         saved_args("Open", R"({"data_source":"invoices","columns":["invoice_number"]})"));
    EXPECT_EQ(e.code, "maintenance");
    // The list is a read and is still answered during maintenance, which lets the test confirm
    // that nothing was stored.
    EXPECT_EQ(h.ok(RemoteHarness::admin(), "list_custom_reports").size(), 0u);
}

TEST(SavedReportGrants, TheSchemaMarksTheAreasASaveNeeds) {
    RemoteHarness h;
    // This user has no change grant at all and still gets the schema: the marks tell which areas a
    // query touches, not what this user may save.
    const auto reader = RemoteHarness::user(static_cast<AreaSet>(area_bit(Area::Books) | area_bit(Area::Sales)), kNoAreas);
    const auto schema = h.ok(reader, "get_report_builder_schema");
    ASSERT_TRUE(schema.array_if());
    std::string marks;
    for (const auto& source : *schema.array_if()) {
        // Builds one text per source, its key and area first, then those fields that carry an area
        // of their own.
        marks += *source.find("key")->string_if() + ":" + *source.find("area")->string_if();
        for (const auto& field : *source.find("fields")->array_if())
            if (const auto* area = field.find("area")) marks += " " + *field.find("key")->string_if() + ":" + *area->string_if();
        marks += "; ";
    }
    // A field of another area is marked, one of the source's own is not; unreadable sources are not offered.
    EXPECT_EQ(marks, "transactions:books customer:sales; invoices:sales project:books; time_entries:books customer:sales; ");
}

}  // namespace
}  // namespace qv::boundary
