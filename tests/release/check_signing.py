#!/usr/bin/env python3
"""Checks scripts/sign.sh on releases installed from the build, with a
throwaway certificate authority: the signed DLL verifies against it and
fails once a byte changes; the archive, BUILDINFO and SHA256SUMS are made
again from it; two signings give the same bytes, dated by the commit, and
without its signature the DLL is the unsigned release's again; the same key
on a PKCS#11 token (SoftHSM's) gives the same bytes as in a file; a time
stamp from a server (openssl's, on this computer) is all that differs; a wrong
password or certificate fails with its reason and leaves the release as it
was.

Usage: check_signing.py CMAKE BUILD_DIR SOURCE_DIR VERSION"""
import calendar
import hashlib
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

from throwaway_ca import PASSWORD, Authority

CMAKE, BUILD_DIR, SOURCE, VERSION = sys.argv[1:5]
SIGN = os.path.join(SOURCE, "scripts", "sign.sh")
SOFTHSM = "/usr/lib/softhsm/libsofthsm2.so"
PIN = "4711"
DLL = "Plugins/x86-unicode/Quarvine.dll"
BUILD_INFO = "Docs/Quarvine/BUILDINFO.txt"
ARCHIVE = f"Quarvine-{VERSION}.zip"
# What signing may change; the rest of the release stays as installed.
REMADE = {DLL, BUILD_INFO, "Docs/Quarvine/SHA256SUMS", ARCHIVE, "SHA256SUMS"}


def read(root, name):
    with open(os.path.join(root, name), "rb") as data:
        return data.read()


def files(root):
    """Every file under root by its path, with the SHA-256 of its bytes."""
    return {os.path.relpath(os.path.join(folder, name), root): hashlib.sha256(read(folder, name)).hexdigest()
            for folder, _, names in os.walk(root) for name in names}


def osslsigncode(*args):
    return subprocess.run(["osslsigncode", *args], capture_output=True, text=True)


class TimeStampServer(http.server.HTTPServer):
    """An RFC 3161 time-stamp server on the loopback address: openssl's
    time-stamp authority answers each request with the certificate and key
    given."""

    def __init__(self, folder, certificate, key, chain):
        self.folder = folder
        self.config = os.path.join(folder, "tsa.cnf")
        with open(self.config, "w", encoding="ascii") as config:
            config.write(f"""[ tsa ]
default_tsa = answer
[ answer ]
serial = {folder}/serial
signer_cert = {certificate}
signer_key = {key}
certs = {chain}
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256
ess_cert_id_alg = sha256
""")
        super().__init__(("127.0.0.1", 0), TimeStampAnswer)
        self.url = f"http://127.0.0.1:{self.server_address[1]}/"
        threading.Thread(target=self.serve_forever, daemon=True).start()


class TimeStampAnswer(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = os.path.join(self.server.folder, "query.tsq")
        reply = os.path.join(self.server.folder, "reply.tsr")
        with open(query, "wb") as written:
            written.write(self.rfile.read(int(self.headers["Content-Length"])))
        subprocess.run(["openssl", "ts", "-reply", "-config", self.server.config, "-queryfile", query, "-out", reply],
                       check=True, capture_output=True, timeout=30)
        with open(reply, "rb") as answer:
            body = answer.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *_):
        pass


