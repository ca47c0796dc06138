import { defineStore } from 'pinia'
import { computed, ref, shallowReactive } from 'vue'

// What the signed-in user may read and change, by area of the books, as the
// host said at sign-in (`describe`). On this machine's own books nothing is
// withheld. Every screen asks here before it offers something, so a screen the
// user may not see says so where its content would be, and a change the user
// may not make is not offered.

export type Area = 'sales' | 'purchasing' | 'banking' | 'payroll' | 'books'
export const AREAS: ReadonlyArray<Area> = ['sales', 'purchasing', 'banking', 'payroll', 'books']

/** What a change control needs: the change grant of an area, or being an administrator of the host. */
export type ChangeNeed = Area | 'admin'

/** The host's refusal of what only an administrator may do (the company's settings, imports …). */
export const ADMIN_ONLY_TEXT = 'Only an administrator can do that.'

/** Who can give a grant that is missing: said with every refusal of one. */
export const WHO_GRANTS_TEXT = 'An administrator of the host can grant it under Hosting → Users on the host machine.'

export interface HostGrants {
  is_admin?: boolean
  read_areas?: ReadonlyArray<string>
  write_areas?: ReadonlyArray<string>
}

function areasOf(names: ReadonlyArray<string> | undefined): Set<Area> {
  return new Set((names ?? []).filter((n): n is Area => (AREAS as ReadonlyArray<string>).includes(n)))
}

export const useGrantsStore = defineStore('grants', () => {
  /** False on this machine's own books: every area readable and changeable. */
  const fromHost = ref(false)
  const admin = ref(true)
  const readable = ref<Set<Area>>(new Set(AREAS))
  const changeable = ref<Set<Area>>(new Set(AREAS))

  /** The grants the host gave this session. */
  function setFromHost(g: HostGrants): void {
    fromHost.value = true
    admin.value = g.is_admin === true
    changeable.value = areasOf(g.write_areas)
    readable.value = areasOf(g.read_areas)
  }

  /** Back to this machine's own books. */
  function clear(): void {
    fromHost.value = false
    admin.value = true
    readable.value = new Set(AREAS)
    changeable.value = new Set(AREAS)
  }

  const canRead = (area: Area): boolean => readable.value.has(area)
  const canChange = (area: Area): boolean => changeable.value.has(area)

  /** The refusal of reading `area` (as the host words it), or null when it may be read. */
  function readRefusal(area: Area): string | null {
    return canRead(area) ? null : `You don't have access to ${area}.`
  }

  /** The refusal of a change needing `need` (an area, or 'admin'), or null when it may be made. */
  function changeRefusal(need: ChangeNeed): string | null {
    if (need === 'admin') return admin.value ? null : ADMIN_ONLY_TEXT
    const area = need
    if (canChange(area)) return null
    return canRead(area) ? `You can look at ${area}, but not change it.` : `You don't have access to ${area}.`
  }

  // The refusals of the changes the current screen withholds (a greyed Edit, a hidden "New …"), by the control
  // or screen that withholds one: the frame says them once above the screen, so a reader sees what the grant
  // allows without hovering each control.
  const withheld = shallowReactive(new Map<object, string>())
  function noteWithheld(owner: object, reason: string): void {
    if (withheld.get(owner) !== reason) withheld.set(owner, reason)
  }
  function forgetWithheld(owner: object): void {
    withheld.delete(owner)
  }
  /** Each refusal the screen withholds a change for, once, in the order first met. */
  const withheldReasons = computed(() => [...new Set(withheld.values())])

  return {
    fromHost, admin, readable, changeable, setFromHost, clear, canRead, canChange, readRefusal, changeRefusal,
    noteWithheld, forgetWithheld, withheldReasons,
  }
})
