import { describe, expect, it } from 'vitest'
import { vChoiceTitle } from '../src/directives/choiceTitle'

// A list box as the directive reads it: its options' texts, the chosen one, its hint and its change listeners.
function listBox(texts: string[], chosen: number) {
  const listeners: ((e: Event) => void)[] = []
  const box = {
    options: texts.map((text) => ({ text })),
    selectedIndex: chosen,
    title: '',
    removeAttribute(name: string) { if (name === 'title') box.title = '' },
    addEventListener(_: string, f: (e: Event) => void) { listeners.push(f) },
    removeEventListener(_: string, f: (e: Event) => void) { listeners.splice(listeners.indexOf(f), 1) },
    choose(i: number) { box.selectedIndex = i; for (const f of [...listeners]) f({ target: box } as unknown as Event) },
    listeners,
  }
  return box
}

const hook = (name: 'mounted' | 'updated' | 'beforeUnmount', el: unknown, note?: string) =>
  (vChoiceTitle[name] as (el: HTMLSelectElement, binding: { value?: string }) => void)(el as HTMLSelectElement, { value: note })

describe('a line grid list box', () => {
  it('carries the whole text of its choice as its hint, by hand or by the screen, and none for a blank choice', () => {
    const box = listBox(['—', 'Management & General Administration of the Northern Region'], 1)
    hook('mounted', box)
    expect(box.title).toBe('Management & General Administration of the Northern Region')
    box.choose(0)
    expect(box.title).toBe('—')
    box.options[0].text = '  '
    box.selectedIndex = 0
    hook('updated', box)
    expect(box.title).toBe('')
    box.selectedIndex = -1
    hook('updated', box)
    expect(box.title).toBe('')
    hook('beforeUnmount', box)
    expect(box.listeners).toHaveLength(0)
  })

  it('names the chosen item first, its line\'s own note after it, and drops the note when it no longer holds', () => {
    const box = listBox(['—', 'RYE-1 - Rye loaf', 'BAG-2 - Paper bags'], 1)
    hook('mounted', box, 'received into stock when the bill is saved')
    expect(box.title).toBe('RYE-1 - Rye loaf — received into stock when the bill is saved')
    box.choose(2)
    expect(box.title).toBe('BAG-2 - Paper bags — received into stock when the bill is saved')
    hook('updated', box, undefined)
    expect(box.title).toBe('BAG-2 - Paper bags')
    box.choose(1)
    expect(box.title).toBe('RYE-1 - Rye loaf')
    hook('updated', box, '  ')
    expect(box.title).toBe('RYE-1 - Rye loaf')
  })
})
