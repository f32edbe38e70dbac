// The open-file dialog: GTK 3's file chooser, run modally and transient for
// the program's window. The frame loop stands still meanwhile, but the
// window still takes its events from the window system, delivering none of
// its input; afterwards the GL context is made current again and the window
// brought back to the front.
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

// While the dialog runs the program's window goes on taking its events from
// the window system, when they arrive on its connection: a window manager
// that pings the window (and offers to kill a program that does not answer)
// gets its answer, and a close request is seen. The window delivers none of
// its input meanwhile (ofAppGLFWWindow::beginModal). A close request ends
// the dialog as Cancel would; the frame loop then ends the program as after
// any close.
struct WindowEvents {
    GSource source;
    ofAppGLFWWindow* window;
    GtkDialog* dialog;
    gpointer fd;
    bool cancelled;
};

gboolean windowEventsPrepare(GSource* source, gint* timeout) {
    *timeout = -1;
    return reinterpret_cast<WindowEvents*>(source)->window->eventsQueued();
}

gboolean windowEventsCheck(GSource* source) {
    auto* events = reinterpret_cast<WindowEvents*>(source);
    return (g_source_query_unix_fd(source, events->fd) & G_IO_IN) || events->window->eventsQueued();
}

gboolean windowEventsDispatch(GSource* source, GSourceFunc, gpointer) {
    auto* events = reinterpret_cast<WindowEvents*>(source);
    events->window->pollEvents();
    if (!events->cancelled && events->window->closeRequested()) {
        events->cancelled = true;
        gtk_dialog_response(events->dialog, GTK_RESPONSE_CANCEL);
    }
    return G_SOURCE_CONTINUE;
}

GSourceFuncs windowEventsFuncs = {windowEventsPrepare, windowEventsCheck, windowEventsDispatch, nullptr, nullptr, nullptr};

// Starts taking the window's events inside the dialog's loop; nullptr without a window.
GSource* watchWindow(ofAppGLFWWindow* window, GtkWidget* dialog) {
    const int fd = window ? window->eventConnection() : -1;
    if (fd < 0) return nullptr;
    GSource* source = g_source_new(&windowEventsFuncs, sizeof(WindowEvents));
    auto* events = reinterpret_cast<WindowEvents*>(source);
    events->window = window;
    events->dialog = GTK_DIALOG(dialog);
    events->fd = g_source_add_unix_fd(source, fd, G_IO_IN);
    events->cancelled = false;
    g_source_attach(source, nullptr);
    window->beginModal();
    return source;
}

// Ends what watchWindow started, while the dialog is still on the screen: what
// reaches the window before the dialog goes is dropped, what comes after it is
// the program's.
void unwatchWindow(ofAppGLFWWindow* window, GSource* source) {
    if (!source) return;
    g_source_destroy(source);
    g_source_unref(source);
    window->endModal();
}

// The file chooser can leave the dialog's focus on its location entry after
// it has unrealized the entry (a path typed and Return), and GTK would hand
// the next key event, the release of that Return, to the entry and complain
// (Gtk-CRITICAL in gtk_widget_event). Such an event could do nothing: it is
// dropped here, before the dialog's own handling.
gboolean dropKeyForUnrealizedFocus(GtkWidget* dialog, GdkEvent*, gpointer) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog));
    return focus && !gtk_widget_get_realized(focus);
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
    g_signal_connect(dialog, "key-press-event", G_CALLBACK(dropKeyForUnrealizedFocus), nullptr);
    g_signal_connect(dialog, "key-release-event", G_CALLBACK(dropKeyForUnrealizedFocus), nullptr);
    GdkWindow* parent = keepAboveProgramWindow(dialog);
    auto* window = dynamic_cast<ofAppGLFWWindow*>(ofGetWindowPtr());
    std::string path;
    const guint signalWatch = g_timeout_add(50, cancelOnSignal, dialog);
    GSource* windowWatch = watchWindow(window, dialog);
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
            path = name;
            g_free(name);
        }
    }
    unwatchWindow(window, windowWatch);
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
