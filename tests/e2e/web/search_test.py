"""The word search of vellix serve (POST /api/search/words), with real requests on loopback: the
streamed lines of a page, the byte offsets of its matches, paging, and a query the library cannot
read."""
import http.client
import json
import unittest

from serve_fixture import Home, Server

PAGE_HITS = 50


class WordSearchTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.home.import_notes(
            [("MYN", "Ex 12:41", "Μωϋσῆς führte sie aus Ägypten; ägypten"),
             ("MYN", "Hos 11:1", "aus Ägypten rief ich meinen Sohn"),
             ("MYN", "Mt 2:15", "Aegypten, a word apart"),
             # Stored in Windows-1252: the byte 0xC4 is "Ä" (JSON's \udcc4 is that raw byte).
             ("MYN", "Gen 12:10", "\udcc4gypten, in Latin-1")]
            + [("FIL", f"Ps {chapter}:1", "hay " * (chapter % 3 + 1)) for chapter in range(1, 56)])
        cls.server = Server(cls.home)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        cls.home.close()

    def page(self, body):
        """The status and the JSON lines of one streamed page."""
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port, timeout=20)
        connection.request("POST", "/api/search/words", body=json.dumps(body), headers={
            "Host": f"127.0.0.1:{self.server.port}",
            "Cookie": f"vellix_token={self.server.token}",
            "Content-Type": "application/json", "X-Vellix-Request": "1"})
        response = connection.getresponse()
        status, text = response.status, response.read().decode()
        connection.close()
        if status != 200:
            return status, [json.loads(text)]
        return status, [json.loads(line) for line in text.splitlines() if line]

    def hits_and_end(self, body):
        status, lines = self.page(body)
        self.assertEqual(status, 200, lines)
        self.assertEqual(lines[-1]["type"], "end", lines)
        self.assertTrue(all(line["type"] == "hit" for line in lines[:-1]), lines)
        return lines[:-1], lines[-1]

    @staticmethod
    def matched(hit):
        """The text of each match, its offset and length read as bytes of the UTF-8 text."""
        data = hit["text"].encode()
        return [data[m["offset"]:m["offset"] + m["length"]].decode() for m in hit["matches"]]

    def test_a_hit_carries_its_book_text_and_every_match_in_bytes(self):
        hits, end = self.hits_and_end({"text": "ägypten", "ranked": False})
        self.assertEqual(end["found"], 3)
        self.assertFalse(end["more"])
        self.assertEqual([(hit["passage"], hit["bookName"], hit["link"]) for hit in hits],
                         [("Genesis 12:10", "Genesis", "Gen/12/10"),
                          ("Exodus 12:41", "Exodus", "Ex/12/41"),
                          ("Hosea 11:1", "Hosea", "Hos/11/1")])
        self.assertEqual([hit["book"] for hit in hits], [1, 2, 28])
        # Past the three bytes of ῆ and the two of each Greek letter, each match still covers
        # its word; the Latin-1 text comes as UTF-8, its match moved onto it.
        self.assertEqual([self.matched(hit) for hit in hits],
                         [["Ägypten"], ["Ägypten", "ägypten"], ["Ägypten"]])
        self.assertEqual(hits[0]["text"], "Ägypten, in Latin-1")
        self.assertEqual(hits[1]["matches"][0]["offset"], len("Μωϋσῆς führte sie aus ".encode()))

    def test_the_options_reach_the_library(self):
        cases = [
            # name, body, passages found
            ("every word", {"text": "aus sohn"}, ["Hosea 11:1"]),
            ("any word", {"text": "latin aegypten", "any": True, "ranked": False},
             ["Genesis 12:10", "Matthew 2:15"]),
            ("diacritics kept", {"text": "μωυσης"}, []),
            ("diacritics folded", {"text": "μωυσης", "foldDiacritics": True}, ["Exodus 12:41"]),
        ]
        for name, body, passages in cases:
            with self.subTest(name):
                hits, _ = self.hits_and_end(body)
                self.assertEqual([hit["passage"] for hit in hits], passages)

    def test_pages_give_every_hit_once_in_rank_and_in_bible_order(self):
        for ranked in (True, False):
            with self.subTest(ranked=ranked):
                passages, scores, after = [], [], None
                for _ in range(3):
                    hits, end = self.hits_and_end({"text": "hay", "ranked": ranked,
                                                   "after": after})
                    passages += [hit["passage"] for hit in hits]
                    scores += [hit["score"] for hit in hits]
                    after = end["after"]
                    if not end["more"]:
                        break
                    self.assertEqual(len(hits), PAGE_HITS)
                self.assertFalse(end["more"])
                self.assertEqual(len(passages), 55)
                self.assertEqual(len(set(passages)), 55)
                if ranked:
                    self.assertEqual(scores, sorted(scores))  # lower is better
                    self.assertNotEqual(scores[0], scores[-1])
                else:
                    self.assertEqual(passages[:2], ["Psalms 1:1", "Psalms 2:1"])

    def test_a_query_the_library_cannot_read_ends_with_its_message(self):
        for query, message in (
                ('"in the', 'The word search ""in the" has a quote that is not closed: a phrase '
                            'is written "like this".'),
                ("-law", 'The word search "-law" excludes words only: it needs a word to find.')):
            with self.subTest(query):
                hits, end = self.hits_and_end({"text": query})
                self.assertEqual(hits, [])
                self.assertEqual(end["error"], message)
                self.assertTrue(end["unread"])

    def test_a_malformed_request_is_refused_before_the_library(self):
        cases = [
            ("no text", {"ranked": True}),
            ("an empty text", {"text": ""}),
            ("a text too long", {"text": "x" * 201}),
            ("an option of no truth value", {"text": "hay", "any": "yes"}),
            ("a place without its score", {"text": "hay",
                                           "after": {"first": 1, "last": 1, "file": 0,
                                                     "given": 1}}),
            ("a place past the verses", {"text": "hay",
                                         "after": {"first": 70000, "last": 1, "file": 0,
                                                   "given": 1, "score": 0}}),
        ]
        for name, body in cases:
            with self.subTest(name):
                status, lines = self.page(body)
                self.assertEqual(status, 400, lines)
                self.assertIn("error", lines[0])


if __name__ == "__main__":
    unittest.main()
