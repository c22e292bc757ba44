#!/usr/bin/env python3
"""Known answers for the relay byte stream ("zq-tcp-v1"), computed here with
python3-cryptography so that neither the application nor the relay stand-in
checks itself against its own code.

The ticket is one the relay stand-in's mint would issue for the secret below
(its last 24 bytes are the HMAC of the secret over its first 32; the session
key is the HMAC of the secret over "key" and the session id), so the stand-in
can be driven with these very bytes.

Writes stream_vectors.txt beside this script: one "name hex" pair a line.
Run: python3 make_vectors.py
"""
import hashlib
import hmac
import os
import struct

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

LABEL = b"zq-tcp-v1"
MINT_SECRET = bytes.fromhex("5f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c4b5a69788796a5b4c3d2e1f0")
RELAY_ID = 7
SESSION_ID = bytes.fromhex("1122334455667788")
OTHER_SESSION_ID = bytes.fromhex("8877665544332211")
CLIENT_NONCE = bytes.fromhex("c0c1c2c3c4c5c6c7c8c9cacbcccdcecf")
SERVER_NONCE = bytes.fromhex("5051525354555657f8f9fafbfcfdfeff")
DESTINATION = bytes([203, 0, 113, 7]) + struct.pack(">H", 443)
# Far in the future, so the stand-in's mint never finds them expired.
ISSUED = 4000000000
LIFETIME = 600


def mac(key, *pieces):
    return hmac.new(key, b"".join(pieces), hashlib.sha256).digest()


def ticket(session_id, issued):
    head = bytes([1, 1, 2, 0]) + struct.pack(">I", RELAY_ID) + session_id
    head += bytes(range(0xA0, 0xA8)) + struct.pack(">II", issued, issued + LIFETIME)
    return head + mac(MINT_SECRET, head)[:24]


def nonce(prefix, counter):
    return struct.pack(">IQ", prefix, counter)


def header(type_byte, kind):
    return bytes([0xCA, 0xFE, type_byte, kind]) + SESSION_ID + bytes(8)


def hello(key, blob):
    head = header(0x04, 0x10) + blob + CLIENT_NONCE
    return head + AESGCM(key).encrypt(nonce(3, int.from_bytes(CLIENT_NONCE[:8], "big")), DESTINATION, head)


def reply(key):
    head = header(0x84, 0x90) + SERVER_NONCE
    tag = AESGCM(key).encrypt(nonce(4, int.from_bytes(SERVER_NONCE[:8], "big")), b"", head + CLIENT_NONCE)
    return head + tag


def frame(key, counter, plaintext):
    length = struct.pack(">H", len(plaintext))
    return length + AESGCM(key).encrypt(nonce(0, counter), plaintext, length)


def main():
    session_key = mac(MINT_SECRET, b"key", SESSION_ID)
    blob = ticket(SESSION_ID, ISSUED)
    renewal = ticket(SESSION_ID, ISSUED + 300)
    foreign = ticket(OTHER_SESSION_ID, ISSUED + 300)
    c2s = mac(session_key, LABEL, b"c2s", CLIENT_NONCE, SERVER_NONCE)
    s2c = mac(session_key, LABEL, b"s2c", CLIENT_NONCE, SERVER_NONCE)

    greeting = b"\x00ping through the relay"
    full = b"\x00" + bytes((i * 7 + 3) & 0xFF for i in range(16384))
    c2s_plain = [greeting, b"\x01" + renewal, full]
    s2c_plain = [greeting, b"\x00", full]

    rows = [
        ("mint_secret", MINT_SECRET),
        ("relay_id", struct.pack(">I", RELAY_ID)),
        ("session_key", session_key),
        ("session_id", SESSION_ID),
        ("ticket", blob),
        ("renewal", renewal),
        ("foreign_renewal", foreign),
        ("client_nonce", CLIENT_NONCE),
        ("server_nonce", SERVER_NONCE),
        ("destination", DESTINATION),
        ("hello", hello(session_key, blob)),
        ("reply", reply(session_key)),
        ("c2s_key", c2s),
        ("s2c_key", s2c),
    ]
    for counter, plain in enumerate(c2s_plain):
        rows.append((f"c2s_plain_{counter}", plain))
        rows.append((f"c2s_frame_{counter}", frame(c2s, counter, plain)))
    for counter, plain in enumerate(s2c_plain):
        rows.append((f"s2c_plain_{counter}", plain))
        rows.append((f"s2c_frame_{counter}", frame(s2c, counter, plain)))

    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "stream_vectors.txt"), "w") as out:
        out.write("# Written by make_vectors.py; do not edit by hand.\n")
        for name, value in rows:
            out.write(f"{name} {value.hex()}\n")


if __name__ == "__main__":
    main()
