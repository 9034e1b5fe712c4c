"""The installed program: `meson install` of the build into a staging folder
gives every file a desktop needs, valid, and the program started from there
runs on the demo environment and finds what it was installed with."""

import configparser
import ctypes
import json
import os
import re
import subprocess
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from harness import Failure, scenario

APP_ID = "io.marrowdale.Store"
REPO = Path(__file__).resolve().parents[2]


def build_option(build, name):
    options = json.loads((build / "meson-info" / "intro-buildoptions.json").read_text())
    return next(o["value"] for o in options if o["name"] == name)


def install(s):
    """Installs the build (as it is: no rebuild) under the scenario's folder;
    gives the staged prefix."""
    build = Path(os.environ["BUILD_ROOT"])
    stage = s.folder / "stage"
    done = subprocess.run(["meson", "install", "-C", str(build), "--destdir", str(stage), "--no-rebuild", "--quiet"],
                          capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise Failure(f"meson install failed:\n{done.stdout}{done.stderr}")
    return stage / build_option(build, "prefix").lstrip("/")


def checked(argv):
    """Runs a validator; its whole output, which must hold no warning or error."""
    done = subprocess.run(argv, capture_output=True, text=True, timeout=60)
    out = done.stdout + done.stderr
    assert done.returncode == 0 and not re.search(r"^(W|E): |warning|error", out, re.M | re.I), \
        f"{' '.join(argv)} found problems:\n{out}"
    return out


def languages():
    linguas = (REPO / "po" / "LINGUAS").read_text()
    return [word for line in linguas.splitlines() if not line.startswith("#") for word in line.split()]


def desktop_entry(path, group="Desktop Entry"):
    """A group of a desktop-entry-style key file."""
    entry = configparser.ConfigParser(interpolation=None, strict=False)
    entry.optionxform = str
    entry.read(path)
    return entry[group]


def window_icon_sizes(display, pid):
    """The sizes of the icon the X window of process pid carries (_NET_WM_ICON),
    which GTK sets only when the icon theme found the window's icon."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                     ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_long))]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x.XOpenDisplay(display.encode())

    def cardinals(window, name):
        kind, form, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_long)()
        x.XGetWindowProperty(dpy, window, x.XInternAtom(dpy, name, 0), 0, 1 << 20, 0, 0, ctypes.byref(kind),
                             ctypes.byref(form), ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        values = [data[i] for i in range(count.value)] if data else []
        if data:
            x.XFree(data)
        return values

    root_return, parent, children, n = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    x.XQueryTree(dpy, x.XDefaultRootWindow(dpy), ctypes.byref(root_return), ctypes.byref(parent),
                 ctypes.byref(children), ctypes.byref(n))
    sizes = []
    for window in [children[i] for i in range(n.value)]:
        if cardinals(window, b"_NET_WM_PID") != [pid]:
            continue
        icon = cardinals(window, b"_NET_WM_ICON")
        while len(icon) >= 2:  # width, height, then width * height pixels, for each size
            sizes.append((icon[0], icon[1]))
            icon = icon[2 + icon[0] * icon[1]:]
    if children:
        x.XFree(children)
    x.XCloseDisplay(dpy)
    return sizes


@scenario(timeout=90)
def the_installed_program_is_complete_and_runs(s):
    prefix = install(s)
    share = prefix / "share"
    program = prefix / "bin" / "marrowdale-store"
    expected = [program, share / "applications" / f"{APP_ID}.desktop", share / "metainfo" / f"{APP_ID}.metainfo.xml",
                share / "icons/hicolor/scalable/apps" / f"{APP_ID}.svg",
                share / "icons/hicolor/symbolic/apps" / f"{APP_ID}-symbolic.svg",
                share / "gnome-shell/search-providers" / f"{APP_ID}.search-provider.ini",
                share / "dbus-1/services" / f"{APP_ID}.service"]
    expected += [share / "locale" / lang / "LC_MESSAGES" / "marrowdale-store.mo" for lang in languages()]
    missing = [str(path.relative_to(s.folder)) for path in expected if not path.is_file()]
    assert not missing, f"not installed: {missing}"
    assert os.access(program, os.X_OK), "the program is not executable"

    desktop = share / "applications" / f"{APP_ID}.desktop"
    checked(["desktop-file-validate", str(desktop)])
    entry = desktop_entry(desktop)
    mime = entry["MimeType"].split(";")
    for kind in ("application/vnd.flatpak.ref", "x-scheme-handler/flatpak+https"):
        assert kind in mime, f"the desktop file does not take {kind}: {mime}"
    assert entry["Icon"] == APP_ID and entry["Exec"].split()[0] == "marrowdale-store", dict(entry)
    # The overview's search starts the store by its bus name, through the
    # D-Bus service, which runs the installed program without a window.
    provider = desktop_entry(share / "gnome-shell/search-providers" / f"{APP_ID}.search-provider.ini",
                             "Shell Search Provider")
    assert provider["DesktopId"] == desktop.name and provider["Version"] == "2", dict(provider)
    assert provider["ObjectPath"] == "/io/marrowdale/Store/SearchProvider", dict(provider)
    service = desktop_entry(share / "dbus-1/services" / f"{APP_ID}.service", "D-BUS Service")
    installed = "/" + program.relative_to(s.folder / "stage").as_posix()
    assert service["Name"] == provider["BusName"] == APP_ID, dict(service)
    assert service["Exec"] == f"{installed} --gapplication-service", dict(service)

    metainfo = share / "metainfo" / f"{APP_ID}.metainfo.xml"
    checked(["appstreamcli", "validate", "--no-net", "--explain", str(metainfo)])
    component = ElementTree.parse(metainfo).getroot()
    assert component.findall("screenshots/screenshot/image"), "no screenshots"
    assert component.find("screenshots/screenshot/caption") is not None, "screenshots without captions"
    assert component.find("releases/release/description") is not None, "no release notes"
    schemes = sorted(c.get("scheme_preference") for c in component.findall("branding/color[@type='primary']"))
    assert schemes == ["dark", "light"], f"branding colours for {schemes}"
    assert component.findtext("launchable") == desktop.name, "the metainfo launches another desktop file"

    # Started from where it was installed, with its data where the desktop looks.
    s.env["XDG_DATA_DIRS"] = f"{share}:{s.env.get('XDG_DATA_DIRS') or '/usr/local/share:/usr/share'}"
    s.start_daemons()
    window = s.start_store(program=str(program))
    window.find("table cell", "Graphics")  # it talks to the daemons
    s.wait(lambda: window_icon_sizes(s.env["DISPLAY"], s.store_pid()), "the window's icon from the installed theme")
    s.screenshot("installed")
    problems = [line for line in (s.folder / "store.log").read_text().splitlines()
                if re.search(r"level=(WARN|ERROR)|CRITICAL|WARNING", line)]
    assert not problems, "the installed program complained:\n" + "\n".join(problems)
