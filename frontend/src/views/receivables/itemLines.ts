// Item lines of the sales-receipt and customer-credit forms: the item picks,
// the per-line amount and tax, the rounded totals and the lines as sent.
// Money is rounded to cents with the one money rule (halves away from zero);
// a field that is not a number counts as 0.
import { invokeCommand } from '../../bridge/invoke'
import type { ChoiceFailure } from '../../composables/useChoiceLoads'
import { fieldNumber, roundCents } from '../../composables/useMoneyFormat'
import { lineTaxCharge, lineTaxRate, type LineTaxRule } from '../../composables/lineTaxRate'

export { fieldNumber }

/** An item choice: "" for none, "p:{id}" for a product, "s:{id}" for a service. */
export type ItemChoice = string

export interface ItemLine {
  item: ItemChoice
  description: string
  quantity: number | string
  unit_price: number | string
  tax_rate_id: number | null
  /** Credits only: goods that came back and can be sold again (product lines). */
  restock?: boolean
  /** Set once the user chose or cleared the rate; item picks then keep it. */
  rate_chosen?: boolean
}

export interface TaxRateRow {
  id: number
  name: string
  rate: number
  is_default?: boolean
  is_active?: boolean
}

export interface ProductRow {
  id: number
  name: string
  unit_price?: number | null
  is_taxable?: boolean
  track_inventory?: boolean
}

export interface ServiceRow {
  id: number
  name: string
  default_price?: number | null
  is_taxable?: boolean
}

export function blankItemLine(withRestock = false): ItemLine {
  const line: ItemLine = { item: '', description: '', quantity: 1, unit_price: 0, tax_rate_id: null }
  if (withRestock) line.restock = false
  return line
}


/** The item's kind and id: {kind: 'p'|'s', id} or null for no item. */
export function parseItem(item: ItemChoice): { kind: 'p' | 's'; id: number } | null {
  const m = /^([ps]):(\d+)$/.exec(item)
  return m ? { kind: m[1] as 'p' | 's', id: Number(m[2]) } : null
}

export interface LineFigures {
  amount: number
  tax: number
}

/** The line's amount, round(quantity × price), as the receipt and credit commands price it. */
export function lineAmount(line: ItemLine): number {
  return roundCents(fieldNumber(line.quantity) * fieldNumber(line.unit_price))
}

/**
 * The amount and the tax the commands give the line (they take no tax from the form): the document's tax rule
 * (`lineTaxCharge`) on the amount; a line without a rate is untaxed.
 */
export function lineFigures(line: ItemLine, rule: LineTaxRule): LineFigures {
  const amount = lineAmount(line)
  return { amount, tax: lineTaxCharge(rule, line.tax_rate_id, 0, amount).tax }
}

export interface ItemTotals {
  subtotal: number
  tax: number
  total: number
}

/** Subtotal and tax are the rounded sums of the lines; total = round(subtotal + tax). */
export function itemTotals(lines: ItemLine[], rule: LineTaxRule): ItemTotals {
  let amounts = 0
  let taxes = 0
  for (const l of lines) {
    const f = lineFigures(l, rule)
    amounts += f.amount
    taxes += f.tax
  }
  const subtotal = roundCents(amounts)
  const tax = roundCents(taxes)
  return { subtotal, tax, total: roundCents(subtotal + tax) }
}

/** Every line has a non-blank description and a quantity above 0, and there is at least one. */
export function linesComplete(lines: ItemLine[]): boolean {
  return lines.length > 0 && lines.every((l) => l.description.trim() !== '' && fieldNumber(l.quantity) > 0)
}

/** Whether the line's item is taxable; null for no item or an item not in the lists. */
export function itemTaxable(line: ItemLine, products: ProductRow[], services: ServiceRow[]): boolean | null {
  const pick = parseItem(line.item)
  if (!pick) return null
  const row = pick.kind === 'p' ? products.find((x) => x.id === pick.id) : services.find((x) => x.id === pick.id)
  return row ? row.is_taxable !== false : null
}

