/*
 * Builds the modal error windows of a start that failed and turns the pressed button into an
 * answer. Both public functions share one window builder, add their own buttons, run the dialog's
 * nested loop, then destroy it and work off the pending events, so it can leave the screen even if
 * no main loop runs afterwards.
 */
#include "shell/start_refusal_window.hpp"

#include <gtk/gtk.h>

namespace qv::shell {

namespace {

// Window titles begin with the program's name so a desktop's task list (and
// a test looking for the window) tells it apart.
std::string window_title(const std::string& title) { return "Quorvane: " + title; }

GtkWidget* message_window(const std::string& title, const std::string& text) {
    // Title and text go through "%s", so a percent sign in a path is shown as it is and not read
    // as a format.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s",
                                               title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), window_title(title).c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    // The paths in the text can be copied from the window.
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    GList* labels = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* l = labels; l != nullptr; l = l->next) {
        if (GTK_IS_LABEL(l->data)) gtk_label_set_selectable(GTK_LABEL(l->data), TRUE);
    }
    // Frees only the list; the labels still belong to the message area.
    g_list_free(labels);
    return dialog;
}

}  // namespace

std::optional<std::size_t> ask_about_refusal(const lib::StartRefusal& refusal) {
    GtkWidget* dialog = message_window(refusal.title, refusal.text);
    for (std::size_t i = 0; i < refusal.offers.size(); ++i) {
        // Response ids are the index plus one, which keeps them positive, while GTK's own
        // responses are negative. With two offers the buttons answer 1 and 2.
        gtk_dialog_add_button(GTK_DIALOG(dialog), refusal.offers[i].label.c_str(), static_cast<gint>(i + 1));
    }
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Quit", GTK_RESPONSE_CLOSE);
    // Enter quits unless the user moves to an offer first.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
    // An answer of 2 returns index 1. Quit and a closed window give negative ids, caught by the
    // first test before the cast to an unsigned type could make them huge.
    if (answer >= 1 && static_cast<std::size_t>(answer) <= refusal.offers.size()) {
        return static_cast<std::size_t>(answer - 1);
    }
    return std::nullopt;
}

void tell_start_failure(const std::string& title, const std::string& text) {
    GtkWidget* dialog = message_window(title, text);
    // There is nothing to choose, so the response is dropped.
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Close", GTK_RESPONSE_CLOSE);
    (void)gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace qv::shell
