/*
 * Opens an X connection of its own and answers, on one background thread, the client messages that
 * ask for a change of window state. start() does the setup on the caller's thread and then leaves
 * the connection to the watcher thread until the destructor has joined it. Each request handled
 * there becomes a read, an edit and a rewrite of the window's state property.
 */
#include "support/window_states.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace store::testing {

namespace {

// _NET_WM_STATE client message actions.
constexpr long StateRemove = 0;
constexpr long StateAdd = 1;
constexpr long StateToggle = 2;

}  // namespace

struct WindowStates::Watcher {
    Display* display = nullptr;
    Atom wmState = None;
    Atom hidden = None;
    Atom changeState = None;
    std::atomic<bool> stopping = false;
    std::thread thread;

    std::vector<Atom> states(Window window) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<Atom> out;
        if (XGetWindowProperty(display, window, wmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            type == XA_ATOM && data != nullptr) {
            // Xlib hands over format 32 items as C longs, the width of Atom, so the cast also
            // holds where a long has 64 bits.
            auto* atoms = reinterpret_cast<Atom*>(data);
            out.assign(atoms, atoms + count);
        }
        if (data != nullptr) XFree(data);
        return out;
    }

    // Turns the action into a wanted presence: toggling an atom that is already there gives want =
    // false and erases it. Adding a present atom or removing an absent one leaves the list as it
    // was.
    void change(Window window, long action, Atom state) {
        if (state == None) return;
        std::vector<Atom> now = states(window);
        auto found = std::ranges::find(now, state);
        bool has = found != now.end();
        bool want = action == StateAdd || (action == StateToggle && !has);
        if (want && !has) now.push_back(state);
        if (!want && has) now.erase(found);
        XChangeProperty(display, window, wmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(now.data()), static_cast<int>(now.size()));
    }

    void handle(const XClientMessageEvent& message) {
        if (message.message_type == wmState) {
            change(message.window, message.data.l[0], static_cast<Atom>(message.data.l[1]));
            // One message can name two states, as for maximizing in both directions. change()
            // reads the property afresh, so the second edit builds on the first.
            change(message.window, message.data.l[0], static_cast<Atom>(message.data.l[2]));
        } else if (message.message_type == changeState && message.data.l[0] == IconicState) {
            change(message.window, StateAdd, hidden);
        }
        XFlush(display);
    }

    void run() {
        pollfd watched{ConnectionNumber(display), POLLIN, 0};
        while (!stopping) {
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == ClientMessage) handle(event.xclient);
            }
            // Waits only once Xlib's own queue is empty, since events held there do not make the
            // socket readable. The 50 ms limit lets the loop notice stopping on a silent
            // connection.
            poll(&watched, 1, 50);
        }
    }
};

Result<std::unique_ptr<WindowStates>> WindowStates::start() {
    auto watcher = std::make_unique<Watcher>();
    watcher->display = XOpenDisplay(nullptr);
    if (watcher->display == nullptr) return fail("window states: cannot open the display");
    watcher->wmState = XInternAtom(watcher->display, "_NET_WM_STATE", False);
    watcher->hidden = XInternAtom(watcher->display, "_NET_WM_STATE_HIDDEN", False);
    watcher->changeState = XInternAtom(watcher->display, "WM_CHANGE_STATE", False);
    // Clients send these requests to the root window.
    XSelectInput(watcher->display, DefaultRootWindow(watcher->display), SubstructureNotifyMask);
    // Waits until the server has taken the event selection, so requests sent after start() returns
    // are seen.
    XSync(watcher->display, False);
    watcher->thread = std::thread([w = watcher.get()] { w->run(); });
    return std::unique_ptr<WindowStates>(new WindowStates(std::move(watcher)));
}

WindowStates::WindowStates(std::unique_ptr<Watcher> watcher) : watcher_(std::move(watcher)) {}

WindowStates::~WindowStates() {
    // The thread uses the display until it ends, so the connection is closed only after the join.
    watcher_->stopping = true;
    watcher_->thread.join();
    XCloseDisplay(watcher_->display);
}

}  // namespace store::testing
