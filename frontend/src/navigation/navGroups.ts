// The navigation groups that the sidebar and the command palette share, in
// this order. Only entries whose route is in the router are shown; a group
// without such entries is left out.

export type IconName =
  | 'home'
  | 'invoice'
  | 'receipt'
  | 'package'
  | 'clock'
  | 'car'
  | 'bank'
  | 'book'
  | 'users'
  | 'chart'
  | 'bar-chart'
  | 'gear'

export interface NavEntry {
  label: string
  route: string
}

export interface NavGroup {
  id: string
  label: string
  icon: IconName
  entries: NavEntry[]
}

const e = (label: string, route: string): NavEntry => ({ label, route })

export const NAV_GROUPS: ReadonlyArray<NavGroup> = [
  { id: 'overview', label: 'Overview', icon: 'home', entries: [e('Dashboard', '/'), e('Customers', '/customers')] },
  {
    id: 'sales',
    label: 'Sales',
    icon: 'invoice',
    entries: [
      e('Invoices', '/invoices'),
      e('Receive Payment', '/sales/receive-payment'),
      e('Statements', '/sales/statements'),
      e('Sales Receipts', '/sales/receipts'),
      e('Giving Statements', '/sales/giving-statements'),
      e('Recurring', '/recurring-invoices'),
      e('Estimates', '/estimates'),
      e('Sales Orders', '/sales-orders'),
      e('Customer Credits', '/sales/customer-credits'),
    ],
  },
  {
    id: 'expenses',
    label: 'Expenses',
    icon: 'receipt',
    entries: [
      e('Receipts', '/receipts'),
      e('Bills', '/bills'),
      e('Pay Bills', '/bills/pay'),
      e('Recurring Bills', '/expenses/recurring-bills'),
      e('Vendor Credits', '/expenses/vendor-credits'),
      e('Purchase Orders', '/purchase-orders'),
      e('Vendors', '/vendors'),
      e('Subcontractors', '/vendors/subcontractors'),
    ],
  },
  {
    id: 'catalog',
    label: 'Catalog',
    icon: 'package',
    entries: [e('Inventory', '/inventory'), e('Inventory Valuation', '/inventory/valuation'), e('Services', '/services')],
  },
  {
    id: 'time',
    label: 'Time Tracking',
    icon: 'clock',
    entries: [e('Projects', '/projects'), e('Timer', '/time-tracking'), e('Time Entries', '/time-tracking/entries')],
  },
  {
    id: 'mileage',
    label: 'Mileage',
    icon: 'car',
    entries: [e('Mileage Log', '/mileage'), e('Vehicles', '/mileage/vehicles'), e('Rates', '/settings/mileage-rates')],
  },
  {
    id: 'banking',
    label: 'Banking',
    icon: 'bank',
    entries: [
      e('Bank Accounts', '/banking/accounts'),
      e('Register', '/banking/register'),
      e('Reconcile', '/banking/reconcile'),
      e('Make Deposit', '/banking/deposits'),
      e('Bank Rules', '/banking/rules'),
      e('SimpleFIN Sync', '/banking/simplefin'),
    ],
  },
  {
    id: 'accounting',
    label: 'Accounting',
    icon: 'book',
    entries: [
      e('Chart of Accounts', '/ledger/accounts'),
      e('Journal Entries', '/ledger/journal-entries'),
      e('Recurring Entries', '/ledger/recurring-entries'),
      e('Fixed Assets', '/ledger/fixed-assets'),
    ],
  },
  {
    id: 'payroll',
    label: 'Payroll',
    icon: 'users',
    entries: [
      e('Employees', '/payroll/employees'),
      e('Pay Runs', '/payroll/pay-runs'),
      e('Direct Deposit', '/payroll/direct-deposit'),
      e('Tax Liability', '/payroll/tax-liability'),
      e('W-2 Forms', '/payroll/w2'),
      e('Prevailing Wage', '/reports/prevailing-wage'),
      e('State Tax Tables', '/settings/state-tax-tables'),
      e('Local Taxes', '/settings/local-taxes'),
    ],
  },
  {
    id: 'budgets',
    label: 'Budgets',
    icon: 'chart',
    entries: [e('All Budgets', '/budgets'), e('Budget vs Actual', '/reports/budget-vs-actual')],
  },
  {
    id: 'reports',
    label: 'Reports',
    icon: 'bar-chart',
    entries: [
      e('All Reports', '/reports'),
      e('Sales Tax Report', '/reports/sales-tax'),
      e('Sales Tax Filings', '/reports/sales-tax-filings'),
    ],
  },
  {
    id: 'settings',
    label: 'Settings',
    icon: 'gear',
    entries: [
      e('Company', '/settings'),
      e('Tax Jurisdictions', '/settings/tax-jurisdictions'),
      e('Classes', '/settings/classes'),
      e('Locations', '/settings/locations'),
      e('Currencies', '/settings/currencies'),
      e('Opening Balances', '/settings/opening-balances'),
      e('Import Data', '/settings/import'),
      e('QuickBooks Web Connector', '/settings/quickbooks-connector'),
      e('Export & Backup', '/settings/export'),
      e("Accountant's Copy", '/settings/accountant-copy'),
      e('Encryption', '/settings/encryption'),
      e('App Password', '/settings/password'),
      e('Multi-User', '/settings/multi-user'),
      e('Connect to a Host', '/settings/connect'),
      e('About', '/settings/about'),
    ],
  },
]

