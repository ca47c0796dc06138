// Statement reconciliation: which reconciliation may be reopened, when a
// worksheet is balanced, and how a card or loan account's figures read.

export interface Reconciliation {
  id: number
  bank_account_id: number
  statement_date: string
  statement_ending_balance: number
  beginning_balance: number
  owed_orientation: boolean
  status: 'draft' | 'finalized' | string
  notes?: string | null
  finalized_at?: string | null
}

export interface WorksheetLine {
  journal_entry_line_id: number
  journal_entry_id: number
  entry_date: string
  entry_number: string
  description?: string | null
  amount: number
  cleared: boolean
  source_type?: string | null
  source_id?: number | null
}

export interface Worksheet {
  reconciliation: Reconciliation
  cleared_deposits: number
  cleared_payments: number
  cleared_balance: number
  book_balance: number
  difference: number
  lines: WorksheetLine[]
}

export interface ReconciliationReport {
  bank_account_name: string
  reconciliation: Reconciliation
  beginning_balance: number
  cleared_deposits: number
  cleared_payments: number
  cleared_balance: number
  statement_ending_balance: number
  deposits_in_transit: WorksheetLine[]
  outstanding_checks: WorksheetLine[]
  deposits_in_transit_total: number
  outstanding_checks_total: number
  adjusted_bank_balance: number
  book_balance: number
}

/** Balanced when the difference is below half a cent in size. */
export function isBalanced(difference: number): boolean {
  return Math.abs(difference) < 0.005
}

/** The id of the one reconciliation that may be reopened: the latest finalized by date, then id. */
export function reopenableId(list: Reconciliation[]): number | null {
  let best: Reconciliation | null = null
  for (const r of list) {
    if (r.status !== 'finalized') continue
    if (!best || r.statement_date > best.statement_date || (r.statement_date === best.statement_date && r.id > best.id)) best = r
  }
  return best?.id ?? null
}

/** A balance as shown: sign flipped for an owed (card or loan) account. */
export function shownBalance(amount: number, owed: boolean): number {
  return owed && amount !== 0 ? -amount : amount
}

export function clearedLabels(owed: boolean): { deposits: string; payments: string } {
  return owed ? { deposits: 'Payments made', payments: 'Charges' } : { deposits: 'Cleared deposits', payments: 'Cleared payments' }
}

/** The route a worksheet line opens. */
export function lineSource(l: WorksheetLine): { name?: string; path?: string; params?: Record<string, string> } {
  const id = l.source_id ? String(l.source_id) : ''
  if (id && (l.source_type === 'invoice' || l.source_type === 'late_fee')) return { path: `/invoices/${id}` }
  if (id && l.source_type === 'bill') return { path: `/bills/${id}` }
  if (id && l.source_type === 'estimate') return { path: `/estimates/${id}` }
  if (id && l.source_type === 'payroll') return { name: 'pay-run-detail', params: { id } }
  return { path: `/ledger/journal-entries/${l.journal_entry_id}/edit` }
}

export function tieLine(adjusted: number, book: number, money: (n: number) => string): { ok: boolean; text: string } {
  if (Math.abs(adjusted - book) < 0.005) return { ok: true, text: 'Adjusted bank balance ties to the book balance.' }
  return { ok: false, text: `Off by ${money(adjusted - book)} — investigate unrecorded items.` }
}
