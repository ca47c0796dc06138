import { createApp } from 'vue'
import { createPinia } from 'pinia'
import App from './App.vue'
import { makeRouter } from './router'
import { ChangeAwareLink } from './navigation/changeLink'
import { installDialogs } from './composables/dialogs'
import { applyDisplaySize, storedDisplaySize } from './composables/useDisplaySize'
import { askStartAnswers } from './navigation/startAnswers'
import './styles/base.css'
import './styles/print.css'

// Entry of the front end, in this order: the answers the first frame waits
// for asked for (navigation/startAnswers), the display size before anything
// is drawn, the in-app dialogs in place of alert and confirm, then the
// application with its error reporting (developer console only), the shared
// store and the router.
askStartAnswers()
applyDisplaySize(storedDisplaySize())
installDialogs(window)

const app = createApp(App)

app.config.errorHandler = (err, instance, info) => {
  console.error(err, instance, info)
}

window.addEventListener('unhandledrejection', (event) => {
  console.error('Unhandled Promise Rejection:', event.reason)
  event.preventDefault()
})

app.use(createPinia())
app.use(makeRouter())
// In place of the router's own link: one a grant refuses is not shown (navigation/changeLink).
app.component('RouterLink', ChangeAwareLink)
app.mount('#app')
