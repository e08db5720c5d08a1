#!/usr/bin/env bash
# Signs a setup program with Authenticode the way a vendor would, here with a
# throw-away self-signed certificate made by openssl (for tests and the demo):
#   scripts/sign-setup.sh IN.exe OUT.exe [CERT-DIR]
# A vendor uses their own certificate and key instead:
#   osslsigncode sign -certs vendor.pem -key vendor.key -n "Tovan 2.50" -t TIMESTAMP-URL -in IN.exe -out OUT.exe
set -euo pipefail
in=$1 out=$2 dir=${3:-$(dirname "$2")/cert}
mkdir -p "$dir"
if [ ! -f "$dir/cert.pem" ]; then
  openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/key.pem" -out "$dir/cert.pem" -days 7 \
    -subj "/CN=Tovan test vendor" 2>/dev/null
fi
rm -f "$out"
osslsigncode sign -certs "$dir/cert.pem" -key "$dir/key.pem" -n "Tovan 2.50" -in "$in" -out "$out"
osslsigncode verify -CAfile "$dir/cert.pem" -in "$out" | tail -1
