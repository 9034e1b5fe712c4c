"""Dropping a .flatpakref on the window, as from a file manager or a browser:
a real drag's end through the X server (xdnd_drop.cpp), read by the toolkit."""

import http.server
import threading
from urllib.parse import quote

from harness import scenario
from test_start import PAINT, flatpakref_installs


def serve(body):
    """Serves body at /paint.flatpakref on 127.0.0.1 for the scenario's life;
    gives its address."""

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            self.send_response(200 if self.path == "/paint.flatpakref" else 404)
            self.end_headers()
            self.wfile.write(body.encode())

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{server.server_address[1]}/paint.flatpakref"


@scenario(timeout=60)
def a_dropped_flatpakref_file_asks_to_install_it(s):
    s.start_daemons()
    window = s.start_store()
    window.find("table cell", "Graphics")
    path = s.folder / "My Paint.flatpakref"
    path.write_text(PAINT)
    # A file manager gives files as a list of addresses.
    assert s.drop(window, "text/uri-list", f"file://{quote(str(path))}\r\n") == "taken"
    alert = window.find("alert", "Install Paint?")
    alert.find("label", "Application ID: org.example.Paint\nRepository: example\nSource: dl.example")
    s.screenshot("dropped-file")
    alert.find("button", "Just for Me").click()
    window.find("label", "Installing Paint...")
    s.wait(lambda: flatpakref_installs(s, "user") == [[PAINT]], "the install of the dropped file")


@scenario(timeout=60)
def a_dropped_flatpak_link_asks_to_install_it(s):
    s.start_daemons()
    window = s.start_store()
    window.find("table cell", "Graphics")
    address = serve(PAINT)
    # A browser gives a dragged link as text.
    assert s.drop(window, "text/plain;charset=utf-8", f"flatpak+{address}") == "taken"
    alert = window.find("alert", "Install Paint?")
    alert.find("button", "System-wide").click()
    s.wait(lambda: flatpakref_installs(s, "system") == [[PAINT]], "the install of the dropped link")


@scenario
def other_drops_are_refused_and_ask_nothing(s):
    s.start_daemons()
    window = s.start_store()
    window.find("table cell", "Graphics")
    notes = s.folder / "notes.txt"
    notes.write_text("not a flatpakref\n")
    assert s.drop(window, "text/uri-list", f"file://{notes}\r\n") == "refused"
    assert s.drop(window, "text/plain;charset=utf-8", "Paint") == "refused"
    s.stays(lambda: not window.has("alert"), "no question", 1)
