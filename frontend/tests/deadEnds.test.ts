import { afterEach, describe, expect, it, vi } from 'vitest'
import { effectScope } from 'vue'
import { EMAIL_NOT_CONFIGURED, EMAIL_SETTINGS_LINK, useEmailConfigured } from '../src/composables/useEmailConfigured'
import { announceCompanySettingsSaved } from '../src/composables/companySettings'
import { useCompanyName } from '../src/composables/useCompanyName'
import { runWithheldBeyondDeductions, type PayrollItem } from '../src/stores/payRunForm'
import { NO_PDF_VIEWER_TEXT, NO_PRINT_SERVICE_TEXT, errorText } from '../src/composables/errorText'
import { removeBlockedText, type ReceivedPaymentRow } from '../src/views/receivables/receivePayment'

// Screens that said something untrue or led nowhere.

function stubBridge(answer: (name: string) => unknown) {
  const target = new EventTarget()
  const invoke = vi.fn(async (name: string) => answer(name))
  vi.stubGlobal('window', Object.assign(target, { __QUORVANE__: { invoke } }))
  return invoke
}
const settle = () => new Promise((r) => setTimeout(r, 0))

afterEach(() => vi.unstubAllGlobals())

describe('Send Email', () => {
  it('opens the send dialog when e-mail is set up', async () => {
    stubBridge(() => ({ is_configured: true }))
    const report = vi.fn()
    const email = useEmailConfigured(report)
    await email.check()
    const open = vi.fn()
    await email.whenConfigured(open)
    expect([open.mock.calls.length, report.mock.calls.length]).toEqual([1, 0])
  })

  it('says e-mail is not set up yet and where to set it up, without claiming the program lacks it', async () => {
    stubBridge(() => ({ is_configured: false }))
    const report = vi.fn()
    const email = useEmailConfigured(report)
    await email.check()
    const open = vi.fn()
    await email.whenConfigured(open)
    expect(open).not.toHaveBeenCalled()
    expect(report).toHaveBeenCalledWith(EMAIL_NOT_CONFIGURED)
    expect(EMAIL_NOT_CONFIGURED).toContain('Settings → Email')
    expect(EMAIL_NOT_CONFIGURED).not.toMatch(/this version/)
    expect(EMAIL_SETTINGS_LINK).toEqual({ path: '/settings', query: { tab: 'email' } })
  })
})

describe('Remove on Receive Payment', () => {
  const payment = (over: Partial<ReceivedPaymentRow>): ReceivedPaymentRow => ({
    id: 1, receipt_number: 'RP-1', payment_date: '2026-12-07', customer_name: 'Harbor Books', amount: 100, lines: [],
    unapplied_amount: 0, credit_remaining: 0, ...over,
  } as ReceivedPaymentRow)

  it('is not offered for a payment in a deposit, which says why', () => {
    expect(removeBlockedText(payment({ deposit_id: 4, deposit_number: 'DEP-1000' }))).toBe('In deposit DEP-1000 — delete the deposit first')
    expect(removeBlockedText(payment({ deposit_id: null, to_undeposited_funds: true }))).toBeNull()
  })
})

describe('the report header after the first-run set-up', () => {
  it('reads the company name again when the settings are saved', async () => {
    let saved = 'My Company'
    stubBridge((name) => (name === 'get_company_settings' ? { company_name: saved } : null))
    const scope = effectScope()
    const header = scope.run(() => useCompanyName())!
    await header.load()
    expect(header.name.value).toBe('My Company')
    saved = 'Harbor Books LLC'
    announceCompanySettingsSaved()
    await settle()
    expect(header.name.value).toBe('Harbor Books LLC')
    scope.stop()
  })
})

