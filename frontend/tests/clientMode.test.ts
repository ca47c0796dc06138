import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { invokeCommand } from '../src/bridge/invoke'
import { setClientMode, takeRevokedMessage } from '../src/bridge/clientMode'
import { BridgeError, HOST_ONLY_TEXT } from '../src/bridge/bridgeError'
import { errorText } from '../src/composables/errorText'

// A fake window shell: records every call and answers remote_invoke with `host`.
type Call = { name: string; args: Record<string, unknown> }
let calls: Call[]
let host: (command: string, args: Record<string, unknown>) => unknown

beforeEach(() => {
  calls = []
  host = () => ({ ok: null })
  vi.stubGlobal('window', {
    __QUORVANE__: {
      invoke: async (name: string, args: Record<string, unknown>) => {
        calls.push({ name, args })
        if (name === 'remote_invoke') return host(args.command as string, args.args as Record<string, unknown>)
        if (name === 'read_file_base64') return 'QUJD'
        return null
      },
    },
  })
})
afterEach(() => {
  setClientMode(false)
  vi.unstubAllGlobals()
})

/** The rejection of `p` (a resolved promise fails the test). */
function failure(p: Promise<unknown>): Promise<BridgeError> {
  return p.then(
    () => {
      throw new Error('the call succeeded')
    },
    (x: BridgeError) => x,
  )
}

const sent = () => calls.filter((c) => c.name === 'remote_invoke').map((c) => c.args)

describe('invokeCommand with the client-mode flag off', () => {
  it('sends every name, known or not, locally with camelCase keys', async () => {
    await invokeCommand('get_invoices', { invoiceId: 7 })
    await invokeCommand('create_database_backup', { filePath: '/x' })
    await invokeCommand('no_such_command')
    expect(calls).toEqual([
      { name: 'get_invoices', args: { invoiceId: 7 } },
      { name: 'create_database_backup', args: { filePath: '/x' } },
      { name: 'no_such_command', args: {} },
    ])
  })
})

