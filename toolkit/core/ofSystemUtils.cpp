// The open-file dialog: GTK 3's file chooser, run modally and transient for
// the program's window. The frame loop stands still meanwhile; afterwards the
// GL context is made current again and the window brought back to the front.
#include "ofSystemUtils.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "ofAppGLFWWindow.h"
#include "ofAppRunner.h"
#include "ofLog.h"
#include "ofMainLoop.h"

namespace {
ofLoadDialogHandler testHandler;

bool initGtk() {
    static int state = 0;  // 0 not tried, 1 ready, -1 unavailable
    if (state == 0) {
        // Keep the C locale: GTK would otherwise switch to the user's, and
        // numbers in the settings files would be written with its separators.
        gtk_disable_setlocale();
        state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
        if (state < 0) ofLogError("ofSystemUtils") << "ofSystemLoadDialog(): couldn't initialise GTK";
    }
    return state > 0;
}

// The frame loop, which ends the program on a termination signal, stands
// still while the dialog runs: the dialog checks for the signal itself and
// is cancelled, as Escape would cancel it.
gboolean cancelOnSignal(gpointer dialog) {
    if (ofPendingSignal()) gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return G_SOURCE_CONTINUE;
}

// Makes the dialog transient for the program's window, so that a window
// manager keeps it above that window (which stands still while the dialog
// runs) and never lets the window hide it. Returns the program's window as
// GTK knows it, to be released once the dialog is gone; nullptr when there is
// no such window (no X11 window, or GTK not on X11).
GdkWindow* keepAboveProgramWindow(GtkWidget* dialog) {
    auto* window = dynamic_cast<ofAppGLFWWindow*>(ofGetWindowPtr());
    const unsigned long id = window ? window->getX11Window() : 0;
    GdkDisplay* display = gdk_display_get_default();
    if (!id || !display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, id);
    if (!parent) return nullptr;
    gtk_widget_realize(dialog);  // the hint is set on the dialog's own window, before it is shown
    gdk_window_set_transient_for(gtk_widget_get_window(dialog), parent);
    return parent;
}

// Lets GTK finish unmapping and destroying what it just closed.
void drainGtk() {
    while (gtk_events_pending()) gtk_main_iteration();
}

// A symbolic link counts as its target.
std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string runChooser(const std::string& title, bool folderSelection, const std::string& defaultPath) {
    GtkFileChooserAction action = folderSelection ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    if (!defaultPath.empty()) {
        struct stat st;
        if (stat(defaultPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) gtk_file_chooser_set_current_folder(chooser, defaultPath.c_str());
        else gtk_file_chooser_set_filename(chooser, defaultPath.c_str());
    }
    GdkWindow* parent = keepAboveProgramWindow(dialog);
    std::string path;
    const guint signalWatch = g_timeout_add(50, cancelOnSignal, dialog);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
            path = name;
            g_free(name);
        }
    }
    g_source_remove(signalWatch);
    gtk_widget_destroy(dialog);
    drainGtk();
    if (parent) g_object_unref(parent);
    return path;
}
}  // namespace

void ofSetLoadDialogHandler(ofLoadDialogHandler handler) { testHandler = std::move(handler); }

ofFileDialogResult ofSystemLoadDialog(std::string windowTitle, bool folderSelection, std::string defaultPath) {
    if (testHandler) return testHandler(windowTitle, folderSelection, defaultPath);

    ofFileDialogResult result;
    if (!initGtk()) return result;
    std::string path = runChooser(windowTitle, folderSelection, defaultPath);
    if (auto* window = dynamic_cast<ofAppGLFWWindow*>(ofGetWindowPtr())) window->restoreAfterDialog();
    if (path.empty()) return result;
    result.filePath = resolved(path);
    result.fileName = baseName(result.filePath);
    result.bSuccess = !result.filePath.empty();
    return result;
}
