import { roundCents } from '../composables/useMoneyFormat'
import type { CustomTransactionRow, VendorExpenseRow } from './reports'

// Gathering and filtering of the transaction-list reports' rows.

export interface TransactionGroup {
  label: string
  rows: CustomTransactionRow[]
  debit: number
  credit: number
}

/** One group per distinct label in the order each first occurs, each with its rows in reply order and its sums. */
export function groupTransactionRows(rows: CustomTransactionRow[]): TransactionGroup[] {
  const groups = new Map<string, TransactionGroup>()
  for (const r of rows) {
    const label = r.group ?? ''
    let g = groups.get(label)
    if (!g) groups.set(label, (g = { label, rows: [], debit: 0, credit: 0 }))
    g.rows.push(r)
    g.debit = roundCents(g.debit + (r.debit ?? 0))
    g.credit = roundCents(g.credit + (r.credit ?? 0))
  }
  return [...groups.values()]
}

export type VendorSortKey = 'name' | 'count' | 'total' | 'paid' | 'outstanding'

export function vendorCount(v: VendorExpenseRow): number {
  return (v.bill_count ?? 0) + (v.other_count ?? 0)
}

function sortValue(v: VendorExpenseRow, key: VendorSortKey): string | number {
  switch (key) {
    case 'name': return (v.vendor_name ?? '').toLowerCase()
    case 'count': return vendorCount(v)
    case 'total': return v.total_amount
    case 'paid': return v.paid_amount
    default: return v.outstanding
  }
}

/** Vendors whose name holds the search text (any case) and, with a minimum, whose total is at least it; sorted stably. */
export function shownVendors(rows: VendorExpenseRow[], search: string, minimum: number | null, key: VendorSortKey, dir: 'asc' | 'desc'): VendorExpenseRow[] {
  const s = search.trim().toLowerCase()
  const kept = rows.filter((v) => (!s || (v.vendor_name ?? '').toLowerCase().includes(s)) && (minimum === null || v.total_amount >= minimum))
  const sign = dir === 'asc' ? 1 : -1
  return kept
    .map((v, i) => ({ v, i }))
    .sort((a, b) => {
      const x = sortValue(a.v, key), y = sortValue(b.v, key)
      return x < y ? -sign : x > y ? sign : a.i - b.i
    })
    .map((x) => x.v)
}

/** The next sort after clicking `key`: the same key flips; another starts descending, except the name. */
export function nextVendorSort(current: { key: VendorSortKey; dir: 'asc' | 'desc' }, key: VendorSortKey): { key: VendorSortKey; dir: 'asc' | 'desc' } {
  if (current.key === key) return { key, dir: current.dir === 'asc' ? 'desc' : 'asc' }
  return { key, dir: key === 'name' ? 'asc' : 'desc' }
}
