import { describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { withoutKind } from '../src/composables/errorText'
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
})
