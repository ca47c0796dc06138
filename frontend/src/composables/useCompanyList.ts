import { computed, ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'

// The registered companies, loaded once per page (a company switch restarts
// the program) and again by `reload` after a create, rename or delete. A
// failed load leaves the list as it was and is kept as `failure` for the
// screens to say.

export interface CompanyEntry {
  id: string
  name: string
  created_at?: string
  is_active: boolean
  is_accountant_copy?: boolean
}

const companies = ref<CompanyEntry[]>([])
let loading: Promise<void> | null = null
const failure = ref<unknown>(null)

function load(): Promise<void> {
  if (!loading) {
    loading = invokeCommand<CompanyEntry[]>('list_companies')
      .then((list) => {
        companies.value = Array.isArray(list) ? list : []
        failure.value = null
      })
      .catch((e) => { failure.value = e })
  }
  return loading
}

/** Reads the list again; every user of the list follows. */
function reload(): Promise<void> {
  loading = null
  return load()
}

const activeCompany = computed(() => companies.value.find((c) => c.is_active) ?? null)

export function useCompanyList() {
  void load()
  return { companies, activeCompany, failure, reload }
}
