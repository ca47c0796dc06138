// Saves made while a long IIF import runs beside them (as a LAN client's
// saves reach the host's one connection between the import's batches): each
// is on the disk before it is answered, at the connection's own safety
// level, whatever the import's own batches defer; and the import's blocks
// are on the disk when it answers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "db/connection.hpp"
#include "services/import/iif_import.hpp"
#include "support/company_db.hpp"
#include "support/iif_long_file.hpp"
#include "support/sync_watch.hpp"

namespace qv::imports {
namespace {

struct SaveSeen {
    bool on_disk = false;     // a sync of the log after its commit had returned when it was answered
    std::int64_t level = -1;  // PRAGMA synchronous in its transaction
};

// One save as a command makes it: its rows in one transaction; what the
// watch saw once it was answered.
SaveSeen iif_durability_save(db::Database& db, int n) {
    SaveSeen seen;
    auto saved = db::with_transaction(db, [&](db::Connection& c) -> Status {
        seen.level = c.query_row("PRAGMA synchronous", [](db::Stmt& s) { return s.get_int64(0); }).value_or(-1);
        if (auto r = c.execute("INSERT INTO classes (name, is_active) VALUES (?1, 1)", "Saved " + std::to_string(n));
            !r)
            return fail(AppError::from_sqlite(r.error()));
        return {};
    });
    EXPECT_TRUE(saved) << (saved ? "" : format_app_error(saved.error()));
    seen.on_disk = test::SyncWatch::mine_on_disk();
    return seen;
}

TEST(IifRunBesideSaves, EverySaveAnsweredDuringALongImportIsOnTheDisk) {
    struct Case {
        const char* what;
        bool matched;
    };
    for (const Case& c : {Case{"accounts matched", true}, Case{"accounts not matched", false}}) {
        SCOPED_TRACE(c.what);
        const test::SyncWatch watch;
        test::CompanyDb company;
        const std::string text = test::iif_long_file(6000);
        const models::IifImportOptions options =
            c.matched ? test::iif_long_file_map(company.db()) : test::iif_long_file_unmatched();

        std::atomic<bool> running{true};
        std::uint64_t run_unsynced = 0;
        models::IifImportResult result;
        std::thread import([&] {
            auto r = import_iif_text(company.db(), text, options);
            EXPECT_TRUE(r) << (r ? "" : format_app_error(r.error()));
            if (r) result = std::move(*r);
            // Everything the run wrote is on the disk when it answers.
            run_unsynced = test::SyncWatch::mine_on_disk() ? 0 : test::SyncWatch::my_last_write();
            running = false;
        });
        std::vector<SaveSeen> during;
        for (int n = 0; running; ++n) {
            const SaveSeen seen = iif_durability_save(company.db(), n);
            if (running) during.push_back(seen);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        import.join();

        ASSERT_GE(during.size(), 1u) << "saves made while the import ran";
        for (std::size_t i = 0; i < during.size(); ++i) {
            EXPECT_TRUE(during[i].on_disk) << "save " << i << " of " << during.size() << " answered before its sync";
            EXPECT_EQ(during[i].level, 2) << "save " << i << " committed below FULL";
        }
        EXPECT_EQ(run_unsynced, 0u) << "the import answered with its last writes not on the disk";
        if (c.matched) {
            EXPECT_EQ(result.imported, 6000u);
        } else {
            EXPECT_EQ(result.imported, 0u);
            EXPECT_EQ(result.errors.size(), 6000u);
        }
    }
}

}  // namespace
}  // namespace qv::imports
