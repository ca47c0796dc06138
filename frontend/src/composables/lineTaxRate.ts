// The sales tax rate a document line gets, as the sales services give it when
// the document is saved: the line's own rate when the user chose or cleared
// one; else, on a taxable line, the document's rate, else the customer's,
// else the first active rate flagged `is_default` in name order. A customer
// marked tax exempt gets no rate on such a line. Every line grid of the sales
// forms prices its lines through `lineTaxCharge` here, the mirror of the
// server's rule (both are tested against tests/support/line_tax_cases.json),
// so the rate and tax a form shows are the ones the save stores; the save
// refuses a line tax more than half a cent off its own.

export interface ChainRate {
  id: number
  name: string
  is_default?: boolean
  is_active?: boolean
}

export interface ChainCustomer {
  tax_rate_id?: number | null
  tax_exempt?: boolean
}

import { roundCents } from './useMoneyFormat'

const isId = (v: number | null | undefined): v is number => typeof v === 'number'

/** The first active rate flagged `is_default`, by name (as stored text compares); null when none is. */
export function defaultTaxRate(rates: readonly ChainRate[] | null | undefined): number | null {
  let best: ChainRate | null = null
  for (const r of rates ?? []) {
    if (r.is_default !== true || r.is_active === false) continue
    if (best === null || r.name < best.name) best = r
  }
  return best ? best.id : null
}

/**
 * The rate a taxable line without a rate of its own gets on a document: none for a tax-exempt customer; else the
 * document's rate ("Use the default" is none); else the customer's; else the default rate among `rates`, the active
 * rates. A named rate that is not among `rates` (retired, or gone) is passed over for the next. With `rates` null
 * (not known) named rates are taken as they are and there is no default.
 */
export function documentLineRate(documentRateId: number | null | undefined, customer: ChainCustomer | null | undefined,
  rates: readonly ChainRate[] | null): number | null {
  if (customer?.tax_exempt === true) return null
  const usable = (id: number | null | undefined): id is number =>
    isId(id) && (rates === null || rates.some((r) => r.id === id && r.is_active !== false))
  if (usable(documentRateId)) return documentRateId
  if (usable(customer?.tax_rate_id)) return customer.tax_rate_id
  return rates === null ? null : defaultTaxRate(rates)
}

/** What decides one line's rate. */
export interface LineRateFacts {
  /** The rate the line holds now. */
  rateId: number | null | undefined
  /** The rate is the line's own: the user chose or cleared it, or it came with the line. */
  own: boolean
  /** The line's product or service is taxable. */
  taxable: boolean
}

/** The rate the line gets: its own; else `chainRate` (from `documentLineRate`) when taxable; else none. */
export function lineTaxRate(line: LineRateFacts, chainRate: number | null): number | null {
  if (line.own) return isId(line.rateId) ? line.rateId : null
  return line.taxable ? chainRate : null
}

/**
 * The rate the server gives a line as it is saved (the one rule the sales services apply): none for a tax-exempt
 * customer; the line's own rate when it is active; else the chain's rate (`documentLineRate`) when the line names a
 * retired or missing rate, or none but carries a tax; else none (untaxed).
 */
export function savedLineRate(lineRateId: number | null | undefined, sentTax: number, chainRate: number | null,
  rates: readonly ChainRate[], exempt: boolean): number | null {
  if (exempt) return null
  if (isId(lineRateId) && rates.some((r) => r.id === lineRateId && r.is_active !== false)) return lineRateId
  if (isId(lineRateId) || Math.abs(sentTax) >= 0.005) return chainRate
  return null
}

/** A rate as the rule charges it: `rate` is the percent (5.5 = 5.5 %); `jurisdiction_id` where it reports (freight). */
export interface ChargedRate extends ChainRate {
  rate: number
  jurisdiction_id?: number | null
}

/**
 * What the rule reads once per document, as the server loads it before saving: whether the customer is tax exempt,
 * the chain's rate (`documentLineRate`; none when exempt) and the active rates a line may name.
 */
export interface LineTaxRule {
  exempt: boolean
  chainRate: number | null
  rates: readonly ChargedRate[]
}

/** The rule of a document: its own rate (null: "Use the default"), its customer (null: none chosen yet) and the rates. */
export function lineTaxRule(documentRateId: number | null | undefined, customer: ChainCustomer | null | undefined,
  rates: readonly ChargedRate[] | null | undefined): LineTaxRule {
  const active = (rates ?? []).filter((r) => r.is_active !== false)
  return { exempt: customer?.tax_exempt === true, chainRate: documentLineRate(documentRateId, customer, active), rates: active }
}

/** A line's net as the server prices it: quantity × price less the line discount (percent), to cents. */
export function lineNet(quantity: number, unitPrice: number, discountPercent = 0): number {
  // The server's order of operations, so the cents agree on every input.
  return roundCents((1 - discountPercent / 100) * (quantity * unitPrice))
}

