// A document's own figures are written in its currency on every screen that
// shows them: the helper, and the invoice and bill pages rendered with a yen,
// a euro and a franc document (no "$" on any of their figures).
import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createSSRApp, type Component } from 'vue'
import { renderToString } from 'vue/server-renderer'
import { createPinia, setActivePinia } from 'pinia'
import { createMemoryHistory, createRouter } from 'vue-router'
import { docCurrency, docMoney, formatCurrency } from '../src/composables/useMoneyFormat'
import { useInvoiceStore, type Invoice } from '../src/stores/invoice'
import { useBillStore, type Bill } from '../src/stores/bill'
import InvoiceDetailView from '../src/views/invoices/InvoiceDetailView.vue'
import BillDetailView from '../src/views/expenses/BillDetailView.vue'
import InvoicePrintTemplate from '../src/components/sales/InvoicePrintTemplate.vue'

describe('docMoney and docCurrency (a document\'s own figures)', () => {
  it.each([
    { doc: { currency_code: 'JPY' }, amount: 150000, want: '¥150,000' },
    { doc: { currency_code: 'EUR' }, amount: 1000, want: '€1,000.00' },
    { doc: { currency_code: 'CHF' }, amount: 999.5, want: 'CHF 999.50' },
    { doc: { currency_code: 'GBP' }, amount: -2000, want: '-£2,000.00' },
    { doc: { currency_code: 'USD' }, amount: 1234.5, want: '$1,234.50' },
    // no code (estimates, orders, rows read before they carried one): home
    { doc: {}, amount: 12.345, want: '$12.35' },
    { doc: { currency_code: '' }, amount: 5, want: '$5.00' },
    { doc: { currency_code: null }, amount: 5, want: '$5.00' },
    { doc: null, amount: 5, want: '$5.00' },
  ])('$want', ({ doc, amount, want }) => {
    expect(docMoney(doc)(amount)).toBe(want)
    expect(formatCurrency(amount, docCurrency(doc))).toBe(want)
  })

  it('keeps the missing and the unreadable amount forms of formatCurrency', () => {
    expect(docMoney({ currency_code: 'JPY' })(null)).toBe('¥0')
    expect(docMoney({ currency_code: 'EUR' })('abc')).toBe('—')
  })
})

// The pages' attachment cards find no window shell here and say so on the console.
beforeEach(() => { vi.spyOn(console, 'error').mockImplementation(() => {}) })

async function render(component: Component, path: string, props: Record<string, unknown> = {}, fill: () => void = () => {}): Promise<string> {
  const pinia = createPinia()
  setActivePinia(pinia)
  fill()
  const router = createRouter({
    history: createMemoryHistory(),
    routes: [
      { path: '/invoices/:id', component: { render: () => null } },
      { path: '/bills/:id', component: { render: () => null } },
      { path: '/:rest(.*)*', component: { render: () => null } },
    ],
  })
  await router.push(path)
  await router.isReady()
  const app = createSSRApp(component, props)
  app.use(pinia)
  app.use(router)
  return renderToString(app)
}

/** The text of the element with data-test `name` in rendered HTML. */
function cell(html: string, name: string): string {
  const m = new RegExp(`data-test="${name}"[^>]*>([^<]*)<`).exec(html)
  return m ? m[1].trim() : ''
}

function invoiceIn(currency: string, total: number, paid: number): Invoice {
  return {
    id: 7, invoice_number: 'INV-1000', customer_id: 1, customer_name: 'Weiß & Söhne GmbH', invoice_date: '2026-12-01',
    due_date: '2026-12-31', status: 'partial', subtotal: total, tax_amount: 0, discount_amount: 0, discount_percent: 0,
    total, amount_paid: paid, balance_due: total - paid, freight_amount: 0, late_fee_amount: 0, reminder_count: 0,
    notes: '', terms: '', ship_via: '', customer_po_number: '', expected_date: '', bill_to: '', ship_to: '', footer: '',
    line_items: [{ description: 'Consulting', quantity: 1, unit_price: total, line_total: total, tax_amount: 0, line_order: 0 }],
    currency_code: currency, exchange_rate: 1.1,
  } as unknown as Invoice
}

function billIn(currency: string, total: number, paid: number): Bill {
  return {
    id: 9, bill_number: 'B-77', vendor_id: 2, vendor_name: 'Ørsted A/S', currency_code: currency, exchange_rate: 1.1,
    bill_date: '2026-12-01', due_date: '2026-12-31', status: 'partial', subtotal: total, tax_amount: 0, total,
    amount_paid: paid, balance_due: total - paid,
    line_items: [{ account_id: 1, account_name: 'Supplies', description: 'Parts', quantity: 1, unit_price: total, line_total: total, line_order: 0 }],
  } as unknown as Bill
}

// Each document: its currency, a total and what was paid, and the figures as they must read.
const CASES = [
  { code: 'JPY', total: 150000, paid: 50000, want: { total: '¥150,000', paid: '¥50,000', due: '¥100,000' } },
  { code: 'EUR', total: 1000, paid: 0, want: { total: '€1,000.00', paid: '€0.00', due: '€1,000.00' } },
  { code: 'CHF', total: 999.5, paid: 0, want: { total: 'CHF 999.50', paid: 'CHF 0.00', due: 'CHF 999.50' } },
]

describe('the invoice page writes the invoice\'s figures in its currency', () => {
  it.each(CASES)('$code', async ({ code, total, paid, want }) => {
    const html = await render(InvoiceDetailView, '/invoices/7', {}, () => {
      const store = useInvoiceStore()
      store.currentInvoice = invoiceIn(code, total, paid)
      store.payments = paid > 0 ? [{ id: 3, invoice_id: 7, payment_date: '2026-12-05', amount: paid, payment_method: 'check' }] : []
    })
    expect(cell(html, 'summary-total')).toBe(want.total)
    expect(cell(html, 'amount-paid')).toBe(want.paid)
    expect(cell(html, 'balance-due')).toBe(want.due)
    expect(cell(html, 'line-amount')).toBe(want.total)
    if (paid > 0) expect(cell(html, 'payment-amount')).toBe(want.paid)
    expect(html).not.toContain('$')
  })
})

describe('the bill page writes the bill\'s figures in its currency', () => {
  it.each(CASES)('$code', async ({ code, total, paid, want }) => {
    const html = await render(BillDetailView, '/bills/9', {}, () => {
      const store = useBillStore()
      store.currentBill = billIn(code, total, paid)
      store.payments = paid > 0
        ? [{ id: 4, bill_id: 9, payment_date: '2026-12-05', amount: paid, payment_method: 'ach', reference_number: '', discount_amount: 0, bank_account_id: 1, bank_amount: paid * 0.0067 }]
        : []
    })
    expect(cell(html, 'amount-paid')).toBe(want.paid)
    expect(cell(html, 'balance-due')).toBe(want.due)
    expect(html).toContain(`>${want.total}<`)
    expect(html).not.toContain('$')
  })
})

describe('the invoice\'s print view writes its figures in its currency', () => {
  it.each(CASES)('$code', async ({ code, total, want }) => {
    const html = await render(InvoicePrintTemplate, '/invoices/7', { invoice: invoiceIn(code, total, 0), company: null, customer: null })
    expect(html).toContain(want.total)
    expect(html).not.toContain('$')
  })
})
