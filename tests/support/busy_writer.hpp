// Another session's writes on the shared connection: a thread that writes one
// row at a time (in a temporary table of its own, so no figure of the books
// moves) and asks for the connection lock again at once, until destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "db/connection.hpp"

namespace qv::test {

class BusyWriter {
public:
    explicit BusyWriter(db::Database& db) : db_(db) {
        {
            auto g = db::lock_connection(db_);
            (void)g->exec_batch("CREATE TEMP TABLE IF NOT EXISTS busy_writer_rows (n INTEGER)");
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                auto g = db::lock_connection(db_);
                if (g->execute("INSERT INTO busy_writer_rows (n) VALUES (1)")) ++written_;
            }
        });
    }
    ~BusyWriter() {
        stop_ = true;
        thread_.join();
    }
    BusyWriter(const BusyWriter&) = delete;
    BusyWriter& operator=(const BusyWriter&) = delete;

    // Rows written so far.
    std::int64_t written() const { return written_; }

private:
    db::Database& db_;
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> written_{0};
    std::thread thread_;
};

}  // namespace qv::test
