/*
 * Sends class and location commands by name with JSON arguments to a LedgerCommands company made
 * afresh in each test, and compares replies and refusal texts word for word. The accepted calls
 * build on each other: ids 1 and 2 come from the creation order and are written out in later
 * calls, so steps can't be moved freely. Refused calls sit between accepted ones, and each test
 * ends by reading audit_log, where an unexpected row from a refusal would show.
 */
#include <gtest/gtest.h>

#include "commands/ledger/ledger_commands_support.hpp"

using qv::test::LedgerCommands;

TEST(TrackingCommands, ClassesThroughTheDispatchWithAuditRows) {
    LedgerCommands co;
    EXPECT_EQ(co.ok("create_class", R"({"class":{"name":"Retail","is_active":true}})"), "1");
    EXPECT_EQ(co.ok("create_class", R"({"class":{"name":"Online","parent_id":1,"is_active":true}})"), "2");
    // The whole list is compared as text, so key order and explicit nulls count too. Online has
    // parent 1, which gives depth 1 and the full name "Retail > Online".
    EXPECT_EQ(co.ok("get_classes", R"({"filter":{}})"),
              R"([{"id":1,"name":"Retail","description":null,"parent_id":null,"parent_name":null,"is_active":true,)"
              R"("depth":0,"full_name":"Retail","row_version":0},{"id":2,"name":"Online","description":null,"parent_id":1,)"
              R"("parent_name":"Retail","is_active":true,"depth":1,"full_name":"Retail > Online","row_version":0}])");
    EXPECT_NE(co.ok("get_class", R"({"id":2})").find(R"("name":"Online")"), std::string::npos);
    EXPECT_EQ(co.refused("get_class", R"({"id":9})"), "Not found: Class 9 not found");
    // A missing field is refused while the arguments are read, hence the "invalid args" wording
    // instead of "Validation error".
    EXPECT_EQ(co.refused("create_class", R"({"class":{"name":"X"}})"),
              "invalid args `class` for command `create_class`: missing field `is_active`");
    EXPECT_EQ(co.refused("create_class", R"({"class":{"name":"X","parent_id":9,"is_active":true}})"),
              "Validation error: Parent class 9 does not exist");
    // Class 2 is already a child of class 1, so this change would close the loop 1 > 2 > 1.
    EXPECT_EQ(co.refused("update_class", R"({"class":{"id":1,"name":"Retail","parent_id":2,"is_active":true}})"),
              "Validation error: Circular reference detected: cannot set parent to a descendant");
    EXPECT_EQ(co.refused("update_class", R"({"class":{"name":"Retail","is_active":true}})"),
              "Validation error: Class ID required");
    // One call changes both the name and is_active; the audit list below shows them as two UPDATE
    // rows.
    EXPECT_EQ(co.ok("update_class", R"({"class":{"id":2,"name":"Web","parent_id":1,"is_active":false}})"), "null");
    // A change of a class that is not there is no change, and leaves no audit row.
    EXPECT_EQ(co.refused("update_class", R"({"class":{"id":7,"name":"Ghost","is_active":true}})"),
              "Not found: Class 7 not found");
    // Class 2 must still exist here. It was just made inactive, and an inactive child still blocks
    // the delete.
    EXPECT_EQ(co.refused("delete_class", R"({"id":1})"),
              "Validation error: Cannot delete class with child classes. Delete or reassign children first.");
    EXPECT_EQ(co.ok("delete_class", R"({"id":2})"), "null");
    // COALESCE is needed because NULL joined with || gives NULL, and group_concat skips NULLs, so
    // INSERT and DELETE rows would vanish. Four accepted changes give five rows.
    EXPECT_EQ(co.scalar_text("SELECT group_concat(table_name || ' ' || record_id || ' ' || action || ' ' || "
                             "COALESCE(old_values, '-') || ' ' || COALESCE(new_values, '-'), ' | ') FROM audit_log"),
              R"(classes 1 INSERT - {"name":"Retail"} | classes 2 INSERT - {"name":"Online"} | )"
              R"(classes 2 UPDATE {"name":"Online"} {"name":"Web"} | )"
              R"(classes 2 UPDATE {"is_active":1} {"is_active":0} | )"
              R"(classes 2 DELETE {"name":"Web"} -)");
}

TEST(TrackingCommands, LocationsThroughTheDispatch) {
    LedgerCommands co;
    EXPECT_EQ(co.ok("create_location", R"({"location":{"name":"Store","address":"1 Main St","is_active":true}})"), "1");
    // The search matches "1 Main St" in the address, not the name, and ignores case.
    EXPECT_EQ(co.ok("get_locations", R"({"filter":{"search":"main"}})"),
              R"([{"id":1,"name":"Store","description":null,"address":"1 Main St","is_active":true,"row_version":0}])");
    EXPECT_NE(co.ok("get_location", R"({"id":1})").find(R"("address":"1 Main St")"), std::string::npos);
    EXPECT_EQ(co.refused("get_location", R"({"id":5})"), "Not found: Location 5 not found");
    EXPECT_EQ(co.refused("update_location", R"({"location":{"name":"Store","is_active":true}})"),
              "Validation error: Location ID required");
    // The address is left out, and that counts as a change: the audit check below expects an
    // UPDATE row with the old address.
    EXPECT_EQ(co.ok("update_location", R"({"location":{"id":1,"name":"Shop","is_active":true}})"), "null");
    co.exec("INSERT INTO journal_entries (entry_number, entry_date) VALUES ('JE-1', '2024-01-01');"
            "INSERT INTO journal_entry_lines (journal_entry_id, account_id, debit_amount, location_id) VALUES (1, 1, 5, 1)");
    EXPECT_EQ(co.refused("delete_location", R"({"id":1})"),
              "Validation error: This location is in use by journal entries, so it can't be deleted. Deactivate it "
              "instead.");
    // Only the lines go; the journal entry itself stays and doesn't block the delete.
    co.exec("DELETE FROM journal_entry_lines");
    EXPECT_EQ(co.ok("delete_location", R"({"id":1})"), "null");
    EXPECT_EQ(co.scalar_text("SELECT group_concat(action || ' ' || COALESCE(old_values, '-'), ' | ') FROM audit_log"),
              R"(INSERT - | UPDATE {"name":"Store"} | UPDATE {"address":"1 Main St"} | DELETE {"name":"Shop"})");
}
