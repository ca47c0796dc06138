// The dashboard's pure rules: the replies' fallbacks, the bar chart's SVG
// geometry, short amounts, the aging bar's shares and the pinned report cells.

import { BASE_CURRENCY, docCurrency, formatCurrency, formatShortCurrency, formatSignedCurrency } from '../../composables/useMoneyFormat'
import { grantRefusal } from '../../composables/errorText'

export interface DashboardStats {
  total_revenue: number
  total_expenses: number
  net_income: number
  accounts_receivable: number
  accounts_payable: number
  overdue_receivables: number
  overdue_payables: number
  total_customers: number
  total_vendors: number
  active_invoices: number
  unpaid_bills: number
  /** The receivables card: open invoices at home, open credits, and outstanding as the aging holds it today. */
  open_invoices?: number
  open_customer_credits?: number
  receivables_outstanding?: number
  /** The payables card, the same of open bills and vendor credits. */
  open_bills?: number
  open_vendor_credits?: number
  payables_outstanding?: number
  /** The fiscal year of the revenue and expense figures and the days they cover ("YYYY-MM-DD"). */
  fiscal_year?: number
  period_start?: string
  period_end?: string
}

export interface CashFlowPeriod {
  period_label: string
  expected_inflows: number
  expected_outflows: number
  net_cash_flow: number
  overdue_inflows: number   // the part of expected_inflows already overdue today
  overdue_outflows: number  // the part of expected_outflows already overdue today
  invoice_count: number     // the open invoices expected_inflows adds up
  bill_count: number        // the open bills expected_outflows adds up
}

export interface RecentActivity {
  activity_type: string
  description: string
  amount: number  // the document's total in its own currency
  date: string
  link: string
  currency_code?: string | null  // the currency `amount` is in
}

export interface DashboardData {
  stats: DashboardStats
  cash_flow_projection: CashFlowPeriod[]
  recent_activity: RecentActivity[]
  /** The areas whose figures the host left out: the user may not read them. */
  withheld_areas?: string[]
}

export interface AgingTotals {
  current: number
  days_1_30: number
  days_31_60: number
  days_61_90: number
  over_90: number
  total: number
}

export interface MonthFigures {
  /** "YYYY-MM" */
  month: string
  revenue: number
  expenses: number
  net: number
}

export interface DashboardChartData {
  revenue_expenses: MonthFigures[]
  ar_aging: AgingTotals
  ap_aging: AgingTotals
  withheld_areas?: string[]
}

/** The areas either reply left out, in area order, each once. */
export function withheldAreas(data: Pick<DashboardData, 'withheld_areas'> | null, charts: Pick<DashboardChartData, 'withheld_areas'> | null): string[] {
  const all = new Set([...(data?.withheld_areas ?? []), ...(charts?.withheld_areas ?? [])])
  return ['sales', 'purchasing', 'banking', 'payroll', 'books'].filter((a) => all.has(a))
}

/** What a card of an area the user may not read says in place of its figures. */
export function notShownText(area: string): string {
  return `Not shown: you don't have access to ${area}.`
}

/** What a card the host refused says in place of its figures: "Not shown: " and the refusal. */
export function refusedCardText(refusal: string): string {
  const said = refusal.trim()
  return `Not shown: ${said.charAt(0).toLowerCase()}${said.slice(1)}`
}

const IN_AND_OUT: ReadonlyArray<[string, string]> = [['sales', 'invoices'], ['purchasing', 'bills']]

/** The projection nets what comes in (sales) against what goes out (purchasing): without either it shows
 * no figure and says which area is missing; '' when both may be read. */
export function projectionWithheldText(withheld: ReadonlyArray<string>): string {
  const missing = IN_AND_OUT.filter(([a]) => withheld.includes(a)).map(([a]) => a)
  return missing.length ? notShownText(missing.join(' and ')) : ''
}

/** What Recent Activity (invoices: sales; bills: purchasing) says it leaves out, or '' when nothing. */
export function activityWithheldText(withheld: ReadonlyArray<string>): string {
  const left = IN_AND_OUT.filter(([a]) => withheld.includes(a))
  if (left.length === 0) return ''
  const kinds = left.map(([, k]) => k).join(' and ')
  return `${kinds[0].toUpperCase()}${kinds.slice(1)} are not listed: you don't have access to ${left.map(([a]) => a).join(' and ')}.`
}

/** The line that says which figures the dashboard leaves out, or '' when it shows them all. */
export function withheldText(areas: ReadonlyArray<string>): string {
  if (areas.length === 0) return ''
  const list = areas.length === 1 ? areas[0] : `${areas.slice(0, -1).join(', ')} and ${areas[areas.length - 1]}`
  return `The figures of ${list} are not shown: you don't have access to ${areas.length === 1 ? 'it' : 'them'}.`
}

