import { describe, expect, it } from 'vitest'
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { documentLineRate, savedLineRate, type ChainRate } from '../src/composables/lineTaxRate'
import { roundCents } from '../src/composables/useMoneyFormat'

// The table of cases the server's rule is tested against too (tests/services/sales_tax/line_tax_cases_test.cpp):
// the form shows each line the rate and the tax the save will give it.
interface Table {
  rates: (ChainRate & { rate: number })[]
  customers: { id: number; tax_rate_id: number | null; tax_exempt: boolean }[]
  cases: {
    name: string; customer: number; document_rate_id: number | null; line_rate_id: number | null
    sent_tax: number; net: number; rate_id: number | null; tax: number
  }[]
}
const table = JSON.parse(readFileSync(fileURLToPath(new URL('../../tests/support/line_tax_cases.json', import.meta.url)), 'utf8')) as Table

describe('the shared table of line tax cases', () => {
  it('holds cases', () => {
    expect(table.cases.length).toBeGreaterThanOrEqual(10)
  })
  it.each(table.cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    const customer = table.customers.find((x) => x.id === c.customer) ?? null
    const active = table.rates.filter((r) => r.is_active !== false)
    const chain = documentLineRate(c.document_rate_id, customer, active)
    const rateId = savedLineRate(c.line_rate_id, c.sent_tax, chain, table.rates, customer?.tax_exempt === true)
    expect(rateId).toBe(c.rate_id)
    const percent = table.rates.find((r) => r.id === rateId)?.rate ?? 0
    expect(rateId === null ? 0 : roundCents((c.net * percent) / 100)).toBeCloseTo(c.tax, 9)
  })
})
