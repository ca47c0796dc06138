import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { versionArgs } from './entityStore'
import { rowById, withWhatChanged } from './staleSaveWords'
import { todayIso } from './ledgerFormat'

// The chart of accounts: the account list with the fiscal-year balances of the
// income and expense accounts, the account types, and the rules the chart view
// shows them by.

export type Category = 'asset' | 'liability' | 'equity' | 'revenue' | 'expense'
export const CATEGORIES: ReadonlyArray<{ value: Category; label: string }> = [
  { value: 'asset', label: 'Assets' },
  { value: 'liability', label: 'Liabilities' },
  { value: 'equity', label: 'Equity' },
  { value: 'revenue', label: 'Revenue' },
  { value: 'expense', label: 'Expenses' },
]

export interface Account {
  id?: number | null
  account_number: string
  name: string
  account_type_id: number
  account_type_name?: string | null
  category?: string | null
  normal_balance?: string | null
  parent_account_id?: number | null
  description?: string | null
  is_system_account?: boolean
  is_active?: boolean
  current_balance?: number
  /** The version of the fields its form edits, as read; sent back with a save (a posting does not move it). */
  row_version?: number
}

export interface AccountType {
  id: number
  name: string
  category: string
}

export interface AccountForm {
  id: number | null
  account_number: string
  name: string
  account_type_id: number | '' | null
  parent_account_id: number | null
  description: string
  is_active: boolean
}

export function emptyAccountForm(): AccountForm {
  return { id: null, account_number: '', name: '', account_type_id: '', parent_account_id: null, description: '', is_active: true }
}

export function formFromAccount(a: Account): AccountForm {
  return {
    id: a.id ?? null,
    account_number: a.account_number,
    name: a.name,
    account_type_id: a.account_type_id,
    parent_account_id: a.parent_account_id ?? null,
    description: a.description ?? '',
    is_active: a.is_active !== false,
  }
}

/**
 * Every account's balance as of one day, by account id (debits positive), as the trial balance of that day has it:
 * income and expense accounts this fiscal year, the balance-sheet accounts over every line through the day, earlier
 * years' results in retained earnings. An account the trial balance leaves out is at 0. Null when it could not be
 * read.
 */
export type FiscalBalances = Map<number, number> | null

/** The balance shown: the day's trial-balance figure when those are known, else the running balance. */
export function displayBalance(a: Account, fiscal: FiscalBalances): number {
  if (fiscal && a.id != null) return fiscal.get(a.id) ?? 0
  return a.current_balance ?? 0
}

/** One row of the trial balance (get_trial_balance_report): at most one side is non-zero. */
export interface TrialBalanceRowReply { account_number: string; debit_balance?: number; credit_balance?: number }

/** The trial balance's rows as balances by account id (debits positive), matched to the chart by account number. */
export function balancesByAccount(accounts: Account[], rows: TrialBalanceRowReply[]): Map<number, number> {
  const byNumber = new Map(accounts.filter((a) => a.id != null).map((a) => [a.account_number, a.id as number]))
  const out = new Map<number, number>()
  for (const r of rows) {
    const id = byNumber.get(r.account_number)
    if (id === undefined) continue
    out.set(id, Math.round(((r.debit_balance ?? 0) - (r.credit_balance ?? 0)) * 100) / 100)
  }
  return out
}

/** How the balance cell is drawn: `zero` (grey), `against` (runs against the
 * normal balance: red) or `normal`. Zero means below half a cent. */
export function balanceTone(a: Account, balance: number): 'zero' | 'against' | 'normal' {
  if (Math.abs(balance) < 0.005) return 'zero'
  const against = a.normal_balance === 'debit' ? balance < 0 : balance > 0
  return against ? 'against' : 'normal'
}

/** The rows the table lists, in the command's order. */
export function visibleAccounts(accounts: Account[], category: Category | null, showInactive: boolean): Account[] {
  return accounts.filter((a) => (showInactive || a.is_active !== false) && (category === null || a.category === category))
}

/** Accounts that may be chosen as the parent of the account being edited. */
export function parentOptions(accounts: Account[], editingId: number | null): Account[] {
  return accounts.filter((a) => a.is_active !== false && (editingId === null || a.id !== editingId))
}

export interface CategorySummary {
  category: Category
  total: number
  shown: number
}

/** One card per category: the absolute sum of every account's display balance
 * (filtered-out ones included) and the number of its rows listed. */
export function categorySummaries(accounts: Account[], visible: Account[], fiscal: FiscalBalances): CategorySummary[] {
  return CATEGORIES.map(({ value }) => ({
    category: value,
    total: Math.abs(accounts.filter((a) => a.category === value).reduce((s, a) => s + displayBalance(a, fiscal), 0)),
    shown: visible.filter((a) => a.category === value).length,
  }))
}

