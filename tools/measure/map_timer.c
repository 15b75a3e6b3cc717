/* Times a program's start on an X display: from just before exec to its
 * top-level window mapped, and to the first frame whose content shows a
 * given colour at one spot.
 *
 * Usage: zv-map-timer [--colour RRGGBB] [--spot X,Y] [--timeout SECONDS] PROGRAM [ARGS...]
 *
 * The spot is in the window's client area; a negative coordinate counts
 * from the right or bottom edge (the default, 2,-3, is near the bottom-left
 * corner, where the game's title screen and the bare reference window both
 * show their background). Prints one line,
 * "mapped MS drawn MS size WxH main-thread-cpu MS": the client area's size,
 * and the CPU time the program's main thread had used when the window was
 * mapped (which the load of other programs does not lengthen). Then ends
 * the program with SIGTERM and waits for it. Exit status 1 when the window
 * or the colour did not come in time, 2 for bad usage. Used by
 * scripts/startup-time.sh. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

/* A window of the display may vanish between two requests: ignore that. */
static int IgnoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static long WindowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = NULL;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != NULL) {
        if (type == XA_CARDINAL && format == 32 && count == 1) pid = (long)*(unsigned long*)data;
        XFree(data);
    }
    return pid;
}

/* The window under top (top itself included) that the process owns. */
static Window FindClient(Display* display, Window top, long pid, Atom pidAtom) {
    if (WindowPid(display, top, pidAtom) == pid) return top;
    Window root = 0, parent = 0, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, top, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) found = FindClient(display, children[i], pid, pidAtom);
    if (children) XFree(children);
    return found;
}

/* Waits for the X connection to become readable until the deadline. */
static int WaitReadable(Display* display, double deadline) {
    if (XPending(display) > 0) return 1;
    const double left = deadline - NowMs();
    if (left <= 0) return 0;
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    return poll(&fd, 1, (int)left + 1) > 0;
}

/* The client window of the program's first top-level window mapped, or 0. */
static Window WaitMapped(Display* display, long pid, double deadline) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    while (NowMs() < deadline) {
        if (!WaitReadable(display, deadline)) continue;
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != MapNotify || event.xmap.override_redirect) continue;
        const Window client = FindClient(display, event.xmap.window, pid, pidAtom);
        if (client != 0) return client;
    }
    return 0;
}

static unsigned long PixelAt(Display* display, Window window, int x, int y, int* ok) {
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    *ok = image != NULL;
    if (!image) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

/* Polls the spot (about every half millisecond) until it shows the colour. */
static int WaitColour(Display* display, Window client, const XWindowAttributes* attributes, int spotX,
                      int spotY, unsigned long colour, double deadline) {
    const int x = spotX >= 0 ? spotX : attributes->width + spotX;
    const int y = spotY >= 0 ? spotY : attributes->height + spotY;
    const struct timespec pause = {0, 500000};
    while (NowMs() < deadline) {
        int ok = 0;
        if (PixelAt(display, client, x, y, &ok) == colour && ok) return 1;
        nanosleep(&pause, NULL);
    }
    return 0;
}

/* Milliseconds the process's main thread has run so far (its own CPU
 * time, which waiting for other programs does not add to), or -1. */
static double MainThreadCpuMs(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task/%d/schedstat", (int)pid, (int)pid);
    FILE* file = fopen(path, "r");
    if (!file) return -1;
    unsigned long long ns = 0;
    const int read = fscanf(file, "%llu", &ns);
    fclose(file);
    return read == 1 ? (double)ns / 1e6 : -1;
}

static int Usage(const char* name) {
    fprintf(stderr, "usage: %s [--colour RRGGBB] [--spot X,Y] [--timeout SECONDS] PROGRAM [ARGS...]\n", name);
    return 2;
}

struct Options {
    unsigned long colour;
    int spotX, spotY;
    double timeoutMs;
    int program;  // the index of PROGRAM in argv
};

/* The options before PROGRAM; false on a bad one or none left. */
static int ReadOptions(int argc, char** argv, struct Options* o) {
    *o = (struct Options){0x000032, 2, -3, 30000, 1};
    int i = 1;
    for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (strcmp(argv[i], "--colour") == 0) {
            o->colour = strtoul(argv[i + 1], NULL, 16);
        } else if (strcmp(argv[i], "--spot") == 0) {
            if (sscanf(argv[i + 1], "%d,%d", &o->spotX, &o->spotY) != 2) return 0;
        } else if (strcmp(argv[i], "--timeout") == 0) {
            o->timeoutMs = atof(argv[i + 1]) * 1000;
        } else {
            return 0;
        }
    }
    o->program = i;
    return i < argc;
}

/* Watches the root window for new windows, its background a colour no
   program measured here paints: a window shows what lay under it until
   its program paints. */
static void WatchRoot(Display* display) {
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSetWindowBackground(display, root, 0xFF00FF);
    XClearWindow(display, root);
    XSync(display, False);
}

/* Starts the program; its pid, or -1. */
static pid_t Launch(Display* display, char** program) {
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(program[0], program);
        _exit(127);
    }
    if (pid < 0) perror("zv-map-timer: fork");
    return pid;
}

int main(int argc, char** argv) {
    struct Options o;
    if (!ReadOptions(argc, argv, &o)) return Usage(argv[0]);
    const char* name = argv[o.program];
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "zv-map-timer: cannot open the display\n");
        return 1;
    }
    WatchRoot(display);

    const double start = NowMs();
    const pid_t pid = Launch(display, argv + o.program);
    if (pid < 0) return 1;
    const double deadline = start + o.timeoutMs;
    const Window client = WaitMapped(display, pid, deadline);
    const double mapped = NowMs() - start;
    const double mappedCpu = MainThreadCpuMs(pid);
    XWindowAttributes attributes;
    const int drawn = client != 0 && XGetWindowAttributes(display, client, &attributes) &&
                      WaitColour(display, client, &attributes, o.spotX, o.spotY, o.colour, deadline);
    const double shown = NowMs() - start;

    kill(pid, SIGTERM);
    while (waitpid(pid, NULL, 0) < 0 && errno == EINTR) {
    }
    XCloseDisplay(display);
    if (client == 0) {
        fprintf(stderr, "zv-map-timer: no window of %s was mapped\n", name);
        return 1;
    }
    if (!drawn) {
        fprintf(stderr, "zv-map-timer: the window of %s never showed colour %06lx\n", name, o.colour);
        return 1;
    }
    printf("mapped %.2f drawn %.2f size %dx%d main-thread-cpu %.2f\n", mapped, shown, attributes.width,
           attributes.height, mappedCpu);
    return 0;
}
