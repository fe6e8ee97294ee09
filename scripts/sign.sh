#!/usr/bin/env bash
# Signs the release in dist/ (or DIST): Quarvine.dll gets an Authenticode
# signature (SHA-256) made with the PKCS#12 file CERT, or with the key KEY-URI
# on a PKCS#11 token and the certificate chain CHAIN (a PEM file, the
# signer's certificate first), dated the release's SOURCE_DATE_EPOCH as
# BUILDINFO.txt records it, so that the same release and key give the same
# bytes; then BUILDINFO.txt, the archive and SHA256SUMS are made again from
# the signed DLL. The password (the token's PIN) comes from the environment
# variable QUARVINE_SIGN_PASSWORD, or the file QUARVINE_SIGN_PASSWORD_FILE
# names. --time-stamp adds an RFC 3161 time stamp from that server, which
# differs with each signing.
#
# Everything is checked and made in a copy first: a wrong password, a missing
# or expired certificate or one not for code signing stops it with a message,
# and leaves DIST as it was.
# Usage: scripts/sign.sh [--time-stamp URL] CERT.p12 [DIST]
#        scripts/sign.sh [--time-stamp URL] --pkcs11-module MODULE --chain CHAIN KEY-URI [DIST]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

fail() {
    echo "sign.sh: $*" >&2
    exit 1
}

usage="usage: scripts/sign.sh [--time-stamp URL] CERT.p12 [DIST]
       scripts/sign.sh [--time-stamp URL] --pkcs11-module MODULE --chain CHAIN KEY-URI [DIST]"
time_stamp=""
module=""
chain=""
while [ $# -gt 1 ]; do
    case $1 in
    --time-stamp) time_stamp=$2 ;;
    --pkcs11-module) module=$2 ;;
    --chain) chain=$2 ;;
    *) break ;;
    esac
    shift 2
