"""The store's accessibility tree, as pyatspi shows it: nodes found by role
and accessible name, and acted on through their AT-SPI actions."""

import re
import time

import pyatspi

from waits import DEFAULT_TIMEOUT, Failure, wait

# Roles a person acts on: each node of one of them needs a name.
INTERACTIVE_ROLES = {
    "button",
    "push button",
    "toggle button",
    "check box",
    "radio button",
    "switch",
    "entry",
    "password text",
    "spin button",
    "combo box",
    "slider",
    "link",
    "page tab",
    "table cell",  # a card or a tile in a grid
    "list item",  # a row of a list
    "menu item",
    "check menu item",
    "radio menu item",
}


def _matches(value, wanted):
    if wanted is None:
        return True
    if isinstance(wanted, re.Pattern):
        return wanted.search(value) is not None
    return value == wanted


def _describe(role, name):
    what = role or "node"
    if isinstance(name, re.Pattern):
        return f"{what} named like /{name.pattern}/"
    return f"{what} named {name!r}" if name is not None else what


class Node:
    """One node of the tree. Roles are AT-SPI's role names as GTK gives them:
    "frame", "button", "toggle button", "page tab", "entry", "label", "dialog"."""

    def __init__(self, accessible):
        self.accessible = accessible

    def __repr__(self):
        return f"[{self.role}] {self.name!r}"

    @property
    def role(self):
        return self.accessible.getRoleName()

    @property
    def name(self):
        return self.accessible.name or ""

    @property
    def text(self):
        """What the node shows: its text, else its name."""
        try:
            text = self.accessible.queryText()
            return text.getText(0, text.characterCount)
        except NotImplementedError:
            return self.name

    @property
    def states(self):
        return {pyatspi.stateToString(s) for s in self.accessible.getState().getStates()}

    showing = property(lambda self: "showing" in self.states)
    focused = property(lambda self: "focused" in self.states)
    selected = property(lambda self: "selected" in self.states)

    def children(self):
        return [Node(c) for c in self.accessible if c is not None]

    def walk(self):
        """This node and every node below it, depth first; a node that
        vanishes while the walk runs is left out with its subtree."""
        yield self
        try:
            kids = self.children()
        except Exception:
            return
        for child in kids:
            yield from child.walk()

    def find_all(self, role=None, name=None):
        """The nodes below on screen with the role and name (the exact text,
        or a re.Pattern searched for); None matches any."""
        found = []
        for node in self.walk():
            try:
                if node is not self and _matches(node.role, role) and _matches(node.name, name) and node.showing:
                    found.append(node)
            except Exception:
                continue
        return found

    def has(self, role=None, name=None):
        return bool(self.find_all(role, name))

    def find(self, role=None, name=None, timeout=DEFAULT_TIMEOUT):
        """Waits for a node below with the role and name to be on screen."""
        try:
            return wait(lambda: self.find_all(role, name), f"{_describe(role, name)} in {self}", timeout)[0]
        except Failure as failure:
            if role is None:
                raise
            seen = ", ".join(repr(n) for n in self.find_all(role)[:8]) or "none"
            raise Failure(f"{failure}; on screen of that role: {seen}") from None

    def click(self):
        """Runs the node's own action, as a click on it does."""
        action = self.accessible.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for wanted in ("click", "activate", "press", "toggle"):
            if wanted in names:
                action.doAction(names.index(wanted))
                return
        raise Failure(f"{self} cannot be clicked (its actions: {names})")

    def dump(self, seconds=10):
        """The tree from this node as indented text, one node a line; cut
        short after some seconds, for a store that no longer answers."""
        lines, deadline = [], time.monotonic() + seconds

        def add(node, depth):
            indent = "  " * depth
            if time.monotonic() > deadline:
                lines.append(f"{indent}(cut short)")
                return
            try:
                states = sorted(node.states & {"showing", "focused", "selected", "checked", "pressed", "sensitive"})
                shown = node.text if node.role in ("label", "entry", "text") else ""
                text = f" text={shown!r}" if shown and shown != node.name else ""
                lines.append(f"{indent}{node!r}{text} {' '.join(states)}")
                for child in node.children():
                    add(child, depth + 1)
            except Exception as error:
                lines.append(f"{indent}(gone: {error})")

        add(self, 0)
        return "\n".join(lines)


def unnamed_controls(root):
    """The nodes below root a person acts on that have no name, each told with
    the named nodes it sits in: "[button] '' in [dialog] 'About'"."""
    found = []

    def visit(node, named_above):
        if node.role in INTERACTIVE_ROLES and not node.name.strip():
            found.append(f"{node!r} in {' in '.join(reversed(named_above[-2:])) or 'the window'}")
        if node.name.strip():
            named_above = named_above + [repr(node)]
        for child in node.children():
            visit(child, named_above)

    visit(root, [])
    return found
