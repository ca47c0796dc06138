import { describe, expect, it } from 'vitest'
import {
  billToBlock, companyLines, hasDiscountColumn, lineAmount, printedStatus, printedUnitPrice, shipToLines, shownCountry,
  totalsRows, type PrintCredit, type PrintCustomer, type PrintInvoice,
} from '../src/components/sales/invoicePrint'
import { DEFAULT_INVOICE_LABELS } from '../src/composables/useInvoiceLabels'
import {
  depositCell, depositKeys, detailText, headerButtons, offersRemove, offersReturnedCheck, paymentAction, pdfFileName,
  startingDepositTarget, voidInvoiceQuestion,
} from '../src/views/invoices/invoiceDetail'
import { currencyNote, invoiceListFilter, rememberTermsText, shownInvoices, type InvoicePayment } from '../src/stores/invoice'

const printed = (over: Partial<PrintInvoice>): PrintInvoice => ({
  invoice_number: 'INV-1001', customer_name: 'Acme', status: 'sent', subtotal: 100, discount_amount: 0, freight_amount: 0,
  tax_amount: 0, total: 100, amount_paid: 0, balance_due: 100, bill_to: '', ship_to: '', line_items: [{ discount_percent: 0 }], ...over,
})
const buyer: PrintCustomer = {
  company_name: 'Acme Corp', first_name: 'Ann', last_name: 'Lee', email: 'ann@acme.test', phone: '555-0100',
  billing_address_line1: '1 Main St', billing_city: 'Albany', billing_state: 'NY', billing_postal_code: '12207', billing_country: 'USA',
  shipping_same_as_billing: false, shipping_contact_name: 'Dock 4', shipping_address_line1: '9 Pier Rd', shipping_city: 'Troy',
}

