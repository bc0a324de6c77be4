#!/usr/bin/python3
"""Reads the program's port box over AT-SPI, as a screen reader does, for the
kernel stage (program_test.cpp). Runs as the program's user on its session
bus; the first argument is the program's process id. Each line read,
"has NAME" or "lacks NAME", is answered "yes" once the box's list holds NAME
(or does not), or "no" when it did not come to that within the deadline."""

import sys
import time

import pyatspi
from gi.repository import GLib

DEADLINE_SECONDS = 60
BOX_NAME = "Serial port"


def children(accessible):
    return [child for child in accessible if child is not None]


def find_box(accessible):
    for child in children(accessible):
        if child.getRole() == pyatspi.ROLE_COMBO_BOX and child.name == BOX_NAME:
            return child
        found = find_box(child)
        if found is not None:
            return found
    return None


def box_of(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.get_process_id() == pid:
            return find_box(app)
    return None


def items(box):
    """The names in the box's list: its popup menu's items; None while the
    list is being replaced (an item read went away)."""
    try:
        return [item.name for menu in children(box) if menu.getRole() == pyatspi.ROLE_MENU for item in children(menu)]
    except GLib.GError:
        return None


class Reader:
    def __init__(self, pid):
        self.pid = pid
        self.box = None  # found once: walking the whole dialog is slow

    def comes_to(self, name, listed):
        deadline = time.monotonic() + DEADLINE_SECONDS
        while time.monotonic() < deadline:
            if self.box is None:
                self.box = box_of(self.pid)
            names = items(self.box) if self.box is not None else None
            if names is not None and (name in names) == listed:
                return True
            time.sleep(0.05)  # a poll interval, not a wait for something to happen
        return False


def main():
    reader = Reader(int(sys.argv[1]))
    for line in sys.stdin:
        question, name = line.split()
        print("yes" if reader.comes_to(name, question == "has") else "no", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
