#!/usr/bin/env python3
"""Stand-in for the account server: answers every query the GUI makes.

POST on the client path (any path but the site path and /files/) is answered by its "cmd" field; GET on
the site path (--site-path, default /resolveSite) is answered as "resolveSite", or as "contentCard"
when it carries a "path" field. GET /files/<name> serves a file of --files (pictures, web pages); a scenario entry "files/<name>"
(no default applies) may give it a "status", a "delay", "noAnswer" or "redirect" (an address it answers
with 302 and a Location header). The banner and device pictures
(banner.png, device.png of pictures/ beside this file) are built in, served unless --files holds a file
of that name.

POST /lorix/index.html is an account page: the page of its query's content_identifier ("registerUser",
"changePassword", "passwordForgotten", "logout"), an HTML page that names it and the e-mail, with a link
to this server's /lorix/done.html and one to another host. A scenario entry "page/<content_identifier>"
may give it a "status", a "delay", "noAnswer" or "drop" (close the connection without an answer).
The program asks for these pages below the site it resolved: POST <site path>/lorix/index.html (the path
of the site's url, see siteUrl) with a content_identifier is the same account page. Without one it is
the shop: POST <site path>/lorix/<name>.html with state=VALIDATE, email, password, registrationId and
siteLocale (start-file extras may follow) answers a shop page that names the page, the e-mail and the
registration id; empty credentials get the anonymous shop, credentials that name no account HTTP 403,
a request without those fields HTTP 400 with its protocol error. "page/shop" may give it a "status", a
"delay", "noAnswer", "drop" or a "body" (the page's HTML as given, in place of the stand-in's own shop page).

The scenario is a JSON object read again whenever its file (--scenario) changes, so a test can change it
during a run. Per cmd ("default" applies to every cmd without an entry of its own):
  result      result code (default "100")
  results     result codes by request: the n-th request of the cmd gets the n-th code, later ones the last;
              a "100" of the list is answered as if the entry had none (other codes come without payload)
  payload     XML placed after the status element (default: DEFAULT_PAYLOADS[cmd])
  longList    getContentList only, when there is no "payload": {"items": n, "packages": k, "releaseNotes":
              true or false} lists n items of k packages each (every fourth item free), each package with its
              address and install description, each item with release and install notes when asked; 5,000
              items of three packages with notes are the largest real list (about 14 MB); "nameChars": c
              gives the second item (a purchased one) a name of c characters, and its description with it
  serverTime  the server's time, an ISO date-time put into the status element (default: none)
  status      HTTP status (default 200)
  delay       seconds to wait before answering
  hold        true: no answer while the scenario says so; the answer goes out (as the scenario then says)
              once the test takes the hold away: a server as slow as the test needs, on a busy machine too
  noAnswer    true: read the request and never answer (until the peer goes)
  cut         true: announce a longer body, send part of it and close the connection
  endless     true: answer 200 with a body that never ends (until the peer goes); also for "files/<name>"
  drip        seconds between the bytes of the answer: the headers come at once, then the body one byte at
              a time (the request log gets {"dripped": target, "sent": bytes, "of": length, "peerClosed": …}
              at the end); also for "files/<name>"
  wrongRoot   true: the answer's root is "wrongResponse"
  notXml      true: the body is not XML
  body        the whole body, as given
  siteUrl     the url of a site answer (default: this server's http://127.0.0.1:<port>/site)

Scenario entries beside the cmds, for the account's registrations and the device (a cmd's own "result",
"payload" or "body" still wins over them):
  registrations    a list of registrations the account holds, kept in memory and seeded again whenever
                   this entry changes: getRegistrationList lists them; registerDevice adds one (id "R" and
                   the next free number, the request's name, deviceUID and hardwareID) and answers it, or,
                   when the name is taken, answers nameClashResult (default "302") and adds nothing;
                   updateRegistration answers the registration of the request's registrationID, renamed
                   when the request carries a "name" (an unknown id answers "201"; so does
                   getDRFPackageForRegistration). An entry gives any of
                   id, name, deviceUID, hardwareID, deviceInfo, baseProduct, latestMapSupported,
                   drfSupported, registrationStatus (default "ACTIVE"; other devices' registrations are
                   simply ones with other ids), and "listedTimes": n to be left out of the lists after the
                   n-th.
  latestMap        {"check": code, "update": code, "latestVersion": text}: checkLatestMap answers check
                   (default "221") with that latest version, updateLatestMap answers update (default "100").
  displayNames     getDeviceInformation answers one entry per infoType for the request's clientType and
                   locale: true gives the five GENERAL_DEVICE_NAME, DRF_DEVICE_NAME, MYSYSTEM_DEVICE_NAME,
                   REGISTRATION_DEVICE_NAME and BACKUP_REGISTRATION_NAME made from the clientType; an
                   object gives its own {infoType: displayName}.

The stand-in checks what a real account server checks, before the scenario's behaviour applies:
  accounts         the scenario's list of accounts, each {"email": ..., "password": ...}; there is no other.
                   authenticate is answered with REFUSED_CREDENTIALS ("206", this stand-in's own choice of
                   code) unless its email and password name an account; so is every query that carries
                   the account (its email and password, see PROTOCOL) when they name none.
                   getSoftwareVersion2 with both empty, and notifyClientEvent without them, are answered
                   as for an anonymous user; non-empty credentials must always name an account.
  protocol         a query that lacks a parameter its type always sends, carries a name that neither its
                   type nor that type's callers send, or names no known cmd is answered with HTTP 400 and
                   its log line gets "protocolError" (what was wrong). A client event must name its
                   eventKey and resultCode (non-empty); a USER_FEEDBACK event has the code UF1000 and a
                   non-empty resultText and fileName (EVENT_KINDS). A caller's name may repeat one the
                   type sent already. The site queries are checked the same way.
The site path is served both at --site-path and at the path of the program's compiled-in address
(COMPILED_IN_SITE_PATH); so is the client interface at any other path.

Every request is appended to --log as one JSON object: method, target (as sent; absolute through a
proxy), path, query, headers ([name, value] in order), body (raw, latin-1) and fields ([name, value] in order; values percent-decoded, "+" kept, as the
peer reads them). The port is printed on the first line of standard output.

Later needs extend DEFAULT_PAYLOADS (one entry per cmd) and, for new paths, do_GET / do_POST.
"""

