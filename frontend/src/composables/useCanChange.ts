// Whether the signed-in user may change the records of a screen's area, and if
// not, why (the host's refusal in its words). The one rule every change button
// of an area's screen follows: a change the grant does not cover is not
// offered, and its hint says why, instead of ending in the host's refusal.
import { computed, type ComputedRef } from 'vue'
import { useRoute } from 'vue-router'
import type { ChangeNeed } from '../stores/grants'
import { useGrantsStore } from '../stores/grants'
import { screenNeed } from '../navigation/screenAreas'
import { hostOnlyWords } from '../bridge/bridgeError'

export interface ChangeGate {
  allowed: boolean
  /** The refusal said as the control's hint; '' when allowed. */
  reason: string
}

interface GrantQuestions {
  changeRefusal(need: ChangeNeed): string | null
}

/** What a change control needs: the area (or 'admin') named, else the area of the screen at `path`. */
export function changeArea(area: ChangeNeed | null | undefined, path: string | undefined): ChangeNeed | null {
  if (area) return area
  return path ? (screenNeed(path)?.area ?? null) : null
}

/** The gate of a change in `area` (or of the screen at `path`); outside every area nothing is withheld. */
export function changeGate(grants: GrantQuestions, area: ChangeNeed | null | undefined, path?: string): ChangeGate {
  const a = changeArea(area, path)
  const refusal = a ? grants.changeRefusal(a) : null
  return refusal ? { allowed: false, reason: refusal } : { allowed: true, reason: '' }
}

/** The gate of changes in `area` (or of what only an administrator may do: 'admin'), or in the area of
 * the current screen when none is named. */
export function useCanChange(area?: ChangeNeed): ComputedRef<ChangeGate> {
  const grants = useGrantsStore()
  const route = area ? null : useRoute()
  return computed(() => changeGate(grants, area, route?.path))
}

/** The gate of `command`, which only the machine keeping the company file runs (exports, backups, restores):
 * withheld in a window working in a host's books, with the words saying it is done on the host. */
export function hostOnlyGate(grants: { fromHost: boolean }, command: string): ChangeGate {
  return grants.fromHost ? { allowed: false, reason: hostOnlyWords(command) } : { allowed: true, reason: '' }
}
