#!/bin/sh
# Starts or stops the loopback model host (tests/dictation/model_host.py) for the Windows download
# tests, with a throwaway authority and a server certificate for the name "localhost" (wine's TLS
# stack does not match IP-address names). Usage: model_host_fixture.sh start|stop <folder>
#
# The keys are RSA: wine's certificate chain check takes an ECDSA signature's two numbers at their
# encoded length, so one whose number starts with a zero byte (about one signature in 128) fails as
# "not signature valid" (chain error status 8), and a run whose authority signed such a certificate
# failed every download test. An RSA signature always has the key's length.
set -eu
action=$1
dir=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
case "$action" in
start)
  rm -rf "$dir" && mkdir -p "$dir" && cd "$dir"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem \
    -days 2 -subj /CN=yoxel-win-test-ca -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr \
    -subj /CN=localhost 2>/dev/null
  printf 'subjectAltName=DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 \
    -extfile server.ext 2>/dev/null
  # A second authority that signed nothing here: trusting it must refuse the server.
  openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other-ca.pem \
    -days 2 -subj /CN=yoxel-other-ca 2>/dev/null
  python3 "$root/tests/dictation/model_host.py" --cert server.pem --key server.key --size 300000 \
    >port.txt 2>/dev/null </dev/null &
  echo $! >pid.txt
  for _ in $(seq 100); do [ -s port.txt ] && exit 0; sleep 0.05; done
  echo "the model host did not start" >&2
  exit 1
  ;;
stop)
  [ -f "$dir/pid.txt" ] && kill "$(cat "$dir/pid.txt")" 2>/dev/null || true
  ;;
esac