import argparse
import html
import http.server
import json
import mimetypes
import os
import select
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

ARGS = None

# The code this stand-in refuses credentials with; the program must not depend on it.
REFUSED_CREDENTIALS = "206"
# The site path of the address the program has compiled in.
COMPILED_IN_SITE_PATH = "/ws/resolveSite"

CREDENTIALS = ("email", "password")
# What each query sends: (the names every starter of the type always sends, the names its starters and
# callers may add). A type whose first list holds the credentials carries the account.
PROTOCOL = {
    "addCustomer": (("cmd", "email", "password"), ()),
    "authenticate": (("cmd",), CREDENTIALS),
    "checkLatestMap": (("cmd", "email", "password", "registrationID", "clientType", "clientVersion"), ("mapInfo",)),
    "checkMapVersion": (("cmd", "clientType", "clientVersion"), ("contentItemID", "mapInfo")),
    "getClientInfo": (("cmd", "clientType", "clientVersion"), ()),
    "getContentList": (("cmd", "email", "password", "registrationID", "clientType", "clientVersion", "locale"), ()),
    "getContentURL": (("cmd", "email", "password", "registrationID"), ("contentInfo",)),
    "getFtpUploadURL": (("cmd", "email", "password", "registrationID"), ()),
    "getRegistrationList": (("cmd", "email", "password"), ("clientType", "clientVersion", "appendDrfInfo")),
    "getSoftwareVersion": (("cmd", "clientType", "clientVersion", "locale"), ()),
    "getSoftwareVersion2": (("cmd", "email", "password", "clientType", "clientVersion", "locale"), ()),
    "registerAdditionalContent": (("cmd", "email", "password"), ()),
    # The general starter sends the device's values; the device registration's own starter sends
    # the caller's name and map information instead; the device restore's automatic registration
    # asks for an exact match as well.
    "registerDevice": (("cmd", "email", "password"),
                       ("clientType", "clientVersion", "deviceUID", "hardwareID", "gpsTimestamp", "mapInfo", "name",
                        "exactMatch")),
    "updateLatestMap": (("cmd", "email", "password", "registrationID", "clientType", "clientVersion"),
                        ("mapInfo", "mapVersion")),
    "updateRegistration": (("cmd", "email", "password", "registrationID", "clientVersion", "deviceUID", "hardwareID"),
                           ("name",)),
    "upgradeProduct": (("cmd", "email", "password", "registrationID", "name", "hardwareID"), ("contentItemID",)),
    # The device restore names the registration, and the device's software when it is known.
    "getDRFPackageForRegistration": (("cmd", "email", "password", "locale", "registrationID"),
                                     ("clientType", "clientVersion")),
    "notifyClientEvent": (("cmd", "version", "buildNumber", "platform"),
                          CREDENTIALS + ("contentItemID", "eventKey", "resultCode", "resultText", "fileName", "clientType",
                                         "clientVersion", "hardwareID", "deviceUID", "downloadPackageIDList",
                                         "registrationID", "executionTime", "downloadPackageID",
                                         "downloadPackageSize", "downloadPackageOffset")),
    "getDeviceInformation": (("cmd", "clientType", "locale"), ()),
    "resolveSite": (("locale",), ()),
    "contentCard": (("locale", "path"), ()),
}


def protocol_error(cmd, fields):
    """What is wrong with the request's parameters for its cmd, or None."""
    if cmd not in PROTOCOL:
        return "unknown cmd %r" % cmd
    required, optional = PROTOCOL[cmd]
    names = [name for name, _ in fields]
    missing = [name for name in required if name not in names]
    unknown = [name for name in names if name not in required and name not in optional]
    problems = []
    if missing:
        problems.append("missing " + ", ".join(missing))
    if unknown:
        problems.append("unknown " + ", ".join(sorted(set(unknown))))
    if cmd == "notifyClientEvent":
        problems += event_problems(dict(fields))
    return "%s: %s" % (cmd, "; ".join(problems)) if problems else None


