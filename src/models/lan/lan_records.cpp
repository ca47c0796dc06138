#include "models/lan/lan_records.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(CompanyUser, field("id", &Self::id), field("login", &Self::login),
               field("display_name", &Self::display_name), field("is_admin", &Self::is_admin),
               field("is_active", &Self::is_active), field("grants", &Self::grants));
QV_JSON_RECORD(PairedDevice, field("id", &Self::id), field("device_name", &Self::device_name),
               field("revoked", &Self::revoked), field("created_at", &Self::created_at),
               field("last_seen_at", &Self::last_seen_at));
QV_JSON_RECORD(AccessLogEntry, field("id", &Self::id), field("at", &Self::at), field("event", &Self::event),
               field("login", &Self::login), field("display_name", &Self::display_name),
               field("device_name", &Self::device_name), field("address", &Self::address),
               field("detail", &Self::detail));
QV_JSON_RECORD(LeaseArgs, field("table", &Self::table), field("id", &Self::id));
QV_JSON_RECORD(CatchUpArgs, field("seen", &Self::seen, defaulted));

}  // namespace qv::models
