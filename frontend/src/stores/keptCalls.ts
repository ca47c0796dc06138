import type { Ref } from 'vue'
import { errorText } from '../composables/errorText'

// The calls a list-and-form store makes past its five entity commands. Unlike
// `running`, they do not clear `error` first: a failure's text is put in
// `error` and the failure is passed on to the caller.
export function keptCalls(loading: Ref<boolean>, error: Ref<string | null>) {
  async function kept<R>(work: () => Promise<R>): Promise<R> {
    try {
      return await work()
    } catch (e) {
      error.value = errorText(e)
      throw e
    }
  }

  /** `kept` with `loading` set until the call ends (an entity read inside it clears `loading` when that read ends). */
  async function loadingWhile<R>(work: () => Promise<R>): Promise<R> {
    loading.value = true
    try {
      return await kept(work)
    } finally {
      loading.value = false
    }
  }

  return { kept, loadingWhile }
}
