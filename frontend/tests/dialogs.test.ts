import { describe, expect, it } from 'vitest'
import { ask, dialogQueue, installDialogs, notify, prompt, settleHead } from '../src/composables/dialogs'

describe('queued dialogs', () => {
  it('shows entries one after another; the second confirmation waits for the first', async () => {
    const first = ask('Delete invoice 1?')
    const second = ask('Delete invoice 2?')
    const message = notify(undefined)
    expect(dialogQueue.map((e) => [e.kind, e.message])).toEqual([
      ['ask', 'Delete invoice 1?'],
      ['ask', 'Delete invoice 2?'],
      ['notify', ''],
    ])
    settleHead(false)
    await expect(first).resolves.toBe(false)
    expect(dialogQueue[0].message).toBe('Delete invoice 2?')
    settleHead(true)
    await expect(second).resolves.toBe(true)
    settleHead(false) // a message always answers true
    await expect(message).resolves.toBe(true)
    expect(dialogQueue).toHaveLength(0)
    settleHead(true) // nothing queued: nothing happens
  })

  it('replaces alert (returns at once) and confirm (a promise)', async () => {
    const target = {} as Window
    installDialogs(target)
    expect(target.alert('Saved.')).toBeUndefined()
    const answer = (target.confirm as unknown as (m: string) => Promise<boolean>)('Sure?')
    expect(dialogQueue.map((e) => e.message)).toEqual(['Saved.', 'Sure?'])
    settleHead(true)
    settleHead(true)
    await expect(answer).resolves.toBe(true)
  })

  it('prompts for text or a password: the typed text for OK, null for Cancel', async () => {
    const name = prompt({ message: 'Save this mapping as:', kind: 'text', value: 'orders' })
    const secret = prompt({ message: 'New password for Shop:', kind: 'password', value: 'never shown' })
    expect(dialogQueue.map((e) => [e.kind, e.input])).toEqual([
      ['prompt', { kind: 'text', value: 'orders' }],
      ['prompt', { kind: 'password', value: '' }],
    ])
    dialogQueue[0].input!.value = '  Shop export '
    settleHead(true)
    await expect(name).resolves.toBe('  Shop export ')
    dialogQueue[0].input!.value = 'typed'
    settleHead(false)
    await expect(secret).resolves.toBeNull()
    expect(dialogQueue).toHaveLength(0)
  })
})
