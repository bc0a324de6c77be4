#!/usr/bin/python3
"""Reads the running program's dialog over AT-SPI, as a screen reader does,
and checks that every field of the frame and of the four editor pages has
the text of its label as accessible name and a "labelled by" relation to
that label (and the label a "label for" relation back); and that the
NumCtrls page's gauge, which has no label, has a name of its own. A page is
built when it first comes to the front, so the test brings each editor
page to the front through the tab list, as a screen reader's user does.

Run on a display and a D-Bus session of its own (scripts/with-display
--session-bus); the first argument is the program."""

import ctypes
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse

# An X server resets when its last client leaves, and a client that connects
# during the reset is refused. The AT-SPI bus launcher connects and leaves
# as it names its bus on the display, so the test holds a connection of its
# own for its whole run, opened before anything else on this display.
_X11 = ctypes.CDLL("libX11.so.6")
_X11.XOpenDisplay.restype = ctypes.c_void_p
_X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X_CONNECTION = _X11.XOpenDisplay(None)
if not X_CONNECTION:
    sys.exit("cannot connect to the X display %r" % os.environ.get("DISPLAY"))

import pyatspi  # noqa: E402  (after the X connection above)
from gi.repository import Gio, GLib  # noqa: E402

# Generous: each is a condition polled until it holds, on a busy machine.
DEADLINE_SECONDS = 60
TITLE = "Config helper 0.3.2 - extended IO edition"
EDITOR_PAGES = ("DiscrCtrls", "NumCtrls", "Indication", "Axes")
# Text fields, choices and combo boxes: 8 on the frame, 12 on DiscrCtrls,
# 12 on NumCtrls, 15 on Indication and 26 on Axes; and the entries of the
# frame's four editable combo boxes.
FIELD_COUNT = 77
FIELD_ROLES = (pyatspi.ROLE_TEXT, pyatspi.ROLE_COMBO_BOX)
GAUGE_NAME = "Reading gauge"
# Where a start keeps the pages' sizes for the next, under XDG_CACHE_HOME.
PAGE_SIZES = "%s/config-helper/page-sizes"


def spoken(label_text):
    """The name a label gives its field: one line, without a button's arrow."""
    name = " ".join(label_text.split())
    return name[:-2] if name.endswith(" >") else name


def targets(accessible, relation_type):
    found = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == relation_type:
            found += [relation.getTarget(i) for i in range(relation.getNTargets())]
    return found


def children(accessible):
    return [child for child in accessible if child is not None]


def fields_under(accessible, page):
    """(page, field) for every text field and combo box, and the entry of an
    editable combo box, where the keyboard focus goes."""
    found = []
    for child in children(accessible):
        role = child.getRole()
        if role == pyatspi.ROLE_PAGE_TAB:
            if child.name in EDITOR_PAGES:
                found += fields_under(child, child.name)
            continue
        if role in FIELD_ROLES:
            found.append((page, child))
        if role == pyatspi.ROLE_COMBO_BOX:
            found += [(page, entry) for entry in children(child) if entry.getRole() == pyatspi.ROLE_TEXT]
        else:
            found += fields_under(child, page)
    return found


def named(accessible, name):
    """Whether `accessible` or an object below it has that name."""
    return accessible.name == name or any(named(child, name) for child in children(accessible))


def display_names():
    """The accessibility bus the display names: the bus launcher writes its
    address on the root window, and a program's bridge looks there first."""
    shown = subprocess.run(["xprop", "-root", "-notype", "AT_SPI_BUS"],
                           capture_output=True, text=True).stdout
    _, equals, value = shown.strip().partition(" = ")
    return value.strip('"') if equals else ""


def socket_of(address):
    for part in address.split(","):
        key, _, value = part.partition("=")
        if key.endswith("path"):  # "unix:path"
            return urllib.parse.unquote(value)
    return ""


def accessibility_bus():
    """The accessibility bus's address once the bus and its registry answer.
    Asking the session bus for the address starts at-spi-bus-launcher (D-Bus
    activation), which starts the bus, names it on the display and then
    answers; the registry is started on the bus by the first call to it."""
    deadline = time.monotonic() + DEADLINE_SECONDS
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    problem = "no answer"
    while time.monotonic() < deadline:
        wait_ms = max(1, int((deadline - time.monotonic()) * 1000))
        try:
            (address,) = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                           GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, wait_ms, None).unpack()
            named_bus = display_names()
            if named_bus != address:
                problem = "the display names %r, not the bus %r" % (named_bus, address)
            elif not os.path.exists(socket_of(address)):
                problem = "the bus %r has no socket" % address
            else:
                bus = Gio.DBusConnection.new_for_address_sync(
                    address,
                    Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
                    None, None)
                bus.call_sync("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.freedesktop.DBus.Peer",
                              "Ping", None, None, Gio.DBusCallFlags.NONE, wait_ms, None)
                bus.close_sync(None)
                return address
        except GLib.Error as error:
            problem = error.message
        time.sleep(0.05)  # a poll interval, not a wait for something to happen
    sys.exit("the accessibility bus did not answer within %d s: %s" % (DEADLINE_SECONDS, problem))