class Signing(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="quarvine-signing-")
        cls.unsigned = os.path.join(cls.work.name, "unsigned")
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", cls.unsigned], check=True, capture_output=True)
        cls.authority = Authority(os.path.join(cls.work.name, "ca"))
        cls.signer = cls.authority.issue("Quarvine Release Signer")
        cls.signed = cls.sign_copy("signed")
        cls.token = cls.make_token()

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    @classmethod
    def run_on_copy(cls, name, arguments, password=None, release=None):
        """A copy of the release (the unsigned one by default), and sign.sh's
        run on it with the arguments before it and the password's variables
        as given (the right password by default)."""
        dist = os.path.join(cls.work.name, name)
        shutil.copytree(release or cls.unsigned, dist)
        environment = {key: value for key, value in os.environ.items() if not key.startswith("QUARVINE_SIGN_")}
        environment.update({"QUARVINE_SIGN_PASSWORD": PASSWORD} if password is None else password)
        environment["SOFTHSM2_CONF"] = os.path.join(cls.work.name, "softhsm2.conf")
        return dist, subprocess.run([SIGN, *arguments, dist], capture_output=True, text=True, env=environment)

    @classmethod
    def sign_copy(cls, name, arguments=None, password=None, release=None):
        dist, run = cls.run_on_copy(name, arguments or [cls.signer], password, release)
        if run.returncode != 0:
            raise AssertionError(f"sign.sh failed:\n{run.stdout}{run.stderr}")
        return dist

    @classmethod
    def make_token(cls):
        """SoftHSM's token in the work folder, holding the signer's key; sign.sh's
        arguments that name it."""
        tokens = os.path.join(cls.work.name, "tokens")
        os.makedirs(tokens)
        with open(os.path.join(cls.work.name, "softhsm2.conf"), "w", encoding="ascii") as conf:
            conf.write(f"directories.tokendir = {tokens}\nobjectstore.backend = file\nlog.level = ERROR\n")
        key = os.path.join(cls.work.name, "key.pk8")
        subprocess.run(["openssl", "pkcs8", "-topk8", "-nocrypt", "-in", cls.authority.key, "-out", key], check=True)
        environment = dict(os.environ, SOFTHSM2_CONF=os.path.join(cls.work.name, "softhsm2.conf"))
        for command in (["--init-token", "--free", "--label", "release", "--pin", PIN, "--so-pin", "0815"],
                        ["--import", key, "--token", "release", "--label", "signer", "--id", "01", "--pin", PIN]):
            subprocess.run(["softhsm2-util", *command], check=True, capture_output=True, env=environment)
        return ["--pkcs11-module", SOFTHSM, "--chain", cls.signer.replace(".p12", "-chain.pem"),
                "pkcs11:token=release;object=signer;type=private"]

    def test_the_signed_dll_verifies_against_the_authority_and_not_once_changed(self):
        dll = os.path.join(self.signed, DLL)
        verified = osslsigncode("verify", "-CAfile", self.authority.certificate, "-in", dll)
        self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
        print(verified.stdout, file=sys.stderr)

        other = Authority(os.path.join(self.work.name, "other-ca"), "Another Throwaway CA")
        self.assertNotEqual(osslsigncode("verify", "-CAfile", other.certificate, "-in", dll).returncode, 0)

        changed = os.path.join(self.work.name, "changed.dll")
        with open(dll, "rb") as signed:
            image = bytearray(signed.read())
        image[0x400] ^= 1  # the first byte of the code
        with open(changed, "wb") as written:
            written.write(image)
        refused = osslsigncode("verify", "-CAfile", self.authority.certificate, "-in", changed)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("MISMATCH", refused.stdout)

    def test_the_archive_sums_and_buildinfo_are_made_from_the_signed_dll(self):
        before, after = files(self.unsigned), files(self.signed)
        self.assertEqual(sorted(before), sorted(after))
        self.assertEqual({name for name in before if before[name] != after[name]}, REMADE)
        self.assertEqual(len(read(self.unsigned, DLL)), 8192)

        checked = subprocess.run(["sha256sum", "--strict", "-c", "SHA256SUMS"], cwd=self.signed,
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        with zipfile.ZipFile(os.path.join(self.signed, ARCHIVE)) as archive, \
                zipfile.ZipFile(os.path.join(self.unsigned, ARCHIVE)) as unsigned:
            for name in (DLL, BUILD_INFO):
                self.assertEqual(archive.read(name), read(self.signed, name), name)
            self.assertEqual([(entry.filename, entry.external_attr) for entry in archive.infolist()],
                             [(entry.filename, entry.external_attr) for entry in unsigned.infolist()])

        unsigned_info = read(self.unsigned, BUILD_INFO).decode()
        self.assertTrue(unsigned_info.endswith("\n\nQuarvine.dll is not signed.\n"))
        certificate = subprocess.run(
            ["openssl", "pkcs12", "-in", self.signer, "-passin", f"pass:{PASSWORD}", "-nokeys", "-clcerts"],
            check=True, capture_output=True).stdout
        fingerprint = hashlib.sha256(subprocess.run(["openssl", "x509", "-outform", "DER"], input=certificate,
                                                    check=True, capture_output=True).stdout).hexdigest().upper()
        info = read(self.signed, BUILD_INFO).decode()
        self.assertEqual(info.partition("\nQuarvine.dll is ")[0], unsigned_info.partition("\nQuarvine.dll is ")[0])
        self.assertIn("\nQuarvine.dll is signed (Authenticode, SHA-256, signing time SOURCE_DATE_EPOCH)\n", info)
        self.assertRegex(info, r"\nby osslsigncode \S+, with the certificate\n")
        self.assertIn("\nsubject: CN=Quarvine Release Signer,O=Quarvine Tests\n", info)
        self.assertIn(f"\nSHA-256 fingerprint: {':'.join(re.findall('..', fingerprint))}\n", info)

    def test_two_signings_are_the_same_bytes_and_the_signature_comes_off_whole(self):
        again = self.sign_copy("signed-again")
        self.assertEqual(files(self.signed), files(again))
        # A signed release signed again: the new signature takes the old one's place.
        self.assertEqual(files(self.sign_copy("signed-twice", release=again)), files(self.signed))

        # Dated by the commit, not the clock: two signings a second apart
        # would differ otherwise.
        epoch = int(re.search(r"\(SOURCE_DATE_EPOCH=(\d+)\)", read(self.unsigned, BUILD_INFO).decode())[1])
        verified = osslsigncode("verify", "-CAfile", self.authority.certificate, "-in", os.path.join(again, DLL))
        signing_time = re.search(r"Signing time: (.*)", verified.stdout)[1]
        self.assertEqual(calendar.timegm(time.strptime(signing_time, "%b %d %H:%M:%S %Y GMT")), epoch)

        removed = os.path.join(self.work.name, "removed.dll")
        self.assertEqual(osslsigncode("remove-signature", "-in", os.path.join(again, DLL), "-out", removed).returncode, 0)
        self.assertEqual(read(self.work.name, "removed.dll"), read(self.unsigned, DLL))

    def test_a_key_on_a_token_signs_as_the_same_key_in_a_file(self):
        self.assertEqual(files(self.sign_copy("token", self.token, {"QUARVINE_SIGN_PASSWORD": PIN})),
                         files(self.signed))

    def test_a_time_stamp_is_all_that_differs_between_two_signings(self):
        folder = os.path.join(self.work.name, "tsa")
        os.makedirs(folder)
        self.authority.issue("Time Stamps", purpose="time_stamping")
        server = TimeStampServer(folder, os.path.join(self.authority.folder, "Time Stamps.pem"), self.authority.key,
                                 self.authority.certificate)
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        stamped = [self.sign_copy(f"stamped-{n}", ["--time-stamp", server.url, self.signer]) for n in (1, 2)]

        for dist in stamped:
            verified = osslsigncode("verify", "-CAfile", self.authority.certificate,
                                    "-TSA-CAfile", self.authority.certificate, "-in", os.path.join(dist, DLL))
            self.assertEqual(verified.returncode, 0, verified.stdout + verified.stderr)
            self.assertIn("Timestamp Server Signature verification: ok", verified.stdout)
            self.assertIn(f"It carries a time stamp from {server.url}, which differs with each signing.\n",
                          read(dist, BUILD_INFO).decode())
            removed = os.path.join(dist, "removed.dll")
            osslsigncode("remove-signature", "-in", os.path.join(dist, DLL), "-out", removed)
            self.assertEqual(read(dist, "removed.dll"), read(self.unsigned, DLL))
            os.remove(removed)
        self.assertNotEqual(read(stamped[0], DLL), read(stamped[1], DLL))
        self.assertEqual(len(read(stamped[0], DLL)), len(read(stamped[1], DLL)))

    def test_a_wrong_password_or_certificate_fails_and_leaves_the_release_as_it_was(self):
        wrong = os.path.join(self.work.name, "wrong-password")
        with open(wrong, "w", encoding="ascii") as written:
            written.write("wrong\n")
        expired = self.authority.issue("Expired Signer", days=-1)
        token = self.token
        cases = [
            ("a wrong password", [self.signer], {"QUARVINE_SIGN_PASSWORD": "wrong"}, "the password does not open"),
            ("a wrong password in a file", [self.signer], {"QUARVINE_SIGN_PASSWORD_FILE": wrong},
             "the password does not open"),
            ("no password", [self.signer], {}, "give the password"),
            ("a missing certificate", [os.path.join(self.work.name, "missing.p12")], None, "no certificate file"),
            ("an expired certificate", [expired], None,
             "the certificate CN=Expired Signer,O=Quarvine Tests expired on"),
            ("a certificate not for code signing", [self.authority.issue("Server", purpose="server")], None,
             "is not for code signing"),
            ("a token's wrong PIN", token, {"QUARVINE_SIGN_PASSWORD": "0000"}, "osslsigncode could not sign"),
            ("a token with an expired certificate", [*token[:3], expired.replace(".p12", "-chain.pem"), token[4]],
             {"QUARVINE_SIGN_PASSWORD": PIN}, "expired on"),
        ]
        for index, (name, arguments, password, message) in enumerate(cases):
            with self.subTest(name):
                dist, run = self.run_on_copy(f"refused-{index}", arguments, password)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn(message, run.stderr)
                self.assertEqual(files(dist), files(self.unsigned))
                self.assertFalse([left for left in os.listdir(self.work.name) if left.startswith(".signing-")])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
