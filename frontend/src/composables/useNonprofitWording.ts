import { computed, ref } from 'vue'
import { cachedCompanySettings, forgetCachedCompanySettings } from './companySettings'

// Labels as a non-profit reads them. The entity type is loaded once per page
// and shared; concurrent first uses share one call.

export const NONPROFIT_WORDING: Readonly<Record<string, string>> = Object.freeze({
  'Balance Sheet': 'Statement of Financial Position',
  'Profit & Loss': 'Statement of Activities',
  'Profit and Loss': 'Statement of Activities',
  'Income Statement': 'Statement of Activities',
  'Net Income': 'Change in Net Assets',
  'Net Loss': 'Change in Net Assets',
  Equity: 'Net Assets',
  "Owner's Equity": 'Net Assets',
  Customer: 'Donor',
  Customers: 'Donors',
  'Customer Credits': 'Donor Credits',
  'Income by Customer': 'Income by Donor',
  'Sales Receipts': 'Donations',
  'Sales Receipt': 'Donation',
  'Record Sales Receipt': 'Record Donation',
})

/** The label as shown: translated for a non-profit when it is in the map (exact match). */
export function wordLabel(label: string, nonprofit: boolean): string {
  return nonprofit ? (NONPROFIT_WORDING[label] ?? label) : label
}

const DEFAULT_ENTITY = 'sole_proprietorship'
const entityType = ref<string>(DEFAULT_ENTITY)

function load(): Promise<void> {
  return cachedCompanySettings().then(
    (s) => {
      entityType.value = typeof s.entity_type === 'string' && s.entity_type ? s.entity_type : DEFAULT_ENTITY
    },
    () => {
      entityType.value = DEFAULT_ENTITY
    },
  )
}

const isNonprofit = computed(() => entityType.value === 'nonprofit')

export function useNonprofitWording() {
  void load()
  return {
    t: (label: string) => wordLabel(label, isNonprofit.value),
    isNonprofit,
    entityType,
    /** Forgets the loaded value and reads it again (after the settings are saved). */
    refresh: () => {
      forgetCachedCompanySettings()
      return load()
    },
  }
}
