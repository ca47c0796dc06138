import { defineStore } from 'pinia'
import { invokeCommand } from '../bridge/invoke'
import { createEntityStore } from './entityStore'
import { fieldNumber, roundCents } from '../composables/useMoneyFormat'
import { formatDay, parseIsoDate, toIsoDate } from '../composables/useDates'
import type { PayRun, PayrollItem } from './payRunForm'

// The pay run list's store and the rules of the list and the detail page:
// year figures, status words and actions, the reclass split proposal, check
// numbering for printing, direct-deposit selection and the weekend rule.

export interface PayRunRow {
  id: number
  pay_run_number: string
  pay_period_start: string
  pay_period_end: string
  pay_date: string
  status: string
  total_gross_pay: number
  total_net_pay: number
  employee_count: number
}

/** A run's status as its badge reads: "Draft", "Approved", "Processed", "Void"; another as stored, capitalised. */
export { statusWord } from '../composables/statusWords'

/** The row actions a status offers, in order. */
export function rowActions(status: string): string[] {
  const actions: string[] = []
  if (status === 'draft') actions.push('Edit', 'Approve')
  if (status === 'approved') actions.push('Process')
  actions.push('View')
  if (status !== 'processed') actions.push('Delete')
  return actions
}

export interface YearFigures { thisMonth: number; ytd: number; pending: number; runsThisYear: number }

/** The list's figures from the year's runs and the draft and approved runs; `today` is the local date. */
export function yearFigures(year: PayRunRow[], drafts: PayRunRow[], approved: PayRunRow[], today: string): YearFigures {
  const monthStart = `${today.slice(0, 7)}-01`
  const processed = year.filter((r) => r.status === 'processed')
  const sum = (rows: PayRunRow[]) => roundCents(rows.reduce((s, r) => s + fieldNumber(r.total_net_pay), 0))
  return {
    thisMonth: sum(processed.filter((r) => r.pay_date >= monthStart)),
    ytd: sum(processed),
    pending: drafts.length + approved.length,
    runsThisYear: year.length,
  }
}

/**
 * Whether a run pays anyone by direct deposit: some paycheck is ready for a
 * file, already in one, or voided out of one. A run whose employees have no
 * bank account on file is paid by check, and its page says so instead of
 * warning about direct deposit.
 */
export function usesDirectDeposit(lines: ReadonlyArray<{ status: string; account_last_four?: string | null }>): boolean {
  return lines.some((l) => l.status === 'ready' || l.status === 'in_file' || (l.status === 'voided' && !!l.account_last_four))
}

/** "Mar 1 - Mar 15" from two stored days, read as local calendar days. */
/**
 * A pay run as a person names it, by the day it pays: "Pay run of Dec 31,
 * 2026", "Off-cycle pay run of Dec 31, 2026"; `inSentence` starts it in
 * lower case ("the pay run of Dec 31, 2026"). Its stored number stays the
 * program's key; screens say this instead.
 */
export function payRunName(run: { pay_date?: string | null; run_type?: string | null }, inSentence = false): string {
  const kind = run.run_type === 'off_cycle' ? 'Off-cycle pay run' : 'Pay run'
  const name = run.pay_date ? `${kind} of ${formatDay(run.pay_date)}` : kind
  return inSentence ? name.charAt(0).toLowerCase() + name.slice(1) : name
}

// "Pay Run PR-0C25A35F": a posting's text naming a run by the number the program made for it.
const MADE_RUN_NUMBER = /\bPay Run [A-Z]{2,3}-[0-9A-F]{8}\b/g

/**
 * A posting's text with a pay run named by the day it pays instead of its
 * made number ("Wages - Pay Run PR-0C25A35F" on Dec 19, 2026 reads "Wages -
 * Pay run of Dec 19, 2026"); `payDate` is the run's pay day (its posting's
 * date). Text naming no run, or with no day known, is unchanged.
 */
export function payRunNamedText(text: string, payDate: string | null | undefined): string {
  if (!payDate) return text
  return text.replace(MADE_RUN_NUMBER, payRunName({ pay_date: payDate }))
}

export function periodText(start: string, end: string): string {
  const short = (d: string) => parseIsoDate(d).toLocaleDateString('en-US', { month: 'short', day: 'numeric' })
  return `${short(start)} - ${short(end)}`
}

/** The list's filter: only what is set. */
export function listFilter(status: string, from: string, to: string, perPage: number): Record<string, unknown> {
  const f: Record<string, unknown> = { per_page: perPage }
  if (status) f.status = status
  if (from) f.date_from = from
  if (to) f.date_to = to
  return f
}

export interface UnresolvedPaycheck { payroll_item_id: number; pay_date: string; employee_name: string; state?: string | null; amount: number; state_extra_now: number }

/** The proposed split of an unresolved paycheck: state the smaller of the amount and the extra now (0 when negative). */
export function reclassProposal(p: Pick<UnresolvedPaycheck, 'amount' | 'state_extra_now'>): { state: number; federal: number } {
  const amount = fieldNumber(p.amount)
  const state = roundCents(Math.min(amount, Math.max(0, fieldNumber(p.state_extra_now))))
  return { state, federal: roundCents(amount - state) }
}

