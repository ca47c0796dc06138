// Opening addresses with the desktop's default programs.
#pragma once

typedef struct _GtkWindow GtkWindow;

namespace qv::shell {

// True for the addresses the desktop opens for the page: http, https, mailto, tel.
bool opens_outside(const char* uri);

// Hands `uri` to the desktop's default program; a failure is written to
// standard error and returned as false.
bool open_with_desktop(GtkWindow* parent, const char* uri);

}  // namespace qv::shell