/** The groups with only the entries `isBuilt` accepts; empty groups are left out. */
/** Screens only a non-profit has: a company of another kind has no donors to send giving statements to. */
export const NONPROFIT_ONLY_ROUTES: ReadonlySet<string> = new Set(['/sales/giving-statements'])

/** The groups as the company's kind sees them: without the non-profit's own screens for any other kind. */
export function groupsForCompany(groups: ReadonlyArray<NavGroup>, nonprofit: boolean): NavGroup[] {
  if (nonprofit) return [...groups]
  return groups
    .map((g) => ({ ...g, entries: g.entries.filter((x) => !NONPROFIT_ONLY_ROUTES.has(x.route)) }))
    .filter((g) => g.entries.length > 0)
}

/** The groups with only the entries the signed-in user may read (`readable` answers for an entry's route);
 * a group left with none is left off, so the sidebar and the palette offer no screen that can only refuse. */
export function groupsForGrant(groups: ReadonlyArray<NavGroup>, readable: (route: string) => boolean): NavGroup[] {
  return groups
    .map((g) => ({ ...g, entries: g.entries.filter((x) => readable(x.route)) }))
    .filter((g) => g.entries.length > 0)
}

export function builtGroups(isBuilt: (route: string) => boolean, groups: ReadonlyArray<NavGroup> = NAV_GROUPS): NavGroup[] {
  return groups
    .map((g) => ({ ...g, entries: g.entries.filter((x) => isBuilt(x.route)) }))
    .filter((g) => g.entries.length > 0)
}

function matches(path: string, route: string): boolean {
  return route === '/' ? path === '/' : path.startsWith(route)
}

/**
 * The active entry for `path`: "/" only on "/" itself; any other entry when
 * the path starts with its route and no other matching entry has a longer
 * route ("/bills/pay" marks Pay Bills, not Bills). Null when none matches.
 */
export function activeEntry(path: string, groups: ReadonlyArray<NavGroup>): { group: NavGroup; entry: NavEntry } | null {
  let best: { group: NavGroup; entry: NavEntry } | null = null
  for (const group of groups) {
    for (const entry of group.entries) {
      if (!matches(path, entry.route)) continue
      if (!best || entry.route.length > best.entry.route.length) best = { group, entry }
    }
  }
  return best
}

export const NAV_EXPANDED_KEY = 'quorAcc.nav.expanded'

/**
 * The group expanded at start: the stored value when the key exists (none
 * for "null" or an empty text), else the active group, else `overview`.
 */
export function initialExpanded(stored: string | null, activeGroup: string | null): string | null {
  if (stored !== null) return stored === 'null' || stored === '' ? null : stored
  return activeGroup ?? 'overview'
}
