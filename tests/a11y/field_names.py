#!/usr/bin/python3
"""Reads the running program's dialog over AT-SPI, as a screen reader does,
and checks that every field of the frame and of the four editor pages has
the text of its label as accessible name and a "labelled by" relation to
that label (and the label a "label for" relation back); and that the
NumCtrls page's gauge, which has no label, has a name of its own.

Run under a D-Bus session of its own (dbus-run-session) with DISPLAY set;
the first argument is the program."""

import ctypes
import os
import subprocess
import sys
import tempfile
import time

# An X server resets when its last client leaves, and a client that connects
# during the reset is refused. The AT-SPI bus launcher connects and leaves
# just as the program starts, so the test holds a connection of its own for
# its whole run, opened before anything else on this display.
_X11 = ctypes.CDLL("libX11.so.6")
_X11.XOpenDisplay.restype = ctypes.c_void_p
_X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X_CONNECTION = _X11.XOpenDisplay(None)
if not X_CONNECTION:
    sys.exit("cannot connect to the X display %r" % os.environ.get("DISPLAY"))

import pyatspi  # noqa: E402  (after the X connection above)

DEADLINE_SECONDS = 20
TITLE = "Config helper 0.3.2 - extended IO edition"
EDITOR_PAGES = ("DiscrCtrls", "NumCtrls", "Indication", "Axes")
# Text fields, choices and combo boxes: 8 on the frame, 12 on DiscrCtrls,
# 12 on NumCtrls, 15 on Indication and 26 on Axes; and the entries of the
# frame's four editable combo boxes.
FIELD_COUNT = 77
FIELD_ROLES = (pyatspi.ROLE_TEXT, pyatspi.ROLE_COMBO_BOX)
GAUGE_NAME = "Reading gauge"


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


def find_dialog(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.get_process_id() != pid:
            continue
        for window in children(app):
            if window.name == TITLE:
                return window
    return None


def wait_for_fields(pid, program):
    """The dialog's fields once all are there; GTK builds the accessible tree
    as the window appears, so it is read until it is whole or time is up."""
    deadline = time.monotonic() + DEADLINE_SECONDS
    fields = []
    while time.monotonic() < deadline:
        if program.poll() is not None:
            sys.exit("the program ended with %d before its dialog was read" % program.returncode)
        dialog = find_dialog(pid)
        if dialog is not None:
            fields = fields_under(dialog, "frame")
            if len(fields) >= FIELD_COUNT:
                break
        time.sleep(0.05)  # a poll interval, not a wait for something to happen
    return fields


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


def main():
    env = dict(os.environ)
    env.pop("NO_AT_BRIDGE", None)  # the test is about what the bridge shows
    with tempfile.TemporaryDirectory() as config:
        env["XDG_CONFIG_HOME"] = config
        env["XDG_STATE_HOME"] = config
        program = subprocess.Popen([sys.argv[1]], env=env)
        try:
            fields = wait_for_fields(program.pid, program)
            problems = []
            if len(fields) != FIELD_COUNT:
                problems.append("found %d fields, expected %d" % (len(fields), FIELD_COUNT))
            for page, field in fields:
                problems += problems_of(page, field)
            dialog = find_dialog(program.pid)
            if dialog is None or not named(dialog, GAUGE_NAME):
                problems.append("nothing is named %r" % GAUGE_NAME)
        finally:
            program.terminate()
            program.wait()
    for problem in problems:
        print(problem)
    print("%d fields read, %d problems" % (len(fields), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
