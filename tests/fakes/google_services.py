#!/usr/bin/env python3
"""Stand-in for the web account's three services the contacts import uses: sign-in, contacts feed and
geocoding, all on one loopback port.

POST /accounts/ClientLogin   form body Email, Passwd, service=cp (all required; anything in the query is a
                             protocol error, so a password never travels in an address). A known account
                             answers "SID=…\\nLSID=…\\nAuth=<token>\\n"; any other gets 403 "Error=BadAuthentication".
GET /m8/feeds/contacts/<e-mail>/full?max-results=N
                             needs "Authorization: GoogleLogin auth=<the account's token>" and
                             "GData-Version: 3.0"; answers an Atom feed with gd: elements.
GET /maps/api/geocode/xml?address=A&sensor=false
                             answers a GeocodeResponse: OK with one result, ZERO_RESULTS or OVER_QUERY_LIMIT.

A request against the protocol (missing or unknown parameter or header, wrong method or path) is answered
with HTTP 400 and recorded with a "protocolError"; wrong credentials are refused, never accepted.

The scenario (--scenario, a JSON object read again at every request):
  accounts     [{"email", "password", "token"}] (default: anna@example.com / s3cr3t-Pw / TOK)
  login        {"stall": true} never answers; {"body": text} answers that body as it is
  contacts     {e-mail: [contact, …]}; a contact is {"name", "company", "phones": [[rel, value], …],
               "addresses": [{"rel", "label", "formatted"}, …]} (rel without "http://…#": "home", "work")
  feed         {"stall": true}, {"body": text} or {"endless": true}: a body that never ends (after 256 MiB,
               far above every cap of the program, the connection is only held), sent no faster than the
               program reads it; its log line then gets "sent" (bytes), "peerRead" (the most the program
               was seen to have read of them, from the kernel's counts; never more than it did),
               "unreadAtMost" (the most the program ever found waiting in its socket) and "peerClosed"
               (whether the program went first)
               {"drip": seconds}: the feed comes one byte at a time, that long apart
  geocode      {formatted address: {"street", "number", "city", "postal", "country", "countryShort"}};
               an address without an entry answers ZERO_RESULTS
  geocodeStatuses  a list of statuses ("OVER_QUERY_LIMIT", "ZERO_RESULTS", "stall", or "OK" for the
               address's own answer) taken one per geocoding request before the addresses' own answers

Every request is one JSON line in --log: method, target (as sent; absolute through a proxy), path, the
names of the query and form fields, whether the authorisation matched; never the password or the token.
"""

import argparse
import json
import socket
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from xml.sax.saxutils import escape, quoteattr

ARGS = None
LOCK = threading.Lock()
STATE = {"geocodeRequests": 0}
DEFAULT_ACCOUNTS = [{"email": "anna@example.com", "password": "s3cr3t-Pw", "token": "TOK"}]
GD_REL = "http://schemas.google.com/g/2005#"


def scenario():
    if not ARGS.scenario:
        return {}
    try:
        with open(ARGS.scenario, encoding="utf-8") as source:
            return json.load(source)
    except (OSError, ValueError):
        return {}


