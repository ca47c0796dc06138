import { computed, defineComponent, h, type Component } from 'vue'
import { RouterLink, useRouter, type RouteLocationRaw } from 'vue-router'
import { useGrantsStore } from '../stores/grants'
import { screenNeed } from './screenAreas'

// Every link of the program is this one: a link to a form that makes or
// changes a record (a path ending in "/new" or "/edit") is not shown where the
// signed-in user's grant refuses changing that form's area, as `v-change`
// hides a link it is put on. So no screen offers a form that can only answer
// with its refusal, whether or not the link was marked.

/** Whether a link to `path` leads to a form the grant refuses (`refusal` answers the refusal of an area's change). */
export function linkWithheld(path: string, refusal: (area: NonNullable<ReturnType<typeof screenNeed>>['area']) => string | null): boolean {
  const need = screenNeed(path)
  return !!need?.change && refusal(need.area) !== null
}

export const ChangeAwareLink = defineComponent({
  name: 'RouterLink',
  inheritAttrs: false,
  // The router link's own props, handed on to it unchanged.
  props: {
    to: { type: [String, Object] as unknown as () => RouteLocationRaw, required: true },
    replace: Boolean,
    custom: Boolean,
    activeClass: String,
    exactActiveClass: String,
    ariaCurrentValue: String,
  },
  setup(props, { attrs, slots }) {
    const router = useRouter()
    const grants = useGrantsStore()
    const withheld = computed(() => {
      let path: string
      try {
        path = router.resolve(props.to).path
      } catch {
        return false
      }
      return linkWithheld(path, (area) => grants.changeRefusal(area))
    })
    return () => (withheld.value ? null : h(RouterLink as unknown as Component, { ...attrs, ...props }, slots))
  },
})
