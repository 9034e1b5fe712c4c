"""Starting the store from the command line."""

import os
import time

from harness import scenario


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
