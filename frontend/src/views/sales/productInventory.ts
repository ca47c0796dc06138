// The pure rules of the product list, form and detail and of the inventory
// valuation screen: stock status, the list's figures, stock changes, the
// margin, and the valuation's default date and post question.
import { formatPlainAmount, roundCents } from '../../composables/useMoneyFormat'
import { toIsoDate } from '../../composables/useDates'
import { storedWord } from '../../composables/storedWords'

export interface Product {
  id?: number
  name: string
  sku?: string | null
  description?: string | null
  unit_price: number
  cost_price: number
  track_inventory: boolean
  quantity_on_hand: number
  reorder_point: number
  reorder_quantity: number
  unit_of_measure: string
  vendor_id?: number | null
  income_account_id?: number | null
  expense_account_id?: number | null
  asset_account_id?: number | null
  is_taxable: boolean
  is_service: boolean
  is_active: boolean
  created_at?: string | null
  updated_at?: string | null
}

export interface StockHistoryEntry {
  id: number
  adjusted_at: string
  adjustment_type: string
  quantity_change: number
  quantity_after: number
  notes?: string | null
  reference_type?: string | null
  reference_id?: number | null
}

function sameDocument(a: StockHistoryEntry, b: StockHistoryEntry): boolean {
  return (a.reference_id ?? null) === (b.reference_id ?? null) && a.adjusted_at === b.adjusted_at
}

/** The stock history as shown: an invoice saved again without a change of its
 * quantities writes the old lines back ("invoice_edit", +n) and takes the new ones
 * ("sale", −n) in the same moment; such pairs cancel out and are left out, so an
 * edited invoice shows no churn. Every other row is shown as stored. */
export function stockHistoryShown(history: StockHistoryEntry[]): StockHistoryEntry[] {
  const dropped = new Set<number>()
  for (const back of history) {
    if (back.adjustment_type !== 'invoice_edit' || dropped.has(back.id)) continue
    const taken = history.find((h) => !dropped.has(h.id) && h.id !== back.id && h.adjustment_type === 'sale'
      && sameDocument(h, back) && Math.abs(h.quantity_change + back.quantity_change) < 1e-9)
    if (taken) { dropped.add(back.id); dropped.add(taken.id) }
  }
  return history.filter((h) => !dropped.has(h.id))
}

export interface ValuationLine { product_id: number; name: string; sku?: string | null; quantity: number; unit_cost: number; value: number }

export interface Valuation {
  as_of_date: string
  total_value: number
  inventory_account: string
  ledger_balance: number
  difference: number
  warnings: string[]
  blocked?: string | null
  last_valued_on?: string | null
  lines: ValuationLine[]
}

/** A new product form's values. */
export function emptyProduct(): Product {
  return {
    name: '', sku: '', description: '', unit_price: 0, cost_price: 0, track_inventory: true, quantity_on_hand: 0,
    reorder_point: 0, reorder_quantity: 0, unit_of_measure: 'each', is_taxable: true, is_service: false, is_active: true,
    vendor_id: null, income_account_id: null, expense_account_id: null, asset_account_id: null,
  }
}

const PRODUCT_LINKS = ['vendor_id', 'income_account_id', 'expense_account_id', 'asset_account_id'] as const

/** A loaded product as the form edits it: the links the reply leaves out are null, so their pickers show "none". */
export function productForForm(reply: Product): Product {
  const copy: Product = { ...reply }
  for (const key of PRODUCT_LINKS) if (copy[key] === undefined) copy[key] = null
  return copy
}

/** The form as `create_product` / `update_product` take it: a blank SKU or cleared id is sent as null. */
export function productForSave(form: Product): Product {
  const copy: Product = { ...form }
  if ((copy.sku ?? '').trim() === '') copy.sku = null
  for (const key of PRODUCT_LINKS) {
    const v = copy[key] as unknown
    if (v === '' || v === undefined) copy[key] = null
  }
  for (const key of ['unit_price', 'cost_price', 'quantity_on_hand', 'reorder_point', 'reorder_quantity'] as const) {
    const v = copy[key] as unknown
    if (typeof v !== 'number' || !Number.isFinite(v)) copy[key] = 0
  }
  return copy
}

/** The fourteen units of measure: (value, label). */
export const UNITS_OF_MEASURE: ReadonlyArray<[string, string]> = [
  ['each', 'Each'], ['box', 'Box'], ['case', 'Case'], ['pack', 'Pack'], ['lb', 'Pound (lb)'], ['oz', 'Ounce (oz)'],
  ['kg', 'Kilogram (kg)'], ['g', 'Gram (g)'], ['gal', 'Gallon'], ['liter', 'Liter'], ['ft', 'Foot (ft)'], ['m', 'Meter (m)'],
  ['yd', 'Yard (yd)'], ['hour', 'Hour'],
]

