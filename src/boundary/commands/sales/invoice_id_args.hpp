// The argument record of the host's commands on one invoice named by
// `invoice_id` (its payments, its credits, its PDF).
#pragma once

#include <cstdint>

#include "json/declare.hpp"

namespace qv::boundary {

struct RemoteInvoiceIdArgs {
    std::int64_t invoice_id = 0;  // required
};
QV_JSON_RECORD_DECLARE(RemoteInvoiceIdArgs);

}  // namespace qv::boundary
