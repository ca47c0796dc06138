// The area of the books each screen shows, by its path: what the user's grant
// must cover for the screen to be shown (reading) or for a form that makes or
// changes a record (a path ending in "/new" or "/edit": changing). Screens
// outside the table (the dashboard, reports that pick what they show,
// settings) decide for themselves.
import type { Area } from '../stores/grants'

const SCREEN_AREAS: ReadonlyArray<[string, Area]> = [
  ['/customers', 'sales'], ['/invoices', 'sales'], ['/sales-orders', 'sales'], ['/estimates', 'sales'],
  ['/sales', 'sales'], ['/recurring-invoices', 'sales'], ['/reports/ar-aging', 'sales'],
  ['/reports/income-by-customer', 'sales'],
  ['/vendors', 'purchasing'], ['/bills', 'purchasing'], ['/purchase-orders', 'purchasing'], ['/expenses', 'purchasing'],
  ['/receipts', 'purchasing'], ['/reports/ap-aging', 'purchasing'], ['/reports/1099', 'purchasing'],
  ['/reports/expense-by-vendor', 'purchasing'],
  ['/banking', 'banking'],
  ['/payroll', 'payroll'], ['/reports/payroll-summary', 'payroll'], ['/settings/state-tax-tables', 'payroll'],
  ['/settings/local-taxes', 'payroll'], ['/reports/workers-comp', 'payroll'], ['/reports/new-hires', 'payroll'],
  ['/reports/prevailing-wage', 'payroll'],
  ['/ledger', 'books'], ['/inventory', 'books'], ['/services', 'books'], ['/projects', 'books'],
  ['/time-tracking', 'books'], ['/mileage', 'books'], ['/budgets', 'books'], ['/reports/profit-loss', 'books'],
  ['/reports/balance-sheet', 'books'], ['/reports/trial-balance', 'books'], ['/reports/general-ledger', 'books'],
  ['/reports/cash-flow', 'books'], ['/reports/custom-transactions', 'books'], ['/reports/comparison', 'books'],
  ['/reports/tax-summary', 'books'], ['/reports/profit-margin', 'books'], ['/reports/profit-loss-by-location', 'books'],
  ['/reports/sales-tax', 'books'], ['/reports/sales-tax-filings', 'books'], ['/reports/budget-vs-actual', 'books'],
  ['/settings/opening-balances', 'books'], ['/settings/mileage-rates', 'books'],
]

export interface ScreenNeed {
  area: Area
  change: boolean
}

/** What the screen at `path` needs, or null when it is not an area's screen. */
export function screenNeed(path: string): ScreenNeed | null {
  const row = SCREEN_AREAS.find(([prefix]) => path === prefix || path.startsWith(prefix + '/'))
  if (!row) return null
  return { area: row[1], change: /\/(new|edit)$/.test(path) }
}

/** Whether the screen at `path` may be read under grants that answer `canRead` (a screen of no area: yes). */
export function screenReadable(path: string, canRead: (area: Area) => boolean): boolean {
  const need = screenNeed(path)
  return !need || canRead(need.area)
}