def find_application(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.get_process_id() == pid:
            return app
    return None


def find_dialog(app):
    for window in children(app):
        if window.name == TITLE:
            return window
    return None


def find_tab_list(accessible):
    for child in children(accessible):
        if child.getRole() == pyatspi.ROLE_PAGE_TAB_LIST:
            return child
        found = find_tab_list(child)
        if found is not None:
            return found
    return None


def bring_to_front(dialog, page):
    """Selects the page's tab, as a screen reader does when its user picks
    it; whether the tab was there to select."""
    tabs = find_tab_list(dialog)
    if tabs is None:
        return False
    for index, tab in enumerate(children(tabs)):
        if tab.getRole() == pyatspi.ROLE_PAGE_TAB and tab.name == page:
            return tabs.querySelection().selectChild(index)
    return False


def wait_for_fields(program):
    """The program on the bus, its dialog and the dialog's fields once all
    are there; GTK builds the accessible tree as the window appears, and
    each page's part of it once the page is first in front, so each editor
    page is brought to the front and the tree read until it is whole or
    time is up."""
    deadline = time.monotonic() + DEADLINE_SECONDS
    app = dialog = None
    fields = []
    shown = set()
    while time.monotonic() < deadline:
        if program.poll() is not None:
            sys.exit("the program ended with %d before its dialog was read" % program.returncode)
        app = find_application(program.pid)
        dialog = find_dialog(app) if app is not None else None
        if dialog is not None:
            for page in EDITOR_PAGES:
                if page not in shown and bring_to_front(dialog, page):
                    shown.add(page)
            fields = fields_under(dialog, "frame")
            if len(fields) >= FIELD_COUNT:
                break
        time.sleep(0.05)  # a poll interval, not a wait for something to happen
    return app, dialog, fields


def problems_of(page, field):
    labels = targets(field, pyatspi.RELATION_LABELLED_BY)
    where = "%s: %s %r" % (page, field.getRoleName(), field.name)
    if not field.name:
        return ["%s has no name" % where]
    if len(labels) != 1:
        return ["%s is labelled by %d objects" % (where, len(labels))]
    label = labels[0]
    problems = []
    if field.name != spoken(label.name):
        problems.append("%s is named unlike its label %r" % (where, label.name))
    if not any(target == field for target in targets(label, pyatspi.RELATION_LABEL_FOR)):
        problems.append("%s: its label %r is not a label for it" % (where, label.name))
    return problems


def wait_for_file(path):
    deadline = time.monotonic() + DEADLINE_SECONDS
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.05)  # a poll interval, not a wait for something to happen
    return os.path.exists(path)


def problems_at_start(env, start):
    """What a screen reader finds wrong in the dialog of one start of the
    program, and how many fields it read."""
    program = subprocess.Popen([sys.argv[1]], env=env)
    problems = []
    try:
        app, dialog, fields = wait_for_fields(program)
        if app is None:
            problems.append("the program did not come onto the accessibility bus (its warnings are above)")
        elif dialog is None:
            problems.append("the program is on the accessibility bus, but no window is titled %r" % TITLE)
        if len(fields) != FIELD_COUNT:
            problems.append("found %d fields, expected %d" % (len(fields), FIELD_COUNT))
        for page, field in fields:
            problems += problems_of(page, field)
        if dialog is None or not named(dialog, GAUGE_NAME):
            problems.append("nothing is named %r" % GAUGE_NAME)
        # The first start measures every page for the next one.
        if start == "first start" and not wait_for_file(PAGE_SIZES % env["XDG_CACHE_HOME"]):
            problems.append("the first start kept no page sizes")
    finally:
        program.terminate()
        program.wait()
    return ["%s: %s" % (start, problem) for problem in problems], len(fields)


def main():
    env = dict(os.environ)
    env.pop("NO_AT_BRIDGE", None)  # the test is about what the bridge shows
    # The program starts once the bus answers, and finds it as any program
    # on this display would.
    print("accessibility bus: %s" % accessibility_bus())
    problems = []
    with tempfile.TemporaryDirectory() as config:
        env["XDG_CONFIG_HOME"] = config
        env["XDG_STATE_HOME"] = config
        env["XDG_CACHE_HOME"] = config
        # The first start builds every page at once; a later one builds the
        # pages behind the first when they come to the front.
        for start in ("first start", "later start"):
            found, count = problems_at_start(env, start)
            problems += found
            print("%s: %d fields read" % (start, count))
    for problem in problems:
        print(problem)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
