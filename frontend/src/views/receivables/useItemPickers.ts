import { ref } from 'vue'
import { choicesFailureText } from '../../composables/useChoiceLoads'
import { loadItemPickers, type ProductRow, type ServiceRow, type TaxRateRow } from './itemLines'

// The pickers of an itemized form (products, services, tax rates), read the
// first time the form is itemized and kept for the rest of the page's life.
// A list that fails is read again the next time, and `pickersFailure` says
// which are missing and why until then.
export function useItemPickers() {
  const products = ref<ProductRow[]>([])
  const services = ref<ServiceRow[]>([])
  const rates = ref<TaxRateRow[]>([])
  const pickersFailure = ref('')
  let loaded = false

  async function loadOnce(): Promise<void> {
    if (loaded) return
    const pickers = await loadItemPickers()
    products.value = pickers.products
    services.value = pickers.services
    rates.value = pickers.rates
    pickersFailure.value = choicesFailureText(pickers.failed)
    loaded = pickers.failed.length === 0
  }

  return { products, services, rates, pickersFailure, loadOnce }
}
