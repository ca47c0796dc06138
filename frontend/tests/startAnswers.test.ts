import { describe, expect, it, vi } from 'vitest'
import { askStartAnswers, takeStartAnswers } from '../src/navigation/startAnswers'

describe('the answers the first frame waits for', () => {
  it('are asked for once, ahead, and taken once; later takes ask again', async () => {
    const invoke = vi.fn(async (name: string) => (name === 'get_auth_status' ? { is_enabled: false } : { company_name: 'Acme' }))
    askStartAnswers(invoke as never)
    askStartAnswers(invoke as never) // a second call keeps the first questions
    expect(invoke.mock.calls.map((c) => c[0])).toEqual(['get_auth_status', 'get_company_settings', 'client_status'])
    const first = takeStartAnswers(invoke as never)
    expect(invoke).toHaveBeenCalledTimes(3)
    await expect(first.auth).resolves.toEqual({ is_enabled: false })
    await expect(first.settings).resolves.toEqual({ company_name: 'Acme' })
    takeStartAnswers(invoke as never) // taken already: asked for now
    expect(invoke).toHaveBeenCalledTimes(6)
  })

  it('a refusal (a locked program refuses the settings) is left to the reader, not unhandled', async () => {
    const unhandled = vi.fn()
    process.on('unhandledRejection', unhandled)
    const invoke = vi.fn(async (name: string) => {
      if (name === 'get_company_settings') throw 'The program is locked'
      return { is_enabled: true, is_authenticated: false }
    })
    const answers = takeStartAnswers(invoke as never)
    await new Promise((r) => setTimeout(r, 10))
    expect(unhandled).not.toHaveBeenCalled()
    await expect(answers.settings).rejects.toBe('The program is locked')
    process.off('unhandledRejection', unhandled)
  })
})