def record(entry):
    if not ARGS.log:
        return
    with LOCK:
        with open(ARGS.log, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")


def feed_of(contacts):
    entries = []
    for contact in contacts:
        parts = ["<entry><id>urn:%d</id>" % len(entries)]
        if contact.get("name") is not None:
            parts.append("<title>%s</title>" % escape(contact["name"]))
        if contact.get("company"):
            parts.append("<gd:organization rel=%s><gd:orgName>%s</gd:orgName></gd:organization>"
                         % (quoteattr(GD_REL + "work"), escape(contact["company"])))
        for rel, value in contact.get("phones", []):
            parts.append("<gd:phoneNumber rel=%s>%s</gd:phoneNumber>" % (quoteattr(GD_REL + rel), escape(value)))
        for address in contact.get("addresses", []):
            attributes = ""
            if address.get("rel"):
                attributes += " rel=%s" % quoteattr(GD_REL + address["rel"])
            if address.get("label"):
                attributes += " label=%s" % quoteattr(address["label"])
            parts.append("<gd:structuredPostalAddress%s><gd:formattedAddress>%s</gd:formattedAddress>"
                         "</gd:structuredPostalAddress>" % (attributes, escape(address.get("formatted", ""))))
        parts.append("</entry>")
        entries.append("".join(parts))
    return ("<?xml version='1.0' encoding='UTF-8'?><feed xmlns='http://www.w3.org/2005/Atom' "
            "xmlns:gd='http://schemas.google.com/g/2005'><title>Contacts</title>%s</feed>" % "".join(entries))


def geocode_of(status, place=None):
    if status != "OK":
        return "<?xml version='1.0' encoding='UTF-8'?><GeocodeResponse><status>%s</status></GeocodeResponse>" % status
    components = []

    def component(value, kind, short=None):
        if value is None:
            return
        text = "<address_component><long_name>%s</long_name>" % escape(value)
        if short is not None:
            text += "<short_name>%s</short_name>" % escape(short)
        components.append(text + "<type>%s</type></address_component>" % kind)

    component(place.get("number"), "street_number")
    component(place.get("street"), "route")
    component(place.get("city"), "locality")
    component(place.get("country"), "country", place.get("countryShort"))
    component(place.get("postal"), "postal_code")
    return ("<?xml version='1.0' encoding='UTF-8'?><GeocodeResponse><status>OK</status><result>"
            "<type>street_address</type>%s</result></GeocodeResponse>" % "".join(components))


# The endless feed's chunk, and the most it lets wait unread before it sends the next.
ENDLESS_CHUNK = 64 * 1024
ENDLESS_UNREAD = 512 * 1024

# Offset of tcpi_bytes_acked in Linux's struct tcp_info: 8 one-byte fields, 24 32-bit ones, two 64-bit rates.
TCP_INFO_BYTES_ACKED = 8 + 24 * 4 + 2 * 8


def peer_read(connection, peer_port):
    """At most what the peer on this machine has read of what this connection sent: what its kernel
    acknowledged, less what still waits in its receive queue (read after, so never more than the truth).
    0 where the kernel does not tell."""
    try:
        info = connection.getsockopt(socket.IPPROTO_TCP, socket.TCP_INFO, 256)
        if len(info) < TCP_INFO_BYTES_ACKED + 8:
            return 0
        acked = int.from_bytes(info[TCP_INFO_BYTES_ACKED:TCP_INFO_BYTES_ACKED + 8], sys.byteorder)
    except OSError:
        return 0
    local = ":%04X" % connection.getsockname()[1]
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table, encoding="ascii") as lines:
                for line in lines:
                    fields = line.split()
                    # The peer's end (its own port first, this one's as the remote) while it is open: once
                    # closed, what it left unread is no longer counted as waiting.
                    if (len(fields) > 4 and fields[1].endswith(":%04X" % peer_port) and fields[2].endswith(local)
                            and fields[3] == "01"):
                        return max(0, acked - int(fields[4].split(":")[1], 16))
        except (OSError, ValueError):
            continue
    return 0


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="text/plain; charset=utf-8", drip=None):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if not drip:
            self.wfile.write(data)
            return
        try:
            for byte in data:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(float(drip))
        except OSError:
            pass
        self.close_connection = True

    def stall(self, entry):
        entry["stalled"] = True
        record(entry)
        # Keeps the request open until the peer gives up.
        while True:
            try:
                self.connection.settimeout(0.5)
                if not self.connection.recv(1):
                    return
            except OSError as error:
                if "timed out" not in str(error):
                    return
            time.sleep(0.1)

    def peer_gone(self):
        """Whether the program closed or reset its end (without waiting)."""
        try:
            return not self.connection.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT)
        except BlockingIOError:
            return False
        except OSError:
            return True

    def endless(self, entry):
        self.send_response(200)
        self.send_header("Content-Type", "application/atom+xml; charset=UTF-8")
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.flush()
        chunk = b"x" * ENDLESS_CHUNK
        sent, read, closed = 0, 0, False
        # Paced by what the program takes out of its socket (see peer_read): the next chunk goes out only
        # once at most ENDLESS_UNREAD bytes sent wait unread, so the program never finds more than that
        # and a chunk in its socket at once, whatever the kernel's buffers would hold.
        try:
            while sent < 256 * 1024 * 1024:
                while sent - read > ENDLESS_UNREAD:
                    if self.peer_gone():
                        raise ConnectionResetError
                    time.sleep(0.001)
                    read = max(read, peer_read(self.connection, self.client_address[1]))
                self.wfile.write(chunk)
                self.wfile.flush()
                sent += len(chunk)
                read = max(read, peer_read(self.connection, self.client_address[1]))
            while not self.peer_gone():
                time.sleep(0.1)
            closed = True
        except OSError:
            closed = True
        entry["endless"] = True
        entry["sent"] = sent
        entry["peerRead"] = read
        entry["peerClosed"] = closed
        entry["unreadAtMost"] = ENDLESS_UNREAD + ENDLESS_CHUNK
        record(entry)
        self.close_connection = True

    def refuse(self, entry, reason):
        entry["protocolError"] = reason
        record(entry)
        self.answer(400, "Error=" + reason)

    def do_GET(self):
        self.route("GET")

    def do_POST(self):
        self.route("POST")

    def route(self, method):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        entry = {"method": method, "target": self.path, "path": url.path, "query": sorted(query)}
        current = scenario()
        if url.path == "/accounts/ClientLogin":
            return self.login(method, url, entry, current)
        if url.path.startswith("/m8/feeds/contacts/"):
            return self.contacts(method, url, query, entry, current)
        if url.path == "/maps/api/geocode/xml":
            return self.geocode(method, query, entry, current)
        self.refuse(entry, "unknown path")

    def login(self, method, url, entry, current):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        form = urllib.parse.parse_qs(body, keep_blank_values=True)
        entry["fields"] = sorted(form)
        if method != "POST":
            return self.refuse(entry, "sign-in must be a POST")
        if url.query:
            return self.refuse(entry, "sign-in with a query")
        if sorted(form) != ["Email", "Passwd", "service"] or form["service"] != ["cp"]:
            return self.refuse(entry, "sign-in fields")
        entry["email"] = form["Email"][0]
        settings = current.get("login", {})
        if settings.get("stall"):
            return self.stall(entry)
        if "body" in settings:
            record(entry)
            return self.answer(200, settings["body"])
        for account in current.get("accounts", DEFAULT_ACCOUNTS):
            if account["email"] == form["Email"][0] and account["password"] == form["Passwd"][0]:
                entry["signedIn"] = True
                record(entry)
                return self.answer(200, "SID=sid%d\nLSID=lsid\nAuth=%s\n" % (len(account["email"]), account["token"]))
        entry["signedIn"] = False
        record(entry)
        self.answer(403, "Error=BadAuthentication\n")

    def contacts(self, method, url, query, entry, current):
        if method != "GET":
            return self.refuse(entry, "feed must be a GET")
        segments = url.path[len("/m8/feeds/contacts/"):].split("/")
        if len(segments) != 2 or segments[1] != "full":
            return self.refuse(entry, "feed path")
        if sorted(query) != ["max-results"] or not query["max-results"][0].isdigit():
            return self.refuse(entry, "feed parameters")
        email = urllib.parse.unquote(segments[0])
        entry["email"] = email
        entry["gdataVersion"] = self.headers.get("GData-Version")
        if entry["gdataVersion"] != "3.0":
            return self.refuse(entry, "GData-Version")
        authorization = self.headers.get("Authorization")
        if authorization is None:
            return self.refuse(entry, "no Authorization")
        tokens = [a["token"] for a in current.get("accounts", DEFAULT_ACCOUNTS) if a["email"] == email]
        entry["authorized"] = bool(tokens) and authorization == "GoogleLogin auth=" + tokens[0]
        settings = current.get("feed", {})
        if settings.get("stall"):
            return self.stall(entry)
        if settings.get("endless") and entry["authorized"]:
            return self.endless(entry)
        record(entry)
        if not entry["authorized"]:
            return self.answer(401, "Token invalid")
        if "body" in settings:
            return self.answer(200, settings["body"], "application/atom+xml; charset=UTF-8")
        self.answer(200, feed_of(current.get("contacts", {}).get(email, [])),
                    "application/atom+xml; charset=UTF-8", settings.get("drip"))

    def geocode(self, method, query, entry, current):
        if method != "GET":
            return self.refuse(entry, "geocoding must be a GET")
        if sorted(query) != ["address", "sensor"] or query["sensor"] != ["false"] or not query["address"][0]:
            return self.refuse(entry, "geocoding parameters")
        address = query["address"][0]
        entry["address"] = address
        with LOCK:
            index = STATE["geocodeRequests"]
            STATE["geocodeRequests"] += 1
        statuses = current.get("geocodeStatuses", [])
        if index < len(statuses):
            status = statuses[index]
            if status == "stall":
                return self.stall(entry)
        if index < len(statuses) and statuses[index] != "OK":
            entry["status"] = status
            record(entry)
            return self.answer(200, geocode_of(status), "application/xml; charset=UTF-8")
        place = current.get("geocode", {}).get(address)
        entry["status"] = "OK" if place else "ZERO_RESULTS"
        record(entry)
        self.answer(200, geocode_of(entry["status"], place), "application/xml; charset=UTF-8")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log")
    parser.add_argument("--scenario")
    ARGS = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", ARGS.port), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