describe('invokeCommand in client mode', () => {
  beforeEach(() => setClientMode(true))

  it.each([
    ['get_invoices', { filter: { status: 'sent' } }, 'list_invoices', { filter: { status: 'sent' } }],
    ['get_invoice_payments', { invoiceId: 7 }, 'list_invoice_payments', { invoice_id: 7 }],
    ['get_due_recurring_invoices', { anything: 1 }, 'list_recurring_invoices', { filter: { due_only: true, is_active: true } }],
    ['create_account', { account: { account_type_id: 1 }, parentId: 2 }, 'create_account', { account: { account_type_id: 1 }, parent_id: 2 }],
  ])('routes %s to the host', async (name, args, wire, wireArgs) => {
    host = () => ({ ok: [1] })
    await expect(invokeCommand(name, args)).resolves.toEqual([1])
    expect(sent()).toEqual([{ command: wire, args: wireArgs }])
  })

  describe('the company settings, sent by the host without their contents version', () => {
    const SETTINGS = { company_name: 'Harbor Co', city: 'Dayton' }
    const OLDER_HOST = { err: { code: 'unknown_command', message: "'get_company_settings_version' is not a command this host understands." } }
    const answering = (lookup: unknown) => (c: string) =>
      c === 'get_company_settings_version' ? lookup : c === 'get_company_settings' ? { ok: SETTINGS } : { ok: { company_name: 'Saved' } }

    it.each([
      ['a host with the lookup', { ok: { row_version: 9007 } }, { ...SETTINGS, row_version: 9007 }],
      ['an older host, which saves unchecked', OLDER_HOST, SETTINGS],
    ])('are read with the version asked first, from %s', async (_host, lookup, read) => {
      host = answering(lookup)
      await expect(invokeCommand('get_company_settings')).resolves.toEqual(read)
      expect(sent()).toEqual([
        { command: 'get_company_settings_version', args: {} },
        { command: 'get_company_settings', args: {} },
      ])
    })

    it('are not read when the lookup fails otherwise', async () => {
      host = answering({ err: { code: 'transport', message: 'The host stopped answering.' } })
      await expect(failure(invokeCommand('get_company_settings'))).resolves.toMatchObject({ code: 'transport' })
      expect(sent()).toHaveLength(1)
    })

    it.each([
      ['read again with their new version', { ok: { row_version: 9008 } }, { ...SETTINGS, row_version: 9008 }],
      ['the save\'s own answer when the read again fails', { err: { code: 'transport', message: 'gone' } }, { company_name: 'Saved' }],
    ])('are saved with the version read, then %s', async (_then, lookup, answer) => {
      host = answering(lookup)
      const saved = invokeCommand('update_company_settings', { settings: { ...SETTINGS, row_version: 9007 }, expectedRowVersion: 9007 })
      await expect(saved).resolves.toEqual(answer)
      expect(sent()[0]).toEqual({
        command: 'update_company_settings',
        args: { settings: { ...SETTINGS, row_version: 9007 }, expected_row_version: 9007 },
      })
      expect(sent().slice(1).map((c) => c.command)).toEqual(
        'ok' in lookup ? ['get_company_settings_version', 'get_company_settings'] : ['get_company_settings_version'],
      )
    })

    it('pass a refused save on, asking nothing more', async () => {
      const stale = { err: { code: 'stale', message: 'This record changed while you were editing — someone else saved it first. Reload to see the latest before saving again.' } }
      host = (c) => (c === 'update_company_settings' ? stale : { ok: null })
      const e = await failure(invokeCommand('update_company_settings', { settings: SETTINGS, expectedRowVersion: 1 }))
      expect([e.code, e.message]).toEqual(['stale', stale.err.message])
      expect(sent()).toHaveLength(1)
    })
  })

  it('keeps this machine\'s commands local', async () => {
    await invokeCommand('list_access_log', { limit: 50 })
    expect(calls).toEqual([{ name: 'list_access_log', args: { limit: 50 } }])
  })

  it('refuses a name in no table without calling anything', async () => {
    const e = await failure(invokeCommand('create_database_backup', {}))
    expect(e).toBeInstanceOf(BridgeError)
    expect(e.code).toBe('local_only')
    expect(e.message).toBe(
      'Backups of the hosted books are made and restored on the host machine, where the company file is kept. Make or restore one there.',
    )
    expect(String(e)).toBe(`Error: ${e.message}`)
    expect(calls).toEqual([])
  })

  it('says in words what only the host does, never the command\'s name', async () => {
    const cases: Array<[string, string]> = [
      ['save_json_export', 'Exports of the hosted books are made on the host machine, where the company file is kept. Export them there.'],
      ['restore_database_backup', 'Backups of the hosted books are made and restored on the host machine, where the company file is kept. Make or restore one there.'],
      ['export_accountant_copy', "The accountant's copy of the hosted books is made and brought back on the host machine, where the company file is kept."],
      ['update_app_settings', HOST_ONLY_TEXT],
    ]
    for (const [name, words] of cases) {
      const e = await failure(invokeCommand(name, {}))
      expect([e.code, e.message]).toEqual(['local_only', words])
      expect(e.message).not.toContain(name.replaceAll('_', ' '))
    }
    expect(calls).toEqual([])
  })

  it('passes the host\'s code and message through and remembers a revocation', async () => {
    host = () => ({ err: { code: 'device_revoked', message: 'Revoked here.' } })
    const e = await failure(invokeCommand('get_accounts'))
    expect([e.code, errorText(e)]).toEqual(['device_revoked', 'Revoked here.'])
    expect(takeRevokedMessage()).toBe('Revoked here.')
    expect(takeRevokedMessage()).toBeNull()
  })

  it('passes exactly 7,000,000 base64 characters and refuses one more before sending', async () => {
    await invokeCommand('upload_attachment', { entityId: 1, fileData: 'A'.repeat(7_000_000) })
    expect(sent()[0].args).toEqual({ entity_id: 1, file_data_base64: 'A'.repeat(7_000_000) })
    calls = []
    const e = await failure(invokeCommand('upload_attachment', { fileData: 'A'.repeat(7_000_001) }))
    expect(e.code).toBe('too_large')
    expect(calls).toEqual([])
  })

  it('encodes uploaded bytes and reads a receipt from its path', async () => {
    await invokeCommand('upload_receipt', { fileData: [65, 66, 67] })
    await invokeCommand('upload_receipt_from_path', { filePath: 'C:\\scans\\Till.JPG' })
    expect(sent()).toEqual([
      { command: 'upload_receipt', args: { file_data_base64: 'QUJD' } },
      { command: 'upload_receipt', args: { original_name: 'Till.JPG', file_data_base64: 'QUJD', mime_type: 'image/jpeg' } },
    ])
  })

  it('decodes downloads into byte lists', async () => {
    host = (c) => (c === 'get_receipt_image' ? { ok: 'QUJD' } : { ok: { original_name: 'a.txt', mime_type: 'text/plain', data_base64: 'QUJD' } })
    await expect(invokeCommand('get_receipt_image', { receiptId: 3 })).resolves.toEqual([65, 66, 67])
    await expect(invokeCommand('download_attachment', { id: 4 })).resolves.toEqual({
      original_name: 'a.txt',
      mime_type: 'text/plain',
      data: [65, 66, 67],
    })
  })

  it('opens a previewed document under its short name and saves others to the chosen path', async () => {
    host = (c) =>
      c === 'render_paychecks_pdf'
        ? { ok: { pdf: [1, 2], checks: 3 } }
        : c === 'render_efw2_file'
          ? { ok: { file: 'RkE=', result: { records: 2 } } }
          : { ok: 'JVBE' }
    await expect(invokeCommand('preview_invoice_pdf', { invoiceId: 42 })).resolves.toBeNull()
    await expect(invokeCommand('print_paychecks', { payRunId: 9, filePath: '/tmp/c.pdf' })).resolves.toEqual({
      checks: 3,
      missing_letters: null,
    })
    await expect(invokeCommand('save_efw2_file', { taxYear: 2026, filePath: '/home/a/W2REPORT' })).resolves.toEqual({
      records: 2,
    })
    expect(sent()).toEqual([
      { command: 'render_invoice_pdf', args: { invoice_id: 42 } },
      { command: 'render_paychecks_pdf', args: { pay_run_id: 9 } },
      { command: 'render_efw2_file', args: { tax_year: 2026, file_name: 'W2REPORT' } },
    ])
    const local = calls.filter((c) => c.name !== 'remote_invoke')
    expect(local[0]).toEqual({ name: 'open_pdf_bytes', args: { name: 'invoice-42', dataBase64: 'JVBE' } })
    expect(local[1]).toEqual({ name: 'write_file_bytes', args: { path: '/tmp/c.pdf', dataBase64: 'AQI=' } })
  })

  it('refuses a document answer that is neither text nor bytes', async () => {
    host = () => ({ ok: { something: true } })
    const e = await failure(invokeCommand('preview_invoice_pdf', { invoiceId: 1 }))
    expect([e.code, e.message]).toEqual(['bad_answer', "The host didn't send the document back."])
    expect(calls.map((c) => c.name)).toEqual(['remote_invoke'])
  })
})
