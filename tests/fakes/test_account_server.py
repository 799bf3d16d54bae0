#!/usr/bin/env python3
"""Self-check of the stand-in account server: it refuses what a real account server refuses."""

import json
import os
import threading
import time
import unittest
import urllib.error
import urllib.parse
import urllib.request
from xml.etree import ElementTree

from server_test_case import ServerTestCase

ACCOUNT = {"email": "anna@example.com", "password": "secret"}


class AccountServerTest(ServerTestCase):
    @classmethod
    def setUpClass(cls):
        cls.make_folder()
        cls.scenario = os.path.join(cls.dir.name, "scenario.json")
        cls.write_scenario({})
        cls.start_server("account_server.py", ["--scenario", cls.scenario])

    @classmethod
    def write_scenario(cls, more):
        scenario = {"accounts": [ACCOUNT], "getSoftwareVersion2": {"result": "103"},
                    "getClientInfo": {"results": ["201", "100", "203"]},
                    "getContentList": {"longList": {"items": 5000, "packages": 3, "releaseNotes": True}}}
        scenario.update(more)
        with open(cls.scenario + ".new", "w", encoding="utf-8") as out:
            json.dump(scenario, out)
        os.replace(cls.scenario + ".new", cls.scenario)

    def post(self, fields, path="/upd/api/client"):
        body = urllib.parse.urlencode(fields).encode("ascii")
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), data=body)
        try:
            with urllib.request.urlopen(request, timeout=30) as reply:
                return reply.status, reply.read().decode("utf-8")
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode("utf-8")

    def get(self, path, fields):
        url = "http://127.0.0.1:%d%s?%s" % (self.port, path, urllib.parse.urlencode(fields))
        try:
            with urllib.request.urlopen(url, timeout=30) as reply:
                return reply.status, reply.read().decode("utf-8")
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode("utf-8")

    def last_logged(self):
        with open(self.log, encoding="utf-8") as source:
            return json.loads(source.read().splitlines()[-1])

    @staticmethod
    def code(body):
        return body.split("<resultCode>")[1].split("</resultCode>")[0]

    def test_credentials_decide_the_answer(self):
        device = [("clientType", "ZORIVAN_NX4"), ("clientVersion", "7.2")]
        cases = [
            ("the account signs in", [("cmd", "authenticate"), ("email", "anna@example.com"), ("password", "secret")], "100"),
            ("a wrong password", [("cmd", "authenticate"), ("email", "anna@example.com"), ("password", "wrong")], "206"),
            ("no credentials at all", [("cmd", "authenticate")], "206"),
            ("the registrations without a login",
             [("cmd", "getRegistrationList"), ("email", ""), ("password", "")] + device, "206"),
            ("the registrations of the account",
             [("cmd", "getRegistrationList"), ("email", "anna@example.com"), ("password", "secret")] + device, "100"),
            ("the upload address of nobody",
             [("cmd", "getFtpUploadURL"), ("email", ""), ("password", ""), ("registrationID", "R1")], "206"),
            ("the device software offer, anonymous",
             [("cmd", "getSoftwareVersion2"), ("email", ""), ("password", "")] + device + [("locale", "en_GB")], "103"),
            ("the device software offer with refused credentials",
             [("cmd", "getSoftwareVersion2"), ("email", "anna@example.com"), ("password", "x")] + device
             + [("locale", "en_GB")], "206"),
            ("an anonymous client event",
             [("cmd", "notifyClientEvent"), ("version", "3.5"), ("buildNumber", "1"), ("platform", "Linux"),
              ("eventKey", "LORIX_GUI"), ("resultCode", "CG2008")], "100"),
        ]
        for name, fields, expected in cases:
            with self.subTest(name):
                status, body = self.post(fields)
                self.assertEqual(status, 200)
                self.assertEqual(self.code(body), expected)
                self.assertNotIn("protocolError", self.last_logged())

    def test_a_held_query_is_answered_once_the_hold_is_taken_away(self):
        self.write_scenario({"resolveSite": {"hold": True}})
        answers = []
        asking = threading.Thread(target=lambda: answers.append(self.get("/resolveSite", [("locale", "en_GB")])))
        asking.start()
        try:
            deadline = time.monotonic() + 30
            while not any(r.get("path") == "/resolveSite" for r in self.logged()) and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertTrue(asking.is_alive(), "answered while held")
        finally:
            self.write_scenario({})
        asking.join(30)
        self.assertEqual(len(answers), 1)
        self.assertEqual(answers[0][0], 200)
        self.assertIn("<websiteResponse>", answers[0][1])

    def logged(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as source:
            return [json.loads(line) for line in source.read().splitlines() if line.strip()]

    def test_a_results_list_answers_request_by_request_and_then_keeps_its_last(self):
        fields = [("cmd", "getClientInfo"), ("clientType", "ZORIVAN_NX4"), ("clientVersion", "7.2")]
        answers = [self.post(fields)[1] for _ in range(4)]
        self.assertEqual([self.code(body) for body in answers], ["201", "100", "203", "203"])
        self.assertNotIn("<clientInfo>", answers[0])
        self.assertIn("<clientInfo>", answers[1])
    def test_the_pages_below_the_site_are_the_account_pages_and_the_shop(self):
        def post_query(path, fields):
            query = urllib.parse.urlencode(fields)
            return self.post_raw("%s?%s" % (path, query))
        shop = [("state", "VALIDATE"), ("email", "anna@example.com"), ("password", "secret"),
                ("registrationId", "R7"), ("siteLocale", "en_GB")]
        cases = [
            ("an account page", "/site/lorix/index.html",
             [("content_identifier", "logout"), ("email", "anna@example.com")], 200, "logout"),
            ("the shop of the account", "/site/lorix/index.html", shop, 200, "R7"),
            ("a page of the shop", "/site/lorix/x.html", shop, 200, "shop /site/lorix/x.html"),
            ("the anonymous shop", "/site/lorix/index.html",
             [(k, "" if k in ("email", "password") else v) for k, v in shop], 200, "anonymous"),
            ("the shop with a wrong password", "/site/lorix/index.html",
             [(k, "x" if k == "password" else v) for k, v in shop], 403, "not signed in"),
            ("the shop without its state", "/site/lorix/index.html", shop[1:], 400, "missing state"),
        ]
        for name, path, fields, status, text in cases:
            with self.subTest(name):
                got, body = post_query(path, fields)
                self.assertEqual(got, status)
                self.assertIn(text, body)
                self.assertEqual(self.last_logged()["path"], path)

    def post_raw(self, target):
        request = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, target), data=b"")
        try:
            with urllib.request.urlopen(request, timeout=30) as reply:
                return reply.status, reply.read().decode("utf-8")
        except urllib.error.HTTPError as error:
            return error.code, error.read().decode("utf-8")

    def test_a_query_the_protocol_does_not_know_is_a_protocol_error(self):
        cases = [
            ("an unknown parameter", [("cmd", "getContentURL"), ("email", "anna@example.com"),
                                      ("password", "secret"), ("registrationID", "R1"), ("colour", "red")],
             "unknown colour"),
            ("a missing parameter", [("cmd", "updateRegistration"), ("email", "anna@example.com"),
                                     ("password", "secret"), ("registrationID", "R1")],
             "missing clientVersion, deviceUID, hardwareID"),
            ("an unknown cmd", [("cmd", "getEverything")], "unknown cmd"),
        ]
        for name, fields, problem in cases:
            with self.subTest(name):
                status, body = self.post(fields)
                self.assertEqual(status, 400)
                self.assertIn(problem, self.last_logged().get("protocolError", ""))
        # A caller's key may repeat one the type sent already.
        status, _ = self.post([("cmd", "authenticate"), ("email", "anna@example.com"), ("password", "secret"),
                               ("email", "anna@example.com")])
        self.assertEqual(status, 200)
        self.assertNotIn("protocolError", self.last_logged())

    def test_the_long_content_list_has_the_shape_of_the_largest_real_one(self):
        # What README's limits on server answers were measured against: 5,000 items of three packages
        # with release notes, about 15.3 MB and 250,000 elements, no attributes.
        status, body = self.post([("cmd", "getContentList"), ("email", "anna@example.com"), ("password", "secret"),
                                  ("registrationID", "R1"), ("clientType", "ZORIVAN_P5"),
                                  ("clientVersion", "7.6.0"), ("locale", "en_GB")])
        self.assertEqual(status, 200)
        size = len(body.encode("utf-8"))
        self.assertGreater(size, 15000000)
        self.assertLess(size, 16000000)
        elements = list(ElementTree.fromstring(body).iter())
        self.assertEqual(len(elements), 250007)
        self.assertEqual(sum(len(e.attrib) for e in elements), 0)
        self.assertEqual(len([e for e in elements if e.tag == "downloadPackage"]), 15000)
        self.assertEqual(len([e for e in elements if e.tag == "releaseNotes"]), 5000)

    def test_the_site_query_is_answered_at_both_paths_and_checked(self):
        for path in ("/resolveSite", "/ws/resolveSite"):
            with self.subTest(path):
                status, body = self.get(path, [("locale", "en_GB")])
                self.assertEqual(status, 200)
                self.assertIn("<websiteResponse>", body)
        status, _ = self.get("/ws/resolveSite", [("locale", "en_GB"), ("country", "GB")])
        self.assertEqual(status, 400)
        self.assertIn("unknown country", self.last_logged().get("protocolError", ""))


if __name__ == "__main__":
    unittest.main()
