// `v-change` on a control that makes, changes or removes a record (Add, Edit,
// Save, Delete, Void, Pay …); each screen that uses it imports it. Where the
// user's grant does not cover changing the area (the one given,
// `v-change="'sales'"`, or `v-change="'admin'"` for what only an administrator
// of the host may do, else the current screen's), a button is disabled with
// the refusal as its hint; a link, or a line inviting a change (an empty
// list's "Create your first …"), is hidden; a disabled control is drawn grey
// (base.css: `[data-refused=change]`), never in a live link's blue or red, and
// the refusal is said once above the screen (`GrantNote`). The rule itself is
// `changeGate`; this only applies it to the element, and lifts it again when
// the need it is given changes to one the grant covers.
import type { Directive, DirectiveBinding, VNode } from 'vue'
import type { ChangeNeed } from '../stores/grants'
import { useGrantsStore } from '../stores/grants'
import { changeGate, type ChangeGate } from '../composables/useCanChange'

type ChangeBinding = DirectiveBinding<ChangeNeed | undefined>

function gateOf(binding: ChangeBinding): ChangeGate {
  const instance = binding.instance as { $route?: { path?: string } } | null
  return changeGate(useGrantsStore(), binding.value, instance?.$route?.path)
}

/** The controls a refusal disables (with the refusal as their hint). */
const CONTROLS: ReadonlySet<string> = new Set(['button', 'input', 'select', 'textarea'])

/** Links (they lead to a form that would be refused) and words inviting a change ("Create your first
 * bill …") are hidden; controls are disabled. */
function hides(tag: string): boolean {
  return !CONTROLS.has(tag.toLowerCase())
}

/** The element's own bindings, to put back when a refusal no longer holds (the need changed). */
interface OwnProps {
  disabled?: unknown
  title?: unknown
}

function lift(el: HTMLElement, own: OwnProps | null | undefined): void {
  if (el.dataset.refused === 'change') {
    delete el.dataset.refused
    el.removeAttribute('aria-disabled')
    const disabled = own?.disabled
    if (disabled === true || disabled === '' || disabled === 'true') el.setAttribute('disabled', '')
    else el.removeAttribute('disabled')
    if (typeof own?.title === 'string') el.setAttribute('title', own.title)
    else el.removeAttribute('title')
  }
  if (el.dataset.hiddenBy === 'change') {
    delete el.dataset.hiddenBy
    el.style.display = ''
  }
}

function apply(el: HTMLElement, binding: ChangeBinding, vnode?: VNode): void {
  const gate = gateOf(binding)
  const grants = useGrantsStore()
  if (gate.allowed) {
    grants.forgetWithheld(el)
    lift(el, vnode?.props as OwnProps | null | undefined)
    return
  }
  // The frame says the refusal above the screen (the greyed control's hint says it again).
  grants.noteWithheld(el, gate.reason)
  if (hides(el.tagName)) {
    el.style.display = 'none'
    el.dataset.hiddenBy = 'change'
    return
  }
  el.setAttribute('disabled', '')
  el.setAttribute('aria-disabled', 'true')
  el.setAttribute('title', gate.reason)
  el.dataset.refused = 'change'
}

export const vChange: Directive<HTMLElement, ChangeNeed | undefined> = {
  mounted: apply,
  // The element's own bindings (its `disabled`, its `title`) are patched first; the refusal is put back after,
  // or, when the need changed and no longer refuses, the element's own bindings are.
  updated: apply,
  unmounted(el) {
    useGrantsStore().forgetWithheld(el)
  },
  getSSRProps(binding, vnode) {
    const gate = gateOf(binding as ChangeBinding)
    if (gate.allowed) return {}
    // A component (a RouterLink) renders a link.
    if (typeof vnode.type !== 'string' || hides(vnode.type)) return { style: { display: 'none' } }
    return { disabled: true, 'aria-disabled': 'true', title: gate.reason, 'data-refused': 'change' }
  },
}
