import { describe, expect, it } from 'vitest'
import { DRAFT_SAVED_TEXT, invoiceStatusLabel } from '../src/stores/invoice'
import { statusLabel } from '../src/views/invoices/invoiceDetail'
import { onlyDraftsText } from '../src/views/receivables/receivePayment'

describe('invoice statuses and drafts in words', () => {
  it('says every stored status in words, on the list and the page alike', () => {
    const cases: Array<[string | null, string]> = [
      ['draft', 'Draft'], ['sent', 'Sent'], ['viewed', 'Viewed'], ['partial', 'Partially paid'], ['paid', 'Paid'],
      ['overdue', 'Overdue'], ['void', 'Void'], ['written_off', 'Written off'], [null, ''],
    ]
    for (const [stored, words] of cases) {
      expect(invoiceStatusLabel(stored), String(stored)).toBe(words)
      expect(statusLabel(stored), String(stored)).toBe(words)
    }
  })

  it('tells a stored draft and a customer with only drafts what to do', () => {
    expect(DRAFT_SAVED_TEXT).toBe("Saved as a draft. It isn't on the books until you send it.")
    expect(onlyDraftsText('Harbor Books')).toBe('Harbor Books has only draft invoices. Send one to take a payment against it.')
  })
})

describe('a refusal as the user reads it', async () => {
  const { refusalText } = await import('../src/composables/errorText')
  it.each([
    ['Validation error: Account number cannot be empty', 'Account number cannot be empty'],
    ['Business rule violation: The books are closed through 2025-06-30', 'The books are closed through 2025-06-30'],
    ['Not found: Bill 4 not found', 'Bill 4 not found'],
    ['Validation error: Validation error: twice', 'Validation error: twice'],
    ["The PDF viewer couldn't be opened: no viewer", "The PDF viewer couldn't be opened: no viewer"],
    ['Command send_email not found', 'Command send_email not found'],
    ['Database error: database is locked', 'database is locked'],
    ['Validation error: Cannot delete customer with existing history. Deactivate it instead.',
      'Cannot delete customer with existing history. Deactivate it instead.'],
  ])('%s', async (raw, shown) => {
    const { errorText } = await import('../src/composables/errorText')
    expect(refusalText(raw)).toBe(shown)
    expect(refusalText(new Error(raw))).toBe(shown)
    // every screen's own failure text drops the kind too, not only the refusal component
    expect(errorText(new Error(raw))).toBe(shown)
  })
})
