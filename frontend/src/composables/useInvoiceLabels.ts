import { invokeCommand } from '../bridge/invoke'

export interface InvoiceLabels {
  title: string
  number: string
  date: string
  due_date: string
  bill_to: string
  ship_to: string
  subtotal: string
  total: string
  amount_paid: string
  balance_due: string
  notes: string
  terms: string
  intro: string
  footer: string
}

export const DEFAULT_INVOICE_LABELS: Readonly<InvoiceLabels> = Object.freeze({
  title: 'INVOICE',
  number: 'Invoice #',
  date: 'Invoice Date',
  due_date: 'Due Date',
  bill_to: 'Bill To',
  ship_to: 'Ship To',
  subtotal: 'Subtotal',
  total: 'Total',
  amount_paid: 'Amount Paid',
  balance_due: 'Balance Due',
  notes: 'Notes',
  terms: 'Terms & Conditions',
  intro: '',
  footer: '',
})

/**
 * The stored labels over the defaults: a stored text is trimmed and used when
 * not empty; intro and footer use the trimmed text even when empty; values
 * that are not texts are ignored.
 */
export function withDefaultLabels(stored: unknown): InvoiceLabels {
  const out: InvoiceLabels = { ...DEFAULT_INVOICE_LABELS }
  if (!stored || typeof stored !== 'object') return out
  const s = stored as Record<string, unknown>
  for (const key of Object.keys(DEFAULT_INVOICE_LABELS) as (keyof InvoiceLabels)[]) {
    const v = s[key]
    if (typeof v !== 'string') continue
    const t = v.trim()
    if (t !== '' || key === 'intro' || key === 'footer') out[key] = t
  }
  return out
}

/**
 * The company's invoice labels over the defaults. A failed read rejects: the
 * defaults are never shown, printed or saved as if they were the stored words.
 */
export async function loadInvoiceLabels(): Promise<InvoiceLabels> {
  return withDefaultLabels(await invokeCommand('get_invoice_labels'))
}

export function useInvoiceLabels() {
  return { DEFAULT_INVOICE_LABELS, withDefaultLabels, loadInvoiceLabels }
}