describe('printed invoice', () => {
  it('the bill-to lines replace the customer address and drop "Attn:"', () => {
    const own = billToBlock(printed({ bill_to: ' Acme East Office \n\n 20 Side St \nBoston, MA ' }), buyer, 'Ann Lee')
    expect(own).toEqual({ name: 'Acme East Office', attention: null, lines: ['20 Side St', 'Boston, MA'] })
    expect(billToBlock(printed({}), buyer, 'Bo Ray')).toEqual({
      name: 'Acme Corp', attention: 'Bo Ray', lines: ['1 Main St', 'Albany, NY, 12207', 'Phone: 555-0100', 'ann@acme.test'],
    })
    // no primary contact: a company customer is attended by its person's name; a person alone has no Attn line
    expect(billToBlock(printed({}), buyer, null).attention).toBe('Ann Lee')
    expect(billToBlock(printed({}), { first_name: 'Ann', last_name: 'Lee' }, null)).toEqual({ name: 'Ann Lee', attention: null, lines: [] })
    expect(billToBlock(printed({ customer_name: 'Walk-in' }), null, null).name).toBe('Walk-in')
  })

  it('hides the country for "US"/"USA" only', () => {
    const table: Array<[string | null, string | null]> = [['US', null], ['usa', null], ['', null], [null, null], ['Canada', 'Canada'], ['USSR', 'USSR']]
    for (const [c, want] of table) expect(shownCountry(c)).toBe(want)
    expect(companyLines({ address_line1: '5 Elm', city: 'Austin', postal_code: '78701', country: 'US', website: 'x.test' }))
      .toEqual(['5 Elm', 'Austin, 78701', 'x.test'])
  })

  it('prints a ship-to block from the invoice, else a separate shipping address, else none', () => {
    expect(shipToLines(printed({ ship_to: 'Dropship Co\nAttn Joe' }), buyer)).toEqual(['Dropship Co', 'Attn Joe'])
    expect(shipToLines(printed({}), buyer)).toEqual(['Dock 4', '9 Pier Rd', 'Troy'])
    expect(shipToLines(printed({}), { ...buyer, shipping_same_as_billing: true })).toEqual([])
    expect(shipToLines(printed({}), { ...buyer, shipping_address_line1: '' })).toEqual([])
  })

  it('shows "Tax (exempt)" at 0.00 for a tax-exempt customer, discount, freight and payments when present', () => {
    const labelsOf = (inv: PrintInvoice, c: PrintCustomer | null) => totalsRows(inv, c, DEFAULT_INVOICE_LABELS).map((r) => r.label)
    expect(labelsOf(printed({}), { ...buyer, tax_exempt: true })).toEqual(['Subtotal', 'Tax (exempt)', 'Total', 'Balance Due'])
    expect(labelsOf(printed({ tax_amount: 0.5 }), { ...buyer, tax_exempt: true })).toEqual(['Subtotal', 'Tax', 'Total', 'Balance Due'])
    expect(labelsOf(printed({}), buyer)).toEqual(['Subtotal', 'Tax', 'Total', 'Balance Due'])
    expect(labelsOf(printed({ discount_amount: 10, freight_amount: 12, amount_paid: 40 }), buyer))
      .toEqual(['Subtotal', 'Discount', 'Freight', 'Tax', 'Total', 'Amount Paid', 'Balance Due'])
    expect(labelsOf(printed({ freight_amount: 0.004 }), buyer)).toEqual(['Subtotal', 'Tax', 'Total', 'Balance Due'])
  })

  // Paid, part-paid, credited, written off, with late fees, zero-balance: the
  // rows above the total add up to it, the rows below it take it to the
  // balance due, which is always there — the same rows as the PDF.
  it('adds up on its face: every payment and credit shown, the balance always', () => {
    const cents = (n: number) => Math.round(n * 100)
    const cases: Array<[string, Partial<PrintInvoice>, PrintCredit[], string[]]> = [
      ['unpaid', {}, [], ['Subtotal', 'Tax', 'Total', 'Balance Due']],
      ['paid', { amount_paid: 100, balance_due: 0 }, [], ['Subtotal', 'Tax', 'Total', 'Amount Paid', 'Balance Due']],
      ['part-paid', { amount_paid: 60, balance_due: 40 }, [], ['Subtotal', 'Tax', 'Total', 'Amount Paid', 'Balance Due']],
      ['paid and credited', { subtotal: 215.19, tax_amount: 17.24, total: 232.43, amount_paid: 184.95, balance_due: 0 },
        [{ amount: 47.48 }], ['Subtotal', 'Tax', 'Total', 'Amount Paid', 'Credits Applied', 'Balance Due']],
      ['credited only', { balance_due: 70 }, [{ amount: 10 }, { amount: 20, is_write_off: false }],
        ['Subtotal', 'Tax', 'Total', 'Credits Applied', 'Balance Due']],
      ['written off', { amount_paid: 50, balance_due: 0 }, [{ amount: 50, is_write_off: true }],
        ['Subtotal', 'Tax', 'Total', 'Amount Paid', 'Written Off', 'Balance Due']],
      ['late fees', { total: 125, late_fee_amount: 25, balance_due: 125 }, [], ['Subtotal', 'Tax', 'Late Fees', 'Total', 'Balance Due']],
      ['zero total', { subtotal: 0, total: 0, balance_due: 0 }, [], ['Subtotal', 'Tax', 'Total', 'Balance Due']],
    ]
    for (const [what, over, credits, labels] of cases) {
      const rows = totalsRows(printed(over), buyer, DEFAULT_INVOICE_LABELS, credits)
      expect(rows.map((r) => r.label), what).toEqual(labels)
      const at = rows.findIndex((r) => r.label === 'Total')
      const signed = (r: { amount: number; minus?: boolean }) => (r.minus ? -1 : 1) * cents(r.amount)
      const charges = rows.slice(0, at).reduce((s, r) => s + signed(r), 0)
      expect(charges, what).toBe(cents(rows[at].amount))
      const left = rows.slice(at, -1).reduce((s, r) => s + signed(r), 0)
      expect(left, what).toBe(cents(rows[rows.length - 1].amount))
    }
  })

  it('prints a unit price with the decimals it needs and a line amount before tax', () => {
    const table: Array<[unknown, string]> = [[0.125, '$0.125'], [10, '$10.00'], [2.5, '$2.50'], [1.23456, '$1.2346'],
      [1234567.5, '$1,234,567.50'], [-0.00001, '$0.00'], [0.0001, '$0.0001'], [null, '—'], ['abc', '—']]
    for (const [price, want] of table) expect(printedUnitPrice(price), String(price)).toBe(want)
    // A zero-decimal currency keeps its own form: no decimals unless the price has them.
    expect(printedUnitPrice(1500000, 'KRW')).toBe('₩1,500,000')
    expect(printedUnitPrice(1500, 'JPY')).toBe('¥1,500')
    expect(printedUnitPrice(12.5, 'JPY')).toBe('¥12.5')
    expect(lineAmount({ line_total: 10.83, tax_amount: 0.83 })).toBe(10)
    expect(lineAmount({ line_total: 0.25 })).toBe(0.25)
  })

  it('has the discount column only when some line has a discount, and the PAID/VOID status', () => {
    expect(hasDiscountColumn(printed({}))).toBe(false)
    expect(hasDiscountColumn(printed({ line_items: [{ discount_percent: 0 }, { discount_percent: 5 }] }))).toBe(true)
    expect([printedStatus('paid'), printedStatus('void'), printedStatus('sent')]).toEqual(['PAID', 'VOID', null])
  })
})

const pay = (over: Partial<InvoicePayment>): InvoicePayment => ({ id: 1, invoice_id: 3, payment_date: '2026-03-01', amount: 60, payment_method: 'check', ...over })

