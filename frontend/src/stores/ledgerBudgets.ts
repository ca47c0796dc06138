import { defineStore } from 'pinia'
import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'
import { createCallState } from './callState'
import { versionArgs } from './entityStore'
import { errorText } from '../composables/errorText'

// Budgets, their line items and alerts, the reached alerts and the
// budget-versus-actual report. Every change reads the list it touched again:
// a budget change the budget list (with an empty filter), an item change that
// budget's items, an alert change that budget's alerts.

export type BudgetType = 'annual' | 'quarterly' | 'monthly' | 'project'
export type BudgetStatus = 'draft' | 'active' | 'closed'

export interface Budget {
  id?: number | null
  name: string
  fiscal_year: number
  /** "YYYY-MM-DD" */
  start_date: string
  end_date: string
  budget_type: string
  status: string
  /** The spending lines' sums, or the income lines' when the budget has no spending line (as stored). */
  total_budgeted: number
  total_spent: number
  /** Written by the program on every read; never sent back (a save ignores them). */
  income_budgeted?: number
  income_earned?: number
  spending_budgeted?: number
  spending_spent?: number
  net_budgeted?: number
  net_actual?: number
  /** The version of the fields its form edits, as read; sent back with a save (its totals do not move it). */
  row_version?: number
  notes?: string | null
  created_at?: string | null
  updated_at?: string | null
}

export interface BudgetItem {
  id?: number | null
  budget_id: number
  account_id: number
  class_id?: number | null
  location_id?: number | null
  period_start: string
  period_end: string
  budgeted_amount: number
  actual_amount: number
  /** Recomputed by the program on every save: revenue actual - budgeted, else budgeted - actual. */
  variance: number
  notes?: string | null
  account_number?: string | null
  account_name?: string | null
  class_name?: string | null
  location_name?: string | null
  is_income?: boolean | null
  /** The line whose actual already counts this line's spending (this one's actual is then 0); read only. */
  shares_spending_of?: number | null
  /** The parts of this line's spending that earlier lines of the budget count (its actual leaves them out); read only. */
  counted_elsewhere?: BudgetLinePart[]
  /** As the budget's: the version of the line's edited fields, as read. */
  row_version?: number
}

/** A part of a line's spending that another line counts: the days (both included) and the class and location it is narrowed to. */
export interface BudgetLinePart {
  line_id: number
  period_start: string
  period_end: string
  class_id?: number | null
  location_id?: number | null
}

export interface BudgetAlert {
  id?: number | null
  budget_id: number
  /** Null: the alert watches the whole budget. */
  budget_item_id?: number | null
  alert_type: string
  /** Percent of the budgeted amount, 0 to 100. */
  threshold_percent: number
  is_enabled: boolean
  last_triggered_at?: string | null
  created_at?: string | null
  budget_name?: string | null
  account_name?: string | null
}

export interface BudgetListEntry {
  id: number
  name: string
  fiscal_year: number
  start_date: string
  end_date: string
  budget_type: string
  status: string
  /** As Budget's: the spending lines' sums, or the income lines' when there is no spending line. */
  total_budgeted: number
  total_spent: number
  /** The budget's figures by kind, from the books: income lines (revenue accounts) and spending lines apart. */
  income_budgeted: number
  income_earned: number
  spending_budgeted: number
  spending_spent: number
  /** income_budgeted - spending_budgeted */
  net_budgeted: number
  /** income_earned - spending_spent */
  net_actual: number
  /** The sum of the lines' variances, each positive when good for the business. */
  variance: number
  /** variance over the net budgeted (over the plain total when the budget has one kind), in percent. */
  variance_percent: number
  item_count: number
}

export interface BudgetWithItems {
  budget: Budget
  items: BudgetItem[]
  alerts: BudgetAlert[]
}

export interface BudgetFilter {
  fiscal_year?: number
  budget_type?: string
  status?: string
  search?: string
}

export interface TriggeredBudgetAlert {
  alert_id: number
  budget_id: number
  budget_name: string
  budget_item_id: number | null
  account_name: string | null
  alert_type: string
  threshold_percent: number
  budgeted_amount: number
  actual_amount: number
  current_percent: number
}

export interface BudgetVsActualLine {
  account_id: number
  account_number: string
  account_name: string
  account_category: string
  budgeted_amount: number
  actual_amount: number
  variance: number
  variance_percent: number
  is_over_budget: boolean
  is_income: boolean
}

export interface BudgetVsActualReport {
  budget_id: number
  budget_name: string
  fiscal_year: number
  start_date: string
  end_date: string
  items: BudgetVsActualLine[]
  total_budgeted: number
  total_actual: number
  total_variance: number
  total_variance_percent: number
  income_budgeted: number
  income_actual: number
  spending_budgeted: number
  spending_actual: number
}

