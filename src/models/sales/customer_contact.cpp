/*
 * Binds the JSON keys of contacts, tax rates and small command arguments to their struct members.
 * The order of the fields is also the order of the elements in a record's array form, so moving a
 * field changes what such input means. Nothing is calculated or looked up here.
 */
#include "models/sales/customer_contact.hpp"

#include "json/record.hpp"

namespace qv::models {

// is_primary has a default but stands before created_at, so an array must still hold its place;
// row_version comes last and may be left off.
QV_JSON_RECORD(CustomerContact,
               field("id", &Self::id),
               field("customer_id", &Self::customer_id),
               field("name", &Self::name),
               field("title", &Self::title),
               field("email", &Self::email),
               field("phone", &Self::phone),
               field("notes", &Self::notes),
               field("is_primary", &Self::is_primary, defaulted),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

// rate is a percent such as 8.25 and so carries no money mark.
QV_JSON_RECORD(TaxRate,
               field("id", &Self::id),
               field("name", &Self::name),
               field("rate", &Self::rate),
               field("description", &Self::description),
               field("is_default", &Self::is_default, defaulted),
               field("is_active", &Self::is_active, defaulted),
               field("jurisdiction_id", &Self::jurisdiction_id, defaulted),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at),
               field("row_version", &Self::row_version, defaulted));

// tax_held is an amount and is marked money, while rate beside it stays a plain percent.
QV_JSON_RECORD(UnreportedTaxRate,
               field("id", &Self::id),
               field("name", &Self::name),
               field("rate", &Self::rate),
               field("description", &Self::description),
               field("is_default", &Self::is_default),
               field("is_active", &Self::is_active),
               field("tax_held", &Self::tax_held, money));

QV_JSON_RECORD(ContactArgs, field("contact", &Self::contact),
               field("expected_row_version", &Self::expected_row_version, defaulted));

QV_JSON_RECORD(CustomerIdArgs, field("customer_id", &Self::customer_id));

// Both ids are integers, so a swap would raise no type error: [12, 40] folds customer 40 into
// customer 12.
QV_JSON_RECORD(MergeArgs, field("survivor_id", &Self::survivor_id), field("loser_id", &Self::loser_id));

QV_JSON_RECORD(LoserArgs, field("loser_id", &Self::loser_id));

QV_JSON_RECORD(StatementsArgs,
               field("customer_ids", &Self::customer_ids),
               field("start_date", &Self::start_date),
               field("end_date", &Self::end_date));

// source_id 5 can be a receipt or a payment, so it means nothing without source_type.
QV_JSON_RECORD(GiftArgs, field("source_type", &Self::source_type), field("source_id", &Self::source_id));

QV_JSON_RECORD(FreightTaxArgs,
               field("customer_id", &Self::customer_id),
               field("tax_rate_id", &Self::tax_rate_id, defaulted));

}  // namespace qv::models
