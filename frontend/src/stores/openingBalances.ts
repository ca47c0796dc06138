// The opening-balances page: what the overview command answers, the start
// date it proposes, which accounts each step offers, and the texts it shows.
import { formatMoney } from './ledgerFormat'
import { endOfPreviousYear, todayIso } from '../composables/useDates'
import { typedOver } from '../composables/typedOverRead'

export interface OpeningAccountRow {
  account_id: number
  account_number: string
  name: string
  category?: string
  amount: number
  date?: string
  journal_entry_id?: number
}

export interface OpeningDocumentRow {
  id: number
  number: string
  party: string
  date: string
  due_date?: string
  amount: number
  balance_due: number
}

export interface OpeningBalances {
  as_of: string | null
  accounts: OpeningAccountRow[]
  invoices: OpeningDocumentRow[]
  bills: OpeningDocumentRow[]
  equity_balance: number
  equity_account_id: number
}

export interface OpeningAccountOption {
  id: number
  account_number: string
  name: string
  category?: string | null
  system_role?: string | null
  is_active: boolean
}

export interface OpeningBankAccount {
  id: number
  name: string
  account_type?: string | null
  ledger_account_id?: number | null
  is_active: boolean
}

/** December 31 of the calendar year before the one holding `today` ("%Y-%m-%d"). */
export function defaultStartDate(today: string): string {
  return endOfPreviousYear(/^\d{4}/.test(today) ? today : todayIso())
}

/** The start date shown: the reply's `as_of` when set, else the default. */
export function proposedStartDate(asOf: string | null | undefined, today: string): string {
  return asOf || defaultStartDate(today)
}

/** The map of amounts being entered after a load: the reply's figures over
 * what was typed (figures typed for accounts not in the reply stay). */
export function mergeAmounts(typed: Readonly<Record<number, number | null>>, rows: ReadonlyArray<OpeningAccountRow>):
  Record<number, number | null> {
  const out: Record<number, number | null> = { ...typed }
  for (const r of rows) out[r.account_id] = r.amount
  return out
}

/**
 * The amounts being entered after the figures were read again (another user's change, or this page's own save):
 * an amount the person typed over what was last read is kept; every other one shows the figure now stored (none
 * when the account's figure is gone). `lastRead` is the previous read's figures by account.
 */
export function amountsReadAgain(shown: Readonly<Record<number, number | string | null>>,
  lastRead: Readonly<Record<number, number | null>>, rows: ReadonlyArray<OpeningAccountRow>): Record<number, number | null> {
  const now = new Map(rows.map((r) => [r.account_id, r.amount]))
  const out: Record<number, number | null> = {}
  const ids = new Set([...Object.keys(shown).map(Number), ...now.keys()])
  for (const id of ids) {
    const typed = typedOver(shown[id], lastRead[id])
    if (typed) out[id] = shown[id] as number | null
    else if (now.has(id)) out[id] = now.get(id) ?? null
    else if (shown[id] !== undefined) out[id] = null
  }
  return out
}

/** The figures of a read, by account, as `amountsReadAgain` takes them. */
export function readFigures(rows: ReadonlyArray<OpeningAccountRow>): Record<number, number | null> {
  return Object.fromEntries(rows.map((r) => [r.account_id, r.amount]))
}

const NOT_IN_STEP_5 = new Set(['accounts_receivable', 'accounts_payable', 'undeposited_funds', 'opening_balance_equity'])

function bankLedgerIds(banks: ReadonlyArray<OpeningBankAccount>): Set<number> {
  return new Set(banks.map((b) => b.ledger_account_id).filter((id): id is number => typeof id === 'number'))
}

/** The rows of step 5: figures entered for accounts that are not a bank account's. */
export function otherAccountRows(rows: ReadonlyArray<OpeningAccountRow>, banks: ReadonlyArray<OpeningBankAccount>):
  OpeningAccountRow[] {
  const banked = bankLedgerIds(banks)
  return rows.filter((r) => !banked.has(r.account_id))
}

/** The accounts step 5 offers: active, not a bank account's, and none of the
 * receivables, payables, undeposited funds or Opening Balance Equity. */
export function otherAccountChoices(accounts: ReadonlyArray<OpeningAccountOption>,
  banks: ReadonlyArray<OpeningBankAccount>): OpeningAccountOption[] {
  const banked = bankLedgerIds(banks)
  return accounts.filter((a) => a.is_active && !banked.has(a.id) && !NOT_IN_STEP_5.has(a.system_role ?? ''))
}

/** The targets of the move: equity accounts other than Opening Balance Equity. */
export function equityTargets(accounts: ReadonlyArray<OpeningAccountOption>, equityAccountId: number):
  OpeningAccountOption[] {
  return accounts.filter((a) => a.category === 'equity' && a.id !== equityAccountId)
}

/** Whether there is anything to move (more than half a cent either way). */
export function hasEquityToMove(balance: number): boolean {
  return Math.abs(balance) > 0.005
}

/** "{balance_due} still owed", or "Paid" when nothing is left. */
export function owedText(row: Pick<OpeningDocumentRow, 'balance_due'>): string {
  return row.balance_due > 0.005 ? `${formatMoney(row.balance_due)} still owed` : 'Paid'
}

/** A typed number text: trimmed, or null when empty. */
export function documentNumber(text: string): string | null {
  const t = text.trim()
  return t === '' ? null : t
}

export function bankBalanceLabel(accountType: string | null | undefined): string {
  return accountType === 'credit_card' ? 'Owed on the card' : 'Balance'
}

export function moveQuestion(balance: number): string {
  return `Move ${formatMoney(balance)} out of Opening Balance Equity? Do this once everything above is entered and agrees.`
}
