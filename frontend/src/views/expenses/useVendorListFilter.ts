import { ref, watch } from 'vue'
import { useRoute } from 'vue-router'
import { invokeCommand } from '../../bridge/invoke'
import type { Vendor } from '../../stores/vendor'
import { useChoiceLoads } from '../../composables/useChoiceLoads'

// The vendor, status and date filters of the bill and purchase order lists.
// The vendor starts from the page's `?vendor=` (all vendors when it is absent
// or empty); every change of a filter reloads the list through `fetchList`,
// which is sent only the filters that are set. Call it during setup.
export function useVendorListFilter(fetchList: (filter: Record<string, unknown>) => Promise<void>) {
  const route = useRoute()
  const vendors = ref<Vendor[]>([])
  const vendorId = ref<number | ''>(typeof route.query.vendor === 'string' && route.query.vendor !== '' ? Number(route.query.vendor) : '')
  const status = ref('')
  const dateFrom = ref('')
  const dateTo = ref('')

  function filter(): Record<string, unknown> {
    const f: Record<string, unknown> = {}
    if (vendorId.value !== '') f.vendor_id = vendorId.value
    if (status.value !== '') f.status = status.value
    if (dateFrom.value !== '') f.date_from = dateFrom.value
    if (dateTo.value !== '') f.date_to = dateTo.value
    return f
  }
  const reload = () => fetchList(filter())
  watch([vendorId, status, dateFrom, dateTo], () => void reload())

  const { choices, text: choicesText } = useChoiceLoads()
  /** The active vendors the Vendor filter offers; a failed read leaves the list as it was and is said in
   * `choicesText`. */
  async function loadVendors(): Promise<void> {
    vendors.value = await choices('the vendors', () => invokeCommand<Vendor[]>('get_vendors', { filter: { is_active: true } }), vendors.value)
  }

  return { vendors, vendorId, status, dateFrom, dateTo, reload, loadVendors, choicesText }
}
