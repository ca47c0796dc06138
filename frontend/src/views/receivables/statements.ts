// The rules of the statement and giving-statement screens: the period
// buttons (local calendar), the rows shown, the suggested file names and the
// texts of the batch e-mails.
import { formatDay, previousMonth, toIsoDate, todayIso } from '../../composables/useDates'
import { roundCents } from '../../composables/useMoneyFormat'

const EPS = 0.005

function ymd(text: string): [number, number, number] {
  const [y, m, d] = text.split('-').map((p) => Number.parseInt(p, 10))
  return [y, m, d]
}

/** First and last day of the month before the one holding `today`. */
export function lastMonth(today: string = todayIso()): { from: string; to: string } {
  return previousMonth(today)
}

/** The first of this month to today. */
export function thisMonth(today: string = todayIso()): { from: string; to: string } {
  const [y, m] = ymd(today)
  return { from: toIsoDate(new Date(y, m - 1, 1)), to: today }
}

/** 1 January to 31 December of the year `offset` years from today's. */
export function calendarYear(today: string = todayIso(), offset = 0): { from: string; to: string } {
  const y = ymd(today)[0] + offset
  const yy = String(y).padStart(4, '0')
  return { from: `${yy}-01-01`, to: `${yy}-12-31` }
}

export interface StatementCustomer {
  customer_id: number
  customer_name: string
  email?: string | null
  opening_balance: number
  activity: number
  past_due_30: number
  closing_balance: number
  /** The currency the row's figures are in (its statement's). */
  currency_code?: string
}

/** The rows shown: only the route's customer when one is named; owing only while that box is ticked. */
export function shownStatementRows(rows: StatementCustomer[], routeCustomer: number | null, onlyOwing: boolean): StatementCustomer[] {
  return rows.filter(
    (r) => (routeCustomer === null || r.customer_id === routeCustomer) && (!onlyOwing || r.closing_balance > EPS),
  )
}

/** The figures of one customer's statement a row is made of. */
export interface StatementFigures {
  customer_id: number
  customer_name: string
  email?: string | null
  opening_balance: number
  closing_balance: number
  lines: unknown[]
  aging: { days_31_60: number; days_61_90: number; over_90: number }
  /** The currency every figure is in: the customer's own when all its documents share one, else home. */
  currency_code?: string
  /** Said when its documents are in more than one currency. */
  currency_note?: string | null
}

/**
 * The rows with the route's customer among them: the period's list leaves out
 * a customer with no activity and nothing owed, yet that customer's own
 * statement (at its balance, zero when nothing is owed) is what the route asks
 * for. The row is made of the statement's own figures; rows already holding
 * the customer are returned as they are.
 */
export function withRouteCustomer(rows: StatementCustomer[], statement: StatementFigures | null): StatementCustomer[] {
  if (statement === null || rows.some((r) => r.customer_id === statement.customer_id)) return rows
  const a = statement.aging
  return [
    ...rows,
    {
      customer_id: statement.customer_id,
      customer_name: statement.customer_name,
      email: statement.email ?? null,
      opening_balance: statement.opening_balance,
      activity: statement.lines.length,
      past_due_30: roundCents(a.days_31_60 + a.days_61_90 + a.over_90),
      closing_balance: statement.closing_balance,
      currency_code: statement.currency_code,
    },
  ]
}

export function hasEmail(r: { email?: string | null }): boolean {
  return !!r.email && r.email.trim() !== ''
}

/** "Statement-{name}-{To}.pdf" for one selected row, else "Statements-{To}.pdf". */
export function statementsFileName(selected: StatementCustomer[], to: string): string {
  return selected.length === 1 ? `Statement-${selected[0].customer_name}-${to}.pdf` : `Statements-${to}.pdf`
}

/** Every run of characters other than letters and digits becomes one "-". */
export function fileNamePart(name: string): string {
  return name.replace(/[^A-Za-z0-9]+/g, '-')
}

/** A period's day in a file name as the screens write it: "2026-01-01" -> "Jan-1-2026". */
const fileDay = (iso: string) => fileNamePart(formatDay(iso))

/** "Giving-{name}-Jan-1-2026-to-Dec-31-2026.pdf". */
export function givingFileName(name: string, from: string, to: string): string {
  return `Giving-${fileNamePart(name)}-${fileDay(from)}-to-${fileDay(to)}.pdf`
}

/** "Giving-Statements-Jan-1-2026-to-Dec-31-2026.pdf". */
export function givingBatchFileName(from: string, to: string): string {
  return `Giving-Statements-${fileDay(from)}-to-${fileDay(to)}.pdf`
}

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many)

export function emailStatementsQuestion(m: number, from: string, to: string): string {
  return `Email ${m} ${plural(m, 'statement', 'statements')} for ${from} to ${to}?`
}

export function emailGivingAllQuestion(k: number, t: number, from: string, to: string): string {
  let q = `Email ${k} ${plural(k, 'statement', 'statements')} for ${from} to ${to}?`
  if (t > 0) q += ` ${t} ${plural(t, 'donor has', 'donors have')} no email address and will be listed to print.`
  return q
}

export function savedBatchText(n: number): string {
  return `${n} ${plural(n, 'statement', 'statements')} saved, one page run per donor.`
}

export interface EmailResult {
  customer_id?: number
  customer_name: string
  email?: string | null
  sent: boolean
  message: string
}

/** A single send's {success, message} as one result row. */
export function singleResult(name: string, email: string | null | undefined, reply: { success?: boolean; message?: string } | null): EmailResult {
  return { customer_name: name, email: email ?? null, sent: !!reply?.success, message: reply?.message ?? '' }
}

export interface Donor {
  customer_id: number
  customer_name: string
  email?: string | null
  gift_count: number
  total: number
}

export function donorFooter(donors: Donor[]): { label: string; gifts: number; total: number } {
  const gifts = donors.reduce((s, d) => s + (d.gift_count || 0), 0)
  const total = roundCents(donors.reduce((s, d) => s + (d.total || 0), 0))
  return { label: `${donors.length} ${plural(donors.length, 'donor', 'donors')}`, gifts, total }
}
