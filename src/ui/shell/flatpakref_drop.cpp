/*
 * Turns a value dropped on a widget into the source string of a flatpakref. The drop controller
 * hands its value to flatpakrefSourceOfDrop, which handles file lists and strings separately. An
 * empty string means "nothing found" at each step and ends as a refused drop, so the callback runs
 * only with a source.
 */
#include "ui/shell/flatpakref_drop.hpp"

#include "base/signal.hpp"
#include "ui/rules/flatpakref_source.hpp"

namespace store::ui {

namespace {

std::string sourceOfFile(GFile* file) {
    gchar* path = g_file_get_path(file);
    // Just one of the two strings is ever allocated, so the single g_free below covers both cases.
    gchar* name = path != nullptr ? path : g_file_get_uri(file);
    std::string found = flatpakrefSourceOf(name).value_or("");
    g_free(name);
    return found;
}

}  // namespace

std::string flatpakrefSourceOfDrop(const GValue* value) {
    if (G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
        auto* files = static_cast<GdkFileList*>(g_value_get_boxed(value));
        GSList* list = files != nullptr ? gdk_file_list_get_files(files) : nullptr;
        std::string found;
        // Stops at the first file that gives a source; later files in the same drop are ignored.
        for (GSList* each = list; each != nullptr && found.empty(); each = each->next) {
            found = sourceOfFile(G_FILE(each->data));
        }
        // Frees only the list cells; the files still belong to the dropped value.
        g_slist_free(list);
        return found;
    }
    if (G_VALUE_HOLDS_STRING(value)) {
        const char* text = g_value_get_string(value);
        return text != nullptr ? flatpakrefSourceOfText(text) : "";
    }
    return "";
}

void acceptFlatpakrefDrops(GtkWidget* widget, std::function<void(const std::string& source)> open) {
    GtkDropTarget* target = gtk_drop_target_new(G_TYPE_INVALID, GDK_ACTION_COPY);
    // A file manager offers files; a browser offers a link as text.
    GType types[] = {GDK_TYPE_FILE_LIST, G_TYPE_STRING};
    gtk_drop_target_set_gtypes(target, types, G_N_ELEMENTS(types));
    connectSignal(target, "drop",
                  [open = std::move(open)](GtkDropTarget*, const GValue* value, double, double) -> gboolean {
                      std::string source = flatpakrefSourceOfDrop(value);
                      if (source.empty()) return FALSE;
                      open(source);
                      return TRUE;
                  });
    // The widget takes over the reference to target, so it is not released here.
    gtk_widget_add_controller(widget, GTK_EVENT_CONTROLLER(target));
    // Marked while a drag it would take is over it (the style sheet draws that).
    gtk_widget_add_css_class(widget, "flatpakref-drop");
}

}  // namespace store::ui
