"""A direct Xlib connection through ctypes, for measurements that need microseconds: XTEST key
events, the pointer and a small screen region, without a helper process
per query (xdotool and xwininfo cost milliseconds each)."""

import ctypes
import ctypes.util

_x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))

_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XQueryPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + \
    [ctypes.POINTER(ctypes.c_ulong)] * 2 + [ctypes.POINTER(ctypes.c_int)] * 4 + \
    [ctypes.POINTER(ctypes.c_uint)]
_x11.XGetImage.restype = ctypes.c_void_p
_x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                           ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
# Xlib.h declares these as macros, but libX11 also exports them as functions.
_x11.XDestroyImage.argtypes = [ctypes.c_void_p]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
_x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XQueryKeymap.argtypes = [ctypes.c_void_p, ctypes.c_char * 32]
_x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong),
                                ctypes.POINTER(ctypes.c_int)]
_x11.XKeycodeToKeysym.restype = ctypes.c_ulong
_x11.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
_x11.XKeysymToString.restype = ctypes.c_char_p
_x11.XKeysymToString.argtypes = [ctypes.c_ulong]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                       ctypes.c_ulong]


_ALL_PLANES = 0xFFFFFFFF
_Z_PIXMAP = 2


class XProbe:
    def __init__(self, display_name):
        self.display = _x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open {display_name}")
        self.root = _x11.XDefaultRootWindow(self.display)

    def keycode(self, name):
        return _x11.XKeysymToKeycode(self.display, _x11.XStringToKeysym(name.encode()))

    def key(self, name, press):
        _xtst.XTestFakeKeyEvent(self.display, self.keycode(name), 1 if press else 0, 0)
        _x11.XSync(self.display, 0)

    def tap(self, *names):
        """Presses the keys in order and releases them in reverse; answers once the server
        has them."""
        for name in names:
            _xtst.XTestFakeKeyEvent(self.display, self.keycode(name), 1, 0)
        for name in reversed(names):
            _xtst.XTestFakeKeyEvent(self.display, self.keycode(name), 0, 0)
        _x11.XSync(self.display, 0)

    def pointer(self):
        return self._query_pointer()[:2]

    def buttons_down(self):
        """The pointer buttons (1 to 5) that the server holds pressed."""
        mask = self._query_pointer()[2]
        return [button for button in range(1, 6) if mask & (1 << (7 + button))]

    def _query_pointer(self):
        root, child = ctypes.c_ulong(), ctypes.c_ulong()
        rx, ry, wx, wy = (ctypes.c_int() for _ in range(4))
        mask = ctypes.c_uint()
        _x11.XQueryPointer(self.display, self.root, ctypes.byref(root), ctypes.byref(child),
                           ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(wx),
                           ctypes.byref(wy), ctypes.byref(mask))
        return rx.value, ry.value, mask.value

    def move(self, x, y):
        _xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0)
        _x11.XSync(self.display, 0)

    def keys_down(self):
        """The names of the keys that the server holds pressed."""
        keymap = (ctypes.c_char * 32)()
        _x11.XQueryKeymap(self.display, keymap)
        names = []
        for index, byte in enumerate(keymap.raw):
            for bit in range(8):
                if byte & (1 << bit):
                    keysym = _x11.XKeycodeToKeysym(self.display, index * 8 + bit, 0)
                    name = _x11.XKeysymToString(keysym)
                    names.append(name.decode() if name else f"keycode {index * 8 + bit}")
        return names

    def focus(self):
        """The window that has the keyboard focus (0 for none, 1 for PointerRoot)."""
        window, revert = ctypes.c_ulong(), ctypes.c_int()
        _x11.XGetInputFocus(self.display, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def region(self, x, y, width, height):
        """The pixel values of a small region of the screen as the server shows it."""
        image = _x11.XGetImage(self.display, self.root, x, y, width, height, _ALL_PLANES,
                               _Z_PIXMAP)
        head = _Image.from_address(image)
        pixels = ctypes.string_at(head.data, head.bytes_per_line * head.height)
        _x11.XDestroyImage(image)
        return pixels

    def window_state(self, window):
        """(x, y, width, height, shown) of a top-level window; x and y are relative to its
        parent, which is the root window where no window manager reparents. Shown means mapped
        and over the screen: the overlay's window stays mapped while hidden, parked off it."""
        attributes = self._attributes(window)
        geometry = (attributes.x, attributes.y, attributes.width, attributes.height)
        return geometry + (attributes.map_state == _IS_VIEWABLE and self._over_screen(*geometry),)

    def _attributes(self, window):
        attributes = _WindowAttributes()
        if not _x11.XGetWindowAttributes(self.display, window, ctypes.byref(attributes)):
            raise RuntimeError(f"no window {window}")
        return attributes

    def _over_screen(self, x, y, width, height):
        root = self._attributes(self.root)
        return x < root.width and y < root.height and x + width > 0 and y + height > 0

    def watch_mapping(self, window):
        """Starts recording each time the window is shown or hidden (see mapping_changes)."""
        # Geometry and whether it is mapped: being over the screen is worked out at each change.
        attributes = self._attributes(window)
        self._watched = [attributes.x, attributes.y, attributes.width, attributes.height,
                         attributes.map_state == _IS_VIEWABLE]
        _x11.XSelectInput(self.display, window, _STRUCTURE_NOTIFY_MASK)
        _x11.XSync(self.display, 0)

    def mapping_changes(self):
        """"map" or "unmap" for each showing or hiding of the watched window since the last call,
        in order; a change too short to be seen by polling is still counted. A move onto or off
        the screen counts as a showing or a hiding."""
        _x11.XSync(self.display, 0)
        changes = []
        event = (ctypes.c_long * 24)()  # the XEvent union is 24 longs
        while _x11.XPending(self.display):
            _x11.XNextEvent(self.display, event)
            kind = ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0]
            state = self._watched
            was_shown = state[4] and self._over_screen(*state[:4])
            if kind == _CONFIGURE_NOTIFY:
                # XConfigureEvent: x, y, width, height follow five longs (type, serial,
                # send_event, display, event) and the window.
                state[:4] = ctypes.cast(ctypes.byref(event, 6 * ctypes.sizeof(ctypes.c_long)),
                                        ctypes.POINTER(ctypes.c_int))[:4]
            elif kind in _MAPPING_EVENTS:
                state[4] = _MAPPING_EVENTS[kind] == "map"
            else:
                continue
            shown = state[4] and self._over_screen(*state[:4])
            if shown != was_shown:
                changes.append("map" if shown else "unmap")
        return changes

    def close(self):
        _x11.XCloseDisplay(self.display)


_IS_VIEWABLE = 2
_STRUCTURE_NOTIFY_MASK = 1 << 17
_MAPPING_EVENTS = {18: "unmap", 19: "map"}
_CONFIGURE_NOTIFY = 22


class _WindowAttributes(ctypes.Structure):
    """XWindowAttributes (Xlib.h)."""
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("depth", ctypes.c_int), ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("window_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int),
                ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("screen", ctypes.c_void_p)]


class _Image(ctypes.Structure):
    """The fixed head of struct _XImage (Xlib.h), enough to read the pixel bytes."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]
