// The tax facts of the customer a sales document is for: its jurisdiction and
// whether it is tax exempt, loaded again whenever the chosen customer changes.
import { ref, watch, type Ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'

export interface CustomerTax {
  tax_rate_id?: number | null
  tax_exempt?: boolean
}

/** The chosen customer's tax facts; null while none is chosen, while loading, or when the lookup failed. */
export function useCustomerTax(customerId: () => number | null | undefined): Ref<CustomerTax | null> {
  const facts = ref<CustomerTax | null>(null)
  watch(customerId, async (id) => {
    facts.value = null
    if (!id) return
    try {
      const c = await invokeCommand<CustomerTax>('get_customer', { id })
      if (customerId() === id) facts.value = { tax_rate_id: c?.tax_rate_id ?? null, tax_exempt: c?.tax_exempt === true }
    } catch {
      // without the customer's facts a picked item keeps the line's rate
    }
  }, { immediate: true })
  return facts
}
