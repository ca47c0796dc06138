// The register's hold limits (services/banking/register_keys_refresh.hpp)
// for a test's span: small books then hold their accounts in steps.
#pragma once

#include "services/banking/register_keys_refresh.hpp"

namespace qv::test {

class RegisterKeysLimitsFor {
public:
    explicit RegisterKeysLimitsFor(banking::RegisterKeysLimits limits) { banking::set_register_keys_limits(limits); }
    ~RegisterKeysLimitsFor() { banking::set_register_keys_limits(before_); }
    RegisterKeysLimitsFor(const RegisterKeysLimitsFor&) = delete;
    RegisterKeysLimitsFor& operator=(const RegisterKeysLimitsFor&) = delete;

private:
    banking::RegisterKeysLimits before_ = banking::register_keys_limits();
};

}  // namespace qv::test
