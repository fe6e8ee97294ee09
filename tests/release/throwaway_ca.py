#!/usr/bin/env python3
"""A certificate authority that openssl makes for one test run, and the
PKCS#12 files of certificates it issues: a code-signing one as a release is
signed with, and those scripts/sign.sh must refuse. Every certificate it
issues shares one key (key.pem), to save making more.

Run as a program, it writes ca.pem, signer.p12 and password into FOLDER: the
tests' signed release and the example installers they sign use them.

Usage: throwaway_ca.py FOLDER"""
import os
import subprocess
import sys

PASSWORD = "throwaway password"
EXTENSIONS = """\
[ authority ]
basicConstraints = critical, CA:true
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[ code_signing ]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
[ server ]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
[ time_stamping ]
basicConstraints = CA:false
keyUsage = critical, digitalSignature
extendedKeyUsage = critical, timeStamping
"""


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, capture_output=True)


class Authority:
    def __init__(self, folder, name="Quarvine Throwaway CA"):
        os.makedirs(folder, exist_ok=True)
        self.folder = folder
        self.certificate = os.path.join(folder, "ca.pem")
        self._key = os.path.join(folder, "ca.key")
        self.key = os.path.join(folder, "key.pem")
        self._extensions = os.path.join(folder, "extensions.cnf")
        self._serial = 1
        with open(self._extensions, "w", encoding="ascii") as extensions:
            extensions.write(EXTENSIONS)
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", self._key, "-out", self.certificate,
                "-subj", f"/CN={name}", "-days", "30", "-config", self._extensions, "-extensions", "authority")
        openssl("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", self.key)

    def issue(self, name, days=30, purpose="code_signing"):
        """A PKCS#12 file with the key, a certificate for name valid for
        days from now (already expired when negative) and the authority's,
        under PASSWORD; beside it NAME-chain.pem, the two certificates."""
        self._serial += 1
        request = os.path.join(self.folder, f"{name}.csr")
        certificate = os.path.join(self.folder, f"{name}.pem")
        bundle = os.path.join(self.folder, f"{name}.p12")
        openssl("req", "-new", "-key", self.key, "-subj", f"/O=Quarvine Tests/CN={name}", "-out", request)
        openssl("x509", "-req", "-in", request, "-CA", self.certificate, "-CAkey", self._key,
                "-set_serial", str(self._serial), "-days", str(days),
                "-extfile", self._extensions, "-extensions", purpose, "-out", certificate)
        openssl("pkcs12", "-export", "-inkey", self.key, "-in", certificate, "-certfile", self.certificate,
                "-out", bundle, "-passout", f"pass:{PASSWORD}")
        with open(os.path.join(self.folder, f"{name}-chain.pem"), "w", encoding="ascii") as chain:
            for part in (certificate, self.certificate):
                with open(part, encoding="ascii") as pem:
                    chain.write(pem.read())
        return bundle


if __name__ == "__main__":
    folder = sys.argv[1]
    Authority(folder).issue("signer")
    with open(os.path.join(folder, "password"), "w", encoding="ascii") as password:
        password.write(PASSWORD + "\n")
