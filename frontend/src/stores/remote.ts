import { defineStore } from 'pinia'
import { useGrantsStore, type HostGrants } from './grants'
import { ref } from 'vue'
import { shellInvoke } from '../bridge/shell'
import { rememberLost, rememberRevoked, setClientMode, takeLostMessage, takeRevokedMessage } from '../bridge/clientMode'
import { announceCompanySettingsSaved, COMPANY_SETTINGS_SAVED, forgetCachedCompanySettings } from '../composables/companySettings'
import { useClosedPeriodStore } from './closedPeriod'

// The client session: this machine's pairing with a host, the signed-in
// session, the host's change notices (polled every 5 s) and what they say —
// who is editing which record, whether the books are closed for maintenance —
// and why a session ended by itself. Its client commands always run on this
// machine (the window shell directly). The only writer of the client-mode flag.
//
// A session that ended by itself leaves this machine cut off, still in client
// mode: every screen's call keeps going to the host's side, where the program
// refuses it in words (the host stopped answering, how to reconnect, how to
// open this computer's own company instead), so this computer's own books are
// never shown or changed in the host's place. A sign-in or a disconnect (this
// computer's own company opened on purpose) ends it.

/** This machine's pairing with a host, as `client_profile` answers it. */
export interface HostProfile {
  address: string
  fingerprint: string
  last_login: string | null
}

export interface SignInAnswer {
  display_name: string
  address: string
  // What became of changes whose answers were lost with the last connection.
  lost_requests?: string[]
}

/** This machine's session as `client_status` answers it: signed in, cut off (with the words it ended with), or neither. */
export interface ClientStatus {
  connected: boolean
  display_name?: string | null
  address?: string | null
  cut_off?: boolean
  cut_off_words?: string | null
}

export interface ChangeNotice {
  seq: number
  kind: string
  table?: string | null
  id?: number | null
  holder?: string | null
  /** Who wrote the notice (a LAN user's display name, or the hosting computer's user); a host of an older build names none. */
  by?: string | null
  /** The tag of the session or window the notice came from; compared with the answer's own `origin`. */
  origin?: string | null
}

export interface CatchUpAnswer {
  seen: number
  start_over: boolean
  notices: ChangeNotice[]
  /** The asking session's (or window's) own tag, which its own notices carry. */
  origin?: string | null
}

/** Who made a row change: the writer's name (null when not named) and whether it was this session (null: not known). */
export interface ChangeFrom {
  by: string | null
  own: boolean | null
}

export const DISCONNECT_QUESTION = 'Disconnect from the host? Unsaved edits on this screen are dropped.'
export const LOST_CONNECTION_TEXT = 'The connection to the host was lost. Nothing typed but unsaved made it over.'
/** The cut-off banner's button that opens this computer's own company (a disconnect); the refusals name it. */
export const OPEN_OWN_COMPANY_TEXT = "Open this computer's company"

/** How often the change notices are asked for, in ms. */
export const POLL_INTERVAL_MS = 5_000
/**
 * How often this machine's own screens ask for the notices of its own books, in ms: what LAN users change and
 * which records they are editing while this machine hosts (none come while it does not).
 */
export const OWN_POLL_INTERVAL_MS = 3_000

export function busyKey(table: string, id: number): string {
  return `${table}:${id}`
}

