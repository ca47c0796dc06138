/*
 * Ties the register, void and check-printing records to their JSON keys, taking each value through
 * a member pointer. Field order is part of the format, since a record can also be read from an
 * array by position: moving or inserting a field shifts what array callers send. `defaulted` lets
 * a value be missing, but in an array that helps only for an unbroken run of such fields at the
 * end. Argument records nest the record they carry, so a key changed in the inner record changes
 * the calls built on it.
 */
#include "models/banking/bank_register.hpp"

#include "json/record.hpp"

namespace qv::models {

// An array may end after `reference`, the eleventh element, and the last five fields then take
// their defaults. `customer_id` is defaulted too, but `memo` and `reference` follow it, so an
// array must still hold its place.
QV_JSON_RECORD(BankRegisterEntry,
               field("bank_account_id", &Self::bank_account_id),
               field("entry_type", &Self::entry_type),
               field("date", &Self::date),
               field("amount", &Self::amount, money),
               field("category_account_id", &Self::category_account_id),
               field("transfer_to_bank_account_id", &Self::transfer_to_bank_account_id),
               field("payee", &Self::payee),
               field("vendor_id", &Self::vendor_id),
               field("customer_id", &Self::customer_id, defaulted),
               field("memo", &Self::memo),
               field("reference", &Self::reference),
               field("class_id", &Self::class_id, defaulted),
               field("location_id", &Self::location_id, defaulted),
               field("splits", &Self::splits, defaulted),
               field("payee_address", &Self::payee_address, defaulted),
               field("to_print", &Self::to_print, defaulted));

QV_JSON_RECORD(RegisterEntryArgs, field("entry", &Self::entry));

// A form that read row_version 7 from RegisterEntryDetail sends 7 back here as
// expected_row_version.
QV_JSON_RECORD(UpdateRegisterEntryArgs,
               field("journal_entry_id", &Self::journal_entry_id),
               field("entry", &Self::entry),
               field("expected_row_version", &Self::expected_row_version, defaulted));

// `entry` is the same record that create and update read, so what is shown can be edited and sent
// back in one shape.
QV_JSON_RECORD(RegisterEntryDetail,
               field("journal_entry_id", &Self::journal_entry_id),
               field("entry", &Self::entry),
               field("category_account_name", &Self::category_account_name),
               field("split_account_names", &Self::split_account_names),
               field("transfer_account_name", &Self::transfer_account_name),
               field("voided", &Self::voided),
               field("reconciled", &Self::reconciled),
               field("printed_at", &Self::printed_at),
               field("row_version", &Self::row_version, defaulted));

QV_JSON_RECORD(BankRegisterLine,
               field("journal_entry_id", &Self::journal_entry_id),
               field("entry_number", &Self::entry_number),
               field("date", &Self::date),
               field("description", &Self::description),
               field("reference", &Self::reference),
               field("payment", &Self::payment, money),
               field("deposit", &Self::deposit, money),
               field("balance", &Self::balance, money),
               field("category", &Self::category),
               field("source_type", &Self::source_type),
               field("vendor_id", &Self::vendor_id),
               field("vendor_name", &Self::vendor_name),
               field("customer_id", &Self::customer_id),
               field("customer_name", &Self::customer_name),
               field("source_id", &Self::source_id),
               field("voided", &Self::voided),
               field("payee", &Self::payee),
               field("memo", &Self::memo),
               field("entry_type", &Self::entry_type),
               field("to_print", &Self::to_print),
               field("cleared", &Self::cleared),
               field("document_kind", &Self::document_kind),
               field("document_id", &Self::document_id));

// Three elements are enough: ["register", 12, "2026-01-31"] reads with no memo.
QV_JSON_RECORD(VoidCheck,
               field("kind", &Self::kind),
               field("id", &Self::id),
               field("void_date", &Self::void_date),
               field("memo", &Self::memo, defaulted));

QV_JSON_RECORD(VoidCheckArgs, field("request", &Self::request));

// [3, [20, 18]] reads as account 3, entry 20 before entry 18, and no first number. As that number
// is text, "0105" keeps its leading zero.
QV_JSON_RECORD(PrintRegisterChecks,
               field("bank_account_id", &Self::bank_account_id),
               field("journal_entry_ids", &Self::journal_entry_ids),
               field("first_number", &Self::first_number, defaulted));

QV_JSON_RECORD(PrintRegisterArgs, field("request", &Self::request));

QV_JSON_RECORD_NAMED(RegisterChecksArgs, "Args", field("bank_account_id", &Self::bank_account_id));

// `payee_address` is defaulted but stands before the required amount and date, so an array must
// hold its place and may end only after `date`. The memo and check number are plain strings, so
// leaving them off gives "" and not an absent value.
QV_JSON_RECORD(CheckArgs,
               field("payee", &Self::payee),
               field("payee_address", &Self::payee_address, defaulted),
               field("amount", &Self::amount, money),
               field("date", &Self::date),
               field("memo", &Self::memo, defaulted),
               field("check_number", &Self::check_number, defaulted));

}  // namespace qv::models
