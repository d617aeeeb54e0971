#!/usr/bin/env python3
"""A loopback FTP server for the tests (pyftpdlib).

Arguments: user, password, home folder, port file. It serves the home folder
to that one user (every right) on 127.0.0.1, on a port of the system's
choice written to the port file, and ends when it is killed or when the test
that started it is gone. A folder holding the file ".sin-mayusculas" ignores
the letter case of names, as many servers do: a name written in another case
reaches the file that is there.
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

user, password, home, port_file = sys.argv[1:5]
# Quiet: a handler of our own keeps pyftpdlib from installing its console one.
log = logging.getLogger("pyftpdlib")
log.addHandler(logging.NullHandler())
log.setLevel(logging.CRITICAL)
log.propagate = False

authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm="elradfmwMT")


class Fs(AbstractedFS):
    def ftp2fs(self, ftppath):
        path = super().ftp2fs(ftppath)
        folder, name = os.path.split(path)
        if name and not os.path.lexists(path) and os.path.exists(os.path.join(folder, ".sin-mayusculas")):
            for other in os.listdir(folder):
                if other.lower() == name.lower():
                    return os.path.join(folder, other)
        return path


class Handler(FTPHandler):
    abstracted_fs = Fs


Handler.authorizer = authorizer
Handler.banner = "Tallyra test FTP server"
Handler.auth_failed_timeout = 0  # a refused login answers at once

server = FTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.socket.getsockname()[1]))
os.replace(port_file + ".tmp", port_file)

parent = os.getppid()
while os.getppid() == parent:
    server.serve_forever(timeout=0.5, blocking=False)
server.close_all()
