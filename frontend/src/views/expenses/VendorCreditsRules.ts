import { invokeCommand } from '../../bridge/invoke'
import { fieldNumber, roundCents } from '../../composables/useMoneyFormat'

// The rules of the Vendor Credits screen: what is left of a credit, which
// actions a row offers, itemised credits and the credit number proposal.

export interface VendorCreditLine { product_id?: number | null; description: string; quantity: number; unit_cost: number }

export interface VendorCredit {
  id: number
  credit_number: string
  vendor_id: number
  vendor_name?: string | null
  credit_date: string
  amount: number
  applied_amount?: number | null
  refunded_amount?: number | null
  status: string
  is_prepayment?: boolean
  reference_number?: string | null
  lines?: VendorCreditLine[]
}

/** What is left of a credit: 0 once void, else amount − applied − refunded. */
export function creditRemaining(c: VendorCredit): number {
  if (c.status === 'void') return 0
  return fieldNumber(c.amount) - fieldNumber(c.applied_amount) - fieldNumber(c.refunded_amount)
}

/** The actions a credit row offers. */
export function creditActions(c: VendorCredit): { apply: boolean; refund: boolean; void: boolean } {
  const left = creditRemaining(c) > 0.005
  const voidable = !!c.is_prepayment && c.status !== 'void' && fieldNumber(c.applied_amount) < 0.005 && fieldNumber(c.refunded_amount) < 0.005
  return { apply: left, refund: left, void: voidable }
}

/** A credit's lines as "{quantity} × {description}" joined by "; ". */
export function creditLinesText(c: VendorCredit, qty: (n: number) => string): string {
  return (c.lines ?? []).map((l) => `${qty(l.quantity)} × ${l.description}`).join('; ')
}

export const blankCreditLine = (): VendorCreditLine => ({ product_id: null, description: '', quantity: 1, unit_cost: 0 })

export const creditLineAmount = (l: VendorCreditLine) => roundCents(fieldNumber(l.quantity) * fieldNumber(l.unit_cost))

export function itemisedTotal(lines: VendorCreditLine[]): number {
  return roundCents(lines.reduce((t, l) => t + creditLineAmount(l), 0))
}

/** "Record Credit" is offered: a vendor, and either itemised lines that all read or a plain amount above 0. */
export function canRecordCredit(vendorId: number | '', itemised: boolean, amount: number, lines: VendorCreditLine[]): boolean {
  if (vendorId === '' || !(vendorId > 0)) return false
  if (!itemised) return fieldNumber(amount) > 0
  return itemisedTotal(lines) > 0 && lines.every((l) => l.description.trim() !== '' && fieldNumber(l.quantity) > 0)
}

/**
 * Records a credit; its number is left blank, so the books give it the next
 * of the latest "VC-" series ("VC-1005" after "VC-1004").
 */
export async function issueCredit(credit: Record<string, unknown>): Promise<unknown> {
  return await invokeCommand('issue_vendor_credit', { credit: { ...credit, credit_number: '' } })
}

/** The question before voiding a prepayment. */
export function voidPrepaymentQuestion(c: VendorCredit, amount: string): string {
  return `Void prepayment ${c.credit_number} (${amount})? The payment is reversed and the money is back in the account it left.`
}

/** The check file name of a prepayment: "Check {reference} {vendor}.pdf", runs of white space as one space. */
export function prepaymentCheckName(reference: string, vendor: string): string {
  return `Check ${reference} ${vendor}.pdf`.replace(/\s+/g, ' ')
}

/** The payee address: line 1, line 2 and "{city} {state} {postal}", blanks left out; null when none. */
export function payeeAddress(v: { address_line1?: string | null; address_line2?: string | null; city?: string | null; state?: string | null; postal_code?: string | null }): string | null {
  const cityLine = [v.city, v.state, v.postal_code].map((s) => (s ?? '').trim()).filter((s) => s !== '').join(' ')
  const lines = [v.address_line1 ?? '', v.address_line2 ?? '', cityLine].map((s) => s.trim()).filter((s) => s !== '')
  return lines.length > 0 ? lines.join('\n') : null
}
