import { computed, ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { readStored, writeStored } from './storage'
import { errorText } from './errorText'

export interface UpdateInfo {
  current_version: string
  latest_version: string
  update_available: boolean
  download_url?: string | null
  notes?: string | null
  managed_externally?: boolean
  is_linux?: boolean
  via_repo?: boolean
}

const DISMISSED_KEY = 'update-dismissed-version'

const info = ref<UpdateInfo | null>(null)
const checking = ref(false)
const checkError = ref<string | null>(null)
const dismissedVersion = ref<string | null>(readStored(DISMISSED_KEY))

/** Asks for the latest version; the answer, or null when the check failed. */
async function check(): Promise<UpdateInfo | null> {
  checking.value = true
  try {
    const answer = await invokeCommand<UpdateInfo>('check_for_update')
    info.value = answer
    checkError.value = null
    return answer
  } catch (e) {
    checkError.value = errorText(e)
    return null
  } finally {
    checking.value = false
  }
}

/** Hides the banner until another version is reported. */
function dismiss() {
  const v = info.value?.latest_version
  if (!v) return
  writeStored(DISMISSED_KEY, v)
  dismissedVersion.value = v
}

const showBanner = computed(
  () => !!info.value && info.value.update_available === true && info.value.latest_version !== dismissedVersion.value,
)

export function useUpdateCheck() {
  return { info, checking, checkError, check, dismiss, showBanner }
}
