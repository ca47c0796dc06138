import { defineStore } from 'pinia'
import { invokeCommand } from '../bridge/invoke'
import { createEntityStore } from './entityStore'
import { errorText } from '../composables/errorText'

// The product store: goods sold and, when tracked, kept in stock.

export interface Product {
  id?: number
  sku?: string | null
  name: string
  description?: string | null
  unit_price: number
  cost_price?: number | null
  unit_of_measure?: string | null
  category_id?: number | null
  income_account_id?: number | null
  expense_account_id?: number | null
  asset_account_id?: number | null
  vendor_id?: number | null
  tax_rate_id?: number | null
  is_taxable?: boolean
  is_service?: boolean
  track_inventory: boolean
  quantity_on_hand: number
  reorder_point?: number | null
  reorder_quantity?: number | null
  notes?: string | null
  is_active: boolean
  created_at?: string
  updated_at?: string
}

export const useProductStore = defineStore('product', () => {
  const base = createEntityStore<Product>(
    { list: 'get_products', get: 'get_product', create: 'create_product', update: 'update_product', remove: 'delete_product' },
    'product',
  )

  /**
   * A hand adjustment of a product's stock by `quantityChange` (negative takes
   * stock off), then the list is loaded again. The command's answer (the
   * product as it now stands) is returned; a failure sets `error` and is passed on.
   */
  async function adjustStock(productId: number, quantityChange: number, adjustmentType: string, notes: string | null): Promise<Product> {
    let answer: Product
    try {
      answer = await invokeCommand<Product>('adjust_stock', { productId, quantityChange, adjustmentType, notes })
    } catch (e) {
      base.error.value = errorText(e)
      throw e
    }
    await base.fetchItems({})
    return answer
  }

  return {
    products: base.items,
    currentProduct: base.currentItem,
    loading: base.loading,
    error: base.error,
    failure: base.failure,
    fetchProducts: (filter: Record<string, unknown> = {}) => base.fetchItems(filter),
    fetchProduct: (id: number) => base.fetchItem(id),
    createProduct: (product: Partial<Product>) => base.create<number>(product),
    updateProduct: (product: Partial<Product>) => base.update(product),
    deleteProduct: (id: number) => base.remove(id),
    adjustStock,
  }
})
