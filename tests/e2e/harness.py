"""End-to-end tests: the real store on private buses with the reference
daemons, driven through the accessibility tree by role and visible name, as a
person (or a screen reader) uses it. What a scenario file imports.

A scenario is a function taking a Session, marked with @scenario, in a
test_*.py file of this folder:

    @scenario
    def ctrl_f_opens_the_search_bar(s):
        s.start_daemons()
        window = s.start_store()
        s.press("<Control>f")
        entry = window.find("entry", "Search packages...")
        s.wait(lambda: entry.focused, "the keyboard focus in the search entry")

run.py runs each scenario in a process of its own. Before the scenario it
starts an Xvfb screen, a session bus, a second bus standing in for the system
bus and the accessibility bus; the scenario starts the daemons and the store
it needs. Everything lives in build/e2e/<file>/<scenario>/: the daemons'
state and call logs (calls-system.jsonl, calls-user.jsonl), the store's
cache and configuration, and the standard error of every process (store.log,
daemon-user.log, ...). On a failure the screen (screenshot.png), the store's
accessibility tree (tree.txt) and the message (failure.txt) are added. Every
process is ended when the scenario ends, also on a failure, a timeout or
Ctrl-C.
"""

import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
from pathlib import Path

import pyatspi

import processes
import waits
from tree import Node, unnamed_controls  # noqa: F401 (for the scenarios)
from waits import DEFAULT_TIMEOUT, Failure

SCREEN = "1280x800x24"
A11Y_LAUNCHERS = ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")


def scenario(fn=None, *, timeout=30):
    """Marks a scenario; timeout bounds its whole run, in seconds."""

    def mark(f):
        f.e2e_timeout = timeout
        return f

    return mark(fn) if fn is not None else mark


def scenarios(module):
    """The scenarios of a test module, in the order they are written."""
    found = [f for f in vars(module).values() if callable(f) and hasattr(f, "e2e_timeout")]
    return sorted(found, key=lambda f: f.__code__.co_firstlineno)


class _Keyboard:
    """Key codes and buttons of the X server: accelerators need real key
    presses with their modifiers held, which AT-SPI synthesises from key codes."""

    MODIFIERS = {"Control": "Control_L", "Shift": "Shift_L", "Alt": "Alt_L", "Super": "Super_L"}

    def __init__(self, display):
        self._x = ctypes.CDLL("libX11.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XStringToKeysym.restype = ctypes.c_ulong
        self._x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self._x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self._x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self._display = self._x.XOpenDisplay(display.encode())

    def code(self, key):
        code = self._x.XKeysymToKeycode(self._display, self._x.XStringToKeysym(key.encode()))
        if code == 0:
            raise Failure(f"no key of the screen types {key!r}")
        return code

    def click(self, button):
        xtest = ctypes.CDLL("libXtst.so.6")
        xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        for down in (True, False):
            xtest.XTestFakeButtonEvent(self._display, button, down, 0)
        self._x.XFlush.argtypes = [ctypes.c_void_p]
        self._x.XFlush(self._display)

    def press(self, keys):
        modifiers = [self.code(self.MODIFIERS.get(m, m)) for m in re.findall(r"<(\w+)>", keys)]
        for code in modifiers:
            pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_PRESS)
        pyatspi.Registry.generateKeyboardEvent(self.code(re.sub(r"<\w+>", "", keys)), None, pyatspi.KEY_PRESSRELEASE)
        for code in reversed(modifiers):
            pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_RELEASE)


