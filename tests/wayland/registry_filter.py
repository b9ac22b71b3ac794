"""A compositor that lacks a protocol, made from a real one: a Wayland socket in the session that
passes every message between its clients and sway unchanged, except the registry's
announcements of the hidden interfaces. sway 1.7 has no setting that withholds a global from
clients, so this is how the tests meet a compositor without, say, the wlroots virtual pointer.

Wayland messages are 32-bit words: the object id, then the size in bytes (high half) and the
opcode (low half), then the arguments. File descriptors travel beside the bytes and are passed on
with them, in order."""

import array
import os
import socket
import struct
import threading

DISPLAY_OBJECT = 1
GET_REGISTRY = 1  # wl_display.get_registry(new_id)
GLOBAL = 0  # wl_registry.global(name, interface, version)
MOST_FDS = 28


class RegistryFilter:
    """Listens on `path` (within the session's runtime folder) and serves each client through a
    connection of its own to the compositor's socket `upstream`."""

    def __init__(self, path, upstream, hidden, owner=None):
        self.upstream, self.hidden = upstream, {name.encode() for name in hidden}
        self.path = path
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        if owner is not None:
            os.chown(path, *owner)
        self.listener.listen(8)
        self.stopped = False
        threading.Thread(target=self._accept, daemon=True).start()

    def stop(self):
        self.stopped = True
        self.listener.close()
        try:
            os.unlink(self.path)
        except OSError:
            pass

    def _accept(self):
        while not self.stopped:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(self.upstream)
            registries = set()
            threading.Thread(target=self._pump, args=(client, server, registries, False),
                             daemon=True).start()
            threading.Thread(target=self._pump, args=(server, client, registries, True),
                             daemon=True).start()

    def _pump(self, source, target, registries, from_compositor):
        pending, fds = b"", []
        try:
            while True:
                data, ancillary, _, _ = source.recvmsg(
                    65536, socket.CMSG_SPACE(MOST_FDS * 4))
                if not data:
                    break
                for level, kind, payload in ancillary:
                    if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
                        received = array.array("i")
                        received.frombytes(payload[:len(payload) - len(payload) % 4])
                        fds.extend(received)
                pending += data
                passed, pending = self._messages(pending, registries, from_compositor)
                if passed:
                    target.sendmsg([passed], [(socket.SOL_SOCKET, socket.SCM_RIGHTS,
                                               array.array("i", fds))] if fds else [])
                    for fd in fds:
                        os.close(fd)
                    fds = []
        except OSError:
            pass
        finally:
            for end in (source, target):
                try:
                    end.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def _messages(self, data, registries, from_compositor):
        """(the complete messages to pass on, the incomplete rest)."""
        passed, offset = [], 0
        while len(data) - offset >= 8:
            object_id, word = struct.unpack_from("=II", data, offset)
            size, opcode = word >> 16, word & 0xFFFF
            if size < 8 or len(data) - offset < size:
                break
            message = data[offset:offset + size]
            offset += size
            if not from_compositor and object_id == DISPLAY_OBJECT and opcode == GET_REGISTRY:
                registries.add(struct.unpack_from("=I", message, 8)[0])
            elif from_compositor and object_id in registries and opcode == GLOBAL:
                length = struct.unpack_from("=I", message, 12)[0]
                if message[16:16 + length - 1] in self.hidden:
                    continue
            passed.append(message)
        return b"".join(passed), data[offset:]
