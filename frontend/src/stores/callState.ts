import { ref } from 'vue'
import { errorText } from '../composables/errorText'

// The loading flag and last error a store keeps for its command calls.
// `running` sets `loading` for the call, clears `error` first, keeps a failure
// in `error` and passes it on; `listing` is for list reads, whose failure stays
// in `error` only and leaves the list as it was (the call returns normally).
// The failure of the last list read is also kept whole in `failure` (null
// after one that answered): it tells a refusal of the user's grant from a
// failure waiting may cure, and a list screen shows it where its rows would be
// (LoadFailure), never its empty text.
export function createCallState() {
  const loading = ref(false)
  const error = ref<string | null>(null)
  const failure = ref<unknown>(null)

  async function running<R>(work: () => Promise<R>): Promise<R> {
    loading.value = true
    error.value = null
    try {
      return await work()
    } catch (e) {
      error.value = errorText(e)
      throw e
    } finally {
      loading.value = false
    }
  }

  async function listing(work: () => Promise<void>): Promise<void> {
    failure.value = null
    try {
      await running(work)
    } catch (e) {
      // kept in `error`
      failure.value = e
    }
  }

  return { loading, error, failure, running, listing }
}
