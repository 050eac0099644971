"""Throwaway TLS for the loopback stand-ins: a self-signed certificate for 127.0.0.1, made with
openssl in a folder the caller removes, and a server socket wrapped with it."""
import os
import ssl
import subprocess


def make_certificate(folder):
    """Writes cert.pem and key.pem (valid one day, for IP 127.0.0.1 and localhost) into `folder`."""
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "1",
         "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"],
        check=True, capture_output=True)
    return cert, key


def serve_tls(server, cert, key):
    """Makes `server` (an HTTPServer) speak TLS with the certificate."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