# What every client event names, and what an event of a kind must carry besides.
EVENT_REQUIRED = ("eventKey", "resultCode")
EVENT_KINDS = {
    "USER_FEEDBACK": {"resultCode": "UF1000", "required": ("resultText", "fileName")},
}


def event_problems(field):
    """What a client event lacks: its kind and code, and the values its kind always carries."""
    missing = [name for name in EVENT_REQUIRED if not field.get(name)]
    kind = EVENT_KINDS.get(field.get("eventKey", ""))
    if kind:
        missing += [name for name in kind["required"] if not field.get(name)]
        if field.get("resultCode") and field.get("resultCode") != kind["resultCode"]:
            return ["event %s with result code %s" % (field["eventKey"], field["resultCode"])]
    return ["event without " + ", ".join(missing)] if missing else []


def names_account(email, password):
    accounts = scenario_data().get("accounts", [])
    return any(isinstance(a, dict) and a.get("email") == email and a.get("password") == password
               for a in accounts)


def credentials_refused(cmd, fields):
    """True when the scenario's accounts refuse the request's credentials."""
    field = dict(fields)
    email, password = field.get("email", ""), field.get("password", "")
    if cmd == "authenticate":
        return not names_account(email, password)
    required, _ = PROTOCOL.get(cmd, ((), ()))
    carries_account = "email" in required
    anonymous_allowed = cmd in ("getSoftwareVersion2", "notifyClientEvent")
    if not carries_account and cmd != "notifyClientEvent":
        return False
    if anonymous_allowed and email == "" and password == "":
        return False
    return not names_account(email, password)
LOG_LOCK = threading.Lock()
STOPPING = threading.Event()
# What an endless answer sends before it only holds the connection (see send_endless).
ENDLESS_BYTES = 256 * 1024 * 1024
# How often an endless answer notes in the request log how far it got, while it runs ({"endlessSent": target,
# "sent": bytes}): a reader that holds its thread can see whether the transfer went on without it.
ENDLESS_PROGRESS_BYTES = 16 * 1024 * 1024
SCENARIO = {"mtime": None, "data": {}}
SCENARIO_LOCK = threading.Lock()


def package_base():
    return ARGS.package_base.rstrip("/")


def package(pid, name, required, size, index=None, tag="installXML", install="<install/>"):
    url = "%s/%s.zip" % (package_base(), name)
    index_xml = "<index>%s</index>" % index if index is not None else ""
    return ("<downloadPackage><id>%s</id>%s<name>%s</name><description>%s package</description>"
            "<required>%s</required><fileSize>%d</fileSize><fileSizeUncompressed>%d</fileSizeUncompressed>"
            "<md5>0123456789abcdef0123456789abcdef</md5><url>%s</url><%s>%s</%s>"
            "</downloadPackage>" % (pid, index_xml, name, name, required, size, size * 2, url, tag,
                                    html.escape(install, quote=False), tag))


def install_description(name, size):
    """The install description of a map package as a content list carries it."""
    return ('<install version="2.5"><update install_location="storage_for_content"><company>Zorivan</company>'
            '<name>%s</name><version>2012.1</version><file file_size="%d" hash_key="0123456789ABCDEF0123456789ABCDEF">'
            '<local>%s.map</local><client>ZORIVAN/MAP/%s.map</client></file></update></install>'
            % (name, size, name, name))


def registration(rid, name, drf="true", uid="UID-0001", hwid="HW-0001", latest_map="true",
                 base_product="Europe", device_info="Device 5", status="ACTIVE"):
    e = html.escape
    return ("<registration><id>%s</id><name>%s</name><registrationStatus>%s</registrationStatus>"
            "<dateCreated>2012-03-01T10:00:00</dateCreated><baseProduct>%s</baseProduct>"
            "<latestMapSupported>%s</latestMapSupported><latestMapUntil>2013-03-01T00:00:00</latestMapUntil>"
            "<deviceUID>%s</deviceUID><hardwareID>%s</hardwareID><deviceInfo>%s</deviceInfo>"
            "<drfSupported>%s</drfSupported></registration>" % (
                e(rid), e(name), e(status), e(base_product), e(latest_map), e(uid), e(hwid), e(device_info), e(drf)))


def registration_of(entry):
    return registration(entry.get("id", ""), entry.get("name", ""), entry.get("drfSupported", "true"),
                        entry.get("deviceUID", "UID-0001"), entry.get("hardwareID", "HW-0001"),
                        entry.get("latestMapSupported", "true"), entry.get("baseProduct", "Europe"),
                        entry.get("deviceInfo", "Device 5"), entry.get("registrationStatus", "ACTIVE"))


DISPLAY_NAME_TYPES = ("GENERAL_DEVICE_NAME", "DRF_DEVICE_NAME", "MYSYSTEM_DEVICE_NAME",
                      "REGISTRATION_DEVICE_NAME", "BACKUP_REGISTRATION_NAME")


