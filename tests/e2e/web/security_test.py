"""The security rules of vellix serve, with real requests on loopback: each refused request
answers an error and changes nothing."""
import http.client
import json
import unittest
import urllib.parse

from serve_fixture import Home, Server


class SecurityTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.home.import_notes([("MYN", "Rom 8:28", "kept")])
        cls.server = Server(cls.home)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    def request(self, method, path, body=None, headers=None, host=None, cookie=True):
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=20)
        sent = {"Host": host or f"127.0.0.1:{self.server.port}"}
        if cookie:
            sent["Cookie"] = f"vellix_token={self.server.token}"
        sent.update(headers or {})
        connection.request(method, path, body=body, headers=sent)
        response = connection.getresponse()
        answer = (response.status, dict(response.getheaders()), response.read())
        connection.close()
        return answer

    def save_body(self, text="changed", expected="kept"):
        return json.dumps({"code": "MYN", "passage": "Romans 8:28", "expected": expected,
                           "text": text})

    def restore_body(self, version=1, expected="kept", passage="Romans 8:28"):
        return json.dumps({"code": "MYN", "passage": passage, "version": version,
                           "expected": expected})

    def stored(self):
        return self.home.vellix("show", "MYN", "Rom 8:28")

    def test_a_request_with_the_token_is_served_with_the_policy(self):
        status, headers, body = self.request("GET", "/api/sets")
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body)["sets"][0]["code"], "MYN")
        policy = headers["Content-Security-Policy"]
        self.assertIn("script-src 'self'", policy)
        self.assertIn("default-src 'none'", policy)

    def test_answers_go_out_uncompressed_whatever_the_client_accepts(self):
        # Compressing costs far more than sending on loopback (brotli took most of a second for
        # a large chapter); the page and the data both go out as they are.
        for path in ("/", "/page/app.js", "/api/chapter?ref=Ps+119"):
            status, headers, body = self.request("GET", path,
                                                 headers={"Accept-Encoding": "gzip, deflate, br"})
            self.assertEqual(status, 200, path)
            self.assertNotIn("Content-Encoding", headers, path)
            if path.startswith("/api/"):
                self.assertEqual(json.loads(body)["chapter"], 119)

    def test_the_token_in_the_address_becomes_a_strict_cookie(self):
        status, headers, _ = self.request("GET", f"/?token={self.server.token}", cookie=False)
        self.assertEqual(status, 303)
        self.assertEqual(headers["Location"], "/")
        cookie = headers["Set-Cookie"]
        for part in (f"vellix_token={self.server.token}", "HttpOnly", "SameSite=Strict"):
            self.assertIn(part, cookie)

    def test_refused_requests_change_nothing(self):
        port = self.server.port
        json_change = {"Content-Type": "application/json", "X-Vellix-Request": "1"}
        cases = [
            # name, method, path, body, headers, host, cookie, status
            ("no token", "GET", "/api/sets", None, {}, None, False, 403),
            ("no token, change", "POST", "/api/note/save", self.save_body(), json_change, None,
             False, 403),
            ("a wrong token", "GET", "/api/notes?ref=Rom+8:28",
             None, {"Cookie": "vellix_token=" + "0" * 32}, None, False, 403),
            ("a wrong token in the address", "GET", "/?token=" + "1" * 32, None, {}, None, False,
             403),
            ("a foreign Host", "POST", "/api/note/save", self.save_body(), json_change,
             f"attacker.example:{port}", True, 403),
            ("a foreign Host, read", "GET", "/api/notes?ref=Rom+8:28", None, {},
             "attacker.example", True, 403),
            ("a cross-site form post", "POST", "/api/note/save", "code=MYN&text=changed",
             {"Content-Type": "application/x-www-form-urlencoded"}, None, True, 403),
            ("a post without the custom header", "POST", "/api/note/save", self.save_body(),
             {"Content-Type": "application/json"}, None, True, 403),
            ("a post with the header but as a form", "POST", "/api/note/save", self.save_body(),
             {"Content-Type": "text/plain", "X-Vellix-Request": "1"}, None, True, 415),
            ("an oversized body", "POST", "/api/note/save", self.save_body("x" * 200_000),
             json_change, None, True, 413),
            ("an oversized search", "POST", "/api/search", json.dumps({"text": "x" * 201}),
             json_change, None, True, 400),
            ("a search going on after no place", "POST", "/api/search",
             json.dumps({"text": "kept", "after": {"first": 1, "last": 70000, "file": 0}}),
             json_change, None, True, 400),
            ("a search going on after a text", "POST", "/api/search",
             json.dumps({"text": "kept", "after": "1.1.0"}), json_change, None, True, 400),
            ("a body that is no JSON", "POST", "/api/note/save", "{", json_change, None, True, 400),
            ("no token, restore", "POST", "/api/note/restore", self.restore_body(), json_change,
             None, False, 403),
            ("a restore without the custom header", "POST", "/api/note/restore",
             self.restore_body(), {"Content-Type": "application/json"}, None, True, 403),
            ("a foreign Host, history", "GET", "/api/note/history?code=MYN&ref=Rom+8:28", None,
             {}, "attacker.example", True, 403),
            ("no token, trash", "GET", "/api/trash?code=MYN", None, {}, None, False, 403),
            ("a restore of a version that is no whole number", "POST", "/api/note/restore",
             self.restore_body(version=1.5), json_change, None, True, 400),
            ("a restore of version 0, the text the note holds", "POST", "/api/note/restore",
             self.restore_body(version=0), json_change, None, True, 400),
            ("a restore expecting a number", "POST", "/api/note/restore",
             self.restore_body(expected=7), json_change, None, True, 400),
            ("a method other than GET and POST", "DELETE", "/api/sets", None, {}, None, True, 405),
        ]
        for name, method, path, body, headers, host, cookie, status in cases:
            with self.subTest(name):
                got, _, answer = self.request(method, path, body, headers, host, cookie)
                self.assertEqual(got, status, answer)
                if got != 413:
                    self.assertIn("error", json.loads(answer))
        self.assertIn("kept", self.stored())

    def test_a_failed_read_or_change_answers_with_its_status(self):
        json_change = {"Content-Type": "application/json", "X-Vellix-Request": "1"}
        cases = [
            # name, method, path, body, status, result ("failed" for a change, None for a read)
            ("a chapter of no passage", "GET", "/api/chapter?ref=Nowhere+9", None, 400, None),
            ("the notes of no passage", "GET", "/api/notes?ref=Nowhere", None, 400, None),
            ("a save to a code no set has", "POST", "/api/note/save",
             json.dumps({"code": "ZZZ", "passage": "Rom 8:28", "expected": None, "text": "x"}),
             404, "failed"),
            ("a delete in a code no set has", "POST", "/api/note/delete",
             json.dumps({"code": "ZZZ", "passage": "Rom 8:28", "expected": "kept"}), 404,
             "failed"),
            ("a save of no passage", "POST", "/api/note/save",
             json.dumps({"code": "MYN", "passage": "Nowhere", "expected": None, "text": "x"}),
             400, "failed"),
            ("a set of a name taken", "POST", "/api/sets/create", json.dumps({"name": "MyNotes"}),
             409, None),
            ("the history of no passage", "GET", "/api/note/history?code=MYN&ref=Nowhere", None,
             400, None),
            ("the history in a code no set has", "GET", "/api/note/history?code=ZZZ&ref=Rom+8:28",
             None, 404, None),
            ("the trash of a code no set has", "GET", "/api/trash?code=ZZZ", None, 404, None),
            ("a restore of a version not in the note's history", "POST", "/api/note/restore",
             self.restore_body(version=9999), 404, "failed"),
            ("a restore in a code no set has", "POST", "/api/note/restore",
             json.dumps({"code": "ZZZ", "passage": "Rom 8:28", "version": 1, "expected": None}),
             404, "failed"),
            ("a restore of no passage", "POST", "/api/note/restore",
             self.restore_body(passage="Nowhere"), 400, "failed"),
        ]
        for name, method, path, body, status, result in cases:
            with self.subTest(name):
                got, _, answer = self.request(method, path, body,
                                              json_change if method == "POST" else {})
                self.assertEqual(got, status, answer)
                answer = json.loads(answer)
                self.assertIn("error", answer)
                if result:
                    self.assertEqual(answer["result"], result)
        self.assertIn("kept", self.stored())

    def test_the_references_in_a_text_are_found_with_the_library(self):
        status, _, body = self.request("GET", "/api/references?text=" +
                                       urllib.parse.quote("see Rom 8:28, cf. Jn 3:16-18"))
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body)["parts"], [
            {"text": "see "}, {"text": "Rom 8:28", "link": "Rom/8/28"}, {"text": ", cf. "},
            {"text": "Jn 3:16-18", "link": "Jn/3/16"}])

    def test_a_save_of_a_note_changed_meanwhile_is_refused_with_its_text(self):
        headers = {"Content-Type": "application/json", "X-Vellix-Request": "1"}
        status, _, body = self.request("POST", "/api/note/save",
                                       self.save_body("mine", expected="not what is stored"),
                                       headers)
        self.assertEqual(status, 200)
        self.assertEqual(json.loads(body), {"result": "changed", "current": "kept"})
        self.assertIn("kept", self.stored())

    def test_an_expected_text_holding_a_zero_byte_is_never_the_note(self):
        # JSON carries a zero byte where a C text ends: "kept\0..." handed on would compare as
        # "kept". No note reads with a zero inside, so such an expectation is never met.
        headers = {"Content-Type": "application/json", "X-Vellix-Request": "1"}
        expected = "kept\u0000 and more"
        for path, body in (
                ("/api/note/save", self.save_body("mine", expected=expected)),
                ("/api/note/restore", self.restore_body(expected=expected)),
                ("/api/note/delete", json.dumps({"code": "MYN", "passage": "Romans 8:28",
                                                 "expected": expected}))):
            with self.subTest(path):
                status, _, answer = self.request("POST", path, body, headers)
                self.assertEqual(status, 200)
                self.assertEqual(json.loads(answer), {"result": "changed", "current": "kept"})
        self.assertIn("kept", self.stored())

    def test_a_text_holding_a_zero_byte_is_refused_and_nothing_is_saved(self):
        # A C text ends at a zero byte: "new\0 tail" handed on would store "new" and answer saved.
        headers = {"Content-Type": "application/json", "X-Vellix-Request": "1"}
        status, _, answer = self.request("POST", "/api/note/save",
                                         self.save_body("new\u0000 tail"), headers)
        self.assertEqual(status, 400, answer)
        self.assertIn("zero byte", json.loads(answer)["error"])
        self.assertEqual(self.stored(), "kept\n")

    def test_a_deleted_note_comes_back_by_its_version_only_while_its_passage_has_none(self):
        # The versions newest first; a delete answers the version that takes it back, which is
        # refused once the passage got a note again, and the note leaves the trash when restored.
        change = {"Content-Type": "application/json", "X-Vellix-Request": "1"}
        note = {"code": "MYN", "passage": "Romans 9:5"}

        def post(path, **members):
            status, _, body = self.request("POST", path, json.dumps(dict(note, **members)), change)
            return status, json.loads(body)

        def get(path):
            status, _, body = self.request("GET", path)
            self.assertEqual(status, 200, body)
            return json.loads(body)

        self.assertEqual(post("/api/note/save", expected=None, text="first"),
                         (200, {"result": "saved"}))
        self.assertEqual(post("/api/note/save", expected="first", text="second"),
                         (200, {"result": "saved"}))
        history = get("/api/note/history?code=MYN&ref=Rom+9:5")
        self.assertEqual((history["code"], history["passage"], history["current"]),
                         ("MYN", "Romans 9:5", "second"))
        self.assertEqual([(v["kind"], v["text"]) for v in history["versions"]],
                         [("replaced", "second"), ("made", "first")])
        self.assertEqual(history["versions"][0]["version"], 0)
        self.assertRegex(history["versions"][1]["when"], r"^\d{4}-\d\d-\d\d \d\d:\d\d UTC$")
        first = history["versions"][1]["version"]
        # A restore expecting a text the note no longer holds changes nothing.
        self.assertEqual(post("/api/note/restore", version=first, expected="first"),
                         (200, {"result": "changed", "current": "second"}))
        self.assertEqual(post("/api/note/restore", version=first, expected="second"),
                         (200, {"result": "saved"}))
        self.assertIn("first", self.home.vellix("show", "MYN", "Rom 9:5"))

        status, deleted = post("/api/note/delete", expected="first")
        self.assertEqual((status, deleted["result"]), (200, "deleted"))
        trash = get("/api/trash?code=MYN")["notes"]
        self.assertEqual([(n["passage"], n["text"], n["version"]) for n in trash],
                         [("Romans 9:5", "first", deleted["version"])])
        self.assertEqual(get("/api/note/history?code=MYN&ref=Rom+9:5")["current"], None)
        # Undo: refused while another program's note stands on the passage, then taken.
        self.home.vellix("add", "MYN", "Rom 9:5", "saved elsewhere")
        self.assertEqual(post("/api/note/restore", version=deleted["version"], expected=None),
                         (200, {"result": "changed", "current": "saved elsewhere"}))
        self.assertIn("saved elsewhere", self.home.vellix("show", "MYN", "Rom 9:5"))
        self.home.vellix("rm", "MYN", "Rom 9:5")
        self.assertEqual(post("/api/note/restore", version=deleted["version"], expected=None),
                         (200, {"result": "saved"}))
        self.assertIn("first", self.home.vellix("show", "MYN", "Rom 9:5"))
        self.assertEqual(get("/api/trash?code=MYN")["notes"], [])
        self.assertEqual(get("/api/trash?code=")["notes"], [])


if __name__ == "__main__":
    unittest.main()
