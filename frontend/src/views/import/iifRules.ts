// The IIF import screen's sums and texts: what an import would create, which
// accounts need matching, the import button, and the sentence after a run.

export interface IifOptions {
  account_map: Record<string, number>
  create_missing_accounts: boolean
  create_missing_customers: boolean
  create_missing_vendors: boolean
  create_missing_items: boolean
}

export interface IifAccount {
  name: string
  iif_type: string | null
  iif_number: string | null
  account_id: number | null
  account_label: string | null
  matched_by: string | null
  uses: number
  can_create: boolean
}

export interface IifTransaction {
  index: number
  trns_type: string
  becomes: string
  date: string
  number: string | null
  name: string | null
  amount: number
  status: string
  message: string | null
}

export interface IifPreview {
  accounts: IifAccount[]
  customers: { new_names: string[] }
  vendors: { new_names: string[] }
  items: { new_names: string[] }
  transactions: IifTransaction[]
  warnings: string[]
  /** The file has a "!TRNS" header line. */
  transaction_header?: boolean
  /** What of the file the import leaves out, a sentence each with why. */
  left_out?: string[]
}

export interface IifResult {
  imported: number
  already_imported: number
  skipped: number
  errors: string[]
  warnings: string[]
  customers_created: number
  vendors_created: number
  items_created: number
  accounts_created: number
  created: { becomes: string; id: number; label: string }[]
  left_out?: string[]
}

export function defaultIifOptions(): IifOptions {
  return {
    account_map: {},
    create_missing_accounts: false,
    create_missing_customers: true,
    create_missing_vendors: true,
    create_missing_items: false,
  }
}

import { countOf } from '../../composables/counts'
export { countOf }

/** The counts of what an import would create, in the order accounts, vendors, customers, items; zeros left out. */
export function iifWillCreate(preview: IifPreview, options: IifOptions): string[] {
  const parts: [number, string][] = [
    [options.create_missing_accounts ? preview.accounts.filter((a) => a.matched_by === 'create').length : 0, 'account'],
    [options.create_missing_vendors ? preview.vendors.new_names.length : 0, 'vendor'],
    [options.create_missing_customers ? preview.customers.new_names.length : 0, 'customer'],
    [options.create_missing_items ? preview.items.new_names.length : 0, 'item'],
  ]
  return parts.filter(([n]) => n > 0).map(([n, noun]) => countOf(n, noun))
}

/** The accounts named "new" beside the account check box. */
export function iifNewAccounts(preview: IifPreview, options: IifOptions): IifAccount[] {
  return preview.accounts.filter(
    (a) => a.can_create && (a.matched_by === 'create' || (a.account_id === null && !options.create_missing_accounts)),
  )
}

/** The accounts lines post to that match nothing and will not be created. */
export function iifAccountsNeedingMatching(preview: IifPreview): IifAccount[] {
  return preview.accounts.filter((a) => a.uses > 0 && a.account_id === null && a.matched_by !== 'create')
}

export function needMatchingText(n: number): string {
  return n === 1
    ? '1 account needs matching — choose the account here it posts to.'
    : `${n} accounts need matching — choose the account here each one posts to.`
}

/** "{n} new: {first six names}…". */
export function newNamesText(names: string[]): string {
  return `${names.length} new: ${names.slice(0, 6).join(', ')}${names.length > 6 ? '…' : ''}`
}

export function readyCount(preview: IifPreview): number {
  return preview.transactions.filter((t) => t.status === 'ready').length
}

/** The parts the import button and its question name: ready transactions, then what will be created. */
export function iifImportParts(preview: IifPreview, options: IifOptions): string[] {
  const ready = readyCount(preview)
  return [...(ready > 0 ? [`${ready} transaction(s)`] : []), ...iifWillCreate(preview, options)]
}

/** What ready transactions become that post nothing: orders. */
const UNPOSTED_KINDS = ['sales_order', 'purchase_order']

/** The question before an import: what it adds, and whether its transactions post (orders don't). */
export function iifImportQuestion(preview: IifPreview, options: IifOptions): string {
  const question = `Import ${iifImportParts(preview, options).join(', ')}?`
  const ready = preview.transactions.filter((t) => t.status === 'ready')
  const orders = ready.filter((t) => UNPOSTED_KINDS.includes(t.becomes)).length
  if (ready.length === 0) return question
  if (orders === ready.length) return `${question} Orders don't post to your books.`
  return `${question} The transactions post to your books${orders ? ', except orders' : ''}.`
}

/** The IIF transaction types of payments (never imported: a payment is recorded on its invoice or bill). */
const IIF_PAYMENT_TYPES = ['PAYMENT', 'BILLPMT', 'BILL PMT', 'BILLPMT-CHECK', 'BILLPMT-CCARD']

/** The line of counts above the transactions table. */
export function iifStatusLine(preview: IifPreview): string {
  const n = (s: string) => preview.transactions.filter((t) => t.status === s).length
  let out = `${n('ready')} ready`
  if (n('problem')) out += ` · ${n('problem')} need attention`
  if (n('already_imported')) out += ` · ${n('already_imported')} already imported`
  const skipped = preview.transactions.filter((t) => t.status === 'skipped')
  if (skipped.length) {
    out += ` · ${skipped.length} not imported`
    if (skipped.some((t) => IIF_PAYMENT_TYPES.includes(t.trns_type))) out += ' (payments are recorded on their invoice or bill here)'
  }
  return out
}

export const BECOMES_LABELS: Record<string, string> = {
  invoice: 'Invoice',
  bill: 'Bill',
  purchase_order: 'Purchase order',
  sales_order: 'Sales order',
  customer_credit: 'Customer credit',
  vendor_credit: 'Vendor credit',
  journal_entry: 'Journal entry',
  skip: '—',
}

export const STATUS_BADGES: Record<string, { label: string; tone: string }> = {
  ready: { label: 'Ready', tone: 'green' },
  already_imported: { label: 'Already imported', tone: 'grey' },
  problem: { label: 'Needs attention', tone: 'amber' },
  skipped: { label: 'Not imported', tone: 'grey' },
}

/** The sentences after a run: the counts, what was added, or that nothing was new. */
export function iifResultLines(r: IifResult): string[] {
  const out: string[] = []
  if (r.imported || r.already_imported || r.skipped) {
    let s = `${r.imported} transaction(s) imported`
    if (r.already_imported) s += `, ${r.already_imported} already here`
    if (r.skipped) s += `, ${r.skipped} not imported`
    out.push(s + '.')
  }
  const added: [number, string][] = [
    [r.accounts_created, 'account'],
    [r.vendors_created, 'vendor'],
    [r.customers_created, 'customer'],
    [r.items_created, 'item'],
  ]
  const addedParts = added.filter(([n]) => n > 0).map(([n, noun]) => countOf(n, noun))
  if (addedParts.length) out.push(`Added ${addedParts.join(', ')}.`)
  if (r.imported === 0 && addedParts.length === 0 && r.errors.length === 0)
    out.push('Nothing new: everything in the file is already here.')
  return out
}

/** Where a created document's link leads. */
export function createdLink(becomes: string, id: number): string {
  switch (becomes) {
    case 'invoice':
      return `/invoices/${id}`
    case 'bill':
      return `/bills/${id}`
    case 'purchase_order':
      return `/purchase-orders/${id}`
    case 'sales_order':
      return `/sales-orders/${id}`
    case 'customer_credit':
      return '/sales/customer-credits'
    case 'vendor_credit':
      return '/expenses/vendor-credits'
    default:
      return '/ledger/journal-entries'
  }
}
