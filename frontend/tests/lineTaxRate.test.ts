import { describe, expect, it } from 'vitest'
import {
  defaultTaxRate, documentLineRate, lineTaxRate, lineTaxRule, untaxedLinesNotice, type ChainCustomer, type ChainRate,
} from '../src/composables/lineTaxRate'
import {
  chooseTaxRate, enterNumber, followTaxRule, newEditorLine, pickProduct, untaxedLineCount, type EditorLine, type EditorTaxRate,
} from '../src/components/sales/lineItems'
import { blankItemLine, followRate, untaxedItemLines, type TaxRateRow } from '../src/views/receivables/itemLines'

// Ids: 1 "Metro" 5.5 % default, 2 "County" 7 %, 3 "Austin" 8.25 % default (a second flag, later by name), 4 "Aa old" default but inactive.
const RATES: EditorTaxRate[] = [
  { id: 1, name: 'Metro', rate: 5.5, is_default: true, is_active: true },
  { id: 2, name: 'County', rate: 7, is_active: true },
  { id: 3, name: 'Nampa', rate: 8.25, is_default: true, is_active: true },
  { id: 4, name: 'Aa old', rate: 9, is_default: true, is_active: false },
]

describe('the default rate', () => {
  it.each<[string, ChainRate[], number | null]>([
    ['the first active flagged rate by name', RATES, 1],
    ['name order, not list order', [RATES[2], RATES[0]], 1],
    ['an inactive flagged rate does not count', [RATES[3], RATES[1]], null],
    ['no flagged rate', [RATES[1]], null],
    ['no rates', [], null],
    ['capitals sort before small letters, as stored text does', [{ id: 8, name: 'b', is_default: true }, { id: 9, name: 'C', is_default: true }], 9],
  ])('%s', (_name, rates, want) => {
    expect(defaultTaxRate(rates)).toBe(want)
  })
})

describe('the rate chain of a taxable line without a rate of its own', () => {
  it.each<[string, number | null, ChainCustomer | null, ChainRate[] | null, number | null]>([
    ['the document\'s rate first', 2, { tax_rate_id: 3 }, RATES, 2],
    ['"Use the default": the customer\'s rate', null, { tax_rate_id: 3 }, RATES, 3],
    ['no customer rate: the default rate', null, { tax_rate_id: null }, RATES, 1],
    ['no customer known yet: the default rate', null, null, RATES, 1],
    ['nothing anywhere: no rate', null, {}, [RATES[1]], null],
    ['a tax-exempt customer: none, even with a document rate', 2, { tax_rate_id: 3, tax_exempt: true }, RATES, null],
    ['a tax-exempt customer: none, not the default', null, { tax_exempt: true }, RATES, null],
    ['a retired customer rate is passed over for the default', null, { tax_rate_id: 4 }, RATES, 1],
    ['a document rate that is gone is passed over for the customer\'s', 12, { tax_rate_id: 2 }, RATES, 2],
    ['rates not known: named rates as they are, no default', null, { tax_rate_id: 12 }, null, 12],
    ['rates not known and nothing named: none', null, {}, null, null],
  ])('%s', (_name, doc, customer, rates, want) => {
    expect(documentLineRate(doc, customer, rates)).toBe(want)
  })

  it.each<[string, { rateId: number | null | undefined; own: boolean; taxable: boolean }, number | null, number | null]>([
    ['the user chose a rate', { rateId: 2, own: true, taxable: true }, 1, 2],
    ['the user cleared the rate', { rateId: null, own: true, taxable: true }, 1, null],
    ['a taxable line takes the chain', { rateId: undefined, own: false, taxable: true }, 1, 1],
    ['a line that is not taxable gets none', { rateId: 1, own: false, taxable: false }, 1, null],
  ])('%s', (_name, line, chain, want) => {
    expect(lineTaxRate(line, chain)).toBe(want)
  })
})

