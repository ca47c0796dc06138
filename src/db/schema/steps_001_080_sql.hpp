// The SQL pieces that steps 1 to 80 are assembled from. Pieces that two steps
// share (the first step creates tables that later steps declare again with
// "IF NOT EXISTS") are defined once here and used by both steps, so a new file
// and an upgraded one end with the same tables. Internal to the step list.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace qv::db {
class Connection;
}

namespace qv::db::schema {

// steps_001_080_core_ledger.cpp
extern const std::string_view kCompanySettingsTable;
extern const std::string_view kLedgerTables;
extern const std::string_view kClassLocationTables;
extern const std::string_view kCurrencyTables;
extern const std::string_view kBudgetTables;

// steps_001_080_core_sales.cpp
extern const std::string_view kItemAndSalesTables;
extern const std::string_view kSalesTaxTables;
extern const std::string_view kSalesTaxFilingStatusIndex;
extern const std::string_view kSalesTaxNextFilingIndex;
extern const std::string_view kPurchaseOrderTables;
extern const std::string_view kPurchaseOrderFirstIndexes;
extern const std::string_view kPurchaseOrderLaterIndexes;

// steps_001_080_core_payroll.cpp
extern const std::string_view kProjectTables;
extern const std::string_view kProjectStaffTables;
extern const std::string_view kEmployeePayTables;
extern const std::string_view kMileageTables;
extern const std::string_view kMileageStatusIndex;

// steps_001_080_tables_banking_payroll.cpp
extern const std::string_view kBankTables;
extern const std::string_view kStateTaxTables;
extern const std::string_view kTaxPaymentTable;
extern const std::string_view kLocalTaxTables;
extern const std::string_view kBankFeedTables;
extern const std::string_view kWageAllocationTable;
extern const std::string_view kReconciliationTables;
extern const std::string_view kFilingTable;
extern const std::string_view kPriorPayrollTable;
extern const std::string_view kGarnishmentTable;

// steps_001_080_tables_sales_settings.cpp
extern const std::string_view kPurchaseTables;
extern const std::string_view kAttachmentAndEncryptionTables;
extern const std::string_view kAppSettingsTable;
extern const std::string_view kMailAndPaymentTables;
extern const std::string_view kReceiptTable;
extern const std::string_view kAuthSettingsTable;
extern const std::string_view kSavedReportTable;
extern const std::string_view kCreditTables;
extern const std::string_view kCustomerContactTable;
extern const std::string_view kSalesOrderTables;
extern const std::string_view kImportProfileTable;

// steps_001_080_seed.cpp
extern const std::string_view kCoreSeedRows;        // step 1
extern const std::string_view kMailAndPaymentRows;  // step 10
extern const std::string_view kCurrencySeedRows;    // step 18
extern const std::string_view kMileageRate2026;     // step 20

// backfill_taxable_wages.cpp: the code step after step 45.
std::expected<void, std::string> backfill_taxable_wages(Connection& conn);

}  // namespace qv::db::schema