describe('invoice page rules', () => {
  it('offers the header buttons by state', () => {
    const table: Array<[string, number, string[]]> = [
      ['draft', 100, ['markSent', 'recordPayment', 'void']],
      ['sent', 100, ['recordPayment', 'writeOff', 'void']],
      ['paid', 0, ['void']],
      ['void', 100, []],
    ]
    for (const [status, balance_due, want] of table) {
      const b = headerButtons({ status, balance_due })
      expect([status, Object.entries(b).filter(([, v]) => v).map(([k]) => k)]).toEqual([status, want])
    }
  })

  it('gives each payment row its actions', () => {
    expect(paymentAction(pay({ received_payment_id: 7 }), false)).toBe('part-of-larger')
    expect(paymentAction(pay({ received_payment_id: 7, amount: 100, received_payment_amount: 120 }), false)).toBe('part-of-larger')
    expect(paymentAction(pay({ received_payment_id: 7, amount: 100, received_payment_amount: 100 }), false)).toBe('received')
    expect(paymentAction(pay({ returns_payment_id: 1, received_payment_id: 7, amount: -60 }), false)).toBe('undo-return')
    expect(paymentAction(pay({ returned: true }), false)).toBe('none')
    expect(paymentAction(pay({ voided_at: '2026-03-02' }), false)).toBe('none')
    expect(paymentAction(pay({}), true)).toBe('none')
    const deposited = pay({ to_undeposited_funds: true, deposit_id: 4, deposit_number: 'DEP-4' })
    const waiting = pay({ to_undeposited_funds: true })
    const toBank = pay({ to_undeposited_funds: false, bank_account_id: 2 })
    expect([offersReturnedCheck(deposited), offersRemove(deposited)]).toEqual([true, false])
    expect([offersReturnedCheck(waiting), offersRemove(waiting)]).toEqual([false, true])
    expect([offersReturnedCheck(toBank), offersRemove(toBank)]).toEqual([true, true])
    expect([depositCell(deposited).text, depositCell(waiting), depositCell(toBank).text])
      .toEqual(['DEP-4', { text: 'Waiting for deposit', waiting: true }, '-'])
  })

  it('starts the deposit target from the stored choice when still offered, and maps it to the payment keys', () => {
    const table: Array<[string | null, number[], string]> = [
      ['undeposited', [4], 'undeposited'], ['default', [], 'default'], ['4', [3, 4], '4'], ['9', [3, 4], '3'], [null, [], 'default'],
    ]
    for (const [stored, ids, want] of table) expect(startingDepositTarget(stored, ids)).toBe(want)
    expect(depositKeys('undeposited')).toEqual({ to_undeposited_funds: true })
    expect(depositKeys('default')).toEqual({ to_undeposited_funds: false })
    expect(depositKeys('4')).toEqual({ to_undeposited_funds: false, bank_account_id: 4 })
  })

  it('asks the longer refund question when payments were recorded; names files and details', () => {
    expect(voidInvoiceQuestion(60, '$60.00')).toMatch(/^This invoice has \$60\.00 in payments recorded\. Voiding it cancels the sale/)
    expect(voidInvoiceQuestion(0, '$0.00')).toBe('Void this invoice? This reverses its accounting entries and marks it void. This cannot be undone.')
    expect([pdfFileName('INV-1001'), pdfFileName('')]).toEqual(['INV-1001.pdf', 'invoice.pdf'])
    expect(detailText([{ label: 'Color', value: 'Blue' }, { label: '', value: 'XL' }, { label: 'Imprint', value: ' ' }])).toBe('Color: Blue;  XL')
  })

  it('builds the list filter and hides void rows unless asked', () => {
    expect(invoiceListFilter(' acme ', '', 100, null, 'desc')).toEqual({ search: 'acme', per_page: 100 })
    expect(invoiceListFilter('', 'paid', 200, 'total', 'asc')).toEqual({ status: 'paid', per_page: 200, sort_by: 'total', sort_dir: 'asc' })
    const rows = [{ status: 'sent' }, { status: 'void' }]
    expect(shownInvoices(rows, false, '')).toEqual([{ status: 'sent' }])
    expect(shownInvoices(rows, true, '')).toHaveLength(2)
    expect(shownInvoices(rows, false, 'void')).toHaveLength(2)
  })

  it('words the currency line and the remember tick', () => {
    expect(currencyNote('USD', 'USD', null)).toBeNull()
    expect(currencyNote('EUR', 'USD', 1.0825)).toEqual({ tone: 'grey', text: 'Converted at 1.082500 USD per EUR for the ledger. Totals below are in EUR.' })
    expect(currencyNote('EUR', 'USD', null)?.tone).toBe('amber')
    expect(rememberTermsText('Acme Corp', 15)).toBe('Remember Acme Corp as Net 15 for future invoices')
    expect(rememberTermsText('', 0)).toBe('Remember this customer as Due on Receipt for future invoices')
  })
})