export const ZERO_STATS: Readonly<DashboardStats> = Object.freeze({
  total_revenue: 0, total_expenses: 0, net_income: 0, accounts_receivable: 0, accounts_payable: 0,
  overdue_receivables: 0, overdue_payables: 0, total_customers: 0, total_vendors: 0, active_invoices: 0, unpaid_bills: 0,
})

/**
 * What the year figures cover, said on their cards: "FY 2027 to date: Jul 1, 2026 – Dec 30, 2026" (the fiscal year
 * is named by the calendar year it ends in); '' when the reply names no period.
 */
export function yearToDateText(stats: Pick<DashboardStats, 'fiscal_year' | 'period_start' | 'period_end'>,
  formatDay: (iso: string) => string): string {
  if (!stats.fiscal_year || !stats.period_start || !stats.period_end) return ''
  if (stats.period_end < stats.period_start) return `FY ${stats.fiscal_year}: not yet begun`
  return `FY ${stats.fiscal_year} to date: ${formatDay(stats.period_start)} – ${formatDay(stats.period_end)}`
}

export const ZERO_AGING: Readonly<AgingTotals> = Object.freeze({
  current: 0, days_1_30: 0, days_31_60: 0, days_61_90: 0, over_90: 0, total: 0,
})

export const GREEN = '#16a34a'
export const RED = '#dc2626'

export interface Bar {
  label: string
  value: number
  color?: string
}

/** The last 6 months of the chart reply as bars of one figure, labelled by month number ("07"). */
export function monthBars(chart: DashboardChartData | null, key: 'revenue' | 'expenses'): Bar[] {
  if (!chart) return []
  const color = key === 'revenue' ? GREEN : RED
  const bars = chart.revenue_expenses.slice(-6).map((m) => ({ label: m.month.slice(5), value: m[key], color }))
  // Six months of nothing is no chart: the card says there is nothing yet instead of drawing "$0" bars.
  return bars.some((b) => Number(b.value) !== 0) ? bars : []
}

/**
 * A signed figure of the cash-flow projection in home dollars, written by the one signed money form: inflows "+$5.00",
 * outflows "-$5.00", a plain "$0.00" for nothing; a negative inflow (credits owed back) "-$5.00" and a negative
 * outflow "+$5.00", the sign written once. Green for money coming in, red for money going out.
 */
export function flowFigure(amount: number, direction: 'in' | 'out'): { text: string; tone: string } {
  const text = formatSignedCurrency(amount, BASE_CURRENCY, direction === 'in' ? 1 : -1)
  if (!(Math.abs(amount) >= 0.005)) return { text, tone: '' }
  return { text, tone: text.startsWith('+') ? 'green' : 'red' }
}

/** A recent-activity row as the dashboard gives it: the document's total in its own currency. */
export interface ActivityAmount {
  activity_type: string
  amount: number
  currency_code?: string | null
}

/** A recent document's amount in its own currency, signed once: an invoice "+€1,250,000.00", a bill "-£412,300.00". */
export function activityAmount(a: ActivityAmount): string {
  return formatSignedCurrency(a.amount, docCurrency(a), a.activity_type === 'invoice' ? 1 : -1)
}

// --- start here -------------------------------------------------------------

/** What a new company has set up so far. */
export interface StartFacts {
  bankAccounts: number
  openingBalances: boolean
  customers: number
  items: number
}

export interface StartStep {
  key: 'bank' | 'opening' | 'customers' | 'items'
  label: string
  hint: string
  to: string
  done: boolean
}

/** The first month's list, in the order a newcomer does it; shown while any step is left (null once all are done).
 * `word` gives a label as the company reads it (the nonprofit wording). */
export function startHereSteps(f: StartFacts, word: (label: string) => string = (l) => l): StartStep[] | null {
  // A non-profit's words are its own: its people give, and what it charges for is no sale.
  const nonprofit = word('Customers') !== 'Customers'
  const steps: StartStep[] = [
    { key: 'bank', label: 'Add your bank account', hint: 'The account your money is in, so payments and deposits have somewhere to go.', to: '/banking/accounts', done: f.bankAccounts > 0 },
    { key: 'opening', label: 'Enter opening balances', hint: 'What the accounts held, and what was owed, on the day you start.', to: '/settings/opening-balances', done: f.openingBalances },
    { key: 'customers', label: `Add your ${word('Customers').toLowerCase()}`, hint: nonprofit ? 'Who gives to you, or whom you invoice for a fee or a pledge.' : 'Who you invoice or sell to.', to: '/customers/new', done: f.customers > 0 },
    { key: 'items', label: 'Add your products and services', hint: nonprofit ? 'What you charge for (a program fee, a ticket), with its price, for invoice and donation lines.'
      : 'What you sell, with its price, for invoice and receipt lines.', to: '/services', done: f.items > 0 },
  ]
  return steps.every((s) => s.done) ? null : steps
}

