import { afterEach, describe, expect, it, vi } from 'vitest'
import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { runInNewContext } from 'node:vm'
import { invokeCommand } from '../src/bridge/invoke'
import { NO_SHELL_TEXT } from '../src/bridge/shell'

// The page script the window shell injects (src/shell/bridge.js).
const pageScript = readFileSync(fileURLToPath(new URL('../../src/shell/bridge.js', import.meta.url)), 'utf8')

type Posted = { name: string; args: string }

// Runs the page script in a fresh global with a fake message channel whose
// postMessage answers with `answer(message)`.
function loadPageScript(answer: (m: Posted) => Promise<unknown>) {
  const posted: Posted[] = []
  const window: Record<string, unknown> = {
    webkit: {
      messageHandlers: {
        quorvane: {
          postMessage(m: Posted) {
            posted.push(m)
            return answer(m)
          },
        },
      },
    },
  }
  runInNewContext(pageScript, { window, Promise, JSON, String, Object })
  const shell = window.__QUORVANE__ as QuorvaneShell
  return { shell, posted, window }
}

describe('page script window.__QUORVANE__.invoke', () => {
  it('sends the name and the arguments as JSON text, {} when none are given', async () => {
    const { shell, posted } = loadPageScript(async () => 'null')
    await shell.invoke('get_accounts')
    await shell.invoke('get_invoice', { invoiceId: 7, filter: { is_active: true } })
    await shell.invoke('plain', null)
    await shell.invoke('fn_args', () => 1)
    expect(posted).toEqual([
      { name: 'get_accounts', args: '{}' },
      { name: 'get_invoice', args: '{"invoiceId":7,"filter":{"is_active":true}}' },
      { name: 'plain', args: 'null' },
      { name: 'fn_args', args: '{}' },
    ])
  })

  it('resolves with the parsed JSON reply', async () => {
    const { shell } = loadPageScript(async (m) => (m.name === 'list' ? '[{"id":1,"name":"Ops"}]' : '"text"'))
    await expect(shell.invoke('list', {})).resolves.toEqual([{ id: 1, name: 'Ops' }])
    await expect(shell.invoke('other', {})).resolves.toBe('text')
  })

  it('rejects with the failure text unchanged', async () => {
    const { shell } = loadPageScript(async (m) => {
      if (m.name === 'as_error') throw new Error('Validation error: Name is required')
      throw 'Command nope not found'
    })
    await expect(shell.invoke('nope', {})).rejects.toBe('Command nope not found')
    await expect(shell.invoke('as_error', {})).rejects.toBe('Validation error: Name is required')
  })

  it('reads the shell marks on message texts: U+0001 a result, U+0002 a failure', async () => {
    const { shell } = loadPageScript(async (m) => {
      if (m.name === 'list') throw new Error('\u0001[{"id":1,"name":"Ops \\u0002"}]')
      if (m.name === 'none') throw new Error('\u0001null')
      throw new Error('\u0002Validation error: \u0001 Name is required')
    })
    await expect(shell.invoke('list', {})).resolves.toEqual([{ id: 1, name: 'Ops \u0002' }])
    await expect(shell.invoke('none', {})).resolves.toBeNull()
    await expect(shell.invoke('save', {})).rejects.toBe('Validation error: \u0001 Name is required')
  })

  it('refuses arguments without a JSON form before sending anything', async () => {
    const { shell, posted } = loadPageScript(async () => 'null')
    const cyclic: Record<string, unknown> = {}
    cyclic.self = cyclic
    await expect(shell.invoke('save', { record: cyclic })).rejects.toMatch(/^Command save: arguments cannot be sent as JSON/)
    await expect(shell.invoke('save', { big: 10n })).rejects.toMatch(/^Command save: /)
    expect(posted).toEqual([])
  })

  it('coerces the name to text and cannot be replaced by the page', async () => {
    const { shell, posted, window } = loadPageScript(async () => 'null')
    await shell.invoke(42 as unknown as string)
    expect(posted[0].name).toBe('42')
    expect(Reflect.set(window, '__QUORVANE__', { invoke: () => Promise.resolve('spoofed') })).toBe(false)
    expect(window.__QUORVANE__).toBe(shell)
    expect(Object.isFrozen(shell)).toBe(true)
  })

  it('defines nothing outside the program (no message channel)', () => {
    const window: Record<string, unknown> = {}
    runInNewContext(pageScript, { window })
    expect(window.__QUORVANE__).toBeUndefined()
  })
})

describe('invokeCommand (local)', () => {
  afterEach(() => {
    vi.unstubAllGlobals()
  })

  function stubShell(impl: (name: string, args?: unknown) => Promise<unknown>) {
    const invoke = vi.fn(impl)
    vi.stubGlobal('window', { __QUORVANE__: { invoke } })
    return invoke
  }

  it('passes the name and the arguments unchanged, {} when none are given', async () => {
    const invoke = stubShell(async () => null)
    const args = { invoiceId: 7, filePath: '/tmp/a.pdf', filter: { customer_id: 3 } }
    await invokeCommand('save_invoice_pdf', args)
    await invokeCommand('get_accounts')
    expect(invoke).toHaveBeenNthCalledWith(1, 'save_invoice_pdf', args)
    expect(invoke.mock.calls[0][1]).toBe(args)
    expect(invoke).toHaveBeenNthCalledWith(2, 'get_accounts', {})
  })

  it('returns the reply and the failure text as they come', async () => {
    stubShell(async (name) => {
      if (name === 'bad') throw 'Not found: Invoice 9 not found'
      return { id: 1 }
    })
    await expect(invokeCommand('get_invoice', { id: 1 })).resolves.toEqual({ id: 1 })
    await expect(invokeCommand('bad', { id: 9 })).rejects.toBe('Not found: Invoice 9 not found')
  })

  it('rejects with a clear text when the window shell is missing', async () => {
    vi.stubGlobal('window', {})
    await expect(invokeCommand('get_accounts')).rejects.toBe(NO_SHELL_TEXT)
  })
})
