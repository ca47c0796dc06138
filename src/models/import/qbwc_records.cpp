#include "models/import/qbwc_records.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(QbwcConnection,
               field("id", &Self::id),
               field("app_name", &Self::app_name),
               field("app_url", &Self::app_url),
               field("app_id", &Self::app_id),
               field("app_description", &Self::app_description),
               field("username", &Self::username),
               field("owner_id", &Self::owner_id),
               field("file_id", &Self::file_id),
               field("has_password", &Self::has_password),
               field("run_every_minutes", &Self::run_every_minutes),
               field("is_active", &Self::is_active),
               field("last_run_at", &Self::last_run_at),
               field("last_status", &Self::last_status),
               field("last_message", &Self::last_message),
               field("created_at", &Self::created_at));

QV_JSON_RECORD(QwcFile,
               field("app_name", &Self::app_name),
               field("app_id", &Self::app_id),
               field("app_url", &Self::app_url),
               field("app_description", &Self::app_description),
               field("app_support", &Self::app_support),
               field("username", &Self::username),
               field("owner_id", &Self::owner_id),
               field("file_id", &Self::file_id),
               field("qb_type", &Self::qb_type),
               field("run_every_minutes", &Self::run_every_minutes));

// Written in the order request, status_code, message, label, kind, id.
QV_JSON_RECORD(QbxmlRequestResult,
               field("request", &Self::request),
               field("status_code", &Self::status_code),
               field("message", &Self::message),
               field("label", &Self::label),
               field("kind", &Self::kind),
               field("id", &Self::id));

QV_JSON_RECORD(QbwcSyncResult,
               field("status", &Self::status),
               field("message", &Self::message),
               field("outcomes", &Self::outcomes, defaulted));

QV_JSON_RECORD(AddQbwcArgs, field("content", &Self::content), field("password", &Self::password));

QV_JSON_RECORD(UpdateQbwcArgs, field("id", &Self::id), field("password", &Self::password, defaulted),
               field("run_every_minutes", &Self::run_every_minutes, defaulted),
               field("is_active", &Self::is_active));

}  // namespace qv::models
