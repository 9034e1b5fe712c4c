"""Starting the store from the command line."""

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
