// What the start has to say, once the window asks (`take_restore_notice`): a
// restore that was applied (said once) or could not be (with the choice to
// cancel the staged copy), and books that can be read but not changed. Days
// are written as every screen writes days.
import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { isClientMode } from '../bridge/clientMode'
import { datesInText } from './useDates'
import { loadFailureText } from './errorText'

export interface StartNotice {
  kind: 'restored' | 'restore_not_applied' | 'read_only' | string
  text: string
  can_cancel_restore: boolean
}

export function useRestoreNotice() {
  const notices = ref<StartNotice[]>([])
  const cancelError = ref('')
  async function load(): Promise<void> {
    if (isClientMode()) return
    try {
      const told = (await invokeCommand<StartNotice[] | null>('take_restore_notice')) ?? []
      notices.value = told.map((n) => ({ ...n, text: datesInText(n.text) }))
    } catch (e) {
      // A restore applied or not applied may be among them: the failure is said in their place.
      notices.value = [{ kind: 'notices_unread', text: loadFailureText("this start's notices (of a restore, or of books that can't be changed)", e), can_cancel_restore: false }]
    }
  }
  const dismiss = (kind: string) => {
    notices.value = notices.value.filter((n) => n.kind !== kind)
  }
  async function cancelRestore(): Promise<void> {
    cancelError.value = ''
    try {
      await invokeCommand('cancel_staged_restore')
      notices.value = notices.value
        .filter((n) => n.kind !== 'restore_not_applied')
      notices.value.push({
        kind: 'restore_cancelled',
        text: 'The restore was cancelled: the staged backup was removed, and these books stay as they are at the next start.',
        can_cancel_restore: false,
      })
    } catch (e) {
      cancelError.value = e instanceof Error ? e.message : String(e)
    }
  }
  return { notices, cancelError, load, dismiss, cancelRestore }
}
