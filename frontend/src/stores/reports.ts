import { defineStore } from 'pinia'
import { invokeCommand } from '../bridge/invoke'
import { createCallState } from './callState'

// The report screens' command calls and the replies they read. Each screen
// keeps its own result; the store keeps the loading flag and the last error
// of the call in progress (stores/callState.ts) and passes failures on, so a
// screen can keep its previous result and show its alert.

export type Basis = 'accrual' | 'cash'

export interface AccountBalanceRow {
  account_number: string
  account_name: string
  balance: number
}

export interface ProfitLossReply {
  start_date: string
  end_date: string
  basis: string
  undated_settlement_count?: number
  revenue: AccountBalanceRow[]
  expenses: AccountBalanceRow[]
  total_revenue: number
  total_expenses: number
  net_income: number
}

export interface BalanceSheetReply {
  as_of_date: string
  basis: string
  assets: AccountBalanceRow[]
  liabilities: AccountBalanceRow[]
  equity: AccountBalanceRow[]
  total_assets: number
  total_liabilities: number
  total_equity: number
}

export interface CashFlowRow {
  description: string
  amount: number
}

export interface CashFlowReply {
  start_date: string
  end_date: string
  operating_activities: CashFlowRow[]
  investing_activities: CashFlowRow[]
  financing_activities: CashFlowRow[]
  total_operating: number
  total_investing: number
  total_financing: number
  net_cash_change: number
  beginning_cash: number
  ending_cash: number
  /** Investing and financing done without cash (land for a note), not in the totals. */
  noncash_activities?: CashFlowRow[]
}

export interface TrialBalanceReply {
  as_of_date: string
  accounts: { account_number: string; account_name: string; account_type: string; debit_balance: number; credit_balance: number }[]
  total_debits: number
  total_credits: number
}

export interface AdjustedTrialBalanceRow {
  account_number: string
  account_name: string
  account_type: string
  unadjusted_debit: number
  unadjusted_credit: number
  adjustment_debit: number
  adjustment_credit: number
  adjusted_debit: number
  adjusted_credit: number
}

export interface AdjustedTrialBalanceReply {
  as_of_date: string
  fiscal_year_start: string
  adjusting_entry_count: number
  accounts: AdjustedTrialBalanceRow[]
  total_unadjusted_debit: number
  total_unadjusted_credit: number
  total_adjustment_debit: number
  total_adjustment_credit: number
  total_adjusted_debit: number
  total_adjusted_credit: number
}

export interface AgingBuckets {
  current: number
  days_1_30: number
  days_31_60: number
  days_61_90: number
  over_90: number
  total: number
}

export interface AgingReply {
  as_of_date: string
  items: (AgingBuckets & { id: number; name: string })[]
  totals: AgingBuckets
}

export interface LocationLine {
  account_number: string
  account_name: string
  amounts: number[]
  total: number
}

export interface LocationReply {
  start_date: string
  end_date: string
  basis: string
  undated_settlement_count?: number
  columns: { location_id: number | null; name: string }[]
  revenue: LocationLine[]
  expenses: LocationLine[]
  total_revenue: number[]
  total_expenses: number[]
  net_income: number[]
  grand_total_revenue: number
  grand_total_expenses: number
  grand_net_income: number
}

export interface MarginItem {
  id: number
  name: string
  sku_or_code?: string | null
  units_sold: number
  total_revenue: number
  total_cost: number
  gross_profit: number
  profit_margin_pct: number
}

export interface MarginReply {
  total_revenue: number
  total_cost: number
  total_profit: number
  overall_margin_pct: number
  products: MarginItem[]
  services: MarginItem[]
}

export interface TaxFormReply {
  form: string
  name: string
  lines: { code: string; label: string }[]
}

export interface TaxLineMapping {
  account_id: number
  account_number: string
  account_name: string
  line: string | null
  suggested: string | null
}

