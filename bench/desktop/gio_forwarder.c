/* The floor of a hand-over on this machine: a program linked against GIO alone that registers
 * as the application "app.veltrane.desktop", finds the running copy and forwards its command
 * line to it, as GApplication does for any program that handles its own command line. Run it
 * only while a copy is running; it measures, it does nothing of its own. */
#include <gio/gio.h>

static int on_command_line(GApplication *application, GApplicationCommandLine *command_line,
                           gpointer data) {
    (void)application;
    (void)command_line;
    (void)data;
    return 0;
}

int main(int argc, char **argv) {
    GApplication *application =
        g_application_new("app.veltrane.desktop", G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(application, "command-line", G_CALLBACK(on_command_line), NULL);
    GError *error = NULL;
    if (!g_application_register(application, NULL, &error)) {
        g_printerr("gio-forwarder: %s\n", error->message);
        return 1;
    }
    if (!g_application_get_is_remote(application)) {
        g_printerr("gio-forwarder: no running copy to forward to\n");
        return 1;
    }
    const int status = g_application_run(application, argc, argv);
    g_object_unref(application);
    return status;
}
