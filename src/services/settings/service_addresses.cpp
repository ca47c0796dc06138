/*
 * Holds one process-wide set of service addresses behind a mutex; both objects are created on
 * first use.
 */
#include "services/settings/service_addresses.hpp"

#include <mutex>

namespace qv::settings {

namespace {

std::mutex& service_addresses_mutex() {
    static std::mutex m;
    return m;
}
ServiceAddresses& service_addresses_held() {
    static ServiceAddresses a;
    return a;
}

}  // namespace

ServiceAddresses service_addresses() {
    std::lock_guard<std::mutex> g(service_addresses_mutex());
    // The copy is made while the lock is held, so no caller sees a half-replaced set.
    return service_addresses_held();
}

void set_service_addresses(ServiceAddresses addresses) {
    std::lock_guard<std::mutex> g(service_addresses_mutex());
    service_addresses_held() = std::move(addresses);
}

}  // namespace qv::settings
