"""Starting the store from the command line."""

import os
import time

from harness import scenario

PAINT = "[Flatpak Ref]\nName=org.example.Paint\nTitle=Paint\nUrl=https://dl.example/repo/\nSuggestRemoteName=example\n"


def paint_flatpakref(s):
    path = s.folder / "paint.flatpakref"
    path.write_text(PAINT)
    return path


def flatpakref_installs(s, role):
    return [c["args"] for c in s.calls(role) if c["member"] == "InstallFlatpakref"]


@scenario
def a_second_start_with_details_is_handed_to_the_running_store(s):
    s.start_daemons()
    window = s.start_store()
    library = window.find("page tab", "Library")
    assert not library.selected, "the store starts in the library view"

    status, errors = s.run_store("--details=org.keyvault.Keyvault", "--scope=user")
    assert status == 0, f"the second start exited with status {status}:\n{errors}"
    # The running store opens the page in its library view, in its one window.
    s.wait(lambda: library.selected, "the library view")
    frames = [node for node in s.application().children() if node.role == "frame"]
    assert len(frames) == 1, f"the store shows {len(frames)} windows"


HELP_PARTS = ("Usage:", "[FILE.flatpakref | flatpak+https://ADDRESS]", "--details=ID", "--backend=BACKEND",
              "--scope=SCOPE", "--version")


@scenario
def help_and_version_are_answered_without_a_window(s):
    s.start_daemons()
    # No store runs: the start answers and ends, and never takes the store's name.
    for args, expected in ((["--help"], HELP_PARTS), (["--version"], ("marrowdale-store ",))):
        status, out, errors = s.run_store_output(*args)
        assert status == 0, f"{args} exited with status {status}:\n{errors}"
        missing = [part for part in expected if part not in out]
        assert not missing, f"{args} printed no {missing}:\n{out}"
        assert not s.session_bus_has("io.marrowdale.Store"), f"{args} started the store"
    assert s.calls("user") == [] and s.calls("system") == [], "a daemon was asked something"


@scenario
def help_leaves_the_running_store_alone(s):
    s.start_daemons()
    window = s.start_store()
    library = window.find("page tab", "Library")
    # Arguments that would open a page in the running store, were they handed over.
    for args in (["--help", "--details=org.tidewater.Tidewater"], ["--details=org.tidewater.Tidewater", "--version"]):
        status, out, errors = s.run_store_output(*args)
        assert status == 0, f"{args} exited with status {status}:\n{errors}"
        assert out.startswith("Usage:" if "--help" in args else "marrowdale-store "), f"{args} printed:\n{out}"
    s.stays(lambda: not library.selected, "the running store stays where it was", 1)


@scenario(timeout=60)
def daemons_that_never_answer_hold_up_nothing(s):
    s.start_daemons()
    s.freeze_daemon("system")
    s.freeze_daemon("user")
    began = time.monotonic()
    window = s.start_store()
    took = time.monotonic() - began
    assert took < 8, f"the window took {took:.1f} s to show"

    # The window answers while the ping waits: switching views works at once.
    explore = window.find("page tab", "Explore")
    explore.click()
    s.wait(lambda: explore.selected, "the explore view", timeout=3)

    # Once the pings have run out of time, the banner says so.
    window.find("label", "Store daemons unavailable - install and update features are disabled", timeout=25)


@scenario
def a_flatpakref_that_is_not_a_small_file_is_refused(s):
    s.start_daemons()
    pipe = s.folder / "endless.flatpakref"  # a pipe nobody writes to would be read for ever
    os.mkfifo(pipe)
    huge = s.folder / "huge.flatpakref"
    huge.write_text("[Flatpak Ref]\n" + "#" * (1024 * 1024))
    window = s.start_store(str(pipe))
    window.find("label", f"Could not open flatpakref: {pipe} is not a regular file")
    s.run_store(str(huge))
    window.find("label", f"Could not open flatpakref: {huge} is larger than 1 MiB")


@scenario(timeout=60)
def a_flatpakref_installs_in_the_scope_chosen(s):
    s.start_daemons()
    window = s.start_store()
    path = paint_flatpakref(s)
    for response, role in (("Just for Me", "user"), ("System-wide", "system")):
        before = {each: len(flatpakref_installs(s, each)) for each in ("user", "system")}
        s.run_store(str(path))
        alert = window.find("alert", "Install Paint?")
        alert.find("label", "Application ID: org.example.Paint\nRepository: example\nSource: dl.example")
        alert.find("button", response).click()
        window.find("label", "Installing Paint...")
        s.wait(lambda: len(flatpakref_installs(s, role)) > before[role], f"the install asked of the {role} daemon")
        assert flatpakref_installs(s, role)[before[role]:] == [[PAINT]], "the file's whole text, once"
        other = "system" if role == "user" else "user"
        assert len(flatpakref_installs(s, other)) == before[other], f"the {other} daemon was asked too"


@scenario(timeout=60)
def a_flatpakref_waits_for_a_hung_daemon_without_holding_up_the_window(s):
    s.start_daemons()
    window = s.start_store()
    tabs = [window.find("page tab", name) for name in ("Explore", "Library", "Explore")]
    path = paint_flatpakref(s)
    s.freeze_daemon("user")
    s.run_store(str(path))
    # The user daemon's ping waits until it times out; meanwhile the window answers at once.
    for tab in tabs:
        began = time.monotonic()
        tab.click()
        s.wait(lambda: tab.selected, f"the {tab.name} view", timeout=3)
        took = time.monotonic() - began
        assert took < 2, f"the window took {took:.1f} s to switch views"
    assert not window.has("alert", "Install Paint?"), "the question came before the ping ran out"
    alert = window.find("alert", "Install Paint?", timeout=20)
    assert not alert.has("button", "Just for Me"), "the hung daemon is offered"
    alert.find("button", "System-wide").click()
    s.wait(lambda: flatpakref_installs(s, "system"), "the install asked of the system daemon")
