/*
 * Checks how the backup records and the company summary are read from JSON text and written back.
 * Reading is tried with objects and arrays, left-out keys and bad values, and errors are matched
 * by a fragment of their message. Writing is compared as complete text, so key order and the form
 * of empty values are fixed.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/company_files/backup_records.hpp"
#include "models/company_files/company_summary.hpp"

using namespace qv;

TEST(BackupRecordsJson, BackupInfoReadsObjectsAndArraysAndOnlyWholeSizes) {
    auto obj = json::read_text<models::BackupInfo>(R"({"path":"/b/a.db","size_bytes":0,"created_at":""})");
    ASSERT_TRUE(obj) << obj.error().message();
    EXPECT_EQ(obj->size_bytes, 0u);
    // Three elements are enough, as sha256 may be left out; it is then written back as an empty
    // string, not dropped or set to null.
    auto arr = json::read_text<models::BackupInfo>(R"(["/b/a.db", 12, "2026-01-05T14:03:07-05:00"])");
    ASSERT_TRUE(arr) << arr.error().message();
    EXPECT_EQ(arr->size_bytes, 12u);
    EXPECT_EQ(json::write(*arr),
              R"({"path":"/b/a.db","size_bytes":12,"created_at":"2026-01-05T14:03:07-05:00","sha256":""})");
    auto sealed = json::read_text<models::BackupInfo>(R"(["/b/a.db", 12, "", "ab12"])");
    ASSERT_TRUE(sealed) << sealed.error().message();
    EXPECT_EQ(sealed->sha256, "ab12");

    // -1 is a whole number but out of range for an unsigned size, so it is an invalid value. 1.5
    // and "1" below are the wrong kind altogether and give an invalid type.
    auto negative = json::read_text<models::BackupInfo>(R"({"path":"p","size_bytes":-1,"created_at":""})");
    ASSERT_FALSE(negative);
    EXPECT_NE(negative.error().message().find("invalid value"), std::string::npos) << negative.error().message();
    for (const char* bad : {R"({"path":"p","size_bytes":1.5,"created_at":""})",
                            R"({"path":"p","size_bytes":"1","created_at":""})"}) {
        auto r = json::read_text<models::BackupInfo>(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_NE(r.error().message().find("invalid type"), std::string::npos) << r.error().message();
    }
}

TEST(BackupRecordsJson, ScheduleNeedsThreeKeysAndSkipsUnknownOnes) {
    // colour is not a key of the record and is ignored, while folder accepts null and ends up
    // empty.
    auto minimal = json::read_text<models::BackupSchedule>(
        R"({"enabled":true,"frequency":"weekly","keep_count":3,"colour":"blue","folder":null})");
    ASSERT_TRUE(minimal) << minimal.error().message();
    EXPECT_FALSE(minimal->folder);
    EXPECT_TRUE(minimal->backups.empty());

    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"frequency":"daily","keep_count":3})", "missing field `enabled`"},
        {R"({"enabled":true,"keep_count":3})", "missing field `frequency`"},
        {R"({"enabled":true,"frequency":"daily"})", "missing field `keep_count`"},
        {R"({"enabled":true,"enabled":false,"frequency":"daily","keep_count":3})", "duplicate field `enabled`"},
    };
    for (const auto& c : cases) {
        auto r = json::read_text<models::BackupSchedule>(c.text);
        ASSERT_FALSE(r) << c.text;
        // Searches for a fragment because read_text may add the position to the message.
        EXPECT_NE(r.error().message().find(c.message), std::string::npos) << r.error().message();
    }

    // A default schedule is off, daily and keeps 14, yet these defaults do not stand in for absent
    // keys: the cases above still require all three.
    models::BackupSchedule s;
    EXPECT_EQ(json::write(s),
              R"({"enabled":false,"folder":null,"frequency":"daily","keep_count":14,"last_backup_at":null,)"
              R"("last_backup_path":null,"last_error":null,"effective_folder":null,"next_due_at":null,"backups":[]})");
}

TEST(BackupRecordsJson, ResultAndSummaryWriteTheirKeysInOrder) {
    // The braces fill members by position, so reordering the struct would change what these values
    // mean.
    models::BackupResult r{"/b/x.db", 4096, true, "2026-01-05T14:03:07-05:00"};
    EXPECT_EQ(json::write(r),
              R"({"path":"/b/x.db","size_bytes":4096,"integrity_ok":true,"timestamp":"2026-01-05T14:03:07-05:00"})");
    models::CompanySummary c{"id-1", "Acme", "2026-01-05T14:03:07", true, false};
    EXPECT_EQ(json::write(c),
              R"({"id":"id-1","name":"Acme","created_at":"2026-01-05T14:03:07","is_active":true,"is_accountant_copy":false})");
}
