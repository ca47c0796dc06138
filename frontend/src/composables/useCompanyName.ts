// The company's name for a report's header: read when the header appears and
// read again whenever the company settings are saved (the first-run set-up
// saves them while a report may already be open behind it).
import { getCurrentScope, onScopeDispose, ref, type Ref } from 'vue'
import { COMPANY_SETTINGS_SAVED, getCompanySettings } from './companySettings'

export function useCompanyName(): { name: Ref<string>; load: () => Promise<void> } {
  const name = ref('')
  async function load(): Promise<void> {
    try {
      name.value = (await getCompanySettings()).company_name ?? ''
    } catch {
      name.value = ''
    }
  }
  const reread = () => void load()
  if (typeof window !== 'undefined') {
    window.addEventListener(COMPANY_SETTINGS_SAVED, reread)
    if (getCurrentScope()) onScopeDispose(() => window.removeEventListener(COMPANY_SETTINGS_SAVED, reread))
  }
  return { name, load }
}
