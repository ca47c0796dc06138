/*
 * Pins the command table to fixed figures and checks that the registry turns down bad
 * registrations. The table tests walk the rows, compare counts and kinds, and look names up
 * through find_command, whose result is an index into those same rows. The registry's body() takes
 * that index too, so a refused registration shows as a null body. Mistakes gather as messages in
 * the order of the add calls, and the program's own registration must leave that list empty.
 */
#include "lib/command_table.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "lib/command_registry.hpp"

namespace qv::lib {
namespace {

TEST(CommandTable, CountsAndNames) {
    const auto rows = command_table();
    ASSERT_EQ(rows.size(), kCommandCount);
    // The literal beside the constant makes a change to kCommandCount itself fail here, so adding
    // or removing a row means updating both.
    EXPECT_EQ(rows.size(), 707u);

    std::size_t sync = 0;
    std::set<std::string_view> names;
    for (const auto& r : rows) {
        if (r.kind == CommandKind::Sync) ++sync;
        EXPECT_TRUE(names.insert(r.name).second) << "duplicate name " << r.name;
        EXPECT_FALSE(r.group.empty()) << r.name;
        // An empty name would pass the character loop below without a single check, so it ends the
        // test here.
        ASSERT_FALSE(r.name.empty());
        for (char c : r.name) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') << r.name;
        }
        // Every name is found at its own row.
        auto found = find_command(r.name);
        ASSERT_TRUE(found.has_value()) << r.name;
        EXPECT_EQ(rows[*found].name, r.name);
    }
    EXPECT_EQ(sync, kSyncCommandCount);
    EXPECT_EQ(sync, 147u);
}

TEST(CommandTable, KindsOfSingleSynchronousCommandsAndNearNames) {
    struct Case {
        const char* name;
        CommandKind kind;
    };
    // The shape of a name does not give its kind: get_bills is Sync while get_customers is Async.
    const Case cases[] = {
        {"create_vendor", CommandKind::Sync},        {"update_vendor", CommandKind::Sync},
        {"delete_vendor", CommandKind::Sync},        {"get_subcontractor_summary", CommandKind::Async},
        {"temp_print_path", CommandKind::Sync},      {"print_pdf_file", CommandKind::Async},
        {"suggest_accountant_passphrase", CommandKind::Sync}, {"export_accountant_copy", CommandKind::Async},
        {"client_profile", CommandKind::Sync},       {"client_forget", CommandKind::Sync},
        {"client_disconnect", CommandKind::Sync},    {"client_status", CommandKind::Sync},
        {"client_pair", CommandKind::Async},         {"remote_invoke", CommandKind::Async},
        {"start_hosting", CommandKind::Sync},        {"get_trial_balance", CommandKind::Async},
        {"get_trial_balance_report", CommandKind::Async}, {"get_bill", CommandKind::Sync},
        {"get_bills", CommandKind::Sync},            {"lock_app", CommandKind::Async},
        {"unlock_app", CommandKind::Async},          {"check_for_update", CommandKind::Async},
        {"get_sales_order", CommandKind::Sync},      {"get_customers", CommandKind::Async},
    };
    for (const auto& c : cases) {
        auto row = find_command(c.name);
        ASSERT_TRUE(row.has_value()) << c.name;
        EXPECT_EQ(command_table()[*row].kind, c.kind) << c.name;
    }
    // Lookup is exact: other case, a space at either end, a prefix such as "get" or one extra
    // letter must all miss.
    for (const char* unknown : {"", "check_for_updates", "Get_customers", "get_customers ", " get_customers",
                                "GET_CUSTOMERS", "get_customer_", "get"}) {
        EXPECT_FALSE(find_command(unknown).has_value()) << '"' << unknown << '"';
    }
}

int test_body_a() { return 1; }

TEST(CommandRegistry, RegistrationMistakesAreRecordedNotAccepted) {
    CommandRegistry r;
    auto body = [](const CommandCall&) { return CommandReply{true, "null"}; };
    const void* id_a = reinterpret_cast<const void*>(&test_body_a);
    // Only the address matters: it is an identity different from id_a, so get_invoices is
    // accepted.
    static const char other_id = 0;

    r.add("get_customers", body, id_a);
    r.add("get_customerz", body);                 // not in the table
    r.add("get_customers", body);                 // twice
    // The name is in the table and still free; the repeated id_a alone causes the refusal.
    r.add("get_customer", body, id_a);            // same function under a second name
    r.add("get_invoice", CommandBody{});          // no body
    r.add("get_invoices", body, &other_id);

    EXPECT_EQ(r.registered_count(), 2u);
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(r.problems().size(), 4u);
    EXPECT_EQ(r.problems()[0], "command `get_customerz` is not in the command table");
    EXPECT_EQ(r.problems()[1], "command `get_customers` was registered twice");
    EXPECT_EQ(r.problems()[2], "command `get_customer` shares its body with `get_customers`");
    EXPECT_EQ(r.problems()[3], "command `get_invoice` was registered without a body");
    EXPECT_NE(r.body(*find_command("get_customers")), nullptr);
    EXPECT_EQ(r.body(*find_command("get_customer")), nullptr);
}

TEST(CommandRegistry, TheProgramsRegistrationIsClean) {
    CommandRegistry r;
    register_all_commands(r);
    // The streamed front() is evaluated only when the check fails, that is when the list has an
    // entry.
    EXPECT_TRUE(r.problems().empty()) << r.problems().front();
    EXPECT_LE(r.registered_count(), kCommandCount);
}

}  // namespace
}  // namespace qv::lib
