/* Messages a desktop sends a top-level window:
 *   close_request WINDOW-ID         asks it to close, as its title bar's close
 *                                   button does: a WM_PROTOCOLS client message
 *                                   carrying WM_DELETE_WINDOW.
 *   close_request --ping WINDOW-ID  pings it (_NET_WM_PING) and waits at most
 *                                   30 s for the answer, which its program
 *                                   sends once it has handled every X event
 *                                   that came before: status 0 when answered.
 * WINDOW-ID is decimal, or hex with 0x. */
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static const long PingTimestamp = 0x5a56; /* any value that is not CurrentTime */

static long MillisecondsNow(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

static int SendProtocol(Display* display, Window window, const char* protocol, long timestamp) {
    XEvent event = {0};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, protocol, False);
    event.xclient.data.l[1] = timestamp;
    event.xclient.data.l[2] = (long)window;
    Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    if (!sent) fprintf(stderr, "close_request: the event could not be sent\n");
    return sent ? 0 : 1;
}

/* The answer comes back to the root window, as a client message naming
 * the window and the ping's timestamp. */
static int AwaitPong(Display* display, Window window) {
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    const long deadline = MillisecondsNow() + 30000;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.format == 32 && (Atom)event.xclient.data.l[0] == ping &&
                event.xclient.data.l[1] == PingTimestamp && (Window)event.xclient.data.l[2] == window) {
                return 0;
            }
        }
        const long left = deadline - MillisecondsNow();
        if (left <= 0) break;
        struct pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, (int)left);
    }
    fprintf(stderr, "close_request: no answer to the ping within 30 s\n");
    return 1;
}

int main(int argc, char** argv) {
    const int ping = argc == 3 && strcmp(argv[1], "--ping") == 0;
    if (argc != 2 && !ping) {
        fprintf(stderr, "usage: %s [--ping] WINDOW-ID\n", argv[0]);
        return 2;
    }
    const char* text = argv[argc - 1];
    char* end = NULL;
    unsigned long id = strtoul(text, &end, 0);
    if (end == text || *end != '\0' || id == 0) {
        fprintf(stderr, "close_request: bad window id '%s'\n", text);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "close_request: cannot open the display\n");
        return 1;
    }
    int status;
    if (ping) {
        XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
        status = SendProtocol(display, (Window)id, "_NET_WM_PING", PingTimestamp);
        if (status == 0) status = AwaitPong(display, (Window)id);
    } else {
        status = SendProtocol(display, (Window)id, "WM_DELETE_WINDOW", CurrentTime);
    }
    XCloseDisplay(display);
    return status;
}