class Session:
    """One scenario's processes, and the ways to drive and look at them."""

    def __init__(self, folder, store, demod):
        self.folder = Path(folder)
        self._store_program, self._demod_program = store, demod
        self._processes = []  # (name, Popen) in start order
        self._store = None
        self._app = None
        self._keyboard = None
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)
        # Short, for the socket of the accessibility bus.
        self._runtime = tempfile.mkdtemp(prefix="store-e2e-")
        self.env = dict(
            os.environ,
            GDK_BACKEND="x11",
            GSK_RENDERER="cairo",
            GSETTINGS_BACKEND="memory",
            GIO_USE_VFS="local",
            XDG_RUNTIME_DIR=self._runtime,
            XDG_CACHE_HOME=str(self.folder / "cache"),
            XDG_CONFIG_HOME=str(self.folder / "config"),
            XDG_DATA_HOME=str(self.folder / "data"),
            STORE_DEBUG="1",
        )
        for variable in ("WAYLAND_DISPLAY", "AT_SPI_BUS_ADDRESS", "GTK_A11Y", "NO_AT_BRIDGE"):
            self.env.pop(variable, None)
        # Waits stretch while these programs wait for a processor.
        waits.watch(lambda: [p.pid for _, p in self._processes if p.returncode is None])

    # The world around the store.

    def _spawn(self, name, argv, pass_fds=()):
        log = self.folder / f"{name}.log"
        with open(log, "ab") as err:
            process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=err, pass_fds=pass_fds, preexec_fn=processes.die_with_parent)
        self._processes.append((name, process))
        return process, log

    def _start_until_ready(self, name, argv):
        """Starts argv, "{fd}" in it replaced by a pipe it tells its readiness
        on with one line; gives that line."""
        r, w = os.pipe()
        try:
            _, log = self._spawn(name, [a.replace("{fd}", str(w)) for a in argv], pass_fds=(w,))
        finally:
            os.close(w)
        return processes.read_line(r, name, log, DEFAULT_TIMEOUT)

    def _start_bus(self, name):
        return self._start_until_ready(name, ["dbus-daemon", "--session", "--nofork", "--nosyslog",
                                              "--address=unix:tmpdir=/tmp", "--print-address={fd}"])

    def start_environment(self):
        """The screen and the buses; run.py calls it before the scenario.
        -displayfd picks a free display, and the buses have fresh abstract
        addresses, so runs side by side never meet."""
        display = self._start_until_ready("xvfb", ["Xvfb", "-displayfd", "{fd}", "-nolisten", "tcp", "-noreset",
                                                   "-screen", "0", SCREEN])
        self.env["DISPLAY"] = f":{display}"
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._start_bus("session-bus")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self._start_bus("system-bus")
        # Started with the display set, so that key presses reach the screen.
        launcher = next(p for p in A11Y_LAUNCHERS if os.path.exists(p))
        self._spawn("a11y-bus", [launcher, "--launch-immediately"])
        # This process finds the accessibility bus through them.
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        self.wait(lambda: self._session_bus_has("org.a11y.Bus"), "the accessibility bus")
        self._keyboard = _Keyboard(self.env["DISPLAY"])

    def _session_bus_has(self, name):
        asked = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                               env=self.env, capture_output=True, text=True)
        return "boolean true" in asked.stdout

    def close(self):
        """Ends every process of the scenario: the last started first, then
        whatever they left (the accessibility bus's own processes)."""
        for _, process in reversed(self._processes):
            if process.poll() is None:
                process.send_signal(signal.SIGCONT)  # a frozen daemon ends too
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        processes.end_descendants()
        shutil.rmtree(self._runtime, ignore_errors=True)

    # The daemons and the store.

    def start_daemon(self, role, *options, speed=0):
        """Starts the reference daemon of role ("system" or "user") with a fresh
        state and a call log in the scenario's folder, and waits until it owns
        its bus names. options go to it as they are ("--fail=Search:broken",
        "--delay=ListInstalled:500", "--catalogue=FILE"); speed 0 runs
        operations at once. Gives the address of its pictures."""
        argv = [self._demod_program, f"--role={role}", f"--state-dir={self.folder / f'state-{role}'}",
                f"--speed={speed}", f"--call-log={self.folder / f'calls-{role}.jsonl'}", "--ready-fd={fd}"]
        return self._start_until_ready(f"daemon-{role}", argv + list(options))

    def stop_daemon(self, role):
        """Ends the daemon of role, as when it quits; start_daemon starts it again."""
        for name, process in self._processes:
            if name == f"daemon-{role}" and process.poll() is None:
                process.terminate()
                process.wait(timeout=DEFAULT_TIMEOUT)

    def freeze_daemon(self, role):
        """Stops the daemon of role where it stands (SIGSTOP): it keeps its bus
        names, but answers nothing, not even a ping."""
        process = next(p for name, p in reversed(self._processes) if name == f"daemon-{role}" and p.poll() is None)
        process.send_signal(signal.SIGSTOP)

    def signal_daemon(self, role, number):
        """Sends the signal number to the daemon of role (SIGUSR1: it
        announces its pending updates)."""
        process = next(p for name, p in reversed(self._processes) if name == f"daemon-{role}" and p.poll() is None)
        process.send_signal(number)

    def start_daemons(self, system=(), user=()):
        """Both daemons, each with its own options."""
        self.start_daemon("system", *system)
        self.start_daemon("user", *user)

    def start_desktop_services(self, *options):
        """The notification server and the session manager, as stand-ins that
        record every call (desktop_services.py, with its options); started
        before the store, which looks for them when it starts."""
        program = Path(__file__).with_name("desktop_services.py")
        log = self.folder / "calls-desktop.jsonl"
        self._start_until_ready("desktop", [sys.executable, str(program), f"--log={log}", "--ready-fd={fd}", *options])

    def unfocus(self):
        """Takes the keyboard focus from every window of the screen, as
        switching to another program does: the store's window is then not the
        active one."""
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        display = x.XOpenDisplay(self.env["DISPLAY"].encode())
        try:
            x.XSetInputFocus(display, 0, 0, 0)  # None, RevertToNone, CurrentTime
            x.XFlush(display)
        finally:
            x.XCloseDisplay(display)

    def activate_store_action(self, name, target=None):
        """Activates the store's application action name (without "app.")
        with target (a GLib.Variant, or None) over the session bus, as a
        notification server does when a notification is clicked."""
        from gi.repository import Gio, GLib
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        parameters = GLib.Variant("(sava{sv})", (name, [target] if target is not None else [], {}))
        bus.call_sync("io.marrowdale.Store", "/io/marrowdale/Store", "org.gtk.Actions", "Activate", parameters, None,
                      Gio.DBusCallFlags.NONE, DEFAULT_TIMEOUT * 1000, None)

    def desktop_calls(self, service):
        """The calls the stand-in service ("notifications" or "session") was
        asked so far, in order: dicts of member and args."""
        path = self.folder / "calls-desktop.jsonl"
        lines = path.read_text().splitlines() if path.exists() else []
        return [call for call in map(json.loads, lines) if call["service"] == service]

    def start_store(self, *args, program=None, locale=None, language=None, pass_fds=(), timeout=20):
        """Starts the store (the build's, or program) with args (and the open
        descriptors pass_fds) and gives its window once it shows. locale
        ("de_DE.UTF-8") runs it and every later start in that locale, built
        for the scenario (see use_locale); language sets LANGUAGE, the
        catalogues gettext looks for first ("en_XA")."""
        if locale is not None:
            self.use_locale(locale, language)
        self._store, log = self._spawn("store", [program or self._store_program, *args], pass_fds=pass_fds)

        def window():
            if self._store.poll() is not None:
                raise Failure(f"the store ended with status {self._store.returncode}:\n{processes.tail(log)}")
            app = self.application()
            return next((w for w in app.children() if w.role == "frame" and w.showing), None) if app else None

        return self.wait(window, "the store's window", timeout=timeout)

    def store_status(self):
        """The exit status of the store started last once it has ended, else None."""
        return self._store.poll() if self._store is not None else None

    def use_locale(self, locale, language=None, source=None):
        """Sets LANG to locale for the programs started from now on, with the
        locale built by localedef into a folder of the scenario (LOCPATH), so
        that nothing depends on the locales the machine has; "xx_YY.CHARMAP"
        is built from the locale source xx_YY (or source, for a made-up name
        such as a pseudo-locale's) and that character map."""
        folder = self.folder / "locales"
        name, _, charmap = locale.partition(".")
        built = folder / locale
        if not (built / "LC_CTYPE").exists():
            folder.mkdir(exist_ok=True)
            # -c: a warning about the source must not stop the build.
            made = subprocess.run(["localedef", "-c", "-i", source or name, "-f", charmap or "UTF-8", str(built)],
                                  capture_output=True, text=True, timeout=DEFAULT_TIMEOUT)
            if not (built / "LC_CTYPE").exists():
                raise Failure(f"localedef could not build {locale}:\n{made.stderr}")
        for variable in [v for v in self.env if v.startswith("LC_")] + ["LANGUAGE"]:
            self.env.pop(variable, None)
        self.env.update(LANG=locale, LOCPATH=str(folder))
        if language is not None:
            self.env["LANGUAGE"] = language

    def stop(self, *names):
        """Ends the named processes ("store", "daemon-system", "daemon-user")
        and waits for them, so that they can be started again on the same
        state."""
        for name, process in self._processes:
            if name in names and process.poll() is None:
                process.terminate()
                process.wait(timeout=DEFAULT_TIMEOUT)
        if "store" in names:
            self._store, self._app = None, None

    @property
    def store_program(self):
        """The program start_store starts."""
        return self._store_program

    def store_pid(self):
        """The process ID of the store started last."""
        return self._store.pid if self._store is not None else None

    def application(self):
        """The store's node on the accessibility bus, whose children are its
        windows; None until it is there."""
        if self._app is None and self._store is not None:
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == self._store.pid:
                    self._app = Node(app)
        return self._app

    def run_store(self, *args, timeout=DEFAULT_TIMEOUT):
        """Runs the store once more to its end (a second start, which hands its
        arguments to the first); gives its exit status and standard error."""
        log = self.folder / "store-again.log"
        with open(log, "ab") as err:
            done = subprocess.run([self._store_program, *args], env=self.env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=err, timeout=timeout,
                                  preexec_fn=processes.die_with_parent)
        return done.returncode, log.read_text(errors="replace")

    def run_store_output(self, *args, timeout=DEFAULT_TIMEOUT):
        """Runs the store once to its end like run_store; gives its exit
        status, standard output and standard error."""
        done = subprocess.run([self._store_program, *args], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=timeout, preexec_fn=processes.die_with_parent)
        return done.returncode, done.stdout, done.stderr

    def session_bus_has(self, name):
        """Whether name has an owner on the scenario's session bus."""
        return self._session_bus_has(name)

    def calls(self, role):
        """The method calls the daemon of role answered so far, in call order:
        dicts of path, interface, member, args and outcome ("ok" or the error)."""
        path = self.folder / f"calls-{role}.jsonl"
        return [json.loads(line) for line in path.read_text().splitlines()] if path.exists() else []

    def members(self, role):
        """The names of the methods called so far, in call order."""
        return [call["member"] for call in self.calls(role)]

    # Acting as a person.

    def press(self, keys):
        """Presses a key, with modifiers held: "<Control>f", "Return", "Escape"."""
        self._keyboard.press(keys)

    def click_mouse_button(self, node, button):
        """Presses and releases a mouse button over the middle of node: AT-SPI
        synthesises only the first five, so the extra ones (8 is Back) go
        through XTest. The window sits at the screen's corner (no window manager)."""
        box = node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "abs")
        self._keyboard.click(button)

    def drop(self, node, mime, data):
        """Drags data of the MIME type ("text/uri-list", "text/plain;charset=utf-8")
        onto the middle of node and drops it there, through the X server's drag
        and drop protocol as another program would; gives "taken" or "refused"."""
        box = node.accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        done = subprocess.run([os.environ["XDND_DROP_PROGRAM"], str(box.x + box.width // 2),
                               str(box.y + box.height // 2), mime, data],
                              env=self.env, capture_output=True, text=True, timeout=DEFAULT_TIMEOUT * 2)
        if done.returncode not in (0, 1):
            raise Failure(f"the drop did not end: {done.stdout}{done.stderr}")
        return done.stdout.strip()

    def type(self, text):
        """Types text into whatever has the keyboard focus."""
        pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)

    def scroll_to(self, within, role, name, timeout=DEFAULT_TIMEOUT):
        """Turns the mouse wheel over within (a scrolled list) until a node of
        role and name below it is wholly in sight, and gives that node: a
        recycling list has nodes only for the rows near what is in sight, so
        a row further away is scrolled to as a person would. Scrolls down,
        and the other way each time the list stops moving."""
        box = within.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        state = {"down": True, "last": None, "still": 0}

        def in_sight(node):
            e = node.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
            return e.height > 0 and e.y >= box.y - 1 and e.y + e.height <= box.y + box.height + 1

        def look():
            found = [n for n in within.find_all(role, name) if in_sight(n)]
            if found:
                return found[0]
            rows = tuple((n.name, n.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS).y)
                         for n in within.find_all("list item"))
            state["still"] = state["still"] + 1 if rows == state["last"] else 0
            state["last"] = rows
            # The end of the list (or a store slow to follow): the other way.
            if state["still"] >= 3:
                state["down"], state["still"] = not state["down"], 0
            self.turn_wheel(within, down=state["down"])
            return None

        return self.wait(look, f"{role} named {name!r} scrolled into sight", timeout)

    def turn_wheel(self, within, down=True):
        """One turn of the mouse wheel over the middle of within."""
        box = within.accessible.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        # The window sits at the screen's corner: Xvfb runs no window manager.
        pyatspi.Registry.generateMouseEvent(box.x + box.width // 2, box.y + box.height // 2, "b5c" if down else "b4c")

    # Waiting: on conditions with a budget, never for a fixed time.

    wait = staticmethod(waits.wait)
    stays = staticmethod(waits.stays)

    # For people to look at.

    def screenshot(self, name="screenshot"):
        """Saves the whole screen as <name>.png in the scenario's folder."""
        out = self.folder / f"{name}.png"
        subprocess.run(["sh", "-c", f"xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > '{out}'"],
                       env=self.env, timeout=DEFAULT_TIMEOUT, check=True)
        return out

    def save_failure(self, message):
        """The message, the screen and the store's accessibility tree."""
        (self.folder / "failure.txt").write_text(message + "\n")
        if "DISPLAY" in self.env:
            try:
                self.screenshot()
            except Exception as error:
                (self.folder / "screenshot.txt").write_text(f"no screenshot: {error}\n")
        try:
            app = self.application()
            tree = app.dump() if app else "(the store was not on the accessibility bus)"
        except Exception as error:
            tree = f"(no tree: {error})"
        (self.folder / "tree.txt").write_text(tree + "\n")