export const useRemoteStore = defineStore('remote', () => {
  const profile = ref<HostProfile | null>(null)
  const connected = ref(false)
  const displayName = ref('')
  const maintenanceHolder = ref<string | null>(null)
  const busy = ref<Record<string, string>>({})
  const seen = ref(0)
  const lostConnection = ref(false)
  const lostReason = ref<string | null>(null)
  /** Why the host was lost, in the program's words (the host stopped answering, how to sign in again). */
  const lostWords = ref<string | null>(null)
  /** The session ended by itself and neither a sign-in nor a disconnect came since. */
  const cutOff = ref(false)
  // Said once after signing in again: which changes sent before the
  // connection was lost were saved on the host.
  const lostRequests = ref<string[]>([])

  let pollTimer: ReturnType<typeof setInterval> | null = null
  let ownTimer: ReturnType<typeof setInterval> | null = null
  // The last notice of this machine's own books seen; null until the first answer.
  let ownSeen: number | null = null
  // Who last held each record's edit lease (kept after it was freed): the likely author of its next change.
  const lastHolders = new Map<string, string>()
  const rowListeners = new Set<(table: string, id: number, from: ChangeFrom) => void>()
  // This session's (or, on this machine's own books, this window's) tag, as the last notice answer named it.
  let ownOrigin: string | null = null
  const reloadListeners = new Set<() => void>()

  async function loadProfile(): Promise<void> {
    profile.value = await shellInvoke<HostProfile | null>('client_profile')
  }

  async function pair(address: string, code: string, deviceName: string): Promise<HostProfile> {
    const p = await shellInvoke<HostProfile>('client_pair', { address, code, deviceName })
    profile.value = p
    return p
  }

  // The books the screens read changed (the host's, or this machine's own again): what was read once of the
  // other books (the company settings, with their state and return, and the closed-through date) is read again.
  function otherBooks() {
    forgetCachedCompanySettings()
    useClosedPeriodStore().forget()
    if (typeof window.dispatchEvent === 'function') window.dispatchEvent(new Event(COMPANY_SETTINGS_SAVED))
  }

  function stopPolling() {
    if (pollTimer !== null) clearInterval(pollTimer)
    pollTimer = null
  }

  function localDisconnect() {
    stopPolling()
    connected.value = false
    cutOff.value = false
    displayName.value = ''
    busy.value = {}
    lastHolders.clear()
    ownOrigin = null
    maintenanceHolder.value = null
    useGrantsStore().clear()
    setClientMode(false)
    otherBooks()
  }

  /** The session ended by itself: no more polls, client mode and the host's grants kept. */
  function cutOffFromHost() {
    stopPolling()
    connected.value = false
    cutOff.value = true
    busy.value = {}
    maintenanceHolder.value = null
  }

  async function forget(): Promise<void> {
    await shellInvoke('client_forget')
    profile.value = null
    localDisconnect()
  }

  async function disconnect(): Promise<void> {
    await shellInvoke('client_disconnect')
    localDisconnect()
  }

  /** `remote_invoke` without routing: the result, or a plain Error with the host's message. */
  async function call<T = unknown>(command: string, args: Record<string, unknown>): Promise<T> {
    const answer = await shellInvoke<{ ok?: T; err?: { code?: string; message?: string } }>('remote_invoke', {
      command,
      args,
    })
    if (answer && answer.err) {
      const message = answer.err.message ?? ''
      if (answer.err.code === 'device_revoked') rememberRevoked(message)
      if (answer.err.code === 'transport') rememberLost(message)
      throw new Error(message)
    }
    return (answer?.ok ?? null) as T
  }

  // Whether the notice came from this session: null when the host names no origins (an older build); a notice
  // of a host that does, naming none, was written by no session (a lapsed lease, the host's own work).
  function fromHere(n: ChangeNotice): boolean | null {
    return ownOrigin === null ? null : n.origin === ownOrigin
  }

  function handle(n: ChangeNotice) {
    const hasRecord = typeof n.table === 'string' && typeof n.id === 'number'
    switch (n.kind) {
      case 'row_changed':
        // The settings every screen reads (wording, fiscal year, the sidebar's name) are read again, and the
        // closed-through date they hold, so an open form learns of a close as it comes, not at its save.
        if (n.table === 'company_settings') {
          announceCompanySettingsSaved()
          const closed = useClosedPeriodStore()
          if (closed.loaded) void closed.refresh()
        }
        if (hasRecord) {
          const from: ChangeFrom = { by: n.by || null, own: fromHere(n) }
          rowListeners.forEach((l) => l(n.table as string, n.id as number, from))
        }
        break
      case 'record_busy':
        // This session's own hold is no one else editing; and while it holds the record, nobody else does
        // (an earlier holder's hold lapsed or was given back, even if no notice said so).
        if (hasRecord && n.holder && fromHere(n) !== true) {
          busy.value = { ...busy.value, [busyKey(n.table as string, n.id as number)]: n.holder }
          lastHolders.set(busyKey(n.table as string, n.id as number), n.holder)
        } else if (hasRecord && fromHere(n) === true) {
          const next = { ...busy.value }
          delete next[busyKey(n.table as string, n.id as number)]
          busy.value = next
        }
        break
      case 'record_freed':
        if (hasRecord) {
          const next = { ...busy.value }
          delete next[busyKey(n.table as string, n.id as number)]
          busy.value = next
        }
        break
      case 'maintenance_on':
        maintenanceHolder.value = n.holder || 'an administrator'
        break
      case 'maintenance_off':
        maintenanceHolder.value = null
        break
    }
  }

  /**
   * One poll: any failure ends the session here, with the host's revocation
   * text when there was one, else the words of the failure that ended the
   * session (this poll's, an earlier call's, or the program's refusal to send
   * after it), and leaves this machine cut off from the host.
   */
  async function poll(): Promise<void> {
    if (!connected.value) return
    let answer: CatchUpAnswer
    try {
      answer = await call<CatchUpAnswer>('catch_up', { seen: seen.value })
      if (!answer || typeof answer.seen !== 'number') throw new Error('unreadable change notices')
    } catch (e) {
      lostConnection.value = true
      lostReason.value = takeRevokedMessage()
      lostWords.value = takeLostMessage() ?? (typeof e === 'string' && e ? e : null)
      cutOffFromHost()
      return
    }
    seen.value = answer.seen
    if (typeof answer.origin === 'string') ownOrigin = answer.origin
    if (answer.start_over) {
      busy.value = {}
      reloadListeners.forEach((l) => l())
      return
    }
    for (const n of answer.notices ?? []) handle(n)
  }

  /**
   * One look at the notices of this machine's own books, while the window works in them: the same handling as a
   * client's poll. The first answer replays only who is editing what (the changes before it are no news to
   * screens opened since); a failure waits for the next look.
   */
  async function pollOwnBooks(): Promise<void> {
    if (connected.value || cutOff.value) return
    let answer: CatchUpAnswer
    try {
      answer = await shellInvoke<CatchUpAnswer>('hosted_catch_up', { seen: ownSeen ?? 0 })
    } catch {
      return
    }
    if (!answer || typeof answer.seen !== 'number' || connected.value || cutOff.value) return
    const first = ownSeen === null
    ownSeen = answer.seen
    if (typeof answer.origin === 'string') ownOrigin = answer.origin
    if (answer.start_over) {
      busy.value = {}
      if (!first) reloadListeners.forEach((l) => l())
      return
    }
    for (const n of answer.notices ?? []) if (!first || n.kind !== 'row_changed') handle(n)
  }

  /** Starts looking at this machine's own books' notices (once; the frame calls it when shown). */
  function followOwnBooks(): () => void {
    if (ownTimer === null) {
      void pollOwnBooks()
      ownTimer = setInterval(() => void pollOwnBooks(), OWN_POLL_INTERVAL_MS)
    }
    return () => {
      if (ownTimer !== null) clearInterval(ownTimer)
      ownTimer = null
    }
  }

  /** Who last held the edit lease of `table` record `id` this run, or null. */
  function lastHolder(table: string, id: number): string | null {
    return lastHolders.get(busyKey(table, id)) ?? null
  }

  async function signIn(login: string, password: string): Promise<SignInAnswer> {
    const answer = await shellInvoke<SignInAnswer>('client_sign_in', { login, password })
    // The host profile now remembers this sign-in name (the sign-back-in dialog offers it).
    if (profile.value) profile.value = { ...profile.value, last_login: login }
    lostRequests.value = answer.lost_requests ?? []
    await enterSession(answer.display_name)
    return answer
  }

  /** A live session taken up: client mode on, the host asked about maintenance and grants, the notices polled. */
  async function enterSession(name: string): Promise<void> {
    stopPolling()
    displayName.value = name
    connected.value = true
    cutOff.value = false
    lostConnection.value = false
    lostReason.value = null
    lostWords.value = null
    takeRevokedMessage()
    takeLostMessage()
    seen.value = 0
    busy.value = {}
    lastHolders.clear()
    ownOrigin = null
    maintenanceHolder.value = null
    setClientMode(true)
    otherBooks()
    try {
      const d = await call<{ maintenance_holder?: string | null } & HostGrants>('describe', {})
      maintenanceHolder.value = d?.maintenance_holder ?? null
      if (d) useGrantsStore().setFromHost(d)
    } catch {
      // Left unknown until the next maintenance notice.
    }
    pollTimer = setInterval(() => void poll(), POLL_INTERVAL_MS)
  }

  /**
   * What the program says of this machine's session when the window starts again (a page reload): a live
   * session is taken up again; one cut off from the host shows the same red banner, with the words it ended
   * with, and its screens the same refusals, until a sign-in or a disconnect. A status that can't be read is
   * said by the caller (the window can't tell which books it works in).
   */
  async function resume(): Promise<void> {
    const status = await shellInvoke<ClientStatus | null>('client_status')
    if (status?.connected) {
      await enterSession(status.display_name ?? '')
    } else if (status?.cut_off) {
      setClientMode(true)
      lostConnection.value = true
      lostWords.value = status.cut_off_words ?? null
      cutOffFromHost()
    }
  }

  function busyHolder(table: string, id: number): string | null {
    return busy.value[busyKey(table, id)] ?? null
  }

  function onRowChanged(listener: (table: string, id: number, from: ChangeFrom) => void): () => void {
    rowListeners.add(listener)
    return () => rowListeners.delete(listener)
  }

  function onReload(listener: () => void): () => void {
    reloadListeners.add(listener)
    return () => reloadListeners.delete(listener)
  }

  /** Clears the red banner (following its link). */
  function clearLost() {
    lostConnection.value = false
  }

  return {
    lostRequests,
    profile,
    connected,
    displayName,
    maintenanceHolder,
    busy,
    seen,
    lostConnection,
    lostReason,
    lostWords,
    cutOff,
    loadProfile,
    resume,
    pair,
    forget,
    signIn,
    disconnect,
    call,
    poll,
    busyHolder,
    lastHolder,
    followOwnBooks,
    pollOwnBooks,
    onRowChanged,
    onReload,
    clearLost,
  }
})