describe('the line grid follows the chain before saving', () => {
  const widget = { id: 4, name: 'Cake', unit_price: 170, is_taxable: true }
  const bread = { id: 5, name: 'Bread', unit_price: 10, is_taxable: false }
  const products = [widget, bread]

  it('a taxable product on "Use the default" for a customer without a rate is taxed at the default rate', () => {
    const line = pickProduct(newEditorLine(1), widget, lineTaxRule(null, { tax_rate_id: null }, RATES))
    expect([line.tax_rate_id, line.tax_amount, line.line_total]).toEqual([1, 9.35, 179.35])
  })

  it('a followed rate changes with the customer and leaves with a tax exemption; own rates and stored lines stay', () => {
    const metro = lineTaxRule(null, null, RATES)
    const followed = pickProduct(newEditorLine(1), widget, metro)
    const chosen = chooseTaxRate(pickProduct(newEditorLine(2), widget, metro), null, metro)
    const stored: EditorLine = { ...newEditorLine(3), id: 70, product_id: 4, description: 'Cake', unit_price: 170, tax_rate_id: null }
    const untaxable = pickProduct(newEditorLine(4), bread, metro)
    const lines = [followed, chosen, stored, untaxable]

    const countyRule = lineTaxRule(2, { tax_rate_id: null }, RATES)
    const county = followTaxRule(lines, countyRule, [], products)!
    expect(county.map((l) => l.tax_rate_id ?? null)).toEqual([2, null, null, null])
    expect(county[0].tax_amount).toBe(11.9)
    expect(followTaxRule(county, countyRule, [], products)).toBeNull() // nothing more to do

    const exempt = followTaxRule(county, lineTaxRule(2, { tax_exempt: true }, RATES), [], products)!
    expect([exempt[0].tax_rate_id, exempt[0].tax_amount, exempt[0].line_total]).toEqual([null, 0, 170])
    // "No tax" took the tax off, so the followed, the chosen and the stored line go out untaxed.
    expect(untaxedLineCount(exempt, [], products)).toBe(3)
  })

  it('a stored line keeps what it was charged until an edit prices it again, and then follows the rule', () => {
    // Charged 5.5 % under a rate since retired (not among the active rates): the save keeps an untouched line's tax.
    const stored: EditorLine = { ...newEditorLine(1), id: 70, product_id: 4, unit_price: 170, tax_rate_id: 4, tax_amount: 15.3, line_total: 185.3 }
    const rule = lineTaxRule(null, { tax_rate_id: 2 }, RATES)
    expect(followTaxRule([stored], rule, [], products)).toBeNull()
    const edited = enterNumber(stored, 'quantity', '2', rule)!
    expect([edited.tax_rate_id, edited.tax_amount, edited.line_total, edited.repriced]).toEqual([2, 23.8, 363.8, true])
    // typed before the rates are known: only marked, and priced the same once they are
    const early = enterNumber(stored, 'quantity', '2', null)!
    expect([early.tax_rate_id, early.tax_amount, early.repriced]).toEqual([4, 15.3, true])
    expect(followTaxRule([early], rule, [], products)![0]).toMatchObject({ tax_rate_id: 2, tax_amount: 23.8, line_total: 363.8 })
    // once edited it follows the rule like a new line: an exemption takes its tax off
    const exempt = followTaxRule([edited], lineTaxRule(null, { tax_rate_id: 2, tax_exempt: true }, RATES), [], products)!
    expect([exempt[0].tax_amount, exempt[0].line_total]).toEqual([0, 340])
  })

  it('a line whose item is not loaded yet keeps its rate', () => {
    const line: EditorLine = { ...newEditorLine(1), product_id: 99, unit_price: 20, tax_rate_id: 1, tax_rate_derived: true, tax_amount: 1.1, line_total: 21.1 }
    expect(followTaxRule([line], lineTaxRule(2, { tax_rate_id: null }, RATES), [], products)).toBeNull()
  })

  it('the untaxed-lines notice counts taxable lines with neither rate nor tax', () => {
    const typedTax: EditorLine = { ...newEditorLine(1), product_id: 4, tax_amount: 3 }
    const noTax: EditorLine = { ...newEditorLine(2), product_id: 4 }
    const noItem: EditorLine = { ...newEditorLine(3), description: 'Delivery' }
    expect(untaxedLineCount([typedTax, noTax, noItem], [], products)).toBe(1)
    expect([untaxedLinesNotice(0), untaxedLinesNotice(1), untaxedLinesNotice(2), untaxedLinesNotice(1, true)]).toEqual([
      null, '1 taxable line carries no sales tax.', '2 taxable lines carry no sales tax.',
      '1 taxable line carries no sales tax. The customer is marked tax exempt.',
    ])
  })

  it('receipt and credit lines follow the same chain', () => {
    const rows: TaxRateRow[] = RATES
    const mug = [{ id: 4, name: 'Mug', unit_price: 9.99, is_taxable: true }]
    const l = { ...blankItemLine(), item: 'p:4' }
    expect([followRate(l, mug, [], lineTaxRule(null, null, rows)), l.tax_rate_id]).toEqual([true, 1])
    expect([followRate(l, mug, [], lineTaxRule(null, { tax_rate_id: 2 }, rows)), l.tax_rate_id]).toEqual([true, 2])
    expect([followRate(l, mug, [], lineTaxRule(null, { tax_rate_id: 2, tax_exempt: true }, rows)), l.tax_rate_id]).toEqual([true, null])
    expect(untaxedItemLines([l], mug, [])).toBe(1)
    const kept = { ...blankItemLine(), item: 'p:4', tax_rate_id: null, rate_chosen: true }
    expect([followRate(kept, mug, [], lineTaxRule(null, { tax_rate_id: 2 }, rows)), kept.tax_rate_id]).toEqual([false, null])
  })
})
