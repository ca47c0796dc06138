import { describe, expect, it } from 'vitest'
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { documentDiscountShares, documentTaxableBases, freightTax, lineNet, lineTaxCharge, lineTaxRule, type ChargedRate, type FreightJurisdiction } from '../src/composables/lineTaxRate'
import { documentTotals, editorLineNet, followTaxRule, newEditorLine, recomputeLine, repriceForDiscount, summarize } from '../src/components/sales/lineItems'
import { lineFigures } from '../src/views/receivables/itemLines'

// The table of cases the server's rule is tested against too (tests/services/sales_tax/line_tax_cases_test.cpp):
// the forms show each line the rate and the tax the save will give it, through the functions they call.
interface Case {
  name: string; customer: number; document_rate_id: number | null; line_rate_id: number | null
  sent_tax: number; net: number; rate_id: number | null; tax: number
  quantity?: number; unit_price?: number; discount_percent?: number
}
interface FreightCase { name: string; customer: number; document_rate_id: number | null; freight: number; tax: number }
interface DiscountLine { net: number; line_rate_id: number | null; rate_id: number | null; share: number; tax: number }
interface DiscountCase {
  name: string; customer: number; discount_percent: number; subtotal: number; discount: number; tax: number; total: number
  lines: DiscountLine[]
}
interface Table {
  rates: ChargedRate[]
  jurisdictions: FreightJurisdiction[]
  customers: { id: number; tax_rate_id: number | null; tax_exempt: boolean }[]
  cases: Case[]
  freight_cases: FreightCase[]
  discount_cases: DiscountCase[]
}
const table = JSON.parse(readFileSync(fileURLToPath(new URL('../../tests/support/line_tax_cases.json', import.meta.url)), 'utf8')) as Table
const ruleOf = (c: Pick<Case, 'customer' | 'document_rate_id'>) => lineTaxRule(c.document_rate_id, table.customers.find((x) => x.id === c.customer) ?? null, table.rates)
const exempt = (c: Case) => table.customers.find((x) => x.id === c.customer)?.tax_exempt === true

describe('the shared table of line tax cases', () => {
  it('holds cases', () => {
    expect(table.cases.length).toBeGreaterThanOrEqual(20)
  })

  it.each(table.cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const charge = lineTaxCharge(ruleOf(c), c.line_rate_id, c.sent_tax, c.net)
    expect(charge).toEqual({ rateId: c.rate_id, tax: c.tax })
  })

  // The line grid of invoices, estimates and sales orders prices a line from its quantity, price and discount.
  it.each(table.cases.filter((c) => c.quantity !== undefined).map((c) => [c.name, c] as const))('the line grid: %s', (_name, c) => {
    const line = { ...newEditorLine(1), quantity: c.quantity!, unit_price: c.unit_price!, discount_percent: c.discount_percent ?? 0,
      tax_rate_id: c.line_rate_id, tax_amount: c.sent_tax }
    expect(lineNet(line.quantity, line.unit_price, line.discount_percent)).toBe(c.net)
    expect(editorLineNet(line)).toBe(c.net)
    const priced = recomputeLine(line, ruleOf(c))
    expect([exempt(c) ? null : priced.tax_rate_id ?? null, priced.tax_amount]).toEqual([c.rate_id, c.tax])
  })

  // Receipt and credit lines are priced by the command from their rate alone (no tax is sent) on quantity × price.
  it.each(table.cases.filter((c) => c.sent_tax === 0 && (c.discount_percent ?? 0) === 0 && c.quantity !== undefined)
    .map((c) => [c.name, c] as const))('receipt and credit lines: %s', (_name, c) => {
    const line = { item: '', description: 'x', quantity: c.quantity!, unit_price: c.unit_price!, tax_rate_id: c.line_rate_id }
    expect(lineFigures(line, ruleOf(c))).toEqual({ amount: c.net, tax: c.tax })
  })

  // The invoice form shows the freight's tax before the save, as the save charges it.
  it.each(table.freight_cases.map((c) => [c.name, c] as const))('freight: %s', (_name, c) => {
    expect(freightTax(ruleOf(c), table.jurisdictions, c.freight)).toBe(c.tax)
    // Beside a taxed line, the form's tax and total are the line's and the freight's.
    const line = { ...newEditorLine(1), quantity: 1, unit_price: 100, tax_rate_id: 1, tax_amount: 0 }
    const priced = recomputeLine(line, ruleOf(c))
    const figures = documentTotals(summarize([priced]), 0, c.freight, freightTax(ruleOf(c), table.jurisdictions, c.freight))
    expect(figures.tax).toBe(Math.round((priced.tax_amount + c.tax) * 100) / 100)
    expect(figures.total).toBe(Math.round((100 + c.freight + priced.tax_amount + c.tax) * 100) / 100)
  })

  // A document's discount lowers what each line is taxed on: the share, the tax and the document's figures as the
  // save gives them, through the line grid the invoice, estimate and sales-order forms price their lines with.
  it.each(table.discount_cases.map((c) => [c.name, c] as const))('discount: %s', (_name, c) => {
    const rule = ruleOf({ customer: c.customer, document_rate_id: null })
    const nets = c.lines.map((l) => l.net)
    expect(documentDiscountShares(nets, c.discount_percent)).toEqual(c.lines.map((l) => l.share))
    expect(documentTaxableBases(nets, c.discount_percent)).toEqual(c.lines.map((l) => Math.round((l.net - l.share) * 100) / 100))
    const typed = c.lines.map((l, i) => ({ ...newEditorLine(i + 1), unit_price: l.net, tax_rate_id: l.line_rate_id }))
    const priced = followTaxRule(typed, rule, [], [], c.discount_percent) ?? typed
    expect(priced.map((l) => [exempt({ customer: c.customer } as Case) ? null : l.tax_rate_id ?? null, l.tax_amount]))
      .toEqual(c.lines.map((l) => [l.rate_id, l.tax]))
    const figures = documentTotals(summarize(priced), c.discount_percent, 0)
    expect(figures).toEqual({ subtotal: c.subtotal, discount: c.discount, freight: 0, tax: c.tax, total: c.total })
  })
})

describe('a stored document under a changed discount', () => {
  it('keeps its lines as charged until the discount changes, then prices every line on its new share', () => {
    const rule = lineTaxRule(null, { tax_rate_id: 5, tax_exempt: false }, table.rates)
    // Stored under the old rule: 82.50 on the whole 1,000.00 although 10 % was off.
    const stored = [{ ...newEditorLine(1), id: 7, unit_price: 1000, tax_rate_id: 5, tax_amount: 82.5, line_total: 1082.5 }]
    expect(followTaxRule(stored, rule, [], [], 10)).toBeNull()
    const changed = followTaxRule(repriceForDiscount(stored), rule, [], [], 12)!
    expect(changed[0].tax_amount).toBe(72.6) // 8.25 % of 880.00
  })
})


describe('the notice of a stored line taxed again', async () => {
  const { changedStoredTaxes } = await import('../src/components/sales/lineItems')
  it('names each stored line whose tax an edit changed, and no new or unchanged line', () => {
    const stored = new Map([[7, 82.5], [8, 10]])
    const lines = [
      { ...newEditorLine(1), id: 7, tax_amount: 74.25 },
      { ...newEditorLine(2), id: 8, tax_amount: 10.004 },
      { ...newEditorLine(3), tax_amount: 5 },
    ]
    expect(changedStoredTaxes(lines, stored)).toEqual([{ position: 1, was: 82.5, now: 74.25 }])
  })
})
