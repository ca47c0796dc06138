// Tables kept beside the schema steps, made at open: rows of the company's
// own that the numbered steps have no column for. Unlike the speed objects
// (qv_perf_...), they are no derived copy: each row is the only copy of what
// it holds, so they live in the company file like any table, and a backup,
// a restore, a rebuild or an accountant's copy carries them with the rest.
// The schema version is never changed by them.
//
//   qv_side_customer_names(customer_id, name)
//       The name a bookkeeping peer (the Web Connector) keeps a customer
//       under, where it differs from the customer's own company or person
//       name ("20706 - Eastern XYZ University" for the company "Eastern XYZ
//       University"). One row per customer at most; gone with its customer.
//
//   qv_side_vendor_names(vendor_id, name)
//       The same for a vendor ("Tidewater Paper - Acct 88" for the company
//       "Tidewater Paper Co"). One row per vendor at most; gone with it.
//
//   qv_side_request_outcomes(device_id, user_id, request_id, fingerprint,
//                            reply, saved, answered_at)
//       The LAN host's answers to write requests of a sign-in (a paired
//       device and a user), so that one carried out is not carried out again
//       when its answer was lost and the host was restarted since
//       (net/host/request_memory.hpp): the request's fingerprint (command and
//       arguments), the reply sent, whether it was saved, and when it was
//       answered (seconds since 1970, UTC). Kept for minutes, at most 256
//       rows per sign-in; kept with the books so that a restore puts back
//       the answers that go with the books it puts back.
#pragma once

#include <string_view>

namespace qv::db {

class Connection;

inline constexpr std::string_view kCustomerPeerNames = "qv_side_customer_names";
inline constexpr std::string_view kVendorPeerNames = "qv_side_vendor_names";
inline constexpr std::string_view kRequestOutcomes = "qv_side_request_outcomes";

// Makes each side table and its index when missing. A failure (a read-only
// or busy file) is written to standard error; the company opens without it.
void create_side_tables(Connection& conn);

}  // namespace qv::db
