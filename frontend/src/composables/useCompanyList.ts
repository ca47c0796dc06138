import { computed, ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'

// The registered companies, loaded once per page (a company switch restarts
// the program). A failed load leaves the list empty and is written to the console.

export interface CompanyEntry {
  id: string
  name: string
  created_at?: string
  is_active: boolean
  is_accountant_copy?: boolean
}

const companies = ref<CompanyEntry[]>([])
let loading: Promise<void> | null = null

function load(): Promise<void> {
  if (!loading) {
    loading = invokeCommand<CompanyEntry[]>('list_companies')
      .then((list) => {
        companies.value = Array.isArray(list) ? list : []
      })
      .catch((e) => console.error('Failed to load companies:', e))
  }
  return loading
}

const activeCompany = computed(() => companies.value.find((c) => c.is_active) ?? null)

export function useCompanyList() {
  void load()
  return { companies, activeCompany }
}
