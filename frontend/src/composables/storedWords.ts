// Stored keys as a screen shows them: one table for the keys the program writes
// (journal and ledger sources, stock changes, account categories, record fields),
// and for any other key its words ("bank_transaction" reads "Bank transaction").
// The stored keys themselves never change; only their display does.
import { statusWord } from './statusWords'
import { companyWords } from './useNonprofitWording'

const WORDS: Readonly<Record<string, string>> = {
  // where a journal entry or ledger line came from
  invoice: 'Invoice', invoice_edit: 'Invoice changed', payment: 'Payment', received_payment: 'Received payment',
  received_payments: 'Received payment', returned_received_payment: 'Returned payment', returned_check: 'Returned check',
  sales_receipt: 'Sales receipt', sales_receipts: 'Sales receipt', bill: 'Bill', bill_payment: 'Bill payment',
  vendor_payment: 'Vendor payment', vendor_prepayment: 'Vendor prepayment', vendor_credit: 'Vendor credit',
  vendor_credit_refund: 'Vendor credit refund', customer_credit: 'Customer credit',
  customer_credit_refund: 'Customer credit refund', refund: 'Refund', write_off: 'Write-off', deposit: 'Deposit',
  bank_transaction: 'Bank transaction', bank_register: 'Bank register', payroll: 'Payroll',
  paycheck_reissue: 'Reissued paycheck', adjustment: 'Adjustment', reversal: 'Reversal', depreciation: 'Depreciation',
  asset_disposal: 'Asset disposal', opening_balance: 'Opening balance', opening_balance_close: 'Opening balance closed',
  closing_balance: 'Closing entry', inventory_valuation: 'Inventory valuation', iif_import: 'IIF import',
  accountant: "Accountant's changes",
  // stock changes
  adjustment_add: 'Stock Added', adjustment_remove: 'Stock Removed', adjustment_set: 'Stock Set', sale: 'Sale',
  purchase: 'Purchase', return: 'Return', vendor_return: 'Return to vendor', manual: 'Manual Adjustment',
  // account categories
  asset: 'Asset', liability: 'Liability', equity: 'Equity', revenue: 'Revenue', expense: 'Expense',
}

// Keys whose words depend on what they are the key of ("manual" is a stock
// change in one place and a rate typed by hand in another): read with the kind.
export type StoredKind = 'paymentMethod' | 'taxType' | 'rateSource' | 'overtimeRule'

const KIND_WORDS: Readonly<Record<StoredKind, Readonly<Record<string, string>>>> = {
  // how money was paid or received
  paymentMethod: {
    check: 'Check', cash: 'Cash', credit_card: 'Credit card', debit_card: 'Debit card', bank_transfer: 'Bank transfer',
    ach: 'ACH transfer', wire: 'Wire transfer', direct_deposit: 'Direct deposit', stripe: 'Card (online)',
    online: 'Online payment', paypal: 'PayPal', venmo: 'Venmo', zelle: 'Zelle', credit: 'Customer credit',
    other: 'Other',
  },
  // what level of government a sales tax belongs to
  taxType: {
    state: 'State', county: 'County', city: 'City', local: 'Local', district: 'Special district',
    special: 'Special district', transit: 'Transit district', combined: 'Combined',
  },
  // when an hourly employee's hours count as overtime (the employee form's choices)
  overtimeRule: {
    weekly_40: 'Weekly (over 40 hours)', daily_8: 'Daily (over 8 hours)',
    daily_8_12: 'Daily 8/12 (overtime over 8 hours, double time over 12)',
    california: 'California (daily 8/12, weekly 40 and the 7th day)', none: 'No automatic overtime',
  },
  // where an exchange rate came from
  rateSource: {
    manual: 'Entered by hand', identity: 'Same currency', api: 'Downloaded', import: 'Imported', ecb: 'European Central Bank',
  },
}

/**
 * A stored key in words: with `kind`, that kind's word first; then the
 * table's word, else the key with spaces for underscores and a capital first
 * letter; "" for none. A rate source "inverse:{source}" reads "{words}, inverted".
 */
export function storedWord(key: string | null | undefined, kind?: StoredKind): string {
  const k = (key ?? '').trim()
  if (kind === 'rateSource' && k.startsWith('inverse:')) return `${storedWord(k.slice(8), kind)}, inverted`
  if (kind) {
    const word = KIND_WORDS[kind][k.toLowerCase()]
    if (word) return word
  }
  // A document's kind in the company's words: a non-profit's sales receipt is its donation.
  return companyWords(WORDS[k] ?? statusWord(k))
}

/** A record's field name as a label: "bank_account_id" reads "Bank account", "is_active" reads "Active". */
export function fieldWord(field: string): string {
  const name = field.trim().replace(/_id$/, '').replace(/^is_/, '')
  return statusWord(name)
}
