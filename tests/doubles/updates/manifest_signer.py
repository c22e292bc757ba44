#!/usr/bin/env python3
"""Test keys and signatures for update manifests.

Signs on its own (python3-cryptography), sharing no code with the program's
verification, so a fault on either side shows up as a mismatch.

  manifest_signer.py keygen <folder>           key pair into <folder> (kept when present)
  manifest_signer.py sign <private.pem>        signs stdin, prints r||s as base64url
  manifest_signer.py serve <private.pem>       signs each stdin line (base64 text), one
                                               base64url signature line each
  manifest_signer.py vectors <private.pem> <out.json>
"""
import base64
import json
import os
import sys

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature, encode_dss_signature

# Order of the P-256 group.
ORDER = 0xFFFFFFFF00000000FFFFFFFFFFFFFFFFBCE6FAADA7179E84F3B9CAC2FC632551
PRIVATE_NAME = "update-key.pem"
PUBLIC_NAME = "update-key.b64"


def b64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def point_of(key):
    return key.public_key().public_bytes(serialization.Encoding.X962, serialization.PublicFormat.UncompressedPoint)


def load(path):
    with open(path, "rb") as f:
        return serialization.load_pem_private_key(f.read(), password=None)


def raw_signature(key, data):
    r, s = decode_dss_signature(key.sign(data, ec.ECDSA(hashes.SHA256())))
    return r.to_bytes(32, "big") + s.to_bytes(32, "big")


def keygen(folder):
    private_path = os.path.join(folder, PRIVATE_NAME)
    if not os.path.exists(private_path):
        key = ec.generate_private_key(ec.SECP256R1())
        pem = key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                serialization.NoEncryption())
        fd = os.open(private_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
        with os.fdopen(fd, "wb") as f:
            f.write(pem)
    key = load(private_path)
    with open(os.path.join(folder, PUBLIC_NAME), "w") as f:
        f.write(base64.b64encode(point_of(key)).decode())


def sign(private_path):
    data = sys.stdin.buffer.read()
    sys.stdout.write(b64url(raw_signature(load(private_path), data)))


def serve(private_path):
    key = load(private_path)
    for line in sys.stdin:
        sys.stdout.write(b64url(raw_signature(key, base64.b64decode(line.strip()))) + "\n")
        sys.stdout.flush()


def vectors(private_path, out_path):
    key = load(private_path)
    point = point_of(key)
    other = ec.generate_private_key(ec.SECP256R1())
    text = '{"version":"9.1.0","url":"https://example.invalid/a","sha256":"' + "ab" * 32 + '"}'
    data = text.encode()
    good = raw_signature(key, data)
    r = int.from_bytes(good[:32], "big")
    s = int.from_bytes(good[32:], "big")
    off_curve = point[:64] + bytes([point[64] ^ 1])
    std = lambda b: base64.b64encode(b).decode()
    cases = [
        ("good", point, data, b64url(good), True),
        ("good with padding", point, data, b64url(good) + "==", True),
        ("one character changed", point, data.replace(b"9.1.0", b"9.1.1"), b64url(good), False),
        ("r is zero", point, data, b64url(bytes(32) + good[32:]), False),
        ("s is the order", point, data, b64url(good[:32] + ORDER.to_bytes(32, "big")), False),
        ("point off the curve", off_curve, data, b64url(good), False),
        ("another key", point_of(other), data, b64url(good), False),
        ("DER form", point, data, b64url(encode_dss_signature(r, s)), False),
        ("63 bytes", point, data, b64url(good[:63]), False),
        ("65 bytes", point, data, b64url(good + b"\x00"), False),
        ("compressed key", key.public_key().public_bytes(serialization.Encoding.X962,
                                                          serialization.PublicFormat.CompressedPoint), data, b64url(good), False),
        ("64-byte key", point[1:], data, b64url(good), False),
    ]
    out = {
        "publicKey": std(point),
        "manifestText": text,
        "manifestSignature": b64url(good),
        "cases": [{"name": n, "key": std(k), "data": std(d), "signature": sig, "valid": v}
                  for (n, k, d, sig, v) in cases],
    }
    with open(out_path, "w") as f:
        json.dump(out, f, indent=1)


def main(argv):
    if len(argv) == 3 and argv[1] == "keygen":
        keygen(argv[2])
    elif len(argv) == 3 and argv[1] == "sign":
        sign(argv[2])
    elif len(argv) == 3 and argv[1] == "serve":
        serve(argv[2])
    elif len(argv) == 4 and argv[1] == "vectors":
        vectors(argv[2], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