export const useBudgetStore = defineStore('budget', () => {
  const budgets = ref<BudgetListEntry[]>([])
  const currentBudget = ref<Budget | null>(null)
  const currentBudgetWithItems = ref<BudgetWithItems | null>(null)
  const budgetItems = ref<BudgetItem[]>([])
  const budgetAlerts = ref<BudgetAlert[]>([])
  const triggeredAlerts = ref<TriggeredBudgetAlert[]>([])
  const budgetVsActualReport = ref<BudgetVsActualReport | null>(null)
  const fiscalYears = ref<number[]>([])
  const { loading, error, failure, running, listing } = createCallState()

  /** A failure stays in `error` and leaves the list as it was. */
  function fetchBudgets(filter: BudgetFilter = {}): Promise<void> {
    return listing(async () => {
      budgets.value = await invokeCommand<BudgetListEntry[]>('get_budgets', { filter })
    })
  }

  function fetchBudget(id: number): Promise<void> {
    return running(async () => {
      currentBudget.value = await invokeCommand<Budget>('get_budget', { id })
    })
  }

  function fetchBudgetWithItems(id: number): Promise<void> {
    return running(async () => {
      currentBudgetWithItems.value = await invokeCommand<BudgetWithItems>('get_budget_with_items', { id })
    })
  }

  async function createBudget(budget: Budget): Promise<number> {
    const id = await running(() => invokeCommand<number>('create_budget', { budget }))
    await fetchBudgets()
    return id
  }

  async function updateBudget(budget: Budget): Promise<void> {
    await running(() => invokeCommand('update_budget', { budget, ...versionArgs(budget) }))
    await fetchBudgets()
  }

  async function deleteBudget(id: number): Promise<void> {
    await running(() => invokeCommand('delete_budget', { id }))
    await fetchBudgets()
  }

  function fetchBudgetItems(budgetId: number): Promise<void> {
    return running(async () => {
      budgetItems.value = await invokeCommand<BudgetItem[]>('get_budget_items', { budgetId })
    })
  }

  async function createBudgetItem(item: BudgetItem): Promise<number> {
    const id = await running(() => invokeCommand<number>('create_budget_item', { item }))
    await fetchBudgetItems(item.budget_id)
    return id
  }

  async function updateBudgetItem(item: BudgetItem): Promise<void> {
    await running(() => invokeCommand('update_budget_item', { item, ...versionArgs(item) }))
    await fetchBudgetItems(item.budget_id)
  }

  async function deleteBudgetItem(id: number, budgetId: number): Promise<void> {
    await running(() => invokeCommand('delete_budget_item', { id }))
    await fetchBudgetItems(budgetId)
  }

  function fetchBudgetAlerts(budgetId: number): Promise<void> {
    return running(async () => {
      budgetAlerts.value = await invokeCommand<BudgetAlert[]>('get_budget_alerts', { budgetId })
    })
  }

  async function createBudgetAlert(alert: BudgetAlert): Promise<number> {
    const id = await running(() => invokeCommand<number>('create_budget_alert', { alert }))
    await fetchBudgetAlerts(alert.budget_id)
    return id
  }

  async function updateBudgetAlert(alert: BudgetAlert): Promise<void> {
    await running(() => invokeCommand('update_budget_alert', { alert }))
    await fetchBudgetAlerts(alert.budget_id)
  }

  async function deleteBudgetAlert(id: number, budgetId: number): Promise<void> {
    await running(() => invokeCommand('delete_budget_alert', { id }))
    await fetchBudgetAlerts(budgetId)
  }

  function fetchTriggeredAlerts(): Promise<void> {
    return running(async () => {
      triggeredAlerts.value = await invokeCommand<TriggeredBudgetAlert[]>('get_triggered_alerts')
    })
  }

  function fetchBudgetVsActual(budgetId: number): Promise<void> {
    return running(async () => {
      budgetVsActualReport.value = await invokeCommand<BudgetVsActualReport>('get_budget_vs_actual', { budgetId })
    })
  }

  async function refreshBudgetActuals(budgetId: number): Promise<void> {
    await running(() => invokeCommand('refresh_budget_actuals', { budgetId }))
    await fetchBudgetWithItems(budgetId)
  }

  /** Leaves `loading` alone; a failure is stored in `error` and passed on. */
  async function fetchFiscalYears(): Promise<void> {
    try {
      fiscalYears.value = await invokeCommand<number[]>('get_budget_fiscal_years')
    } catch (e) {
      error.value = errorText(e)
      throw e
    }
  }

  return {
    budgets, currentBudget, currentBudgetWithItems, budgetItems, budgetAlerts, triggeredAlerts, budgetVsActualReport,
    fiscalYears, loading, error, failure,
    fetchBudgets, fetchBudget, fetchBudgetWithItems, createBudget, updateBudget, deleteBudget, fetchBudgetItems,
    createBudgetItem, updateBudgetItem, deleteBudgetItem, fetchBudgetAlerts, createBudgetAlert, updateBudgetAlert,
    deleteBudgetAlert, fetchTriggeredAlerts, fetchBudgetVsActual, refreshBudgetActuals, fetchFiscalYears,
  }
})
