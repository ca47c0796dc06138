import { describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { refusalText, withoutKind } from '../src/composables/errorText'
import { useShowWhenSet } from '../src/composables/useShowWhenSet'

// A form's refusal is read where the user is: the shared banner and refusal
// message drop the kind and are brought into view when they appear (the user
// pressed the button at the bottom of a long form).
describe('a refusal shown where the user is', () => {
  it('drops the kind of each listed error once', () => {
    expect(['Validation error: Line item 1 description cannot be empty', 'Name is required'].map(withoutKind))
      .toEqual(['Line item 1 description cannot be empty', 'Name is required'])
  })

  it('scrolls the box into view when a text appears or changes, not when it clears', async () => {
    const scrollIntoView = vi.fn()
    const box = ref({ scrollIntoView } as unknown as HTMLElement)
    const text = ref('')
    const scope = effectScope()
    scope.run(() => useShowWhenSet(() => text.value, box))
    text.value = 'Line item 1 description cannot be empty'
    await nextTick(); await nextTick()
    expect(scrollIntoView).toHaveBeenCalledTimes(1)
    text.value = ''
    await nextTick(); await nextTick()
    text.value = 'Customer is required'
    await nextTick(); await nextTick()
    expect(scrollIntoView).toHaveBeenCalledTimes(2)
    scope.stop()
  })

  it('says a refused date in the form the date fields ask for', () => {
    const cases: Array<[string, string]> = [
      ['Validation error: Bill date must be a valid date in YYYY-MM-DD format', 'Bill date must be a real date, entered as MM/DD/YYYY'],
      ['Validation error: Hire date must be a valid date in YYYY-MM-DD format; Pay date must be a valid date in YYYY-MM-DD format',
        'Hire date must be a real date, entered as MM/DD/YYYY; Pay date must be a real date, entered as MM/DD/YYYY'],
      ['Validation error: Start date must be in YYYY-MM-DD format', 'Start date must be a date entered as MM/DD/YYYY'],
      ['Not found: Vendor 3 not found', 'Vendor 3 not found'],
    ]
    for (const [given, said] of cases) expect(refusalText(given)).toBe(said)
  })
})
