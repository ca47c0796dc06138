// The word, once, that the start applied a restore: the program keeps it until
// the window asks for it (`take_restore_notice`), then forgets it. Its day is
// written as every screen writes days.
import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { isClientMode } from '../bridge/clientMode'
import { datesInText } from './useDates'

export function useRestoreNotice() {
  const text = ref('')
  async function load(): Promise<void> {
    if (isClientMode()) return
    try {
      text.value = datesInText((await invokeCommand<string | null>('take_restore_notice')) ?? '')
    } catch (e) {
      console.error('Reading the restore notice failed:', e)
    }
  }
  const dismiss = () => { text.value = '' }
  return { text, load, dismiss }
}