/** A home-dollar amount written short by the one money form (formatShortCurrency): "$1.3M" from 1,250,000,
 * "$1.5K" from 1,500, "-$2.5K" from -2,500, else "$999". `bySize` compares the absolute value with the thresholds
 * (bar values); the aging total compares the amount itself. */
export function shortAmount(value: number, bySize = true): string {
  return formatShortCurrency(Number.isFinite(value) ? value : 0, BASE_CURRENCY, bySize)
}

export interface BarShape {
  x: number
  y: number
  width: number
  height: number
  color: string
  label: string
  valueText: string
  centerX: number
}

export const CHART_BASE_Y = 160

/** The bars of a chart of `height` (the view box stays 400 x 200, the base line at y 160):
 * width max(20, min(60, 300 / n)), bar i at x 50 + i x (width + 10), height |v| / max(1, max |v|) x (height - 40). */
export function barShapes(data: Bar[], height = 200): BarShape[] {
  if (data.length === 0) return []
  const width = Math.max(20, Math.min(60, 300 / data.length))
  const top = Math.max(1, ...data.map((d) => Math.abs(d.value)))
  return data.map((d, i) => {
    const h = (Math.abs(d.value) / top) * (height - 40)
    const x = 50 + i * (width + 10)
    return {
      x, y: CHART_BASE_Y - h, width, height: h,
      color: d.color ?? (d.value >= 0 ? GREEN : RED),
      label: d.label, valueText: shortAmount(d.value), centerX: x + width / 2,
    }
  })
}

export interface AgingPart {
  key: keyof Omit<AgingTotals, 'total'>
  label: string
  color: string
  amount: number
  /** Share of the total in percent; 0 when the total is 0. */
  share: number
}

const AGING_BUCKETS: ReadonlyArray<Omit<AgingPart, 'amount' | 'share'>> = [
  { key: 'current', label: 'Current', color: '#16a34a' },
  { key: 'days_1_30', label: '1-30', color: '#2563eb' },
  { key: 'days_31_60', label: '31-60', color: '#f59e0b' },
  { key: 'days_61_90', label: '61-90', color: '#ea580c' },
  { key: 'over_90', label: '90+', color: '#dc2626' },
]

/** The five buckets with their shares of the five buckets' sum. */
export function agingParts(data: AgingTotals): { total: number; parts: AgingPart[] } {
  const total = AGING_BUCKETS.reduce((s, b) => s + (data[b.key] ?? 0), 0)
  return {
    total,
    parts: AGING_BUCKETS.map((b) => {
      const amount = data[b.key] ?? 0
      return { ...b, amount, share: total === 0 ? 0 : (amount / total) * 100 }
    }),
  }
}

// --- pinned reports ---------------------------------------------------------

export interface ReportColumn {
  key: string
  label: string
  kind: string
}

export interface ReportResult {
  columns: ReportColumn[]
  rows: unknown[][]
  row_count: number
}

export interface SavedReport {
  id: number
  name: string
  definition: string
  on_dashboard: boolean
}

export const PINNED_ROWS = 6

export function isNumericKind(kind: string): boolean {
  return kind === 'number' || kind === 'currency' || kind === 'integer'
}

const twoDecimals = new Intl.NumberFormat('en-US', { maximumFractionDigits: 2 })

/** A report cell: null or empty "—", a currency number as money, a number US-English with at most 2 decimals. */
export function reportCell(value: unknown, kind: string): string {
  if (value === null || value === undefined || value === '') return '—'
  if (kind === 'currency' && typeof value === 'number') return formatCurrency(value)
  if (kind === 'number' && typeof value === 'number') return twoDecimals.format(value)
  return String(value)
}

/** A pinned report's run: its result, or (`refused`) the host's refusal of its source's area. */
export interface PinnedRun {
  report: SavedReport
  result: ReportResult
  refused?: string
}

/** Runs each pinned report in list order and keeps the runs that succeeded, and those the user's grant
 * refused (with the refusal, so the card says what it leaves out); other failures are left out. */
export async function runPinned(
  reports: SavedReport[],
  run: (query: unknown) => Promise<ReportResult>,
): Promise<PinnedRun[]> {
  const pinned = reports.filter((r) => r.on_dashboard)
  const settled = await Promise.allSettled(pinned.map(async (r) => run(JSON.parse(r.definition))))
  const kept: PinnedRun[] = []
  settled.forEach((s, i) => {
    if (s.status === 'fulfilled') kept.push({ report: pinned[i], result: s.value })
    else {
      const refused = grantRefusal(s.reason)
      if (refused) kept.push({ report: pinned[i], result: { columns: [], rows: [], row_count: 0 }, refused })
    }
  })
  return kept
}
