import { describe, expect, it } from 'vitest'
import {
  chooseTaxRate, newEditorLine, pickProduct, pickService, type EditorLine, type EditorTaxRate,
} from '../src/components/sales/lineItems'
import { documentLineRate, lineTaxRule, type ChainCustomer, type LineTaxRule } from '../src/composables/lineTaxRate'
import { blankItemLine, pickItem, type ItemLine, type TaxRateRow } from '../src/views/receivables/itemLines'

const rates: EditorTaxRate[] = [{ id: 1, name: 'Metro', rate: 5.5 }, { id: 2, name: 'County', rate: 7 }]
const widget = { id: 4, name: 'Widget', unit_price: 100, is_taxable: true }
const food = { id: 5, name: 'Bread', unit_price: 10, is_taxable: false }
const design = { id: 7, name: 'Design', default_price: 40 }
// A document whose rate chain gives `chainRate` (null: none, as for a tax-exempt customer).
const ruleOf = (chainRate: number | null): LineTaxRule => ({ exempt: false, chainRate, rates })

describe('a taxable item picked for a document line', () => {
  it.each<[string, EditorLine, 'widget' | 'bread' | 'design', number | null, number | null | undefined, number]>([
    ['taxable product, line without rate, document rate', newEditorLine(1), 'widget', 1, 1, 5.5],
    ['taxable service (no flag counts as taxable)', newEditorLine(1), 'design', 2, 2, 2.8],
    ['product that is not taxable', newEditorLine(1), 'bread', 1, undefined, 0],
    ['no rate to give (tax exempt)', newEditorLine(1), 'widget', null, undefined, 0],
    ['the line already has a rate', { ...newEditorLine(1), tax_rate_id: 2 }, 'widget', 1, 2, 7],
    ['the user cleared the rate', chooseTaxRate(newEditorLine(1), null, ruleOf(null)), 'widget', 1, null, 0],
    ['the user chose a rate', chooseTaxRate(newEditorLine(1), 2, ruleOf(null)), 'design', 1, 2, 2.8],
  ])('%s', (_name, line, item, itemRate, rate, tax) => {
    const rule = ruleOf(itemRate)
    const picked = item === 'design' ? pickService(line, design, rule) : pickProduct(line, item === 'widget' ? widget : food, rule)
    expect(picked.tax_rate_id ?? null).toBe(rate ?? null)
    expect(picked.tax_amount).toBe(tax)
    expect(picked.line_total).toBeCloseTo(picked.quantity * picked.unit_price + tax, 10)
  })

  it('"Use the default" is the customer\'s rate; a tax-exempt customer gets none', () => {
    const cases: Array<[number | null, { tax_rate_id?: number | null; tax_exempt?: boolean } | null, number | null]> = [
      [null, { tax_rate_id: 1 }, 1], [2, { tax_rate_id: 1 }, 2], [2, { tax_rate_id: 1, tax_exempt: true }, null],
      [null, { tax_rate_id: null }, null], [null, null, null], [2, null, 2],
    ]
    for (const [doc, customer, want] of cases) expect(documentLineRate(doc, customer, null), JSON.stringify([doc, customer])).toBe(want)
  })
})

describe('a taxable item picked on a sales receipt or credit line', () => {
  const receiptRates: TaxRateRow[] = [{ id: 1, name: 'State', rate: 8.25, is_default: true, is_active: true }, { id: 3, name: 'City', rate: 5.5 }]
  const products = [{ id: 4, name: 'Mug', unit_price: 9.99, is_taxable: true }]
  const services = [{ id: 7, name: 'Engraving', default_price: 3 }, { id: 8, name: 'Delivery', default_price: 5, is_taxable: false }]
  const picked = (over: Partial<ItemLine>, customer: ChainCustomer | null) => {
    const l = { ...blankItemLine(), ...over }
    pickItem(l, products, services, lineTaxRule(null, customer, receiptRates))
    return l.tax_rate_id
  }
  it.each<[string, Partial<ItemLine>, ChainCustomer | null, number | null]>([
    ['the customer\'s rate', { item: 'p:4' }, { tax_rate_id: 3 }, 3],
    ['no customer known: the default rate', { item: 's:7' }, null, 1],
    ['a customer without a rate: the default rate', { item: 'p:4' }, {}, 1],
    ['tax exempt customer', { item: 'p:4' }, { tax_rate_id: 3, tax_exempt: true }, null],
    ['a service that is not taxable', { item: 's:8', tax_rate_id: 1 }, { tax_rate_id: 3 }, null],
    ['a rate the user chose stays', { item: 'p:4', tax_rate_id: 1, rate_chosen: true }, { tax_rate_id: 3 }, 1],
    ['a rate the user cleared stays cleared', { item: 'p:4', tax_rate_id: null, rate_chosen: true }, { tax_rate_id: 3 }, null],
  ])('%s', (_name, over, customer, want) => {
    expect(picked(over, customer)).toBe(want)
  })
})

describe('the item picker stays inside the window', async () => {
  const { pickerPlacement } = await import('../src/components/sales/lineItems')
  const view = { width: 1280, height: 800 }
  it.each<[string, { top: number; bottom: number; left: number; width: number }, { top: number | null; bottom: number | null; left: number; width: number }]>([
    ['room below: 4 px under the button', { top: 100, bottom: 130, left: 200, width: 120 }, { top: 134, bottom: null, left: 200, width: 320 }],
    ['near the bottom edge: above the button', { top: 700, bottom: 730, left: 200, width: 120 }, { top: null, bottom: 104, left: 200, width: 320 }],
    ['near the right edge: moved left to fit', { top: 100, bottom: 130, left: 1100, width: 120 }, { top: 134, bottom: null, left: 952, width: 320 }],
    ['a wide button keeps its width', { top: 100, bottom: 130, left: 20, width: 400 }, { top: 134, bottom: null, left: 20, width: 400 }],
  ])('%s', (_name, button, want) => {
    expect(pickerPlacement(button, view)).toEqual(want)
  })
})