def display_names_payload(option, client_type, locale):
    if isinstance(option, dict):
        names = option
    else:
        model = client_type.replace("_", " ")
        names = {"GENERAL_DEVICE_NAME": model, "DRF_DEVICE_NAME": model + " (restore)",
                 "MYSYSTEM_DEVICE_NAME": "My " + model, "REGISTRATION_DEVICE_NAME": model + " Navigator",
                 "BACKUP_REGISTRATION_NAME": model.replace(" ", "")}
    e = html.escape
    entries = "".join(
        "<deviceInfo><clientType>%s</clientType><locale>%s</locale><displayName>%s</displayName>"
        "<infoType>%s</infoType></deviceInfo>" % (e(client_type), e(locale), e(name), e(info_type))
        for info_type, name in names.items())
    return "<deviceInformation>%s</deviceInformation>" % entries


# The account's registrations while a scenario names them: seeded from the scenario's list.
ACCOUNT = {"seed": None, "registrations": []}
ACCOUNT_LOCK = threading.Lock()


def account_registrations(seed):
    """The kept registrations (the caller holds ACCOUNT_LOCK), seeded again when the list changed."""
    key = json.dumps(seed, sort_keys=True)
    if ACCOUNT["seed"] != key:
        ACCOUNT["seed"] = key
        ACCOUNT["registrations"] = [dict(entry, listed=0) for entry in seed]
    return ACCOUNT["registrations"]


def next_registration_id(registrations):
    taken = {entry.get("id") for entry in registrations}
    number = 1
    while "R%d" % number in taken:
        number += 1
    return "R%d" % number


def registration_answer(cmd, data, fields):
    """(result, payload) of a registration cmd from the kept registrations, or None when none are kept."""
    if "registrations" not in data:
        return None
    field = dict(fields)
    with ACCOUNT_LOCK:
        registrations = account_registrations(data["registrations"])
        if cmd == "getRegistrationList":
            listed = []
            for entry in registrations:
                if "listedTimes" in entry and entry["listed"] >= int(entry["listedTimes"]):
                    continue
                entry["listed"] += 1
                listed.append(registration_of(entry))
            return "100", "<registrationList>%s</registrationList>" % "".join(listed)
        if cmd == "registerDevice":
            name = field.get("name", "")
            if any(entry.get("name") == name for entry in registrations):
                return str(data.get("nameClashResult", "302")), ""
            entry = {"id": next_registration_id(registrations), "name": name,
                     "deviceUID": field.get("deviceUID", ""), "hardwareID": field.get("hardwareID", ""),
                     "listed": 0}
            registrations.append(entry)
            return "100", registration_of(entry)
        if cmd == "getDRFPackageForRegistration":
            known = any(e.get("id") == field.get("registrationID") for e in registrations)
            return None if known else ("201", "")
        if cmd == "updateRegistration":
            entry = next((e for e in registrations if e.get("id") == field.get("registrationID")), None)
            if entry is None:
                return "201", ""
            if "name" in field:
                entry["name"] = field["name"]
            return "100", registration_of(entry)
    return None


def device_answer(cmd, data, fields):
    """(result, payload) of a latest-map or display-name cmd from the scenario's options, or None."""
    field = dict(fields)
    latest = data.get("latestMap")
    if latest is not None and cmd == "checkLatestMap":
        version = html.escape(latest.get("latestVersion", "2012.2"))
        return str(latest.get("check", "221")), (
            "<latestMap><downloadable>true</downloadable><latestVersion>%s</latestVersion>"
            "<latestDisplayVersion>Europe %s</latestDisplayVersion><registeredVersion>2012.1</registeredVersion>"
            "<installedVersion>2012.1</installedVersion><installedDisplayVersion>Europe 2012.1</installedDisplayVersion>"
            "<updateUntil>2013-03-01T00:00:00</updateUntil></latestMap>" % (version, version))
    if latest is not None and cmd == "updateLatestMap":
        return str(latest.get("update", "100")), ""
    names = data.get("displayNames")
    if names and cmd == "getDeviceInformation":
        return "100", display_names_payload(names, field.get("clientType", ""), field.get("locale", ""))
    return None


def content_item(cid, name, purchased, price, packages, notes=""):
    return ("<contentItem><id>%s</id><productKeys><productKey>PK-%s</productKey></productKeys>"
            "<name>%s</name><description>%s description</description><price>%s</price>"
            "<currency>EUR</currency><contentVersion>2012.1</contentVersion><displayVersion>2012.1</displayVersion>"
            "<purchased>%s</purchased><map>true</map><subscription>false</subscription>"
            "<clientType>ZORIVAN_P5</clientType><minClientVersion>7.0.0</minClientVersion>"
            "<maxClientVersion>9.9.9</maxClientVersion><downloadPackages>%s</downloadPackages>"
            "<releaseDate>2012-01-01</releaseDate>%s</contentItem>" % (cid, cid, name, name, price, purchased,
                                                                       "".join(packages), notes))


