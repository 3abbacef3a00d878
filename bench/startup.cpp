// Start-up and idle of a program with one window, on the X display of DISPLAY (Xvfb, no window
// manager):
//
//   bench_startup <window title> <idle seconds> <program> [arguments...]
//
// Starts the program and waits for a top-level window of that title to be mapped. With idle
// seconds, then gives the window the input focus, as a window manager would, lets it settle for
// a second and takes the CPU time (user and system) that the program uses over those seconds.
// Ends the program and prints "<milliseconds from start to mapped> <idle CPU milliseconds>".
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

bool titled(Display* display, Window window, const char* title)
{
    char* name = nullptr;
    const bool same = XFetchName(display, window, &name) && std::strcmp(name, title) == 0;
    if (name)
        XFree(name);
    return same;
}

// User and system CPU time of the process so far, in clock ticks (fields 14 and 15 of its stat;
// the command name before them is in parentheses and may hold blanks).
long cpuTicks(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    const auto fields = stat.rfind(')');
    if (fields == std::string::npos)
        return -1;
    const char* p = stat.c_str() + fields + 2;
    for (int field = 3; field < 14; ++field)
        p = std::strchr(p, ' ') + 1;
    char* end = nullptr;
    const long user = std::strtol(p, &end, 10);
    return user + std::strtol(end, nullptr, 10);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <window title> <idle seconds> <program> [args...]\n",
                     argv[0]);
        return 2;
    }
    const char* title = argv[1];
    const int idleSeconds = std::atoi(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    // Every window mapped as a child of the root window is reported.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ConnectionNumber(display));
        execvp(argv[3], argv + 3);
        _exit(127);
    }

    Window window = 0;
    const auto deadline = start + std::chrono::seconds(30);
    while (!window) {
        if (waitpid(pid, nullptr, WNOHANG) == pid || Clock::now() > deadline) {
            std::fprintf(stderr, "%s ended or mapped no window \"%s\"\n", argv[3], title);
            kill(pid, SIGKILL);
            return 1;
        }
        if (!XPending(display)) {
            pollfd x{ConnectionNumber(display), POLLIN, 0};
            poll(&x, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && titled(display, event.xmap.window, title))
            window = event.xmap.window;
    }
    const std::chrono::duration<double, std::milli> mapped = Clock::now() - start;

    long idle = 0;
    if (idleSeconds > 0) {
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long before = cpuTicks(pid);
        std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
        idle = cpuTicks(pid) - before;
    }

    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);
    std::printf("%.1f %.0f\n", mapped.count(), idle * 1000.0 / sysconf(_SC_CLK_TCK));
    return 0;
}
