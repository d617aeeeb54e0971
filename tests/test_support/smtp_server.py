#!/usr/bin/env python3
"""A loopback SMTP server for the tests (aiosmtpd).

Arguments: port file, output folder, mode ("plain", "starttls" or "tls":
TLS from the first byte), then for starttls and tls the certificate, its
key, a user and a password, and for tls the address and port to listen on. Each message
received goes to <output>/<n>/: raw.eml, envelope.txt (the sender, then a
recipient a line), auth.txt (the login used, if any), subject.txt and
body.txt (decoded, UTF-8), and the attachments under att/. A recipient whose
address begins with "rechazo" is refused with 550. The server ends when it
is killed or when the test that started it is gone.
"""
import asyncio
import email
import email.policy
import logging
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

port_file, out_dir, mode = sys.argv[1:4]
logging.getLogger("mail.log").setLevel(logging.CRITICAL)

ctx = None
user = password = None
host, port = "127.0.0.1", 0
if mode in ("starttls", "tls"):
    cert, key, user, password = sys.argv[4:8]
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(cert, key)
if mode == "tls":
    host, port = sys.argv[8], int(sys.argv[9])


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user
          and auth_data.password.decode() == password)
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


class Handler:
    count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("rechazo"):
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        Handler.count += 1
        d = os.path.join(out_dir, str(Handler.count))
        os.makedirs(os.path.join(d, "att"))
        with open(os.path.join(d, "raw.eml"), "wb") as f:
            f.write(envelope.content)
        with open(os.path.join(d, "envelope.txt"), "w") as f:
            f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos))
        login = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else ""
        with open(os.path.join(d, "auth.txt"), "w") as f:
            f.write(login)
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        with open(os.path.join(d, "subject.txt"), "w", encoding="utf-8") as f:
            f.write(str(msg["Subject"]))
        body = msg.get_body(preferencelist=("plain", "html"))
        with open(os.path.join(d, "body.txt"), "w", encoding="utf-8") as f:
            f.write(body.get_content() if body is not None else "")
        for part in msg.iter_attachments():
            with open(os.path.join(d, "att", part.get_filename()), "wb") as f:
                f.write(part.get_payload(decode=True))
        # Written last: the message is complete once its folder has this file.
        with open(os.path.join(d, "done"), "w") as f:
            f.write("1")
        return "250 Message accepted"


def factory():
    starttls = ctx if mode == "starttls" else None
    return SMTP(Handler(), hostname="localhost", tls_context=starttls, require_starttls=starttls is not None,
                authenticator=authenticator if ctx is not None else None,
                # TLS from the first byte is encrypted too, though not by STARTTLS.
                auth_require_tls=mode != "tls",
                decode_data=False)


loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)
server = loop.run_until_complete(
    loop.create_server(factory, host, port, ssl=ctx if mode == "tls" else None))
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.sockets[0].getsockname()[1]))
os.replace(port_file + ".tmp", port_file)

parent = os.getppid()


async def watch():
    while os.getppid() == parent:
        await asyncio.sleep(0.5)
    loop.stop()


loop.create_task(watch())
loop.run_forever()