/**
 * Sets a line after its item was picked: a product gives its name and price (and, with restock lines, restock when
 * it tracks inventory); a service its name and default price (restock cleared). The rate: a line whose rate the user
 * chose or cleared keeps it; otherwise a taxable item takes the rule's chain rate (none for a tax-exempt customer),
 * and an item that is not taxable clears it. No item leaves the line as it is.
 */
export function pickItem(line: ItemLine, products: ProductRow[], services: ServiceRow[], rule: LineTaxRule): void {
  const pick = parseItem(line.item)
  if (!pick) return
  if (pick.kind === 'p') {
    const p = products.find((x) => x.id === pick.id)
    if (!p) return
    line.description = p.name
    line.unit_price = p.unit_price ?? 0
    if (line.restock !== undefined) line.restock = !!p.track_inventory
  } else {
    const s = services.find((x) => x.id === pick.id)
    if (!s) return
    line.description = s.name
    line.unit_price = s.default_price ?? 0
    if (line.restock !== undefined) line.restock = false
  }
  followRate(line, products, services, rule)
}

/**
 * The line's rate again from the chain (see `pickItem`) unless the user chose or cleared it; a line without a
 * known item is left alone. Answers whether the rate changed.
 */
export function followRate(line: ItemLine, products: ProductRow[], services: ServiceRow[], rule: LineTaxRule): boolean {
  if (line.rate_chosen === true) return false
  const taxable = itemTaxable(line, products, services)
  if (taxable === null) return false
  const want = lineTaxRate({ rateId: line.tax_rate_id, own: false, taxable }, rule.chainRate)
  if (want === line.tax_rate_id) return false
  line.tax_rate_id = want
  return true
}

/** How many lines with a taxable item carry no rate. */
export function untaxedItemLines(lines: ItemLine[], products: ProductRow[], services: ServiceRow[]): number {
  return lines.filter((l) => l.tax_rate_id === null && itemTaxable(l, products, services) === true).length
}

export interface SentItemLine {
  product_id: number | null
  service_id: number | null
  description: string
  quantity: number
  unit_price: number
  tax_rate_id: number | null
}

/** The line as the commands take it: product or service id from the item, trimmed description, numbers. */
export function sentItemLine(line: ItemLine): SentItemLine {
  const pick = parseItem(line.item)
  return {
    product_id: pick?.kind === 'p' ? pick.id : null,
    service_id: pick?.kind === 's' ? pick.id : null,
    description: line.description.trim(),
    quantity: fieldNumber(line.quantity),
    unit_price: fieldNumber(line.unit_price),
    tax_rate_id: line.tax_rate_id,
  }
}

/** Only the active tax rates. */
export function activeRates(rates: TaxRateRow[] | null | undefined): TaxRateRow[] {
  return (rates ?? []).filter((r) => r.is_active !== false)
}

/** What an itemized form picks from: the active products, services and tax rates. A list that fails to load is
 * empty and `failed` says which and why (the form says so above its lines, never as "there are none"). */
export async function loadItemPickers(): Promise<{ products: ProductRow[]; services: ServiceRow[]; rates: TaxRateRow[]; failed: ChoiceFailure[] }> {
  const failed: ChoiceFailure[] = []
  const read = <T,>(what: string, work: Promise<T[]>) => work.then((rows) => rows ?? [], (failure: unknown) => {
    failed.push({ what, failure })
    return [] as T[]
  })
  const [p, s, r] = await Promise.all([
    read('the products', invokeCommand<ProductRow[]>('get_products', { filter: { is_active: true } })),
    read('the services', invokeCommand<ServiceRow[]>('get_services', { filter: { is_active: true } })),
    read('the tax rates', invokeCommand<TaxRateRow[]>('get_tax_rates')),
  ])
  return { products: p, services: s, rates: activeRates(r), failed }
}