def long_content_list(shape):
    """The content list of a scenario's "longList" entry."""
    parts = ("base", "north", "south", "east", "west")
    items = []
    for i in range(int(shape.get("items", 5000))):
        packages = []
        for k in range(int(shape.get("packages", 3))):
            name = "%s_%05d" % (parts[k % len(parts)], i)
            size = (350 - 100 * k) * 1048576 if k < 3 else 50 * 1048576
            packages.append(package("P%d_%d" % (i, k), name, "true" if k == 0 else "false", size // 2,
                                    install=install_description(name, size)))
        notes = ""
        if shape.get("releaseNotes"):
            notes = ("<releaseNotes>New roads, addresses and speed limits of region %d; faster routes through "
                     "its towns.</releaseNotes><installNotes>Keep the device connected until the installation "
                     "ends.</installNotes>" % i)
        name = "Map %05d" % i
        if i == 1 and shape.get("nameChars"):
            name = "N" * int(shape["nameChars"])
        items.append(content_item("C%d" % i, name, "false" if i % 4 == 0 else "true", "0.00", packages, notes))
    return ("<contentList><contentItems>%s</contentItems><categoryItems></categoryItems>"
            "<additionalContent></additionalContent></contentList>" % "".join(items))


def site_url():
    return "http://127.0.0.1:%d/site" % ARGS.port


# One realistic payload per cmd: what follows the status element inside the root.
def default_payload(cmd):
    payloads = {
        "authenticate": lambda: "<privileges><privilege>SHOP</privilege><privilege>DRF</privilege></privileges>",
        "checkLatestMap": lambda: (
            "<latestMap><downloadable>true</downloadable><latestVersion>2012.2</latestVersion>"
            "<latestDisplayVersion>Europe 2012.2</latestDisplayVersion><registeredVersion>2012.1</registeredVersion>"
            "<installedVersion>2012.1</installedVersion><installedDisplayVersion>Europe 2012.1</installedDisplayVersion>"
            "<updateUntil>2013-03-01T00:00:00</updateUntil></latestMap>"),
        "getClientInfo": lambda: (
            "<clientInfo><media>"
            "<medium><mediaType>image/adv-banner</mediaType><fileSize>1000</fileSize><contentType>image/png</contentType>"
            "<md5>00</md5><url>http://127.0.0.1:%(port)d/files/banner.png</url><locale>en_GB</locale><name>banner</name>"
            "<version>1</version><displayVersion>1</displayVersion><link>http://127.0.0.1:%(port)d/files/offer.html</link></medium>"
            "<medium><mediaType>image/icon-small</mediaType><fileSize>500</fileSize><contentType>image/png</contentType>"
            "<md5>00</md5><url>http://127.0.0.1:%(port)d/files/device.png</url><locale>en_GB</locale><name>device</name>"
            "<version>1</version><displayVersion>1</displayVersion><link></link></medium>"
            "<medium><mediaType>application/pdf-manual</mediaType><fileSize>9000</fileSize><contentType>application/pdf</contentType>"
            "<md5>00</md5><url>http://127.0.0.1:%(port)d/files/manual.pdf</url><locale>en_GB</locale><name>manual</name>"
            "<version>1</version><displayVersion>1</displayVersion><link></link></medium>"
            "</media><featureFlags></featureFlags></clientInfo>" % {"port": ARGS.port}),
        "getContentList": lambda: (
            "<contentList><contentItems>%s%s</contentItems>"
            "<categoryItems><categoryItem><id>CAT1</id><name>Maps</name><description>Maps</description>"
            "<contentItemID>C100</contentItemID><contentItemID>C200</contentItemID></categoryItem></categoryItems>"
            "<additionalContent></additionalContent></contentList>" % (
                content_item("C100", "Europe", "true", "0.00", [package("P1", "europe_map", "true", 4096)]),
                content_item("C200", "Speed cameras", "false", "0.00",
                             [package("P2", "speedcams", "false", 1024)]))),
        "getContentURL": lambda: "<contentURL><packages>%s%s</packages></contentURL>" % (
            package("P1", "europe_map", "true", 4096, tag="installXml"),
            package("P2", "speedcams", "false", 1024, tag="installXml")),
        "getFtpUploadURL": lambda: "<ftpUploadURL>http://127.0.0.1:%d/upload</ftpUploadURL>" % ARGS.port,
        "getRegistrationList": lambda: "<registrationList>%s%s</registrationList>" % (
            registration("R1", "My car"), registration("R2", "Bike", "false")),
        "getSoftwareVersion": lambda: (
            "<softwareVersion><clientType>UPD_WIN</clientType><clientVersion>3.6.0</clientVersion>"
            "<file><fileSize>2048</fileSize><fileSizeUncompressed>4096</fileSizeUncompressed><md5>00</md5>"
            "<sha1>00</sha1><url>%s/lorix_setup.exe</url></file><releaseDate>2012-05-01</releaseDate>"
            "<installNotes>Restart afterwards</installNotes></softwareVersion>" % package_base()),
        "getSoftwareVersion2": lambda: (
            "<softwareVersion2><clientType>ZORIVAN_P5</clientType><clientVersion>7.7.0</clientVersion>%s"
            "<releaseDate>2012-05-01</releaseDate><installNotes>Keep the device connected</installNotes>"
            "<releaseNotes>Faster routing</releaseNotes></softwareVersion2>" % package("S1", "device_software", "true", 8192)),
        "registerDevice": lambda: registration("R3", "New device"),
        "updateRegistration": lambda: registration("R1", "My car"),
        "upgradeProduct": lambda: registration("R1", "My car_upgrade"),
        "registerAdditionalContent": lambda: registration("R1", "My car"),
        "getDRFPackageForRegistration": lambda: (
            "<drfPackage><packages>%s%s</packages><installNotes>Restore notes</installNotes>"
            "<releaseNotes>Restore release</releaseNotes></drfPackage>" % (
                package("D1", "restore_base", "true", 4096, index=1),
                package("D2", "restore_maps", "true", 2048, index=2))),
        "getDeviceInformation": lambda: (
            "<deviceInformation><deviceInfo><clientType>ZORIVAN_P5</clientType><locale>en</locale>"
            "<displayName>ZORIVAN Drive 5</displayName><infoType>displayName</infoType></deviceInfo>"
            "<deviceInfo><clientType>ZORIVAN_P7</clientType><locale>en</locale>"
            "<displayName>ZORIVAN Drive 7</displayName><infoType>displayName</infoType></deviceInfo>"
            "</deviceInformation>"),
    }
    make = payloads.get(cmd)
    return make() if make else ""


