import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { versionArgs } from './entityStore'
import { errorText } from '../composables/errorText'

// The recurring-invoice store: schedules that make a new invoice for one
// customer from a template kept as JSON text, the list of the due ones, and
// the commands that generate invoices from them.

export interface RecurringInvoice {
  id?: number
  customer_id: number
  customer_name?: string | null
  frequency: string
  interval_count: number
  start_date: string
  end_date?: string | null
  next_run_date: string
  last_run_date?: string | null
  template_data: string
  auto_send: boolean
  is_active: boolean
  /** The edit version, given by a single schedule read; sent back with its save. */
  row_version?: number
}

/** One row of the list (and of the due list). */
export interface RecurringInvoiceRow {
  id: number
  customer_id: number
  customer_name: string
  frequency: string
  interval_count: number
  next_run_date: string
  last_run_date?: string | null
  auto_send: boolean
  is_active: boolean
}

export interface RecurringFilter {
  is_active?: boolean
  customer_id?: number
}

/** One invoice made from a schedule. */
export interface GeneratedInvoice {
  recurring_invoice_id?: number
  invoice_id: number
  invoice_number: string
  customer_name: string
  /** Set when this schedule's run failed (no invoice was made). */
  error?: string | null
}

/** The run's invoices made, and the schedules whose run failed. */
export function splitRunResults(results: GeneratedInvoice[]): { made: GeneratedInvoice[]; failed: GeneratedInvoice[] } {
  const failed = results.filter((r) => typeof r.error === 'string' && r.error !== '')
  return { made: results.filter((r) => !failed.includes(r)), failed }
}

export interface RecurringPreviewLine {
  description: string
  quantity: number
  unit_price: number
  line_total: number
}

/** The invoice a schedule would make now, with its figures. */
export interface RecurringPreview {
  line_items: RecurringPreviewLine[]
  subtotal: number
  discount_amount: number
  tax_amount: number
  total: number
  notes?: string | null
  terms?: string | null
}

export const useRecurringInvoiceStore = defineStore('recurringInvoice', () => {
  const recurringInvoices = ref<RecurringInvoiceRow[]>([])
  const currentRecurring = ref<RecurringInvoice | null>(null)
  const dueInvoices = ref<RecurringInvoiceRow[]>([])
  const loading = ref(false)
  const error = ref<string | null>(null)

  /** Replaces the list; a failure is kept in `error` and passed on. */
  async function fetchRecurringInvoices(filter: RecurringFilter = {}): Promise<void> {
    loading.value = true
    error.value = null
    try {
      recurringInvoices.value = await invokeCommand<RecurringInvoiceRow[]>('get_recurring_invoices', { filter })
    } catch (e) {
      error.value = errorText(e)
      throw e
    } finally {
      loading.value = false
    }
  }

  async function fetchRecurringInvoice(id: number): Promise<RecurringInvoice> {
    loading.value = true
    error.value = null
    try {
      const record = await invokeCommand<RecurringInvoice>('get_recurring_invoice', { id })
      currentRecurring.value = record
      return record
    } catch (e) {
      error.value = errorText(e)
      throw e
    } finally {
      loading.value = false
    }
  }

  /** Replaces the due list; a failure is only kept in `error`. */
  async function fetchDueInvoices(): Promise<void> {
    try {
      dueInvoices.value = await invokeCommand<RecurringInvoiceRow[]>('get_due_recurring_invoices')
    } catch (e) {
      error.value = errorText(e)
    }
  }

  // After a change the whole list is read again, without a filter.
  async function changed<R>(work: () => Promise<R>, alsoDue = false): Promise<R> {
    let answer: R
    try {
      answer = await work()
    } catch (e) {
      error.value = errorText(e)
      throw e
    }
    await fetchRecurringInvoices({}).catch(() => undefined)
    if (alsoDue) await fetchDueInvoices()
    return answer
  }

  const createRecurringInvoice = (recurring: RecurringInvoice) =>
    changed(() => invokeCommand<RecurringInvoice>('create_recurring_invoice', { recurring }))
  const updateRecurringInvoice = (recurring: RecurringInvoice) =>
    changed(() => invokeCommand<RecurringInvoice>('update_recurring_invoice', { recurring, ...versionArgs(recurring) }))
  const deleteRecurringInvoice = (id: number) => changed(() => invokeCommand('delete_recurring_invoice', { id }))
  const processAllDue = () => changed(() => invokeCommand<GeneratedInvoice[]>('process_recurring_invoices'), true)
  const generateSingle = (id: number) =>
    changed(() => invokeCommand<GeneratedInvoice>('generate_single_recurring_invoice', { id }), true)
  const previewInvoice = (id: number) => invokeCommand<RecurringPreview>('preview_recurring_invoice', { id })

  return {
    recurringInvoices, currentRecurring, dueInvoices, loading, error,
    fetchRecurringInvoices, fetchRecurringInvoice, fetchDueInvoices, createRecurringInvoice, updateRecurringInvoice,
    deleteRecurringInvoice, processAllDue, generateSingle, previewInvoice,
  }
})