export interface TaxSummaryReply {
  form_name: string
  start_date: string
  end_date: string
  basis: string
  /** Each [account id, account label, amount]. */
  unmapped: [number, string, number][]
  // Accounts without a line of their own summed on the proposed line until one is stored: [id, label, line code].
  suggested: [number, string, string][]
  lines: { code: string; label: string; accounts: [string, number][]; amount: number }[]
  total_income: number
  total_deductions: number
}

export interface GeneralLedgerEntry {
  entry_date: string
  entry_number: string
  description: string
  source_type?: string | null
  source_id?: number | null
  class_name?: string | null
  debit: number
  credit: number
  running_balance: number
}

export interface GeneralLedgerAccount {
  account_number: string
  account_name: string
  opening_balance: number
  closing_balance: number
  entries: GeneralLedgerEntry[]
}

export interface GeneralLedgerPage {
  start_date: string
  end_date: string
  accounts: GeneralLedgerAccount[]
  total_lines: number
  next_offset: number | null
}

export interface CustomTransactionRow {
  group: string
  entry_date: string
  account_number: string
  account_name: string
  description: string
  source_type: string
  class_name?: string | null
  debit: number
  credit: number
}

export interface CustomTransactionReply {
  start_date: string
  end_date: string
  rows: CustomTransactionRow[]
  total_debit: number
  total_credit: number
}

export interface VendorExpenseRow {
  vendor_id: number
  vendor_name: string
  bill_count: number
  other_count?: number
  total_amount: number
  // total_amount = paid_amount + outstanding + refunded_amount, to the cent
  paid_amount: number  // paid in money; a vendor credit and its refund are no payment
  outstanding: number  // still owed: the open and applied part of vendor credits lowers it
  credit_amount?: number  // the period's vendor credits (negative), part of total
  refunded_amount?: number  // the part of those credits refunded in cash (negative)
}

export interface ExpenseByVendorReply {
  start_date: string
  end_date: string
  basis: string
  vendors: VendorExpenseRow[]
}

export interface VendorExpenseTransaction {
  date: string
  kind: string
  number?: string | null
  memo?: string | null
  amount: number
  outstanding?: number | null
  refunded?: number | null
  bill_id?: number | null
  bank_account_id?: number | null
  register_entry_type?: string | null
  journal_entry_id?: number | null
}

export interface IncomeByCustomerReply {
  start_date: string
  end_date: string
  basis: string
  // `income`: what the Profit & Loss counts as income from the customer (no sales tax, credit memos taken off);
  // total_income is their sum.
  customers: { customer_id: number; customer_name: string; invoice_count: number; total_invoiced: number; total_paid: number; outstanding: number; income: number }[]
  total_income: number
  // The Profit & Loss's income of the same basis, and the part of it on no customer's row (an exchange gain,
  // an entry made by hand): total_income + income_on_no_customer = profit_loss_income.
  income_on_no_customer: number
  profit_loss_income: number
}

export interface LedgerAccountOption {
  id: number
  account_number: string
  name: string
}

/** Appends one general ledger page to the lines shown: an account the page
 * continues gets the page's lines after its own; new accounts follow. */
export function appendLedgerPage(shown: GeneralLedgerPage | null, page: GeneralLedgerPage): GeneralLedgerPage {
  if (!shown) return page
  const accounts = shown.accounts.map((a) => ({ ...a, entries: [...a.entries] }))
  for (const a of page.accounts) {
    const same = accounts.find((x) => x.account_number === a.account_number)
    if (same) same.entries.push(...a.entries)
    else accounts.push({ ...a, entries: [...a.entries] })
  }
  return { ...page, accounts }
}

/** The number of lines a (merged) general ledger holds. */
export function ledgerLineCount(r: GeneralLedgerPage | null): number {
  return r ? r.accounts.reduce((n, a) => n + a.entries.length, 0) : 0
}

export const LEDGER_PAGE_SIZE = 2000

export const useReportsStore = defineStore('reports', () => {
  const { loading, error, running } = createCallState()

  /** Runs one report command; a failure stays in `error` and is passed on. */
  function run<T>(command: string, args?: Record<string, unknown>): Promise<T> {
    return running(() => invokeCommand<T>(command, args))
  }

  return { loading, error, run }
})