def scenario_for(cmd):
    if ARGS.scenario:
        with SCENARIO_LOCK:
            try:
                info = os.stat(ARGS.scenario)
                mtime = (info.st_ino, info.st_mtime_ns, info.st_size)
                if mtime != SCENARIO["mtime"]:
                    with open(ARGS.scenario, encoding="utf-8") as source:
                        SCENARIO["data"] = json.load(source)
                    SCENARIO["mtime"] = mtime
            except (OSError, ValueError):
                pass
            data = SCENARIO["data"]
    else:
        data = {}
    return data.get(cmd, data.get("default", {}))


# How many requests of each cmd the scenario's "results" list has answered.
RESULT_COUNTS = {}
RESULT_LOCK = threading.Lock()


def sequenced_result(cmd, entry):
    """The code of the cmd's "results" list for this request, or None when the entry has no list."""
    codes = entry.get("results")
    if not codes:
        return None
    with RESULT_LOCK:
        index = RESULT_COUNTS.get(cmd, 0)
        RESULT_COUNTS[cmd] = index + 1
    return str(codes[min(index, len(codes) - 1)])


def scenario_data():
    """The whole scenario, read again when its file changed."""
    scenario_for("")
    with SCENARIO_LOCK:
        return dict(SCENARIO["data"]) if ARGS.scenario else {}


def scenario_exact(key):
    """The scenario entry of `key` alone: "default" does not apply."""
    scenario_for(key)  # reads the file again when it changed
    with SCENARIO_LOCK:
        return dict(SCENARIO["data"].get(key, {}))


def scenario_for_file(name):
    return scenario_exact("files/" + name)


