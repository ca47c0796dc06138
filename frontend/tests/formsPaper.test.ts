import { describe, expect, it } from 'vitest'
import { balanceTone } from '../src/composables/balanceTone'
import { lineAmount, printedUnitPrice, totalsRows } from '../src/components/sales/invoicePrint'
import { DEFAULT_INVOICE_LABELS } from '../src/composables/useInvoiceLabels'

describe('forms and details agree with their paper', () => {
  it("a form's line shows its amount before tax, as the detail and the paper do", () => {
    // 2 × $45.00 taxed $4.95: the editor keeps 94.95 as the line's total with tax; the line reads $90.00.
    expect([lineAmount({ line_total: 94.95, tax_amount: 4.95 }), lineAmount({ line_total: 146.14, tax_amount: 11.14 })]).toEqual([90, 135])
  })

  it('a unit price keeps its own precision', () => {
    expect([printedUnitPrice(0.125), printedUnitPrice(45), printedUnitPrice(1.23456)]).toEqual(['$0.125', '$45.00', '$1.2346'])
  })

  it("the summary's credit line comes from the totals' rows", () => {
    const rows = totalsRows({
      invoice_number: 'INV-1', customer_name: 'A', status: 'paid', subtotal: 232.43, discount_amount: 0, freight_amount: 0, tax_amount: 0,
      total: 232.43, amount_paid: 0, balance_due: 47.48, bill_to: '', ship_to: '', line_items: [{ discount_percent: 0 }],
    }, null, DEFAULT_INVOICE_LABELS, [{ amount: 184.95, is_write_off: false }])
    const credit = rows.find((r) => r.label === 'Credits Applied')
    expect(credit?.amount).toBe(184.95)
    expect(credit?.settles).toBe(true)
  })

  it('a balance is red only when it is late', () => {
    const today = '2026-12-28'
    expect([
      balanceTone({ balance_due: 90, due_date: '2027-01-10', status: 'sent' }, today),
      balanceTone({ balance_due: 90, due_date: '2026-12-01', status: 'draft' }, today),
      balanceTone({ balance_due: 90, due_date: '2026-12-27', status: 'sent' }, today),
      balanceTone({ balance_due: 90, due_date: '2027-01-10', status: 'overdue' }, today),
      balanceTone({ balance_due: 0, due_date: '2026-12-01', status: 'paid' }, today),
      balanceTone({ balance_due: 90, due_date: '2026-12-01', status: 'void' }, today),
    ]).toEqual(['', '', 'tone-owed', 'tone-owed', 'tone-settled', ''])
  })
})
