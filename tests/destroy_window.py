#!/usr/bin/env python3
"""Destroys the top-level X window whose title is the argument, as another X client would
(what "xdotool windowclose" does): XDestroyWindow from outside the program that owns it.

    destroy_window.py TITLE    exits 0 when a window was destroyed, 1 when none has that title
"""

import ctypes
import ctypes.util
import sys


def main():
    title = sys.argv[1].encode()
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    class TextProperty(ctypes.Structure):
        _fields_ = [("value", ctypes.c_void_p), ("encoding", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("nitems", ctypes.c_ulong)]

    x11.XGetWMName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(TextProperty)]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        print("destroy_window: no display", file=sys.stderr)
        return 1

    def find(window):
        # The title in whatever encoding the window set it (SDL sets a UTF-8 one).
        name = TextProperty()
        if x11.XGetWMName(display, window, ctypes.byref(name)) and name.value:
            matches = ctypes.string_at(name.value, name.nitems) == title
            x11.XFree(name.value)
            if matches:
                return window
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                              ctypes.byref(count)):
            return 0
        found = 0
        for i in range(count.value):
            found = find(children[i])
            if found:
                break
        if children:
            x11.XFree(children)
        return found

    window = find(x11.XDefaultRootWindow(display))
    if not window:
        print("destroy_window: no window titled %r" % title.decode(), file=sys.stderr)
        return 1
    x11.XDestroyWindow(display, window)
    x11.XSync(display, 0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
