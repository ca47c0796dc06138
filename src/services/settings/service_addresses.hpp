// The program's addresses of outside services: a program setting (the same
// for every company), with the real services as defaults. Tests point them at
// a local stand-in. Thread-safe; each call reads a consistent copy.
#pragma once

#include <string>

namespace qv::settings {

struct ServiceAddresses {
    // The card-payment service's API, version 1; request paths are appended.
    std::string stripe_api_base = "https://api.stripe.com/v1";
    // The maker's update server; "/quorvane/latest.json" is appended.
    std::string update_server = "https://downloads.tessarine.com";
    // The product page offered when a manifest names no usable download.
    std::string product_page = "https://www.tessarine.com/quorvane";
};

ServiceAddresses service_addresses();
void set_service_addresses(ServiceAddresses addresses);

}  // namespace qv::settings
