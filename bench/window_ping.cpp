// The window as a window manager sees it: a ping (the _NET_WM_PING client message of the window manager
// protocol) every 20 ms to the top-level window of a process, and the time until the X server hands
// its answer on. A program answers a ping in its GUI thread's turn of the event loop, so a turn that
// holds the thread (reading, laying out, painting, flushing the picture to the X server) holds the answer
// as long; this is what a window manager takes to decide that a window does not respond, and it needs
// nothing of the program but its window.
//
// Usage: lorix_bench_window_ping PID LOG [READY]
//   PID   the process whose viewable top-level window (_NET_WM_PID, _NET_WM_PING in WM_PROTOCOLS) is
//         pinged, found as it appears;
//   LOG   written at the end: one line per ping, "SENT ANSWERED" in ns of CLOCK_MONOTONIC (ANSWERED -1
//         for one without an answer), and a last line "end NOW";
//   READY made (empty) once the first ping is answered, for a program that waits for the probe.
// Ends when the window goes, the process ends, or on SIGTERM. Runs on the DISPLAY of its environment.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr long long kPeriodNs = 20'000'000;
volatile std::sig_atomic_t g_stop = 0;

long long nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

// A process that has ended (or is only left to be reaped) has no window to answer.
bool processRuns(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

struct Atoms {
    Atom protocols, ping, pid;
};

bool hasCardinal(Display* display, Window window, Atom property, unsigned long wanted) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 1)
        found = *reinterpret_cast<unsigned long*>(data) == wanted;
    if (data)
        XFree(data);
    return found;
}

bool answersPing(Display* display, Window window, const Atoms& atoms) {
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count))
        return false;
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || protocols[i] == atoms.ping;
    XFree(protocols);
    return found;
}

// The process's viewable top-level window that answers pings; None while there is none. Without a
// window manager the top-level windows are the root's children.
Window findWindow(Display* display, pid_t pid, const Atoms& atoms) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return None;
    Window found = None;
    for (unsigned int i = count; i-- > 0 && found == None;) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            hasCardinal(display, children[i], atoms.pid, static_cast<unsigned long>(pid)) &&
            answersPing(display, children[i], atoms))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

void sendPing(Display* display, Window window, const Atoms& atoms, long sequence) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atoms.protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atoms.ping);
    event.xclient.data.l[1] = sequence; // the timestamp's place: echoed back unchanged
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s PID LOG [READY]\n", argv[0]);
        return 2;
    }
    const pid_t pid = static_cast<pid_t>(std::atol(argv[1]));
    const char* ready = argc == 4 ? argv[3] : nullptr;
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGINT, [](int) { g_stop = 1; });
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Atoms atoms{XInternAtom(display, "WM_PROTOCOLS", False),
                      XInternAtom(display, "_NET_WM_PING", False),
                      XInternAtom(display, "_NET_WM_PID", False)};
    const Window root = DefaultRootWindow(display);
    // The answer goes to the root window, for whoever redirects its children (the window manager) and,
    // as programs send it, for those who follow the root's own structure or its children's.
    XSelectInput(display, root, StructureNotifyMask | SubstructureNotifyMask);

    Window window = None;
    while (window == None && !g_stop && processRuns(pid)) {
        window = findWindow(display, pid, atoms);
        if (window == None)
            usleep(5000);
    }
    if (window == None)
        return 1;
    XSelectInput(display, window, StructureNotifyMask);

    std::vector<std::pair<long long, long long>> pings; // sent, answered
    long long next = nowNs();
    bool gone = false;
    while (!g_stop && !gone) {
        long long now = nowNs();
        if (now >= next) {
            pings.emplace_back(now, -1);
            sendPing(display, window, atoms, static_cast<long>(pings.size() - 1));
            next += kPeriodNs;
            if (next < now)
                next = now + kPeriodNs;
        }
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            now = nowNs();
            if (event.type == DestroyNotify && event.xdestroywindow.window == window) {
                gone = true;
            } else if (event.type == ClientMessage && event.xclient.window == root &&
                       event.xclient.message_type == atoms.protocols &&
                       static_cast<Atom>(event.xclient.data.l[0]) == atoms.ping) {
                const long sequence = event.xclient.data.l[1];
                if (sequence >= 0 && static_cast<std::size_t>(sequence) < pings.size() &&
                    pings[sequence].second < 0) {
                    pings[sequence].second = now;
                    if (ready) {
                        std::fclose(std::fopen(ready, "w"));
                        ready = nullptr;
                    }
                }
            }
        }
        if (!processRuns(pid))
            break;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        const long long wait = (next - nowNs()) / 1'000'000;
        poll(&connection, 1, static_cast<int>(wait < 0 ? 0 : wait + 1));
    }
    const long long end = nowNs();
    XCloseDisplay(display);

    std::FILE* log = std::fopen(argv[2], "w");
    if (!log)
        return 2;
    for (const auto& ping : pings)
        std::fprintf(log, "%lld %lld\n", ping.first, ping.second);
    std::fprintf(log, "end %lld\n", end);
    std::fclose(log);
    return 0;
}
