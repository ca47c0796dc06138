import { defineStore } from 'pinia'
import { invokeCommand } from '../bridge/invoke'
import { createEntityStore } from './entityStore'

// The service store: the priced services of the sales screens.

export interface Service {
  id?: number
  code?: string | null
  name: string
  description?: string | null
  default_price: number
  income_account_id?: number | null
  tax_rate_id?: number | null
  is_taxable?: boolean
  is_active: boolean
  created_at?: string
  updated_at?: string
}

export const useServiceStore = defineStore('service', () => {
  const base = createEntityStore<Service>(
    { list: 'get_services', get: 'get_service', create: 'create_service', update: 'update_service', remove: 'delete_service' },
    'service',
  )

  /** The service with `code`; the command's answer as it came (a failure is passed on). */
  function fetchServiceByCode(code: string): Promise<Service | null> {
    return invokeCommand<Service | null>('get_service_by_code', { code })
  }

  return {
    services: base.items,
    currentService: base.currentItem,
    loading: base.loading,
    error: base.error,
    failure: base.failure,
    fetchServices: (filter: Record<string, unknown> = {}) => base.fetchItems(filter),
    fetchService: (id: number) => base.fetchItem(id),
    createService: (service: Partial<Service>) => base.create<number>(service),
    updateService: (service: Partial<Service>) => base.update(service),
    deleteService: (id: number) => base.remove(id),
    fetchServiceByCode,
  }
})
