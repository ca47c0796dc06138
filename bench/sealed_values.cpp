// Opening a list of sealed values: with the key kept beside the held password
// (what decrypt_field does) against one key derivation per value.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "services/crypto/encrypted_values.hpp"
#include "services/crypto/field_key.hpp"
#include "services/crypto/session_key.hpp"

namespace {

// Seals n short strings in an in-memory database and times opening them in two ways: with one
// SessionKey held across the whole loop, or from the password for each value. Both cases build
// their own Company before the loop, so the sealing is not timed. The password is written out in
// the constructor and in both cases, and the three must stay the same for the values to open.
struct Company {
    std::shared_ptr<qv::db::Database> db;
    std::vector<std::string> sealed;

    explicit Company(int n) {
        auto c = qv::db::open_configured_connection(":memory:");
        if (!c) std::abort();
        db = std::make_shared<qv::db::Database>(std::move(*c));
        auto g = qv::db::lock_connection(*db);
        (void)g->exec_batch(
            "CREATE TABLE encryption_settings (id INTEGER PRIMARY KEY, encryption_enabled INTEGER, key_salt TEXT, "
            "key_hash TEXT, algorithm TEXT DEFAULT 'aes-256-gcm');"
            "INSERT INTO encryption_settings VALUES (1, 1, 'c2FsdHNhbHRzYWx0c2FsdA', 'h', 'aes-256-gcm')");
        qv::crypto::SessionKey key;
        key.set("correct horse");
        for (int i = 0; i < n; ++i) sealed.push_back(*qv::crypto::encrypt_field(*db, key, "123-45-" + std::to_string(i)));
    }
};

void BM_OpenListWithKeptKey(benchmark::State& state) {
    Company company(static_cast<int>(state.range(0)));
    qv::crypto::SessionKey key;
    key.set("correct horse");
    for (auto _ : state) {
        // DoNotOptimize keeps the compiler from dropping a result that nothing reads.
        for (const auto& s : company.sealed) benchmark::DoNotOptimize(qv::crypto::decrypt_field(*company.db, key, s));
    }
}
BENCHMARK(BM_OpenListWithKeptKey)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_OpenListDerivingEachTime(benchmark::State& state) {
    Company company(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // This call gets the sealed string without its first four characters, while decrypt_field
        // above gets it whole.
        for (const auto& s : company.sealed) {
            benchmark::DoNotOptimize(qv::crypto::decrypt_with_password(*company.db, "correct horse", s.substr(4)));
        }
    }
}
// Two fixed iterations over 100 values make 200 openings, which bounds the run time of the slow
// case.
BENCHMARK(BM_OpenListDerivingEachTime)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