/** The tax of a net amount at `percent`, to cents (halves away from zero). */
export function lineTax(net: number, percent: number): number {
  return roundCents((net * percent) / 100)
}

/** A document's discount as the save takes it: `discountPercent` of the subtotal (to cents), to cents. */
export function documentDiscountAmount(subtotal: number, discountPercent: number): number {
  return roundCents((discountPercent / 100) * roundCents(subtotal))
}

const cents = (amount: number): bigint => BigInt(Math.round(roundCents(amount) * 100))

/** discount × net / subtotal in whole cents, halves away from zero, worked exactly (seven-figure products of cents
 * pass what a number holds exactly). */
function sharedCents(discount: bigint, net: bigint, subtotal: bigint): bigint {
  const num = discount * net
  let q = num / subtotal
  const r = num % subtotal
  const abs = (v: bigint) => (v < 0n ? -v : v)
  if (2n * abs(r) >= abs(subtotal)) q += (num < 0n) !== (subtotal < 0n) ? -1n : 1n
  return q
}

/**
 * Each line's share of the document's discount, as the save shares it: the discount (`documentDiscountAmount` of the
 * nets' sum) is shared by the lines' nets, each share to cents (halves away from zero), the rounding difference going
 * to the first line of the largest net, so the shares add up to the discount. All zero when the nets add up to
 * nothing or there is no discount.
 */
export function documentDiscountShares(nets: readonly number[], discountPercent: number): number[] {
  const shares = nets.map(() => 0)
  if (nets.length === 0 || !(Math.abs(discountPercent) > 0)) return shares
  const netCents = nets.map(cents)
  const subtotal = netCents.reduce((a, b) => a + b, 0n)
  if (subtotal === 0n) return shares
  const discount = cents(documentDiscountAmount(Number(subtotal) / 100, discountPercent))
  let given = 0n
  let largest = 0
  const out = netCents.map((net, i) => {
    const share = sharedCents(discount, net, subtotal)
    given += share
    if (net > netCents[largest]) largest = i
    return share
  })
  out[largest] += discount - given
  return out.map((c) => Number(c) / 100)
}

/**
 * What each line is taxed on: its net less its share of the document's discount (`documentDiscountShares`): the
 * price the customer pays for it. A line without a share keeps its net as it is.
 */
export function documentTaxableBases(nets: readonly number[], discountPercent: number): number[] {
  const shares = documentDiscountShares(nets, discountPercent)
  return nets.map((n, i) => (shares[i] === 0 ? n : Number(cents(n) - cents(shares[i])) / 100))
}

/** A line's rate (null: untaxed) and its tax, to cents. */
export interface LineTaxCharge {
  rateId: number | null
  tax: number
}

/**
 * The rate and tax the server gives a line on `net` (its taxable base: `documentTaxableBases`) when it is saved (`savedLineRate` picks the rate). A line sent
 * with any other tax is refused, so every figure a form shows or sends for a line comes from here. `sentTax` is the
 * tax the line would go out with: it only matters for a line without a rate (a tax there takes the chain's rate).
 */
export function lineTaxCharge(rule: LineTaxRule, lineRateId: number | null | undefined, sentTax: number, net: number): LineTaxCharge {
  const rateId = savedLineRate(lineRateId, sentTax, rule.chainRate, rule.rates, rule.exempt)
  const rate = rateId === null ? undefined : rule.rates.find((r) => r.id === rateId)
  return rate ? { rateId: rate.id, tax: lineTax(net, rate.rate) } : { rateId: null, tax: 0 }
}

/** What freight tax reads of a jurisdiction: whether it taxes delivery charges. */
export interface FreightJurisdiction {
  id: number
  freight_taxable?: boolean
}

/**
 * The tax the server charges on a document's freight as it is saved: none for a tax-exempt customer, none without a
 * chain rate (`rule.chainRate`), none when that rate has no jurisdiction or its jurisdiction (among `jurisdictions`)
 * does not tax delivery; else the freight, to cents, taxed at the chain's rate, to cents (halves away from zero).
 * A line's own rate never taxes freight.
 */
export function freightTax(rule: LineTaxRule, jurisdictions: readonly FreightJurisdiction[], freight: number): number {
  const charged = roundCents(Number.isFinite(freight) ? freight : 0)
  if (Math.abs(charged) < 0.005 || rule.exempt || rule.chainRate === null) return 0
  const rate = rule.rates.find((r) => r.id === rule.chainRate)
  if (!rate || typeof rate.jurisdiction_id !== 'number') return 0
  const where = jurisdictions.find((j) => j.id === rate.jurisdiction_id)
  return where?.freight_taxable === true ? lineTax(charged, rate.rate) : 0
}

/** The notice beside the totals when `count` taxable lines go out without tax; null for none. */
export function untaxedLinesNotice(count: number, taxExempt = false): string | null {
  if (count <= 0) return null
  const text = count === 1 ? '1 taxable line carries no sales tax.' : `${count} taxable lines carry no sales tax.`
  return taxExempt ? `${text} The customer is marked tax exempt.` : text
}
