// Whether the signed-in user may change the records of a screen's area, and if
// not, why (the host's refusal in its words). The one rule every change button
// of an area's screen follows: a change the grant does not cover is not
// offered, and its hint says why, instead of ending in the host's refusal.
import { computed, type ComputedRef } from 'vue'
import { useRoute } from 'vue-router'
import type { Area } from '../stores/grants'
import { useGrantsStore } from '../stores/grants'
import { screenNeed } from '../navigation/screenAreas'

export interface ChangeGate {
  allowed: boolean
  /** The refusal said as the control's hint; '' when allowed. */
  reason: string
}

interface GrantQuestions {
  changeRefusal(area: Area): string | null
}

/** The area a change control belongs to: the one named, else the area of the screen at `path`. */
export function changeArea(area: Area | null | undefined, path: string | undefined): Area | null {
  if (area) return area
  return path ? (screenNeed(path)?.area ?? null) : null
}

/** The gate of a change in `area` (or of the screen at `path`); outside every area nothing is withheld. */
export function changeGate(grants: GrantQuestions, area: Area | null | undefined, path?: string): ChangeGate {
  const a = changeArea(area, path)
  const refusal = a ? grants.changeRefusal(a) : null
  return refusal ? { allowed: false, reason: refusal } : { allowed: true, reason: '' }
}

/** The gate of changes in `area`, or in the area of the current screen when none is named. */
export function useCanChange(area?: Area): ComputedRef<ChangeGate> {
  const grants = useGrantsStore()
  const route = area ? null : useRoute()
  return computed(() => changeGate(grants, area, route?.path))
}