done
[ $# -ge 1 ] && [ $# -le 2 ] && [ "${1#--}" = "$1" ] || fail "$usage"
[ -n "$module" ] || [ -z "$chain" ] || fail "--chain goes with --pkcs11-module: $usage"
[ -z "$module" ] || [ -n "$chain" ] || fail "--pkcs11-module needs the certificate chain: $usage"
key=$1
dist=${2:-dist}
dll=Plugins/x86-unicode/Quarvine.dll
build_info=Docs/Quarvine/BUILDINFO.txt

if [ -n "$module" ]; then
    [ -f "$module" ] || fail "no PKCS#11 module $module"
    [ -f "$chain" ] || fail "no certificate file $chain"
    key_options=(-pkcs11module "$module" -certs "$chain" -key "$key")
else
    [ -f "$key" ] || fail "no certificate file $key"
    key_options=(-pkcs12 "$key")
fi
[ -f "$dist/$dll" ] && [ -f "$dist/$build_info" ] && [ -f "$dist/SHA256SUMS" ] ||
    fail "$dist holds no release to sign (scripts/build.sh or cmake --install build/windows makes one)"
command -v osslsigncode >/dev/null || fail "osslsigncode is not installed (scripts/install-deps.sh installs it)"

# openssl and osslsigncode each read the password: from the file, or from the
# environment through a descriptor, never from the command line.
if [ -n "${QUARVINE_SIGN_PASSWORD_FILE:-}" ]; then
    [ -f "$QUARVINE_SIGN_PASSWORD_FILE" ] || fail "no password file $QUARVINE_SIGN_PASSWORD_FILE"
    password() { cat "$QUARVINE_SIGN_PASSWORD_FILE"; }
elif [ -n "${QUARVINE_SIGN_PASSWORD+set}" ]; then
    password() { printf '%s\n' "$QUARVINE_SIGN_PASSWORD"; }
else
    fail "give the password of $key in QUARVINE_SIGN_PASSWORD, or name a file holding it in QUARVINE_SIGN_PASSWORD_FILE"
fi

stage=$(mktemp -d "$(dirname "$(realpath "$dist")")/.signing-XXXXXX")
trap 'rm -rf "$stage"' EXIT

# The signer's certificate, which the checks below read; a token's PIN is
# tried when osslsigncode signs.
if [ -n "$module" ]; then
    openssl x509 -in "$chain" -out "$stage/certificate.pem" 2>"$stage/openssl.txt" ||
        fail "$chain holds no PEM certificate: $(head -1 "$stage/openssl.txt")"
else
    openssl pkcs12 -in "$key" -passin fd:3 -nokeys -clcerts -out "$stage/certificate.pem" 3< <(password) \
        2>"$stage/openssl.txt" || fail "the password does not open $key, or it is no PKCS#12 file: $(head -1 "$stage/openssl.txt")"
fi
certificate_field() { openssl x509 -in "$stage/certificate.pem" -noout -nameopt RFC2253 "$@"; }
subject=$(certificate_field -subject | sed 's/^subject=//')
[ -n "$subject" ] || fail "$key holds no certificate for its key"
certificate_field -checkend 0 >/dev/null ||
    fail "the certificate $subject expired on $(certificate_field -enddate | sed 's/^notAfter=//')"
[ "$(date -u -d "$(certificate_field -startdate | sed 's/^notBefore=//')" +%s)" -le "$(date -u +%s)" ] ||
    fail "the certificate $subject is valid only from $(certificate_field -startdate | sed 's/^notBefore=//')"
certificate_field -ext extendedKeyUsage 2>/dev/null | grep -q "Code Signing" ||
    fail "the certificate $subject is not for code signing: its extended key usage does not name Code Signing"
fingerprint=$(certificate_field -fingerprint -sha256 | sed 's/^.*Fingerprint=//')

# The release's date, the commit's, from the first line of BUILDINFO.txt.
epoch=$(sed -n '1s/.*(SOURCE_DATE_EPOCH=\([0-9]*\)).*/\1/p' "$dist/$build_info")
[ -n "$epoch" ] || fail "$dist/$build_info does not give the release's SOURCE_DATE_EPOCH"

cp -a "$dist/." "$stage/release"
time_stamp_options=()
[ -z "$time_stamp" ] || time_stamp_options=(-ts "$time_stamp")
osslsigncode sign "${key_options[@]}" -readpass /dev/fd/3 -h sha256 -time "$epoch" "${time_stamp_options[@]}" \
    -n Quarvine -in "$dist/$dll" -out "$stage/signed.dll" 3< <(password) >"$stage/osslsigncode.txt" 2>&1 ||
    fail "osslsigncode could not sign $dist/$dll: $(grep -v '^Failed$' "$stage/osslsigncode.txt" | head -3)"
# The signature is all that changed: without it, the DLL is the release's again.
osslsigncode remove-signature -in "$stage/signed.dll" -out "$stage/unsigned.dll" >/dev/null
osslsigncode remove-signature -in "$dist/$dll" -out "$stage/release-unsigned.dll" >/dev/null 2>&1 ||
    cp "$dist/$dll" "$stage/release-unsigned.dll"
cmp -s "$stage/unsigned.dll" "$stage/release-unsigned.dll" ||
    fail "the signed DLL differs from $dist/$dll beyond its signature"
chmod --reference="$dist/$dll" "$stage/signed.dll"
mv "$stage/signed.dll" "$stage/release/$dll"
python3 "$here/cmake/release_archive.py" --signed "$stage/release" "$subject" "$fingerprint" "$time_stamp"

# The signed release takes the unsigned one's place whole.
mv "$dist" "$stage/before"
mv "$stage/release" "$dist" || { mv "$stage/before" "$dist"; fail "could not put the signed release in $dist"; }
echo "Signed $dist/$dll as $subject (SHA-256 $fingerprint)."
(cd "$dist" && sha256sum -c SHA256SUMS)
