// The argument records of remote commands, read from a parsed `args` value
// as the handlers read them: object and array forms, required fields named in
// declaration order, null for optional and defaulted fields, and the value
// sets read from a text or a one-key object.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "models/lan/user_admin_args.hpp"
#include "models/attachments/attachment_args.hpp"
#include "models/banking/check_printing.hpp"
#include "models/banking/remote_banking_args.hpp"
#include "models/email/email_settings.hpp"
#include "models/import/import_profile.hpp"
#include "models/ledger/remote_books_args.hpp"
#include "models/ledger/remote_currency_args.hpp"
#include "models/mileage/mileage_records.hpp"
#include "models/payroll/payroll_args.hpp"
#include "models/payroll/direct_deposit_settings.hpp"
#include "models/payroll/payroll_enums.hpp"
#include "models/payroll/payroll_requests.hpp"
#include "models/payroll_tax/remote_tax_table_args.hpp"
#include "models/projects/project_records.hpp"
#include "models/purchases/purchase_args.hpp"
#include "models/purchases/purchase_order_requests.hpp"
#include "models/receipts/receipt.hpp"
#include "models/sales/recurring_invoice.hpp"
#include "models/sales/customer_credit.hpp"
#include "models/sales/payment_args.hpp"
#include "models/sales/sales_receipt.hpp"
#include "models/settings/payment_settings.hpp"

