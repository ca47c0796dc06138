import { ref } from 'vue'
import { loadItemPickers, type ProductRow, type ServiceRow, type TaxRateRow } from './itemLines'

// The pickers of an itemized form (products, services, tax rates), read the
// first time the form is itemized and kept for the rest of the page's life.
export function useItemPickers() {
  const products = ref<ProductRow[]>([])
  const services = ref<ServiceRow[]>([])
  const rates = ref<TaxRateRow[]>([])
  let loaded = false

  async function loadOnce(): Promise<void> {
    if (loaded) return
    const pickers = await loadItemPickers()
    products.value = pickers.products
    services.value = pickers.services
    rates.value = pickers.rates
    loaded = true
  }

  return { products, services, rates, loadOnce }
}
