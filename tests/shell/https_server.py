#!/usr/bin/env python3
"""A loopback HTTPS server for the log upload and new-version download tests.

Arguments: certificate, key, port file, record folder. It writes the port it
listens on to the port file, and for each POST the path, the headers, the raw
body and the log text (params[3] of the JSON body, in Windows-1252) into the
record folder. It answers with the status read from <record folder>/status
(200 when the file is missing) and the body <record folder>/answer ("ok"
when there is none: the update server's rows are written there). A GET is
answered with the file of that name in the record folder (its length
announced, sent in small pieces so that progress shows), or 404 when there is
none (a name longer than a file system takes is answered with the file
"largo"); a HEAD the same without the body. A name with a file
<name>.redirect beside it is answered 302 to the address that file holds;
while the file "sin-head" is there, a HEAD is refused with 405.
"""
import http.server
import json
import os
import ssl
import sys
import urllib.parse

cert, key, port_file, folder = sys.argv[1:5]


def put(name, data):
    tmp = os.path.join(folder, name + ".tmp")
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, os.path.join(folder, name))


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        put("path", self.path.encode())
        put("headers", "".join(f"{k}: {v}\n" for k, v in self.headers.items()).encode())
        put("body", body)
        try:
            put("log", json.loads(body)["params"][3].encode("cp1252"))
        except Exception as e:  # a malformed body is recorded as such
            put("log", ("BAD BODY: %s" % e).encode())
        try:
            with open(os.path.join(folder, "status")) as f:
                status = int(f.read().strip())
        except OSError:
            status = 200
        try:
            with open(os.path.join(folder, "answer"), "rb") as f:
                answer = f.read()
        except OSError:
            answer = b"ok"
        self.send_response(status)
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def do_HEAD(self):
        if os.path.exists(os.path.join(folder, "sin-head")):
            self.send_response(405)
            self.send_header("Allow", "GET")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.do_GET(body=False)

    def do_GET(self, body=True):
        name = os.path.basename(urllib.parse.unquote(urllib.parse.urlsplit(self.path).path))
        if len(name.encode()) > 255:  # longer than a file system takes: the file "largo"
            name = "largo"
        path = os.path.join(folder, name)
        if name and os.path.isfile(path + ".redirect"):
            with open(path + ".redirect") as f:
                target = f.read().strip()
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if not name or not os.path.isfile(path):
            self.send_error(404, "Not Found")
            return
        with open(path, "rb") as f:
            data = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if not body:
            return
        for at in range(0, len(data), 16384):
            self.wfile.write(data[at:at + 16384])
            self.wfile.flush()

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".tmp", port_file)
server.serve_forever()
