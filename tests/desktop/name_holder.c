/* Holds a name on the session bus and answers nothing of its own: something that is not the
 * program, holding the program's name. Prints "held" once the name is its own. */
#include <stdio.h>
#include <stdlib.h>

#include <gio/gio.h>

static void on_acquired(GDBusConnection *bus, const gchar *name, gpointer data) {
    (void)bus;
    (void)name;
    (void)data;
    puts("held");
    fflush(stdout);
}

static void on_lost(GDBusConnection *bus, const gchar *name, gpointer data) {
    (void)bus;
    (void)data;
    fprintf(stderr, "name-holder: could not hold %s\n", name);
    exit(1);
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fputs("usage: name-holder NAME\n", stderr);
        return 2;
    }
    g_bus_own_name(G_BUS_TYPE_SESSION, argv[1], G_BUS_NAME_OWNER_FLAGS_NONE, NULL, on_acquired,
                   on_lost, NULL, NULL);
    g_main_loop_run(g_main_loop_new(NULL, FALSE));
    return 0;
}