namespace qv::models {
namespace {

// "ok {compact text}" or "err {message}", read from the parsed value.
template <class T>
std::string read_args(std::string_view text) {
    // The text is first parsed into a general value that knows nothing of the record, and only
    // then read as `T`. Both steps can fail, and each has its own prefix in the result. The input
    // need not be an object: the tables also pass arrays, a bare string and null, all of which
    // parse well and are then accepted or refused by the record's own reader.
    auto v = json::parse(text);
    // Every expected outcome in the tables begins with "ok" or "err", so a text that is not valid
    // JSON can never match its row. A slip in a test text therefore shows up as a failure with the
    // parser's message, and is not mistaken for a rule of the record. Returning here also keeps
    // the next line from dereferencing a value that does not exist.
    if (!v) return "parse " + v.error().message();
    // The reader sees values whose kind is already settled, and its messages depend on that. For
    // an i32 `year`, the text "2026" in quotes is a string and gives "invalid type", while
    // 4294967296 is an integer that does not fit and gives "invalid value". For an i64 id, `1.5`
    // is refused as a floating point number and not rounded, and "3" in quotes is not converted to
    // a number.
    auto r = json::read<T>(*v);
    // Writing the record back shows what the reader filled in, not only that it succeeded. `[4]`
    // read as `SetGrantsArgs` comes out as `{"user_id":4,"is_admin":false,"grants":[]}`, which
    // makes both defaults visible. It also shows the type of a field: a payment amount given as
    // `10` returns as `10.0`, because the field is a floating point number. The error is looked at
    // only when there is no record, and the record only when there is one.
    return r ? "ok " + json::write(*r) : "err " + r.error().message();
}

// One row of either table below. It has no constructor, so the rows can be written as plain brace
// lists, in the order reader, input, outcome. Both texts are `const char*`, so swapping them would
// still compile and would only be noticed when the test runs.
struct RemoteArgsCase {
    // Points to the `read_args` instance for the record under test. The type appears nowhere else
    // in a row, so this pointer alone decides which rules the input is held to. All instances take
    // a `std::string_view` and return a `std::string`, which is what lets records from quite
    // different areas share one array.
    std::string (*read)(std::string_view);
    // The JSON text as a caller would send it. It becomes a `std::string_view` at the call, with
    // its length found by looking for the terminating zero, so an input cannot contain a raw zero
    // character. The rows point at string literals, which outlive the table, so nothing here has
    // to be freed or copied.
    const char* input;
    // The complete result, with its prefix, and not merely its beginning. For an "ok" row this
    // fixes every key, its order and the way its value is written. Adding a field to a record
    // therefore touches each of its "ok" rows, and also the rows that state its element count,
    // such as "expected struct RecurringInvoice with 15 elements". Rows for records that wrap it
    // change as well, as `RecurringArgs` does with `RecurringInvoice`.
    const char* outcome;
};

// Array forms follow the same rule throughout: elements are matched by position, and a field may
// be left off the end only if its record allows that. `WaiveArgs` accepts `[12]` and sets `date`
// to null, and `VendorExpenseArgs` accepts three of its four. `SetTaxLineArgs` refuses
// `[1,"1120"]`, although `line` may be null when given, and `RegisterArgs` refuses `[2]`, although
// the object form needs only `bank_account_id`. Too few elements name the struct and its full
// count; too many give "expected fewer elements in array".
TEST(RemoteArgs, RecordTable) {
    // Struct names in messages come from the record's description and can differ from the C++
    // type: `EmployeeIdArgs` reports `EmployeeArgs`, and both settings wrappers report
    // `SettingsArgs`. Wrappers nest in array form, so `[[3,"2026-11-30"]]` is one `request`
    // holding two fields. Written text may also leave out something that was read: the eleventh
    // element of the direct deposit settings, "123", has no key in the output, while `complete`
    // appears there without having been given.
    const RemoteArgsCase cases[] = {
        // Administration.
        {&read_args<SetGrantsArgs>, R"({"user_id":4})", R"(ok {"user_id":4,"is_admin":false,"grants":[]})"},
        {&read_args<SetGrantsArgs>, R"([4])", R"(ok {"user_id":4,"is_admin":false,"grants":[]})"},
        {&read_args<SetGrantsArgs>, R"({"user_id":4,"grants":[{"area":"sales","can_read":true}]})",
         "err missing field `can_write`"},
        {&read_args<SetGrantsArgs>, R"({"user_id":4,"is_admin":null})",
         "err invalid type: null, expected a boolean"},
        {&read_args<CreateUserArgs>, R"({"login":"pat","display_name":"Pat"})", "err missing field `password`"},
        {&read_args<CreateUserArgs>, R"({"login":"pat","display_name":"Pat","password":"pw"})",
         R"(ok {"login":"pat","display_name":"Pat","password":"pw","is_admin":false,"grants":[]})"},
        {&read_args<ChangePasswordArgs>, R"({"user_id":1})", "err missing field `new_password`"},
        {&read_args<ChangePasswordArgs>, R"({"user_id":1,"new_password":null})",
         "err invalid type: null, expected a string"},
        {&read_args<SetActiveArgs>, R"({"user_id":1,"is_active":1})",
         "err invalid type: integer `1`, expected a boolean"},
        {&read_args<EnterMaintenanceArgs>, R"({})", R"(ok {"force":false})"},
        {&read_args<EnterMaintenanceArgs>, R"([])", R"(ok {"force":false})"},
        {&read_args<EnterMaintenanceArgs>, R"({"force":null})", "err invalid type: null, expected a boolean"},
        // Attachments.
        {&read_args<UploadAttachmentArgs>, R"(["invoice",3,"scan.pdf"])",
         R"(ok {"entity_type":"invoice","entity_id":3,"original_name":"scan.pdf","description":null})"},
        {&read_args<UploadAttachmentArgs>,
         R"({"entity_type":"bill","entity_id":"3","original_name":"a","file_data_base64":"AA=="})",
         "err invalid type: string \"3\", expected i64"},
        {&read_args<AttachmentIdArgs>, R"([])", "err invalid length 0, expected struct AttachmentIdArgs with 1 element"},
        {&read_args<AttachmentIdArgs>, R"([1,2])", "err invalid length 2, expected fewer elements in array"},
        {&read_args<AttachmentIdArgs>, R"("x")", "err invalid type: string \"x\", expected struct AttachmentIdArgs"},
        // Payroll.
        {&read_args<YearArgs>, R"({"year":2026})", R"(ok {"year":2026})"},
        {&read_args<YearArgs>, R"({"year":4294967296})", "err invalid value: integer `4294967296`, expected i32"},
        {&read_args<YearArgs>, R"({"year":"2026"})", "err invalid type: string \"2026\", expected i32"},
        {&read_args<EmployeeIdArgs>, R"({})", "err missing field `employee_id`"},
        {&read_args<EmployeeIdArgs>, R"(null)", "err invalid type: null, expected struct EmployeeArgs"},
        {&read_args<DepositFileArgs>, R"([[1,2,[],"2026-01-09"]])",
         R"(ok {"request":{"pay_run_id":1,"bank_account_id":2,"employee_ids":[],"effective_date":"2026-01-09"},"file_name":null})"},
        {&read_args<DepositFileArgs>, R"({"request":{"pay_run_id":1,"bank_account_id":2,"employee_ids":[2.5]}})",
         "err invalid type: floating point `2.5`, expected i64"},
        {&read_args<DirectDepositRequest>, R"({})", "err missing field `pay_run_id`"},
        {&read_args<SplitArgs>, R"({"payroll_item_id":7})", R"(ok {"payroll_item_id":7,"splits":[]})"},
        {&read_args<SplitArgs>, R"({"payroll_item_id":7,"splits":[{"class_id":1}]})", "err missing field `hours`"},
        {&read_args<TerminateArgs>, R"({"request":{"employee_id":3,"termination_date":"2026-11-30"}})",
         R"(ok {"request":{"employee_id":3,"termination_date":"2026-11-30","final_pay_date":null,"pay_out_vacation":false,"reason":null}})"},
        {&read_args<TerminateArgs>, R"([[3,"2026-11-30"]])",
         R"(ok {"request":{"employee_id":3,"termination_date":"2026-11-30","final_pay_date":null,"pay_out_vacation":false,"reason":null}})"},
        {&read_args<TerminateArgs>, R"({"request":{"employee_id":3}})", "err missing field `termination_date`"},
        {&read_args<TerminateArgs>, R"([[3,"2026-11-30"],1])", "err invalid length 2, expected fewer elements in array"},
        {&read_args<ReissueArgs>, R"({"request":[9,3,"1044","2026-12-10",null]})",
         R"(ok {"request":{"pay_run_id":9,"employee_id":3,"new_check_number":"1044","date":"2026-12-10","reason":null}})"},
        {&read_args<ReissueArgs>, R"({})", "err missing field `request`"},
        {&read_args<ReissueArgs>, R"({"request":{"pay_run_id":9,"employee_id":3,"date":"2026-12-10"}})",
         "err missing field `new_check_number`"},
        {&read_args<DirectDepositSettingsArgs>, R"({})", "err missing field `settings`"},
        {&read_args<DirectDepositSettingsArgs>, R"([])", "err invalid length 0, expected struct SettingsArgs with 1 element"},
        {&read_args<DirectDepositSettingsArgs>,
         R"({"settings":[null,"011000015","B","C","1","1","C","payroll",false,null,"123",null,"savings"]})",
         R"(ok {"settings":{"bank_account_id":null,"odfi_routing":"011000015","odfi_name":"B","company_name":"C","company_identification":"1","immediate_origin":"1","immediate_origin_name":"C","entry_description":"payroll","balanced":false,"offset_routing":null,"offset_account_last_four":null,"offset_account_type":"savings","complete":false}})"},
        // Settings and imports.
        {&read_args<EmailSettingsArgs>, R"({"settings":{"id":1,"smtp_port":587,"smtp_encryption":"tls","is_configured":true}})",
         R"(ok {"settings":{"id":1,"smtp_host":null,"smtp_port":587,"smtp_username":null,"smtp_password":null,"smtp_encryption":"tls","from_email":null,"from_name":null,"reply_to_email":null,"is_configured":true,"created_at":null,"updated_at":null}})"},
        {&read_args<EmailSettingsArgs>, R"({"settings":{"id":1,"smtp_port":587,"is_configured":true}})",
         "err missing field `smtp_encryption`"},
        {&read_args<EmailSettingsArgs>, R"("settings")", "err invalid type: string \"settings\", expected struct SettingsArgs"},
        {&read_args<PaymentSettingsArgs>, R"({"settings":{"id":1,"stripe_enabled":false,"stripe_secret_key":null}})",
         R"(ok {"settings":{"id":1,"stripe_enabled":false,"stripe_publishable_key":null,"stripe_secret_key":null,"stripe_webhook_secret":null,"payment_instructions":null,"stripe_payout_account_id":null,"created_at":null,"updated_at":null}})"},
        {&read_args<PaymentSettingsArgs>, R"({"settings":{"id":1}})", "err missing field `stripe_enabled`"},
        {&read_args<PaymentSettingsArgs>, R"({"settings":null})", "err invalid type: null, expected struct PaymentSettings"},
        {&read_args<ProfileArgs>, R"({"profile":[7,"Shop",["Order","invoice"],null,null,null]})",
         R"(ok {"profile":{"id":7,"name":"Shop","spec":{"group_by":"Order","kind":"invoice","kind_column":null,"kind_values":[],"header_fields":[],"line_fields":[],"create_missing_customers":false,"create_missing_products":false},"created_at":null,"updated_at":null,"last_used_at":null}})"},
        {&read_args<ProfileArgs>, R"({"profile":{"name":"Shop"}})", "err missing field `spec`"},
        {&read_args<ProfileArgs>, R"({"profile":{"name":"Shop","spec":{"group_by":"Order","kind":"Invoice"}}})",
         "err unknown variant `Invoice`, expected one of `invoice`, `sales_order`, `purchase_order`"},
        // Books.
        {&read_args<AuditArgs>, R"({"filter":{}})",
         R"(ok {"filter":{"table_name":null,"record_id":null,"action":null,"date_from":null,"date_to":null,"limit":null}})"},
        {&read_args<AuditArgs>, R"({})", "err missing field `filter`"},
        {&read_args<SetTaxLineArgs>, R"({"account_id":1,"form":"1120","line":null})",
         R"(ok {"account_id":1,"form":"1120","line":null})"},
        {&read_args<SetTaxLineArgs>, R"([1,"1120"])", "err invalid length 2, expected struct SetTaxLineArgs with 3 elements"},
        // Banking.
        {&read_args<ReconciliationNotesArgs>, R"({"reconciliation_id":3,"notes":""})",
         R"(ok {"reconciliation_id":3,"notes":""})"},
        {&read_args<ReconciliationNotesArgs>, R"({"reconciliation_id":3,"notes":null})",
         "err invalid type: null, expected a string"},
        {&read_args<ReconciliationNotesArgs>, R"({})", "err missing field `reconciliation_id`"},
        {&read_args<ReconciliationIdArgs>, R"([9])", R"(ok {"reconciliation_id":9})"},
        {&read_args<RegisterArgs>, R"({"bank_account_id":2})",
         R"(ok {"bank_account_id":2,"limit":null,"offset":null,"query":null})"},
        {&read_args<RegisterArgs>, R"([2])", "err invalid length 1, expected struct RegisterArgs with 4 elements"},
        {&read_args<RegisterArgs>, R"({"bank_account_id":2,"limit":200,"offset":400,"query":{"search":"rent"}})",
         R"(ok {"bank_account_id":2,"limit":200,"offset":400,"query":{"search":"rent","from":"","to":"","show":"all","sort":"date","dir":"desc"}})"},
        {&read_args<RegisterTotalsArgs>, R"({"bank_account_id":2})", "err missing field `query`"},
        {&read_args<RegisterTotalsArgs>, R"({"bank_account_id":2,"query":{"show":"checks"}})",
         R"(ok {"bank_account_id":2,"query":{"search":"","from":"","to":"","show":"checks","sort":"date","dir":"desc"}})"},
        {&read_args<StartReconciliationArgs>, R"({"bank_account_id":2,"statement_date":"2026-03-31"})",
         "err missing field `statement_ending_balance`"},
        {&read_args<StartReconciliationArgs>, R"([2,"2026-03-31",1500])",
         R"(ok {"bank_account_id":2,"statement_date":"2026-03-31","statement_ending_balance":1500.0})"},
        {&read_args<ImportTransactionsArgs>, R"({"bank_account_id":2,"transactions":[]})",
         R"(ok {"bank_account_id":2,"transactions":[]})"},
        {&read_args<ImportTransactionsArgs>, R"({"bank_account_id":2})", "err missing field `transactions`"},
        {&read_args<CategorizeTransferArgs>, R"({"request":{"bank_transaction_id":5,"other_bank_account_id":6}})",
         R"(ok {"request":{"bank_transaction_id":5,"other_bank_account_id":6,"memo":null}})"},
        {&read_args<CategorizeTransferArgs>, R"({"request":[5,6]})",
         "err invalid length 2, expected struct CategorizeTransferRequest with 3 elements"},
        {&read_args<CategorizeTransferArgs>, R"({})", "err missing field `request`"},
        {&read_args<BankAccountIdArgs>, R"({"bank_account_id":1.5})",
         "err invalid type: floating point `1.5`, expected i64"},
        {&read_args<RegisterEntryIdArgs>, R"("7")", "err invalid type: string \"7\", expected struct RegisterEntryIdArgs"},
        // Payroll tax tables and currencies.
        {&read_args<BracketsArgs>, R"({"local_tax_id":4})", "err missing field `brackets`"},
        {&read_args<BracketsArgs>, R"({"local_tax_id":4,"brackets":[]})", R"(ok {"local_tax_id":4,"brackets":[]})"},
        {&read_args<BracketsArgs>, R"({"local_tax_id":4,"brackets":[{"local_tax_id":4,"min_income":0,"rate":0.01,"flat_amount":0}]})",
         "err missing field `display_order`"},
        {&read_args<LocalTaxArgs>, R"([4])", R"(ok {"local_tax_id":4})"},
        {&read_args<TableArgs>, R"({})", "err missing field `table_id`"},
        {&read_args<TaxTypeArgs>, R"({"tax_type":"income"})", R"(ok {"tax_type":"income"})"},
        {&read_args<WorkersCompClassArgs>, R"({})", "err missing field `class`"},
        {&read_args<CodeArgs>, R"({"code":"eur"})", R"(ok {"code":"eur"})"},
        {&read_args<RateForDateArgs>, R"({"from_code":"EUR","to_code":"USD"})", "err missing field `date`"},
        {&read_args<RateForDateArgs>, R"(["EUR","USD","2026-02-01"])",
         R"(ok {"from_code":"EUR","to_code":"USD","date":"2026-02-01"})"},
        // Sales and purchases.
        {&read_args<WaiveArgs>, R"([12])", R"(ok {"invoice_id":12,"date":null})"},
        {&read_args<IssueCustomerCreditArgs>, R"({"credit":{"credit_number":"CM-1","customer_id":3}})",
         "err missing field `credit_date`"},
        {&read_args<IssueCustomerCreditArgs>, R"({})", "err missing field `credit`"},
        {&read_args<SalesReceiptListArgs>, R"({})",
         R"(ok {"filter":{"customer_id":null,"start_date":null,"end_date":null,"include_void":false}})"},
        {&read_args<SalesReceiptListArgs>, R"({"filter":{"customer_id":4,"include_void":true}})",
         R"(ok {"filter":{"customer_id":4,"start_date":null,"end_date":null,"include_void":true}})"},
        {&read_args<ApplyCustomerCreditArgs>, R"({"credit_id":1,"invoice_id":2})", "err missing field `amount`"},
        {&read_args<PaymentArgs>, R"({"payment":{"invoice_id":3,"payment_date":"2026-02-01","amount":10}})",
         R"(ok {"payment":{"id":null,"invoice_id":3,"payment_date":"2026-02-01","amount":10.0,"payment_method":null,"reference_number":null,"notes":null,"bank_account_id":null,"to_undeposited_funds":false,"deposit_id":null,"deposit_number":null,"journal_entry_id":null,"created_at":null,"voided_at":null,"received_payment_id":null,"returns_payment_id":null,"returned":false,"received_payment_amount":null}})"},
        {&read_args<PayBillsArgs>, R"({"request":{"payment_date":"2026-02-01","bills":[{"bill_id":4,"amount":5}]}})",
         R"(ok {"request":{"payment_date":"2026-02-01","bank_account_id":null,"payment_method":null,"first_check_number":null,"memo":null,"bills":[{"bill_id":4,"amount":5.0,"discount":0.0}]}})"},
        {&read_args<VendorExpenseArgs>, R"([1,"2026-01-01","2026-01-31"])",
         R"(ok {"vendor_id":1,"start_date":"2026-01-01","end_date":"2026-01-31","basis":null})"},
        {&read_args<VendorExpenseArgs>, R"([1,"2026-01-01"])",
         "err invalid length 2, expected struct VendorExpenseArgs with 4 elements"},
        // Payroll item inputs: six required numbers, the rest defaulted; the
        // first missing required key named in declaration order.
        {&read_args<PayrollInput>,
         R"({"regular_hours":40,"overtime_hours":0,"bonus":0,"commission":0,"reimbursements":0,"ytd_gross_wages":0})",
         R"(ok {"regular_hours":40.0,"overtime_hours":0.0,"double_time_hours":0.0,"bonus":0.0,"commission":0.0,"tips":0.0,"cash_tips":0.0,"reimbursements":0.0,"advance_amount":0.0,"advance_repayment":0.0,"ytd_gross_wages":0.0,"ytd_fica_wages":0.0,"vacation_hours":0.0,"sick_hours":0.0,"wage_allocations":[],"work_state":null,"supplemental_flat":false,"off_cycle":false})"},
        {&read_args<PayrollInput>, R"({"overtime_hours":0,"commission":0,"reimbursements":0,"ytd_gross_wages":0})",
         "err missing field `regular_hours`"},
        {&read_args<PayrollInput>,
         R"({"regular_hours":40,"overtime_hours":0,"commission":0,"reimbursements":0,"ytd_gross_wages":0})",
         "err missing field `bonus`"},
        {&read_args<PayrollInput>,
         R"({"regular_hours":1,"overtime_hours":0,"bonus":0,"commission":0,"reimbursements":0,"ytd_gross_wages":0,"tips":null})",
         "err invalid type: null, expected f64"},
        {&read_args<PayrollInput>,
         R"({"regular_hours":1,"overtime_hours":0,"bonus":0,"commission":0,"reimbursements":0,"ytd_gross_wages":0,"supplemental_flat":null})",
         "err invalid type: null, expected a boolean"},
        {&read_args<PayrollInput>, R"([1,0,0,0,0,0,0,0,0,0,0,0,0,0,[]])",
         "err invalid length 15, expected struct PayrollInput with 18 elements"},
        {&read_args<WageAllocationInput>, R"({"hours":8,"base_rate":42.5})",
         R"(ok {"project_id":null,"description":null,"work_state":null,"hours":8.0,"base_rate":42.5,"health_welfare_rate":0.0,"health_welfare_as_cash":false,"pension_rate":0.0,"pension_as_cash":false,"training_rate":0.0,"training_as_cash":false,"other_fringe_rate":0.0,"other_fringe_as_cash":false})"},
        {&read_args<WageAllocationInput>, R"({"hours":8})", "err missing field `base_rate`"},
        {&read_args<WageAllocationInput>, R"([null,null,null,8])",
         "err invalid length 4, expected struct WageAllocationInput with 13 elements"},
        {&read_args<PayrollItemArgs>, R"({"pay_run_id":1,"employee_id":2})", "err missing field `input`"},
        // Recurring invoices and the two list filters.
        {&read_args<RecurringInvoice>, R"({"customer_id":3,"start_date":"2026-01-01","next_run_date":"2026-02-01","template_data":"x"})",
         R"(ok {"id":null,"customer_id":3,"customer_name":null,"frequency":"monthly","interval_count":1,"start_date":"2026-01-01","end_date":null,"next_run_date":"2026-02-01","last_run_date":null,"template_data":"x","auto_send":false,"is_active":true,"created_at":null,"updated_at":null,"row_version":null})"},
        {&read_args<RecurringInvoice>, R"({"customer_id":3,"next_run_date":"2026-02-01"})", "err missing field `start_date`"},
        {&read_args<RecurringInvoice>,
         R"({"customer_id":3,"start_date":"a","next_run_date":"b","template_data":"x","frequency":"Monthly"})",
         "err unknown variant `Monthly`, expected one of `weekly`, `biweekly`, `monthly`, `quarterly`, `yearly`"},
        {&read_args<RecurringInvoice>,
         R"({"customer_id":3,"start_date":"a","next_run_date":"b","template_data":"x","frequency":{"yearly":null},"interval_count":2})",
         R"(ok {"id":null,"customer_id":3,"customer_name":null,"frequency":"yearly","interval_count":2,"start_date":"a","end_date":null,"next_run_date":"b","last_run_date":null,"template_data":"x","auto_send":false,"is_active":true,"created_at":null,"updated_at":null,"row_version":null})"},
        {&read_args<RecurringInvoice>,
         R"({"customer_id":3,"start_date":"a","next_run_date":"b","template_data":"x","interval_count":2.5})",
         "err invalid type: floating point `2.5`, expected i32"},
        {&read_args<RecurringInvoice>,
         R"({"customer_id":3,"start_date":"a","next_run_date":"b","template_data":"x","interval_count":3000000000})",
         "err invalid value: integer `3000000000`, expected i32"},
        {&read_args<RecurringInvoice>, R"([null,3,null,"monthly",1,"a",null,"b",null,"x",false,true,null])",
         "err invalid length 13, expected struct RecurringInvoice with 15 elements"},
        {&read_args<RecurringArgs>, R"([{"customer_id":3,"start_date":"a","next_run_date":"b","template_data":"x"}])",
         R"(ok {"recurring":{"id":null,"customer_id":3,"customer_name":null,"frequency":"monthly","interval_count":1,"start_date":"a","end_date":null,"next_run_date":"b","last_run_date":null,"template_data":"x","auto_send":false,"is_active":true,"created_at":null,"updated_at":null,"row_version":null},"expected_row_version":null})"},
        {&read_args<RecurringInvoiceFilter>, R"({"due_only":true})",
         R"(ok {"customer_id":null,"is_active":null,"due_only":true})"},
        {&read_args<RecurringInvoiceFilter>, R"({"is_active":"yes"})",
         "err invalid type: string \"yes\", expected a boolean"},
        {&read_args<RecurringInvoiceFilter>, R"([null,null])",
         "err invalid length 2, expected struct RecurringInvoiceFilter with 3 elements"},
        {&read_args<RecurringListArgs>, R"({})", R"(ok {"filter":{"customer_id":null,"is_active":null,"due_only":null}})"},
        {&read_args<RecurringListArgs>, R"({"filter":null})",
         "err invalid type: null, expected struct RecurringInvoiceFilter"},
        {&read_args<RecurringListArgs>, R"([{},{}])", "err invalid length 2, expected fewer elements in array"},
        {&read_args<PurchaseOrderListArgs>, R"({})",
         R"(ok {"filter":{"vendor_id":null,"status":null,"date_from":null,"date_to":null}})"},
        {&read_args<PurchaseOrderListArgs>, R"({"filter":null})",
         "err invalid type: null, expected struct PurchaseOrderFilter"},
        {&read_args<PurchaseOrderFilter>, R"([null,null,null,null])",
         R"(ok {"vendor_id":null,"status":null,"date_from":null,"date_to":null})"},
        {&read_args<PurchaseOrderFilter>, R"([null,null,null])",
         "err invalid length 3, expected struct PurchaseOrderFilter with 4 elements"},
        {&read_args<AlignmentArgs>, R"({"alignment":{"offset_right":0.1,"offset_down":-0.05}})",
         R"(ok {"alignment":{"offset_right":0.1,"offset_down":-0.05,"print_labels":false}})"},
        {&read_args<AlignmentArgs>, R"({"alignment":{"offset_right":0.1}})", "err missing field `offset_down`"},
        // Scanned receipts.
        {&read_args<ReceiptListArgs>, R"({})", R"(ok {"filter":null})"},
        {&read_args<ReceiptListArgs>, R"({"filter":{"vendor_name":"Ace"}})",
         R"(ok {"filter":{"status":null,"vendor_name":"Ace","date_from":null,"date_to":null}})"},
        {&read_args<ReceiptArgs>, R"({})", "err missing field `receipt`"},
        {&read_args<UploadReceiptArgs>, R"({"mime_type":"image/png"})", "err missing field `original_name`"},
        {&read_args<UploadReceiptArgs>, R"(["r.png"])", R"(ok {"original_name":"r.png","mime_type":null})"},
        {&read_args<MileageRate>, R"({"effective_date":"2026-01-01","rate_per_mile":0.7})",
         R"(ok {"id":null,"effective_date":"2026-01-01","rate_per_mile":0.7,"rate_type":"standard","notes":null,"created_at":null})"},
        {&read_args<MileageRate>, R"({"effective_date":"2026-01-01","rate_per_mile":0.7,"rate_type":null})",
         "err invalid type: null, expected string or map"},
    };
    // `EXPECT_EQ` carries on after a mismatch, so one run reports every row that has changed, and
    // the streamed input tells apart rows that use the same reader. The left side is a
    // `std::string`, so the outcome is compared by content and not by pointer. Rows do not
    // influence each other: each call parses its own text and builds its own record, which means
    // they can be reordered, added or removed freely.
    for (const RemoteArgsCase& c : cases) EXPECT_EQ(c.read(c.input), c.outcome) << c.input;
}

// A value from a fixed set may be sent as its text or as an object whose single key is that text
// and whose value is null; both are written back as the plain text. Names must match exactly:
// neither "Paid" nor " paid" is taken for "paid", as case is not folded and blanks are not
// trimmed. Null is refused too, since it is neither of the two accepted shapes. These sets are
// read directly here, without a record around them.
TEST(RemoteArgs, ValueSetsReadFromATextOrAOneKeyObject) {
    // The object rows show the order of the checks. The number of keys comes first, so an empty
    // object and one with two valid names both fail with "expected map with a single key". The
    // name comes next: `{"nope":0}` is reported as an unknown variant although its value is wrong
    // as well. Only for a known name is the value examined, so `{"draft":0}` fails with "expected
    // unit". A set of two is worded differently from a longer one: `PayType` says "expected
    // `salary` or `hourly`", without "one of".
    const RemoteArgsCase cases[] = {
        {&read_args<InvoiceStatus>, R"("paid")", R"(ok "paid")"},
        {&read_args<InvoiceStatus>, R"({"paid":null})", R"(ok "paid")"},
        {&read_args<InvoiceStatus>, R"("Paid")",
         "err unknown variant `Paid`, expected one of `draft`, `sent`, `viewed`, `partial`, `paid`, `overdue`, `void`"},
        {&read_args<InvoiceStatus>, R"(" paid")",
         "err unknown variant ` paid`, expected one of `draft`, `sent`, `viewed`, `partial`, `paid`, `overdue`, `void`"},
        {&read_args<InvoiceStatus>, R"({})", "err invalid value: map, expected map with a single key"},
        {&read_args<InvoiceStatus>, R"({"draft":null,"sent":null})",
         "err invalid value: map, expected map with a single key"},
        {&read_args<InvoiceStatus>, R"({"draft":0})", "err invalid type: integer `0`, expected unit"},
        {&read_args<InvoiceStatus>, R"({"nope":0})",
         "err unknown variant `nope`, expected one of `draft`, `sent`, `viewed`, `partial`, `paid`, `overdue`, `void`"},
        {&read_args<InvoiceStatus>, R"(null)", "err invalid type: null, expected string or map"},
        {&read_args<PayType>, R"("weekly")", "err unknown variant `weekly`, expected `salary` or `hourly`"},
        {&read_args<ProjectStatus>, R"({"on_hold":null})", R"(ok "on_hold")"},
        {&read_args<FilingStatus>, R"("head_of_household")", R"(ok "head_of_household")"},
        {&read_args<PurchaseOrderStatus>, R"("cancelled")", R"(ok "cancelled")"},
        {&read_args<MileageStatus>, R"("reimbursed")", R"(ok "reimbursed")"},
    };
    // The same row type and exact comparison serve here because `read_args` puts no condition of
    // its own on `T` beyond being readable and writable, so an enum passes through it like a
    // record. The expected "ok" text keeps its inner quotes, since the value is written as a JSON
    // string: `ok "paid"`, not `ok paid`.
    for (const RemoteArgsCase& c : cases) EXPECT_EQ(c.read(c.input), c.outcome) << c.input;
    // Stands apart from the table because it reads no input. It fixes the currency code given when
    // none is chosen, in upper case. The `CodeArgs` row in the first test shows that a code sent
    // in lower case, "eur", is kept as it came, so reading the arguments does not bring codes into
    // this form.
    EXPECT_EQ(default_currency_code(), "USD");
}

}  // namespace
}  // namespace qv::models