export type StockStatus = { label: 'Not Tracked' | 'Out of Stock' | 'Low Stock' | 'In Stock'; tone: 'grey' | 'red' | 'yellow' | 'green' }

/** The stock status: the first of untracked, none on hand, at or under the reorder point, in stock. */
export function stockStatus(p: Pick<Product, 'track_inventory' | 'quantity_on_hand' | 'reorder_point'>): StockStatus {
  if (!p.track_inventory) return { label: 'Not Tracked', tone: 'grey' }
  if (p.quantity_on_hand <= 0) return { label: 'Out of Stock', tone: 'red' }
  if (p.quantity_on_hand <= p.reorder_point) return { label: 'Low Stock', tone: 'yellow' }
  return { label: 'In Stock', tone: 'green' }
}

export interface ProductListFigures { count: number; lowStock: number; atCost: number; retail: number }

/** The four figures over the loaded products. */
export function productListFigures(products: Product[]): ProductListFigures {
  return {
    count: products.length,
    lowStock: products.filter((p) => p.track_inventory && p.quantity_on_hand <= p.reorder_point).length,
    atCost: roundCents(products.reduce((s, p) => s + p.quantity_on_hand * p.cost_price, 0)),
    retail: roundCents(products.reduce((s, p) => s + p.quantity_on_hand * p.unit_price, 0)),
  }
}

/** Rows per page of the product and service lists; "Show more" adds as many again. */
export const ITEM_PAGE = 200

/** The product list's filter. */
export function productListFilter(search: string, activeOnly: boolean, lowStockOnly: boolean, perPage: number): Record<string, unknown> {
  const filter: Record<string, unknown> = { per_page: perPage }
  if (search.trim() !== '') filter.search = search.trim()
  if (activeOnly) filter.is_active = true
  if (lowStockOnly) filter.low_stock = true
  return filter
}

/** The `adjust_stock` arguments of the Add/Remove Stock dialog: removing always sends −|quantity|. */
export function stockAdjustment(productId: number, removing: boolean, quantity: number, notes: string): Record<string, unknown> {
  const size = Math.abs(quantity)
  return {
    productId,
    quantityChange: removing ? -size : size,
    adjustmentType: removing ? 'adjustment_remove' : 'adjustment_add',
    notes: notes.trim() === '' ? null : notes,
  }
}

/** An adjustment type in words ("invoice_edit" is "Invoice changed"). */
export function adjustmentLabel(type: string): string {
  return storedWord(type)
}

const grouped = new Intl.NumberFormat('en-US', { maximumFractionDigits: 4 })

/** A stock change as shown: "+4" above zero, "-1" below. */
export function changeText(change: number): string {
  return (change > 0 ? '+' : '') + grouped.format(change)
}

/** A quantity in US English grouping. */
export function quantityText(q: number): string {
  return grouped.format(q)
}

export interface Margin { profit: string; percent: string; good: boolean }

/** The margin: price − cost to two decimals after the money rounding, its share of the price to one decimal, good from 30 %. */
export function productMargin(price: number, cost: number): Margin {
  const profit = price - cost
  const percent = price > 0 ? (profit / price) * 100 : 0
  const rounded = Math.round(percent * 10) / 10
  return { profit: formatPlainAmount(profit), percent: rounded.toFixed(1), good: rounded >= 30 }
}

/** The valuation date on opening: the last day of the previous month, a local calendar date. */
export function defaultValuationDate(now: Date = new Date()): string {
  return toIsoDate(new Date(now.getFullYear(), now.getMonth(), 0))
}

/** Whether the books already carry the stock's value (a difference below half a cent). */
export function valuationSettled(difference: number): boolean {
  return Math.abs(difference) < 0.005
}

/** The question before posting the valuation. */
export function postValuationQuestion(v: Pick<Valuation, 'as_of_date' | 'inventory_account' | 'difference'>, money: (n: number) => string): string {
  const way = v.difference > 0 ? 'up' : 'down'
  return `Post an adjusting entry dated ${v.as_of_date}: ${v.inventory_account} ${way} by ${money(Math.abs(v.difference))}, Cost of Goods Sold the other way?`
}

/** The text after posting: `post_inventory_valuation` answers the entry's id, or null when nothing was posted. */
export function postedText(reply: unknown): string {
  return reply !== null && reply !== undefined && reply !== false
    ? 'Posted. The balance sheet now carries the inventory at this value.'
    : 'Nothing to post — the books already agree.'
}
