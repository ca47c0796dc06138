import { invokeCommand } from '../bridge/invoke'
import { versionArgs } from './entityStore'
import { withWhatChanged } from './staleSaveWords'
import { endOfPreviousYear, formatDay, todayIso } from '../composables/useDates'
import { errorText } from '../composables/errorText'

export { errorText }

// Bank accounts as the Banking screens read and write them, the six account
// types and which side of the chart each links to, and the bank lines of an
// account's statement imports.

export type BankAccountType = 'checking' | 'savings' | 'credit_card' | 'loan' | 'investment' | 'other'

export interface BankAccount {
  id?: number
  name: string
  institution_name?: string | null
  account_type: BankAccountType | string
  account_number_last4?: string | null
  ledger_account_id: number
  ledger_account_name?: string | null
  current_balance: number
  last_synced_at?: string | null
  is_active: boolean
  /** The edit version, given by a single account read; sent back with its save. */
  row_version?: number
}

export interface ReconciliationSummary {
  total: number
  unreconciled: number
  matched: number
  reconciled: number
  excluded: number
  unreconciled_amount: number
}

export interface BankLine {
  id: number
  transaction_date: string
  description: string
  memo?: string | null
  payee?: string | null
  category?: string | null
  amount: number
  reconciliation_status: string
  matched_entry_number?: string | null
  matched_entry_date?: string | null
  matched_source_type?: string | null
}

export const ACCOUNT_TYPES: ReadonlyArray<{ value: BankAccountType; form: string; list: string; symbol: string }> = [
  { value: 'checking', form: 'Checking Account', list: 'Checking', symbol: 'bank' },
  { value: 'savings', form: 'Savings Account', list: 'Savings', symbol: 'package' },
  { value: 'credit_card', form: 'Credit Card', list: 'Credit Card', symbol: 'receipt' },
  { value: 'loan', form: 'Loan', list: 'Loan', symbol: 'file' },
  { value: 'investment', form: 'Investment Account', list: 'Investment', symbol: 'chart' },
  { value: 'other', form: 'Other', list: 'Other', symbol: 'book' },
]

/** The list's label of a type; an unknown type shows as stored. */
export function typeLabel(type: string): string {
  return ACCOUNT_TYPES.find((t) => t.value === type)?.list ?? type
}

/** The name of the small symbol (an AppIcon) the list shows for a type. */
export function typeSymbol(type: string): string {
  return ACCOUNT_TYPES.find((t) => t.value === type)?.symbol ?? 'bank'
}

/** Cards and loans are what the company owes; every other type is an asset. */
export function isLiabilityType(type: string | null | undefined): boolean {
  return type === 'credit_card' || type === 'loan'
}

export interface ChartAccount {
  id?: number | null
  account_number: string
  name: string
  category?: string | null
  is_active?: boolean
}

/** The chart accounts a bank account of `type` may link to: liabilities for cards and loans, assets otherwise. */
export function ledgerChoices<A extends ChartAccount>(accounts: A[], type: string): A[] {
  const want = isLiabilityType(type) ? 'liability' : 'asset'
  return accounts.filter((a) => (a.category ?? '').toLowerCase() === want)
}

/** The chosen ledger account after a type change: kept while still offered, else 0. */
export function keptLedgerAccount(accounts: ChartAccount[], type: string, chosen: number): number {
  return ledgerChoices(accounts, type).some((a) => a.id === chosen) ? chosen : 0
}

export function emptyBankAccount(): BankAccount {
  return {
    name: '',
    institution_name: '',
    account_type: 'checking',
    account_number_last4: '',
    ledger_account_id: 0,
    current_balance: 0,
    is_active: true,
  }
}

/** December 31 of the year before `today`. */
export function defaultOpeningDate(today: string = todayIso()): string {
  return endOfPreviousYear(today)
}

/** An opening balance posts only when it is set and above half a cent in size. */
export function postsOpeningBalance(amount: unknown): boolean {
  const n = typeof amount === 'number' ? amount : Number(amount)
  return Number.isFinite(n) && amount !== '' && amount !== null && Math.abs(n) > 0.005
}

