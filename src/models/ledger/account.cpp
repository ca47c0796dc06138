#include "models/ledger/account.hpp"

#include "json/record.hpp"

namespace qv::models {

QV_JSON_RECORD(Account,
               field("id", &Self::id),
               field("account_number", &Self::account_number),
               field("name", &Self::name),
               field("account_type_id", &Self::account_type_id),
               field("parent_account_id", &Self::parent_account_id),
               field("description", &Self::description),
               field("is_system_account", &Self::is_system_account, defaulted),
               field("system_role", &Self::system_role, defaulted),
               field("is_active", &Self::is_active, defaulted),
               field("current_balance", &Self::current_balance, defaulted | money),
               field("account_type_name", &Self::account_type_name),
               field("category", &Self::category),
               field("normal_balance", &Self::normal_balance),
               field("created_at", &Self::created_at),
               field("updated_at", &Self::updated_at));

QV_JSON_RECORD(AccountArgs,
               field("account", &Self::account),
               field("expected_row_version", &Self::expected_row_version, defaulted));

QV_JSON_RECORD(AccountTypeRow,
               field("id", &Self::id),
               field("name", &Self::name),
               field("category", &Self::category),
               field("normal_balance", &Self::normal_balance));

QV_JSON_RECORD(OpeningInvoice,
               field("customer_id", &Self::customer_id),
               field("number", &Self::number, defaulted),
               field("date", &Self::date),
               field("due_date", &Self::due_date, defaulted),
               field("amount", &Self::amount, money),
               field("memo", &Self::memo, defaulted));

QV_JSON_RECORD(OpeningInvoiceArgs, field("request", &Self::request));

QV_JSON_RECORD(OpeningBalanceArgs,
               field("account_id", &Self::account_id),
               field("date", &Self::date),
               field("amount", &Self::amount, money));

QV_JSON_RECORD(CloseEquityArgs,
               field("date", &Self::date),
               field("to_account_id", &Self::to_account_id));

QV_JSON_RECORD(OpeningDocumentRow,
               field("id", &Self::id),
               field("number", &Self::number),
               field("party", &Self::party),
               field("date", &Self::date),
               field("due_date", &Self::due_date),
               field("amount", &Self::amount, money),
               field("balance_due", &Self::balance_due, money));

QV_JSON_RECORD(AuditLogRow,
               field("id", &Self::id),
               field("table_name", &Self::table_name),
               field("record_id", &Self::record_id),
               field("action", &Self::action),
               field("old_values", &Self::old_values),
               field("new_values", &Self::new_values),
               field("user_id", &Self::user_id),
               field("timestamp", &Self::timestamp));

}  // namespace qv::models
