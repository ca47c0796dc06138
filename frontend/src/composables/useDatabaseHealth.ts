import { ref } from 'vue'
import { invokeCommand } from '../bridge/invoke'

export interface HealthReport {
  ok: boolean
  messages?: string[]
  repairable_by_reindex?: boolean
  [key: string]: unknown
}

const report = ref<HealthReport | null>(null)
const checking = ref(false)
const dismissed = ref(false)
/** The failure of the start-up check itself (not a damaged file: the check could not run), or null. */
const checkFailure = ref<unknown>(null)

/** The quick check of start-up; a check that could not run is kept in `checkFailure` for the banner to say. */
async function checkQuietly(): Promise<void> {
  if (checking.value) return
  checking.value = true
  try {
    report.value = await invokeCommand<HealthReport>('quick_database_health')
    checkFailure.value = null
  } catch (e) {
    checkFailure.value = e
  } finally {
    checking.value = false
  }
}

async function checkThoroughly(): Promise<HealthReport> {
  checking.value = true
  try {
    report.value = await invokeCommand<HealthReport>('full_database_health')
    return report.value
  } finally {
    checking.value = false
  }
}

async function repairIndexes(): Promise<HealthReport> {
  const r = await invokeCommand<HealthReport>('repair_database_indexes')
  report.value = r
  if (r.ok) dismissed.value = false
  return r
}

function rebuild(outPath: string): Promise<unknown> {
  return invokeCommand('rebuild_database', { outPath })
}

function dismiss() {
  dismissed.value = true
}

export function useDatabaseHealth() {
  return { report, checking, dismissed, checkFailure, checkQuietly, checkThoroughly, repairIndexes, rebuild, dismiss }
}
