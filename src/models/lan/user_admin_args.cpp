#include "models/lan/user_admin_args.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(GrantRecord, field("area", &Self::area), field("can_read", &Self::can_read),
               field("can_write", &Self::can_write));
QV_JSON_RECORD(CreateUserArgs, field("login", &Self::login), field("display_name", &Self::display_name),
               field("password", &Self::password), field("is_admin", &Self::is_admin, defaulted),
               field("grants", &Self::grants, defaulted));
QV_JSON_RECORD(SetGrantsArgs, field("user_id", &Self::user_id), field("is_admin", &Self::is_admin, defaulted),
               field("grants", &Self::grants, defaulted));
QV_JSON_RECORD(SetActiveArgs, field("user_id", &Self::user_id), field("is_active", &Self::is_active));
QV_JSON_RECORD(ChangePasswordArgs, field("user_id", &Self::user_id), field("new_password", &Self::new_password));
QV_JSON_RECORD(EnterMaintenanceArgs, field("force", &Self::force, defaulted));

}  // namespace qv::models
