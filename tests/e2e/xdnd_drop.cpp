// Drops data on the X window at a point of the screen through the XDND
// protocol, as a file manager or a browser does at the end of a drag:
//
//   xdnd-drop X Y TYPE DATA
//
// offers DATA as the MIME type TYPE ("text/uri-list", or "text/plain;charset=utf-8",
// which is also offered as UTF8_STRING) to the window under (X, Y) that takes
// drops, and drops it there. Prints what happened and exits 0 when the window
// took the drop and said it was done with it, 1 when it refused it, 2 on an
// error or after 10 s without an answer.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr long XdndVersion = 5;
constexpr auto Budget = std::chrono::seconds(10);

struct Atoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, actionCopy;
};

Atoms internAtoms(Display* display) {
    auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
    return {atom("XdndAware"), atom("XdndEnter"),    atom("XdndPosition"),  atom("XdndStatus"),    atom("XdndLeave"),
            atom("XdndDrop"),  atom("XdndFinished"), atom("XdndSelection"), atom("XdndActionCopy")};
}

bool takesDrops(Display* display, Window window, Atom aware) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) !=
        Success) {
        return false;
    }
    bool found = type == XA_ATOM && count == 1;
    if (data != nullptr) XFree(data);
    return found;
}

// The window under (x, y) that announces XdndAware: the topmost child of
// the root there, or one of its children.
std::optional<Window> targetAt(Display* display, const Atoms& atoms, int x, int y) {
    Window root = DefaultRootWindow(display);
    Window current = root;
    for (;;) {
        Window child = None;
        int childX = 0, childY = 0;
        if (!XTranslateCoordinates(display, root, current, x, y, &childX, &childY, &child)) return std::nullopt;
        if (child == None) return std::nullopt;
        if (takesDrops(display, child, atoms.aware)) return child;
        current = child;
    }
}

void sendClientMessage(Display* display, Window to, Atom type, std::vector<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

// Serves a request for the drop's data: any of the offered types gets the data.
void answerSelectionRequest(Display* display, const XSelectionRequestEvent& request, const std::vector<Atom>& offered,
                            const std::string& data) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    for (Atom type : offered) {
        if (type != request.target) continue;
        Atom property = request.property != None ? request.property : request.target;
        XChangeProperty(display, request.requestor, property, request.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
        reply.xselection.property = property;
    }
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

// The next event, or none once the budget is spent.
std::optional<XEvent> nextEvent(Display* display, std::chrono::steady_clock::time_point deadline) {
    while (XPending(display) == 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
    XEvent event;
    XNextEvent(display, &event);
    return event;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s X Y TYPE DATA\n", argv[0]);
        return 2;
    }
    const int x = std::atoi(argv[1]);
    const int y = std::atoi(argv[2]);
    const std::string mime = argv[3];
    const std::string data = argv[4];

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    Atoms atoms = internAtoms(display);
    std::vector<Atom> offered = {XInternAtom(display, mime.c_str(), False)};
    if (mime.starts_with("text/plain")) offered.push_back(XInternAtom(display, "UTF8_STRING", False));

    auto target = targetAt(display, atoms, x, y);
    if (!target) {
        std::printf("no window takes drops at %d,%d\n", x, y);
        return 2;
    }
    Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, atoms.selection, source, CurrentTime);

    std::vector<long> enter = {static_cast<long>(source), XdndVersion << 24};
    for (Atom type : offered) enter.push_back(static_cast<long>(type));
    sendClientMessage(display, *target, atoms.enter, enter);
    sendClientMessage(display, *target, atoms.position,
                      {static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y, CurrentTime,
                       static_cast<long>(atoms.actionCopy)});

    const auto deadline = std::chrono::steady_clock::now() + Budget;
    bool dropped = false;
    while (auto event = nextEvent(display, deadline)) {
        if (event->type == SelectionRequest) {
            answerSelectionRequest(display, event->xselectionrequest, offered, data);
            continue;
        }
        if (event->type != ClientMessage) continue;
        const XClientMessageEvent& message = event->xclient;
        if (message.message_type == atoms.status && !dropped) {
            if ((message.data.l[1] & 1) == 0) {
                sendClientMessage(display, *target, atoms.leave, {static_cast<long>(source)});
                std::printf("refused\n");
                return 1;
            }
            dropped = true;
            sendClientMessage(display, *target, atoms.drop, {static_cast<long>(source), 0, CurrentTime});
        } else if (message.message_type == atoms.finished) {
            bool taken = (message.data.l[1] & 1) != 0;
            std::printf(taken ? "taken\n" : "refused\n");
            return taken ? 0 : 1;
        }
    }
    std::printf(dropped ? "dropped, but never finished\n" : "no answer to the drag\n");
    return 2;
}