/** The record saved from the form; `editing` is the stored account being edited, if any. */
export function accountFromForm(form: AccountForm, editing: Account | null): Account {
  return {
    id: form.id,
    account_number: form.account_number,
    name: form.name,
    account_type_id: Number(form.account_type_id),
    parent_account_id: form.parent_account_id ?? null,
    description: form.description,
    is_active: form.is_active,
    is_system_account: editing ? editing.is_system_account === true : false,
    ...(editing?.row_version !== undefined ? { row_version: editing.row_version } : {}),
  }
}

/** The record that retires an active account or restores an inactive one. */
export function toggledAccount(a: Account): Account {
  return {
    id: a.id,
    account_number: a.account_number,
    name: a.name,
    account_type_id: a.account_type_id,
    parent_account_id: a.parent_account_id ?? null,
    description: a.description ?? '',
    is_system_account: a.is_system_account === true,
    is_active: a.is_active === false,
    ...(a.row_version !== undefined ? { row_version: a.row_version } : {}),
  }
}

export function retireQuestion(a: Account): string {
  const head = `${a.is_system_account ? 'Hide' : 'Deactivate'} ${a.account_number} - ${a.name}?`
  const body = a.is_system_account
    ? 'It will stop appearing when you pick an account. Its history and balance stay exactly as they are. If something does need it later — an invoice, a bill, a pay run — it will reappear on its own rather than fail.'
    : 'It will stop appearing when you pick an account, but its history and balance stay exactly as they are. You can turn it back on any time.'
  return `${head}\n\n${body}`
}

export function deleteQuestion(a: Account): string {
  return `Delete ${a.account_number} - ${a.name}?\n\nThis can't be undone.`
}

interface FiscalReply {
  fiscal_year_start?: string | null
}

export const useLedgerAccountsStore = defineStore('ledgerAccounts', () => {
  const accounts = ref<Account[]>([])
  const accountTypes = ref<AccountType[]>([])
  /** The failure of the last read of the account types, or null; the account form says it at its type. */
  const typesFailure = ref<unknown>(null)
  const fiscalYearStart = ref('')
  const fiscalBalances = ref<FiscalBalances>(null)
  /** The day the balances are as of (today when they were read). */
  const balancesAsOf = ref('')
  // The failure of the last read of the day's balances (null when they were read).
  const fiscalFailure = ref<unknown>(null)

  /** The failure of the last read of the account list (null after one that answered). */
  const failure = ref<unknown>(null)

  /** Reloads the account list, then the fiscal-year balances. A failed list
   * keeps the previous one and its failure in `failure`; failed balances drop
   * the fiscal-year map. */
  async function loadAccounts(): Promise<void> {
    try {
      accounts.value = await invokeCommand<Account[]>('get_accounts_including_inactive')
      failure.value = null
    } catch (e) {
      failure.value = e
    }
    const today = todayIso()
    try {
      const [fiscal, trial] = await Promise.all([
        invokeCommand<FiscalReply>('get_fiscal_year_balances', { asOfDate: today }),
        invokeCommand<{ accounts?: TrialBalanceRowReply[] }>('get_trial_balance_report', { asOfDate: today }),
      ])
      fiscalYearStart.value = fiscal.fiscal_year_start ?? ''
      fiscalBalances.value = balancesByAccount(accounts.value, trial.accounts ?? [])
      balancesAsOf.value = today
      fiscalFailure.value = null
    } catch (e) {
      fiscalFailure.value = e
      fiscalYearStart.value = ''
      fiscalBalances.value = null
      balancesAsOf.value = ''
    }
  }

  async function loadTypes(): Promise<void> {
    try {
      accountTypes.value = await invokeCommand<AccountType[]>('get_account_types')
      typesFailure.value = null
    } catch (e) {
      typesFailure.value = e
    }
  }

  /** Saves `account`; a save refused over a later change says what changed since `read`, the row its form opened. */
  async function save(account: Account, read: Account | null = null): Promise<void> {
    if (account.id == null) {
      await invokeCommand('create_account', { account })
      return
    }
    try {
      await invokeCommand('update_account', { account, ...versionArgs(account) })
    } catch (e) {
      const id = account.id
      throw await withWhatChanged(e, read, () => rowById(invokeCommand('get_accounts_including_inactive'), id), 'account')
    }
  }

  async function remove(id: number): Promise<void> {
    await invokeCommand('delete_account', { id })
  }

  return {
    accounts, accountTypes, typesFailure, fiscalYearStart, fiscalBalances, balancesAsOf, fiscalFailure, failure, loadAccounts, loadTypes,
    save, remove,
  }
})