def picture(name):
    """A drawn picture of pictures/ beside this file."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures", name)
    return lambda: open(path, "rb").read()


PICTURES = {name: picture(name) for name in ("banner.png", "device.png")}


def account_page(identifier, email):
    return ("<!DOCTYPE html><html><head><title>Account: %(id)s</title></head><body>"
            "<h1 id=\"page\">%(id)s</h1><p id=\"email\">%(email)s</p>"
            "<a id=\"same\" href=\"http://127.0.0.1:%(port)d/lorix/done.html\">done</a> "
            "<a id=\"away\" href=\"http://other.invalid/help\">help</a></body></html>" % {
                "id": html.escape(identifier), "email": html.escape(email), "port": ARGS.port})


SHOP_FIELDS = ("state", "email", "password", "registrationId", "siteLocale")


def site_path():
    """The path of the site the resolveSite answer names (no trailing slash)."""
    return urllib.parse.urlsplit(scenario_for("resolveSite").get("siteUrl", site_url())).path.rstrip("/")


def shop_protocol_error(fields):
    names = [name for name, _ in fields]
    missing = [name for name in SHOP_FIELDS if name not in names]
    if missing:
        return "shop: missing " + ", ".join(missing)
    if dict(fields).get("state") != "VALIDATE":
        return "shop: state is not VALIDATE"
    return None


def shop_page(path, email, registration):
    return ("<!DOCTYPE html><html><head><title>Shop</title></head><body>"
            "<h1 id=\"page\">shop %(path)s</h1><p id=\"email\">%(email)s</p><p id=\"registration\">%(reg)s</p>"
            "<a id=\"same\" href=\"http://127.0.0.1:%(port)d/lorix/done.html\">done</a></body></html>" % {
                "path": html.escape(path), "email": html.escape(email or "anonymous"),
                "reg": html.escape(registration), "port": ARGS.port})


def decode_fields(raw):
    fields = []
    for piece in raw.split("&") if raw else []:
        name, _, value = piece.partition("=")
        fields.append([urllib.parse.unquote(name), urllib.parse.unquote(value)])
    return fields


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, path, query, body, check=None):
        entry = {"method": self.command, "target": self.path, "path": path, "query": query,
                 "headers": [[k, v] for k, v in self.headers.items()],
                 "body": body.decode("latin-1"), "fields": decode_fields(query or body.decode("latin-1"))}
        if check:
            error = check(entry["fields"])
            if error:
                entry["protocolError"] = error
        if ARGS.log:
            with LOG_LOCK:
                with open(ARGS.log, "a", encoding="utf-8") as out:
                    out.write(json.dumps(entry) + "\n")
        return entry

    def send_body(self, status, body, content_type="text/xml; charset=utf-8", drip=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if not drip:
            self.wfile.write(body)
            return
        sent, closed = 0, False
        try:
            for byte in body:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                sent += 1
                if STOPPING.wait(float(drip)):
                    break
        except OSError:
            closed = True
        if ARGS.log:
            with LOG_LOCK:
                with open(ARGS.log, "a", encoding="utf-8") as out:
                    out.write(json.dumps({"dripped": self.path, "sent": sent, "of": len(body),
                                          "peerClosed": closed}) + "\n")
        self.close_connection = True

    def send_endless(self, content_type):
        """A body without length that goes on until the peer closes the connection. After ENDLESS_BYTES,
        far above every cap of the program, it only holds the connection: a reader without a cap then
        stalls instead of filling the machine's memory. While it sends, the request log gets a line every
        ENDLESS_PROGRESS_BYTES; at the end, a line
        {"endless": target, "sent": bytes, "peerClosed": whether the peer went first}."""
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Connection", "close")
        self.end_headers()
        chunk = b"x" * 65536
        sent, closed = 0, False
        try:
            while not STOPPING.is_set() and sent < ENDLESS_BYTES:
                self.wfile.write(chunk)
                sent += len(chunk)
                if sent % ENDLESS_PROGRESS_BYTES == 0 and ARGS.log:
                    with LOG_LOCK:
                        with open(ARGS.log, "a", encoding="utf-8") as out:
                            out.write(json.dumps({"endlessSent": self.path, "sent": sent}) + "\n")
            self.wfile.flush()
            while not STOPPING.is_set():
                readable, _, _ = select.select([self.connection], [], [], 0.2)
                if readable and not self.connection.recv(1, socket.MSG_PEEK):
                    closed = True
                    break
        except OSError:
            closed = True
        if ARGS.log:
            with LOG_LOCK:
                with open(ARGS.log, "a", encoding="utf-8") as out:
                    out.write(json.dumps({"endless": self.path, "sent": sent, "peerClosed": closed}) + "\n")
        self.close_connection = True

    def refuse_protocol(self, entry):
        self.send_body(400, ("protocol error: %s\n" % entry["protocolError"]).encode("utf-8"), "text/plain")

    def answer(self, cmd, site, fields=()):
        while scenario_for(cmd).get("hold") and not STOPPING.is_set():
            STOPPING.wait(0.05)
        s = scenario_for(cmd)
        if not site and credentials_refused(cmd, fields):
            # Checked before the scenario's behaviour: no scenario accepts a credential no account has.
            self.send_body(200, ("<updateResponse><status><resultCode>%s</resultCode></status></updateResponse>"
                                 % REFUSED_CREDENTIALS).encode("utf-8"))
            return
        if not self.wait_as_told(s):
            return
        if s.get("endless"):
            self.send_endless("text/xml; charset=utf-8")
            return
        if "body" in s:
            body = s["body"]
        elif s.get("notXml"):
            body = "this is no XML <"
        else:
            result = s.get("result", "100")
            if site:
                root = "wrongResponse" if s.get("wrongRoot") else "websiteResponse"
                body = ("<%s><responseStatus><resultCode>%s</resultCode></responseStatus><site>shop</site>"
                        "<locale>en_GB</locale><language>en</language><url>%s</url></%s>"
                        % (root, result, s.get("siteUrl", site_url()), root))
            else:
                kept = None
                sequenced = sequenced_result(cmd, s)
                if sequenced is not None and sequenced != "100":
                    kept = (sequenced, "")
                elif "result" not in s and "payload" not in s:
                    data = scenario_data()
                    kept = registration_answer(cmd, data, fields) or device_answer(cmd, data, fields)
                if "payload" in s or cmd != "getContentList" or "longList" not in s:
                    listed = s.get("payload", default_payload(cmd))
                else:
                    listed = long_content_list(s["longList"])
                result, payload = kept or (result, listed)
                root = "wrongResponse" if s.get("wrongRoot") else "updateResponse"
                server_time = "<serverTime>%s</serverTime>" % html.escape(s["serverTime"]) if "serverTime" in s else ""
                body = ("<%s><status><resultCode>%s</resultCode>%s</status>%s</%s>"
                        % (root, result, server_time, payload, root))
        data = body.encode("utf-8")
        status = int(s.get("status", 200))
        if s.get("cut"):
            self.send_response(status)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(len(data) + 1000))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        self.send_body(status, data, drip=s.get("drip"))

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        parsed = urllib.parse.urlsplit(self.path)
        fields = decode_fields(parsed.query)
        site_pages = site_path() + "/lorix/"
        account = any(name == "content_identifier" for name, _ in fields)
        if parsed.path == "/lorix/index.html" or (account and parsed.path == site_pages + "index.html"):
            self.record(parsed.path, parsed.query, body)
            self.serve_account_page(dict(fields))
            return
        if parsed.path.startswith(site_pages) and parsed.path.endswith(".html"):
            entry = self.record(parsed.path, parsed.query, body, shop_protocol_error)
            if "protocolError" in entry:
                self.refuse_protocol(entry)
                return
            self.serve_shop_page(parsed.path, dict(fields))
            return
        entry = self.record(parsed.path, parsed.query, body,
                            lambda fields: protocol_error(next((v for k, v in fields if k == "cmd"), ""), fields))
        if "protocolError" in entry:
            self.refuse_protocol(entry)
            return
        cmd = next((v for k, v in entry["fields"] if k == "cmd"), "")
        self.answer(cmd, False, entry["fields"])

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        if parsed.path in (ARGS.site_path, COMPILED_IN_SITE_PATH):
            entry = self.record(parsed.path, parsed.query, b"", lambda fields: protocol_error(
                "contentCard" if any(k == "path" for k, _ in fields) else "resolveSite", fields))
            if "protocolError" in entry:
                self.refuse_protocol(entry)
                return
            self.answer("contentCard" if any(k == "path" for k, _ in entry["fields"]) else "resolveSite", True)
            return
        self.record(parsed.path, parsed.query, b"")
        if parsed.path == "/lorix/done.html":
            self.send_body(200, b"<html><body>done</body></html>", "text/html")
            return
        if parsed.path.startswith("/files/"):
            self.serve_file(urllib.parse.unquote(parsed.path[len("/files/"):]))
            return
        self.send_body(404, b"not found", "text/plain")

    def wait_as_told(self, s):
        """The scenario's delay and silence; False when no answer is to follow."""
        if s.get("delay"):
            STOPPING.wait(float(s["delay"]))
        if s.get("noAnswer"):
            while not STOPPING.is_set():
                STOPPING.wait(0.2)
            return False
        return True

    def serve_account_page(self, fields):
        identifier = fields.get("content_identifier", "")
        s = scenario_exact("page/" + identifier)
        if not self.wait_as_told(s):
            return
        if s.get("drop"):
            self.close_connection = True
            return
        page = account_page(identifier, fields.get("email", "")).encode("utf-8")
        self.send_body(int(s.get("status", 200)), page, "text/html; charset=utf-8")

    def serve_shop_page(self, path, fields):
        s = scenario_exact("page/shop")
        if not self.wait_as_told(s):
            return
        if s.get("drop"):
            self.close_connection = True
            return
        email, password = fields.get("email", ""), fields.get("password", "")
        if (email or password) and not names_account(email, password):
            self.send_body(403, b"<html><body>not signed in</body></html>", "text/html")
            return
        page = s["body"] if "body" in s else shop_page(path, email, fields.get("registrationId", ""))
        page = page.encode("utf-8")
        self.send_body(int(s.get("status", 200)), page, "text/html; charset=utf-8")

    def serve_file(self, name):
        s = scenario_for_file(name)
        if not self.wait_as_told(s):
            return
        if s.get("endless"):
            self.send_endless("image/png")
            return
        if s.get("redirect"):
            self.send_response(302)
            self.send_header("Location", s["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if s.get("status"):
            self.send_body(int(s["status"]), b"<html>error page</html>", "text/html")
            return
        root = os.path.realpath(ARGS.files or ".")
        path = os.path.realpath(os.path.join(root, name))
        if not ARGS.files or not path.startswith(root + os.sep) or not os.path.isfile(path):
            if name in PICTURES:
                self.send_body(200, PICTURES[name](), "image/png", s.get("drip"))
                return
            self.send_body(404, b"not found", "text/plain")
            return
        with open(path, "rb") as source:
            data = source.read()
        self.send_body(200, data, mimetypes.guess_type(path)[0] or "application/octet-stream", s.get("drip"))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log")
    parser.add_argument("--scenario")
    parser.add_argument("--files")
    parser.add_argument("--site-path", default="/resolveSite")
    parser.add_argument("--package-base", default="http://127.0.0.1:8081/packages",
                        help="the package server the package addresses point to")
    ARGS = parser.parse_args()
    server = Server(("127.0.0.1", ARGS.port), Handler)
    ARGS.port = server.server_address[1]
    print(ARGS.port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        STOPPING.set()


if __name__ == "__main__":
    import signal
    signal.signal(signal.SIGTERM, lambda *a: (STOPPING.set(), sys.exit(0)))
    main()
