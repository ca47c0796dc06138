import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { routeToHost } from '../src/bridge/clientRoute'
import { missingLettersNotice } from '../src/composables/missingLetters'

// A document the host renders for this machine answers as the desktop command does: the letters the host's reply
// names as missing from it ({missing_letters}, or null), beside a print's own result where the desktop has one.
type Call = { name: string; args: Record<string, unknown> }
let calls: Call[]
let reply: Record<string, unknown>

beforeEach(() => {
  calls = []
  vi.stubGlobal('window', {
    __QUORVANE__: {
      invoke: async (name: string, args: Record<string, unknown>) => {
        calls.push({ name, args })
        return name === 'remote_invoke' ? reply : null
      },
    },
  })
})
afterEach(() => vi.unstubAllGlobals())

describe('documents rendered by the host', () => {
  const cases: Array<{ command: string; args: Record<string, unknown>; ok: unknown; answer: (letters: string | null) => unknown }> = [
    { command: 'save_check_pdf', args: { payee: 'Dana', filePath: '/tmp/c.pdf' }, ok: 'JVBE', answer: (l) => (l ? { missing_letters: l } : null) },
    { command: 'preview_invoice_pdf', args: { invoiceId: 4 }, ok: 'JVBE', answer: (l) => (l ? { missing_letters: l } : null) },
    { command: 'save_paycheck_pdf', args: { payRunId: 1, employeeId: 2, filePath: '/tmp/p.pdf' }, ok: 'JVBE', answer: (l) => (l ? { missing_letters: l } : null) },
    {
      command: 'print_register_checks', args: { request: {}, filePath: '/tmp/r.pdf' },
      ok: { pdf: 'JVBE', printed: [{ journal_entry_id: 3, check_number: '1001' }] },
      answer: (l) => ({ printed: [{ journal_entry_id: 3, check_number: '1001' }], missing_letters: l }),
    },
    {
      command: 'print_paychecks', args: { request: {}, filePath: '/tmp/k.pdf' },
      ok: { pdf: 'JVBE', checks: [{ check_number: '0098' }] },
      answer: (l) => ({ checks: [{ check_number: '0098' }], missing_letters: l }),
    },
    {
      command: 'save_giving_batch_pdf', args: { startDate: '2026-01-01', endDate: '2026-12-31', filePath: '/tmp/g.pdf' },
      ok: { pdf: 'JVBE', count: 2 }, answer: (l) => ({ count: 2, missing_letters: l }),
    },
  ]
  for (const c of cases) {
    for (const letters of ['\uE000', null]) {
      it(`${c.command} ${letters ? 'names the letters the host could not draw' : 'names none when all were drawn'}`, async () => {
        reply = letters ? { ok: c.ok, missing_letters: letters } : { ok: c.ok }
        const answer = await routeToHost(c.command, c.args)
        expect(answer).toEqual(c.answer(letters))
        const notice = missingLettersNotice(answer)
        if (letters) expect(notice).toContain('\uE000 (U+E000)')
        else expect(notice).toBeNull()
        expect(calls.some((k) => k.name === 'write_file_bytes' || k.name === 'open_pdf_bytes')).toBe(true)
      })
    }
  }
})