describe('a pay run with a garnishment', () => {
  it('shows the garnishments, so gross − deductions − garnishments is the net pay on screen', () => {
    const items = [
      { gross_pay: 2000, total_deductions: 400, garnishment_amount: 150, net_pay: 1450 },
      { gross_pay: 1000, total_deductions: 200, garnishment_amount: 0, advance_repayment: 50, net_pay: 750 },
    ] as unknown as PayrollItem[]
    const beyond = runWithheldBeyondDeductions(items)
    expect(beyond).toEqual({ garnishments: 150, advanceRepayments: 50 })
    expect(3000 - 600 - beyond.garnishments - beyond.advanceRepayments).toBe(1450 + 750)
  })
})

describe('a desktop without a PDF viewer or print service', () => {
  it('is said in a plain sentence, never with the system\'s raw text', () => {
    expect(errorText('Could not open a PDF viewer: No such file or directory')).toBe(NO_PDF_VIEWER_TEXT)
    expect(errorText(new Error('Could not print (no print service on this desktop) or open a PDF viewer (Could not open a PDF viewer: no desktop)')))
      .toBe(NO_PRINT_SERVICE_TEXT)
    expect(NO_PDF_VIEWER_TEXT).not.toMatch(/No such file|errno|directory/)
    // A preview written but not shown says where the file is, as the program words it.
    const saved = 'The PDF was saved as /tmp/qv/quorvane-so-7.pdf, but no PDF viewer could be opened on this computer to show it. Open the file from there with any PDF program.'
    expect(errorText(saved)).toBe(saved)
  })
})

describe('the start after a restore', () => {
  it('says once which backup was restored and where the books before it were kept', async () => {
    const { useRestoreNotice } = await import('../src/composables/useRestoreNotice')
    const restored = 'Restored the backup of 2026-12-07. The books as they were before it are kept in the ' +
      "company's folder, /c, as the file accounting.db.pre-restore."
    const invoke = stubBridge((name) => (name === 'take_restore_notice'
      ? [{ kind: 'restored', text: restored, can_cancel_restore: false }] : null))
    const notice = useRestoreNotice()
    await notice.load()
    expect(notice.notices.value.map((n) => n.text)).toEqual([
      "Restored the backup of Dec 7, 2026. The books as they were before it are kept in the company's folder, /c, " +
      'as the file accounting.db.pre-restore.'])
    expect(invoke.mock.calls.map((c) => c[0])).toEqual(['take_restore_notice'])
    notice.dismiss('restored')
    expect(notice.notices.value).toEqual([])
  })

  it('lets a restore that did not happen be cancelled, and keeps the read-only notice', async () => {
    const { useRestoreNotice } = await import('../src/composables/useRestoreNotice')
    const told = [
      { kind: 'restore_not_applied', text: 'The restore you asked for did not happen. The disk is full.', can_cancel_restore: true },
      { kind: 'read_only', text: 'These books can be read but not changed.', can_cancel_restore: false },
    ]
    const invoke = stubBridge((name) => (name === 'take_restore_notice' ? told : null))
    const notice = useRestoreNotice()
    await notice.load()
    expect(notice.notices.value.map((n) => n.kind)).toEqual(['restore_not_applied', 'read_only'])
    await notice.cancelRestore()
    expect(invoke.mock.calls.map((c) => c[0])).toEqual(['take_restore_notice', 'cancel_staged_restore'])
    expect(notice.notices.value.map((n) => n.kind)).toEqual(['read_only', 'restore_cancelled'])
    expect(notice.cancelError.value).toBe('')
  })

  it('keeps the choice to cancel when removing the staged copy fails, with the reason', async () => {
    const { useRestoreNotice } = await import('../src/composables/useRestoreNotice')
    stubBridge((name) => {
      if (name === 'take_restore_notice') {
        return [{ kind: 'restore_not_applied', text: 'The restore you asked for did not happen.', can_cancel_restore: true }]
      }
      throw new Error('The staged backup could not be removed.')
    })
    const notice = useRestoreNotice()
    await notice.load()
    await notice.cancelRestore()
    expect(notice.notices.value.map((n) => n.kind)).toEqual(['restore_not_applied'])
    expect(notice.cancelError.value).toBe('The staged backup could not be removed.')
  })
})
