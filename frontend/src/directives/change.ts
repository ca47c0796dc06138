// `v-change` on a control that makes, changes or removes a record (Add, Edit,
// Save, Delete, Void, Pay …); each screen that uses it imports it. Where the
// user's grant does not cover changing the area (the one given,
// `v-change="'sales'"`, else the current screen's), a button is disabled with
// the refusal as its hint and a link is hidden. The rule itself is
// `changeGate`; this only applies it to the element.
import type { Directive, DirectiveBinding } from 'vue'
import type { Area } from '../stores/grants'
import { useGrantsStore } from '../stores/grants'
import { changeGate, type ChangeGate } from '../composables/useCanChange'

type ChangeBinding = DirectiveBinding<Area | undefined>

function gateOf(binding: ChangeBinding): ChangeGate {
  const instance = binding.instance as { $route?: { path?: string } } | null
  return changeGate(useGrantsStore(), binding.value, instance?.$route?.path)
}

/** Links are hidden (they lead to a form that would be refused); other controls are disabled. */
function hides(tag: string): boolean {
  return tag.toLowerCase() === 'a'
}

function apply(el: HTMLElement, binding: ChangeBinding): void {
  const gate = gateOf(binding)
  if (gate.allowed) return
  if (hides(el.tagName)) {
    el.style.display = 'none'
    return
  }
  el.setAttribute('disabled', '')
  el.setAttribute('aria-disabled', 'true')
  el.setAttribute('title', gate.reason)
  el.dataset.refused = 'change'
}

export const vChange: Directive<HTMLElement, Area | undefined> = {
  mounted: apply,
  // The element's own bindings (its `disabled`, its `title`) are patched first; the refusal is put back after.
  updated: apply,
  getSSRProps(binding, vnode) {
    const gate = gateOf(binding as ChangeBinding)
    if (gate.allowed) return {}
    // A component (a RouterLink) renders a link.
    if (typeof vnode.type !== 'string' || hides(vnode.type)) return { style: { display: 'none' } }
    return { disabled: true, 'aria-disabled': 'true', title: gate.reason, 'data-refused': 'change' }
  },
}