/** The sentence shown when the account was created but its opening balance was refused. */
export function openingBalanceFailure(error: string): string {
  return `The account was saved, but its opening balance wasn't posted: ${error} Set it under Settings → Opening Balances, or try again here.`
}

/** "Dec 5, 2026" from a date or date-time text; "Never" when unset. */
export function syncedLabel(when: string | null | undefined): string {
  return when ? formatDay(when) : 'Never'
}

export function fetchBankAccounts(): Promise<BankAccount[]> {
  return invokeCommand<BankAccount[]>('get_bank_accounts')
}

export function fetchBankAccount(id: number): Promise<BankAccount> {
  return invokeCommand<BankAccount>('get_bank_account', { id })
}

export interface BankLineFilter {
  dateFrom: string
  dateTo: string
  status: string
  search: string
}

/** The `BankTransactionFilter` of an account, empty values left out. */
export function bankLineFilter(accountId: number, f: BankLineFilter): Record<string, unknown> {
  const out: Record<string, unknown> = { bank_account_id: accountId }
  if (f.dateFrom) out.date_from = f.dateFrom
  if (f.dateTo) out.date_to = f.dateTo
  if (f.status) out.reconciliation_status = f.status
  if (f.search.trim()) out.search = f.search.trim()
  return out
}

export function lineTotals(lines: BankLine[]): { deposits: number; withdrawals: number } {
  let deposits = 0
  let withdrawals = 0
  for (const l of lines) {
    if (l.amount > 0) deposits += l.amount
    else withdrawals += -l.amount
  }
  return { deposits, withdrawals }
}

export const STATUS_BADGE: Readonly<Record<string, string>> = {
  unreconciled: 'yellow',
  matched: 'blue',
  reconciled: 'green',
  excluded: 'grey',
}

/** Where the bank account form stands: editing an account (0: new), and whether its opening balance still has to post. */
export interface BankFormState {
  editingId: number
  openingPending: boolean
}

/**
 * Saves the bank account form. A new account is created and then, when its
 * balance is above half a cent, its opening balance is posted. When that
 * second step is refused the account exists, so the form turns into an edit of
 * it with the opening balance still pending; the next submit posts only the
 * opening balance and never creates a second account. Answers the new state
 * and the error text (null when everything was saved); a save refused over a later change says what changed
 * since `read`, the account as the form read it.
 */
export async function submitBankAccount(state: BankFormState, form: BankAccount, openingDate: string, read: unknown = null): Promise<{ state: BankFormState; error: string | null }> {
  const ledger = Number(form.ledger_account_id)
  if (!ledger) return { state, error: 'Please select a ledger account' }
  const postOpening = async (): Promise<string | null> => {
    try {
      await invokeCommand('set_opening_balance', { accountId: ledger, date: openingDate, amount: Number(form.current_balance) })
      return null
    } catch (e) {
      return openingBalanceFailure(errorText(e))
    }
  }
  try {
    if (state.openingPending) {
      const error = await postOpening()
      return { state: error ? state : { ...state, openingPending: false }, error }
    }
    if (state.editingId) {
      await invokeCommand('update_bank_account', { account: { ...form, ledger_account_id: ledger }, ...versionArgs(form) })
      return { state, error: null }
    }
    const created = await invokeCommand<BankAccount>('create_bank_account', {
      account: { ...form, ledger_account_id: ledger, current_balance: Number(form.current_balance) || 0 },
    })
    const next = { editingId: created.id ?? 0, openingPending: false }
    if (!postsOpeningBalance(form.current_balance)) return { state: next, error: null }
    const error = await postOpening()
    return { state: error ? { ...next, openingPending: true } : next, error }
  } catch (e) {
    const id = state.editingId
    return { state, error: errorText(await withWhatChanged(e, read, () => fetchBankAccount(id), 'bank_account')) }
  }
}
