import { describe, expect, it } from 'vitest'
import { ref } from 'vue'
import { useFormValidation } from '../src/composables/useFormValidation'

describe('useFormValidation', () => {
  it('hides errors until the first submit, then follows the form live', () => {
    const name = ref('')
    const amount = ref(-1)
    const errors = () => [
      ...(name.value.trim() ? [] : ['Name is required']),
      ...(amount.value > 0 ? [] : ['Amount must be above zero']),
    ]
    const v = useFormValidation(errors)
    expect(v.validationErrors.value).toEqual([])
    expect(v.validateOnSubmit()).toBe(false)
    expect(v.attemptedSubmit.value).toBe(true)
    expect(v.validationErrors.value).toEqual(['Name is required', 'Amount must be above zero'])
    name.value = 'Acme'
    expect(v.validationErrors.value).toEqual(['Amount must be above zero'])
    amount.value = 5
    expect(v.validationErrors.value).toEqual([])
    expect(v.validateOnSubmit()).toBe(true)
    v.reset()
    name.value = ''
    expect(v.validationErrors.value).toEqual([])
  })
})
