import { computed, ref } from 'vue'

// Form validation: errors stay hidden until the first submit, then follow the
// form live (an error leaves the list as soon as it is fixed).
export function useFormValidation(errors: () => string[]) {
  const attemptedSubmit = ref(false)
  const validationErrors = computed(() => (attemptedSubmit.value ? errors() : []))
  /** Marks the attempt; true when there are no errors. */
  function validateOnSubmit(): boolean {
    attemptedSubmit.value = true
    return errors().length === 0
  }
  function reset() {
    attemptedSubmit.value = false
  }
  return { attemptedSubmit, validationErrors, validateOnSubmit, reset }
}
