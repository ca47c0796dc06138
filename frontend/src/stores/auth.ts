import { defineStore } from 'pinia'
import { computed, ref } from 'vue'
import { shellInvoke } from '../bridge/shell'
import { errorText } from '../composables/errorText'

// The app-lock store: mirrors the program's lock state and runs the six
// app-password commands. They always run on this machine (client mode
// included), so they go to the window shell directly.

export interface AuthStatus {
  is_enabled: boolean
  is_authenticated: boolean
  hint: string | null
}

/** The status assumed when it cannot be read: locked, as the program itself then is. */
export const UNREADABLE_STATUS: Readonly<AuthStatus> = Object.freeze({
  is_enabled: true,
  is_authenticated: false,
  hint: null,
})

export const useAuthStore = defineStore('auth', () => {
  // Before the first answer nothing is shown as locked.
  const status = ref<AuthStatus>({ is_enabled: false, is_authenticated: true, hint: null })
  const loading = ref(false)
  const error = ref<string | null>(null)
  // The last read of the lock state failed: the program is locked, but
  // whether a password is set is not known (the lock screen then offers to
  // read it again instead of asking for one).
  const unreadable = ref(false)

  const isEnabled = computed(() => status.value.is_enabled)
  const isAuthenticated = computed(() => !status.value.is_enabled || status.value.is_authenticated)
  const isLocked = computed(() => status.value.is_enabled && !status.value.is_authenticated)
  const hint = computed(() => status.value.hint)

  /**
   * Reads the lock state. When it cannot be read the program refuses every
   * command but these, so the store shows the lock screen too, with the
   * failure in `error`.
   */
  async function fetchStatus(asked?: Promise<AuthStatus>): Promise<void> {
    loading.value = true
    try {
      const s = await (asked ?? shellInvoke<AuthStatus>('get_auth_status'))
      status.value = { is_enabled: !!s.is_enabled, is_authenticated: !!s.is_authenticated, hint: s.hint ?? null }
      if (unreadable.value) error.value = null
      unreadable.value = false
    } catch (e) {
      error.value = errorText(e)
      unreadable.value = true
      status.value = { ...UNREADABLE_STATUS }
    } finally {
      loading.value = false
    }
  }

  /** True when unlocked; false for a wrong password or a failure (the text is in `error`). */
  async function unlock(password: string): Promise<boolean> {
    loading.value = true
    try {
      const ok = await shellInvoke<boolean>('unlock_app', { password })
      if (ok === true) {
        error.value = null
        await fetchStatus()
        return true
      }
      error.value = 'Incorrect password'
      return false
    } catch (e) {
      error.value = errorText(e)
      return false
    } finally {
      loading.value = false
    }
  }

  async function change(name: string, args: Record<string, unknown>): Promise<void> {
    try {
      await shellInvoke(name, args)
      error.value = null
    } catch (e) {
      error.value = errorText(e)
      throw e
    } finally {
      await fetchStatus()
    }
  }

  const enable = (password: string, hint?: string | null) =>
    change('enable_app_password', { password, hint: hint ? hint : null })
  const disable = (password: string) => change('disable_app_password', { password })
  const changePassword = (oldPassword: string, newPassword: string, hint?: string | null) =>
    change('change_app_password', { oldPassword, newPassword, hint: hint ? hint : null })

  async function lock(): Promise<void> {
    try {
      await shellInvoke('lock_app')
    } catch (e) {
      error.value = errorText(e)
    }
    await fetchStatus()
  }

  return { status, loading, error, unreadable, isEnabled, isAuthenticated, isLocked, hint, fetchStatus, unlock, enable, disable, changePassword, lock }
})