/** Paychecks can be voided one at a time: a processed run of posting version 2 or more with more than one item. */
export function canVoidOnePaycheck(run: Pick<PayRun, 'status' | 'posting_version' | 'items'>): boolean {
  return run.status === 'processed' && fieldNumber(run.posting_version) >= 2 && run.items.length > 1
}

/** Net pay above half a cent. */
export function hasNetPay(i: Pick<PayrollItem, 'net_pay'>): boolean {
  return fieldNumber(i.net_pay) > 0.005
}

/** Paychecks that print: net pay, and not in a deposit file. */
export function printablePaychecks(items: PayrollItem[]): PayrollItem[] {
  return items.filter((i) => hasNetPay(i) && !i.direct_deposit_file_id)
}

/** The paychecks selected when the print dialog opens: those without a number, or all when every one has one. */
export function initialPrintSelection(items: PayrollItem[]): number[] {
  const printable = printablePaychecks(items)
  const unnumbered = printable.filter((i) => !i.check_number)
  return (unnumbered.length > 0 ? unnumbered : printable).map((i) => i.employee_id)
}

/** A first check number: 1 to 12 digits once trimmed. */
export function checkNumberValid(text: string): boolean {
  return /^\d{1,12}$/.test(text.trim())
}

/**
 * The number each selected paycheck will print with, in selection order: one
 * that needs a number (none yet, or renumbering) takes the next from `first`,
 * written with leading zeros to its length; another keeps its own.
 */
export function printNumbers(selected: PayrollItem[], first: string, renumber: boolean): string[] {
  const start = first.trim()
  const width = start.length
  let next = checkNumberValid(start) ? BigInt(start) : null
  return selected.map((i) => {
    const needs = !i.check_number || renumber
    if (!needs) return String(i.check_number)
    if (next === null) return ''
    const n = next.toString().padStart(width, '0')
    next += 1n
    return n
  })
}

/** The counts under the print list. */
export function printCounts(items: PayrollItem[]): { directDeposit: number; noNetPay: number } {
  return {
    directDeposit: items.filter((i) => hasNetPay(i) && !!i.direct_deposit_file_id).length,
    noNetPay: items.filter((i) => !hasNetPay(i)).length,
  }
}

/** "Checks #1001 to #1002: …" or "Check #1001: …" from the printed numbers. */
export function printedMessage(numbers: string[], result: string): string {
  if (numbers.length === 1) return `Check #${numbers[0]}: ${result}`
  return `Checks #${numbers[0]} to #${numbers[numbers.length - 1]}: ${result}`
}

/** True for a Saturday or Sunday. */
export function isWeekend(date: string): boolean {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(date)) return false
  const day = parseIsoDate(date).getDay()
  return day === 0 || day === 6
}

export const DEPOSIT_STATUS: Record<string, string> = {
  ready: 'Ready', in_file: 'In a file', paid_by_check: 'Paid by check', no_bank_details: 'No bank account on file', no_net_pay: 'No net pay', voided: 'Voided',
  account_type_unknown: 'Account type is neither checking nor savings', name_not_latin: 'Name has letters a bank file can\'t carry',
}

export interface BankAccount { id: number; name: string; account_type: string; is_active: boolean }

/** The accounts pay is drawn on: active checking, savings or other. */
export function payingAccounts(all: BankAccount[]): BankAccount[] {
  return all.filter((a) => a.is_active && ['checking', 'savings', 'other'].includes(a.account_type))
}

/** The default account: `preferred` when offered, else the first checking, else the first. */
export function defaultAccount(accounts: BankAccount[], preferred: number | null | undefined): number | null {
  if (preferred != null && accounts.some((a) => a.id === preferred)) return preferred
  return (accounts.find((a) => a.account_type === 'checking') ?? accounts[0])?.id ?? null
}

/** A file name with each run of white space as "_", or "employee" when there is no name. */
export function stubFileName(name: string | null | undefined): string {
  const n = (name ?? '').trim()
  return `pay_stub_${n ? n.replace(/\s+/g, '_') : 'employee'}.pdf`
}

export { countOf as plural } from '../composables/counts'

export function currentYearStart(): string {
  return `${toIsoDate(new Date()).slice(0, 4)}-01-01`
}

export const usePayRunStore = defineStore('payRuns', () => {
  const base = createEntityStore<PayRunRow>(
    { list: 'get_pay_runs', get: 'get_pay_run', create: 'create_pay_run', update: 'update_payroll_item', remove: 'delete_pay_run' },
    'payRun',
  )
  return {
    payRuns: base.items,
    loading: base.loading,
    error: base.error,
    failure: base.failure,
    fetchPayRuns: (filter: Record<string, unknown>) => base.fetchItems(filter),
    /** The runs the filter keeps, without touching the store's list; a refusal is thrown. */
    listPayRuns: (filter: Record<string, unknown>) => invokeCommand<PayRunRow[]>('get_pay_runs', { filter }),
    /** Draft -> approved; a refusal is thrown as the server words it. */
    approvePayRun: (id: number) => invokeCommand('approve_pay_run', { id }),
    /** Approved -> processed into the books; a refusal is thrown as the server words it. */
    processPayRun: (id: number) => invokeCommand('process_pay_run', { id }),
    /** Deletes a draft or approved run; a refusal is thrown as the server words it. */
    deletePayRun: (id: number) => invokeCommand('delete_pay_run', { id }),
  }
})
