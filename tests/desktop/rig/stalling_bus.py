"""A session bus that answers a connection and the first call on it, then nothing more, while it
keeps every socket open and reads what it is sent: a bus that stopped answering in the middle
of a conversation, which a stopped daemon (one that answers nothing at all) does not show.

It speaks just enough D-Bus for GDBus: the SASL handshake with EXTERNAL authentication, Hello,
and NameHasOwner, answered as for a name nobody owns. Once it has answered those, in that
order, it answers nothing on any connection, a handshake included."""

import os
import socket
import struct
import threading

BUS_NAME = "org.freedesktop.DBus"
GUID = "0123456789abcdef0123456789abcdef"

_METHOD_CALL, _METHOD_RETURN = 1, 2
_MEMBER, _REPLY_SERIAL, _DESTINATION, _SENDER, _SIGNATURE = 3, 5, 6, 7, 8


def _padding(offset, alignment):
    return b"\0" * (-offset % alignment)


def _string(text):
    data = text.encode()
    return struct.pack("<I", len(data)) + data + b"\0"


def _signature(text):
    data = text.encode()
    return bytes([len(data)]) + data + b"\0"


def _method_return(serial, reply_serial, destination, signature, body):
    fields = b""
    for code, kind, value in ((_REPLY_SERIAL, "u", struct.pack("<I", reply_serial)),
                              (_DESTINATION, "s", _string(destination)), (_SENDER, "s", _string(BUS_NAME)),
                              (_SIGNATURE, "g", _signature(signature))):
        # Each field is a struct (8-aligned); after its code and one-letter signature, the
        # value sits 4-aligned already. The fields start at offset 16, itself 8-aligned.
        fields += _padding(len(fields), 8) + bytes([code]) + _signature(kind) + value
    header = struct.pack("<cBBBIII", b"l", _METHOD_RETURN, 0, 1, len(body), serial, len(fields)) + fields
    return header + _padding(len(header), 8) + body


def _member(fields, order):
    """The MEMBER header field of a message, from its header fields array."""
    offset = 0
    while offset < len(fields):
        offset += -offset % 8
        code, length = fields[offset], fields[offset + 1]
        kind = fields[offset + 2:offset + 2 + length].decode()
        offset += 3 + length
        if kind in ("s", "o"):
            offset += -offset % 4
            (size,) = struct.unpack_from(order + "I", fields, offset)
            value = fields[offset + 4:offset + 4 + size].decode()
            offset += 4 + size + 1
        elif kind == "g":
            value = fields[offset + 1:offset + 1 + fields[offset]].decode()
            offset += 1 + fields[offset] + 1
        elif kind == "u":
            offset += -offset % 4 + 4
            continue
        else:
            return None
        if code == _MEMBER:
            return value
    return None


def _read_message(stream):
    """(type, serial, member) of the next message, or None once the peer has gone."""
    fixed = stream.read(16)
    if len(fixed) < 16:
        return None
    order = "<" if fixed[:1] == b"l" else ">"
    body_length, serial, fields_length = struct.unpack(order + "III", fixed[4:])
    length = fields_length + (-fields_length % 8) + body_length
    rest = stream.read(length)
    if len(rest) < length:
        return None
    return fixed[1], serial, _member(rest[:fields_length], order)


class StallingSessionBus:
    """start() listens on `path`; `address` is its bus address. `calls` lists every method call
    received, each as (member, answered)."""

    def __init__(self, path):
        self.path = str(path)
        self.address = f"unix:path={self.path}"
        self.calls = []
        self._still_answered = ["Hello", "NameHasOwner"]
        self._lock = threading.Lock()
        self._listener = None
        self._serial = 0

    def start(self):
        self._listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._listener.bind(self.path)
        self._listener.listen()
        threading.Thread(target=self._accept, daemon=True).start()
        return self

    def stop(self):
        """Stops taking connections; each one it has ends when its peer goes."""
        self._listener.close()
        os.unlink(self.path)

    def _accept(self):
        while True:
            try:
                connection, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _answering(self):
        with self._lock:
            return bool(self._still_answered)

    def _serve(self, connection):
        with connection, connection.makefile("rb") as stream:
            if self._answering() and stream.read(1) == b"\0" and self._handshake(connection, stream):
                while (message := _read_message(stream)) is not None:
                    kind, serial, member = message
                    if kind == _METHOD_CALL:
                        self._answer(connection, serial, member)
            while stream.read(4096):
                pass

    def _handshake(self, connection, stream):
        """The SASL exchange up to BEGIN; False when the peer goes or the bus stopped answering."""
        while line := stream.readline():
            if not self._answering():
                return False
            words = line.split()
            if words == [b"BEGIN"]:
                return True
            if words == [b"AUTH", b"EXTERNAL"]:
                reply = "DATA"
            elif words[:2] == [b"AUTH", b"EXTERNAL"] or words[:1] == [b"DATA"]:
                reply = f"OK {GUID}"
            elif words[:1] == [b"AUTH"]:
                reply = "REJECTED EXTERNAL"
            elif words == [b"NEGOTIATE_UNIX_FD"]:
                reply = "AGREE_UNIX_FD"
            else:
                reply = "ERROR"
            connection.sendall(f"{reply}\r\n".encode())
        return False

    def _answer(self, connection, serial, member):
        with self._lock:
            answered = bool(self._still_answered) and self._still_answered[0] == member
            self.calls.append((member, answered))
            if not answered:
                self._still_answered.clear()
                return
            self._still_answered.pop(0)
            self._serial += 1
            reply_serial = self._serial
        destination = ":1.1"
        if member == "Hello":
            message = _method_return(reply_serial, serial, destination, "s", _string(destination))
        else:
            message = _method_return(reply_serial, serial, destination, "b", struct.pack("<I", 0))
        connection.sendall(message)
