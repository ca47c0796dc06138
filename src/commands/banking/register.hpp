// The front end's banking commands: bank accounts, bank transactions and
// statement reconciliation.
#pragma once

namespace qv::lib {
class CommandRegistry;
}

namespace qv::commands {

// Registers get_bank_accounts, get_bank_account, create_bank_account,
// update_bank_account, delete_bank_account; get_bank_transactions,
// get_bank_transaction, match_bank_transaction, unmatch_bank_transaction,
// exclude_bank_transaction, reconcile_bank_transaction,
// update_transaction_payee, update_transaction_category;
// start_bank_reconciliation, get_reconciliation_worksheet,
// set_reconciliation_line_cleared, finalize_bank_reconciliation,
// get_bank_reconciliations, get_reconciliation_report,
// delete_bank_reconciliation, reopen_bank_reconciliation,
// set_reconciliation_notes and get_reconciliation_summary;
// create_bank_register_entry, update_bank_register_entry,
// get_bank_register_entry, get_bank_register, get_bank_register_totals,
// get_register_payees,
// get_last_register_entry_for_payee and void_check; parse_bank_file,
// import_bank_transactions, find_transaction_matches, suggest_bank_category,
// categorize_bank_transfer, categorize_bank_transaction, get_bank_rules,
// save_bank_rule, delete_bank_rule and apply_bank_rules; get_undeposited_items,
// create_deposit, get_deposits, get_deposit, delete_deposit,
// preview_deposit_slip_pdf and save_deposit_slip_pdf; get_check_alignment,
// save_check_alignment, save_check_alignment_test_pdf, save_check_pdf,
// get_register_checks_to_print, print_register_checks and
// save_vendor_checks_pdf.
void register_banking_commands(lib::CommandRegistry& registry);

namespace banking_detail {
void register_bank_account_commands(lib::CommandRegistry& registry);
void register_bank_transaction_commands(lib::CommandRegistry& registry);
void register_reconciliation_commands(lib::CommandRegistry& registry);
void register_register_entry_commands(lib::CommandRegistry& registry);
void register_statement_commands(lib::CommandRegistry& registry);
void register_deposit_commands(lib::CommandRegistry& registry);
void register_check_printing_commands(lib::CommandRegistry& registry);
// The bank feed (SimpleFIN): connection, accounts, mappings and syncs.
void register_simplefin_commands(lib::CommandRegistry& registry);
}  // namespace banking_detail

}  // namespace qv::commands
