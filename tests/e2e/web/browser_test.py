"""The page of vellix serve in a real browser: headless Chromium driven through WebDriver, against
a server in a fresh HOME. The browser is found on PATH (chromium) or named by $VELLIX_CHROMIUM,
its driver by $VELLIX_CHROMEDRIVER. With $VELLIX_SCREENSHOT set, the chapter view with notes is
saved there as a PNG. With $VELLIX_WEB_TIMING set, a chapter view of Psalm 119 over 10 sets of
5,000 notes is timed from the request to the rendered marks and reported."""
import os
import shutil
import sys
import tempfile
import unittest

from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException, TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from serve_fixture import Home, Server

WAIT = 30
POLL = 0.05  # seconds between the looks of a wait: the page answers within milliseconds
HOSTILE = '<img src=x onerror="window.vellixHacked=1">'
FILLER_NOTES = 1500


def psalm_runs(count):
    """count different runs of verses of Psalm 119 (176 verses): 119:1-1, 119:2-2, ...,
    119:1-2, ..."""
    runs = []
    for length in range(176):
        for first in range(1, 177 - length):
            if len(runs) == count:
                return runs
            runs.append(f"Ps 119:{first}-{first + length}")
    return runs


def find_program(variable, *names):
    named = os.environ.get(variable)
    if named:
        return named
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise AssertionError(f"none of {', '.join(names)} is on PATH; name it with ${variable}")


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = find_program("VELLIX_CHROMIUM", "chromium", "chromium-browser")
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}", "--window-size=1200,900"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox cannot run as root
    service = Service(find_program("VELLIX_CHROMEDRIVER", "chromedriver"))
    return webdriver.Chrome(service=service, options=options)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = Home()
        cls.home.import_notes(
            [("MYN", "Rom 8:28-30", "All things work together; see Jn 3:16."),
             ("MYN", "Rom 8", "The chapter of the Spirit."),
             ("MYN", "Rom", "The letter to the Romans."),
             ("MYN", "Rom 8:1", HOSTILE),
             ("MYN", "Gen 1:1", "needle in the beginning"),
             ("MYN", "Gen 1:2", "needle again"),
             ("MYN", "1 Thess 1:1-2 Thess 3:18", "straw across two letters"),
             ("FIL", "Rom 8:28", "hay on a verse of the chapter"),
             # Words past letters of two and three bytes in UTF-8, in two books.
             ("MYN", "Ex 12:41", "Μωϋσῆς führte sie aus Ägypten, ja aus ägypten"),
             ("MYN", "Ex 13:3", "Gedenkt des Auszugs aus Ägypten"),
             ("FIL", "Hos 11:1", "Ὡς νήπιος: aus Ägypten rief ich meinen Sohn")]
            + [("FIL", ref, "hay and straw" if i % 12 == 0 else "hay")
               for i, ref in enumerate(psalm_runs(FILLER_NOTES))])
        cls.server = cls.browser = None
        cls.profile = tempfile.mkdtemp(prefix="vellix-chromium-")
        try:
            # Each poll of the search waits 300 ms, so a page that reads the filler lasts long.
            cls.server = Server(cls.home, {"VELLIX_TEST_POLL_DELAY_MS": "300"})
            cls.browser = start_browser(cls.profile)
            cls.browser.get(cls.server.address)
        except BaseException:
            cls.tearDownClass()  # unittest does not call it when setUpClass fails
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            if cls.browser:
                cls.browser.quit()
        finally:
            if cls.server:
                cls.server.stop()
            shutil.rmtree(cls.profile, ignore_errors=True)
            cls.home.close()

    # Helpers: every wait is for a condition, with a message when it does not come.
    # The page redraws a chapter whole, so an element found a moment ago may be gone: a wait
    # asks again, and the lists are read in one script.
    def wait(self, condition, what):
        try:
            return WebDriverWait(self.browser, WAIT, poll_frequency=POLL, ignored_exceptions=[
                StaleElementReferenceException]).until(lambda _: condition() and self.settled())
        except TimeoutException:
            self.fail(f"waited {WAIT} s for {what}")

    def settled(self):
        """No request of the page is on its way."""
        return self.browser.execute_script(
            "return (document.body.dataset.pending || '0') === '0' && document.body.dataset.ready === '1'")

    def go(self, place):
        self.browser.execute_script(f"location.hash = '#/{place}'")
        self.wait_place(place.split("/")[0] + "/" + place.split("/")[1])

    def wait_place(self, place):
        self.wait(lambda: self.browser.find_element(By.TAG_NAME, "body").get_attribute("data-place")
                  == place, f"the page to show {place}")

    def by_id(self, name):
        return self.browser.find_element(By.ID, name)

    def marked_verses(self):
        return self.browser.execute_script(
            "return [...document.querySelectorAll('#verses .verse.marked')]"
            ".map((verse) => Number(verse.dataset.verse))")

    def verse(self, number):
        return self.browser.find_element(By.CSS_SELECTOR, f'#verses .verse[data-verse="{number}"]')

    def note_texts(self):
        return self.browser.execute_script(
            "return [...document.querySelectorAll('#note-list .note .body')]"
            ".map((body) => body.textContent)")

    def note_with(self, text):
        """The note of the list whose text is text."""
        return next(note for note in self.browser.find_elements(By.CSS_SELECTOR, "#note-list .note")
                    if note.find_element(By.CLASS_NAME, "body").text == text)

    def wait_notes_title(self, passage):
        self.wait(lambda: self.by_id("notes-title").text == f"Notes on {passage}",
                  f"the notes of {passage}")

    # The tests.
    def test_a_chapter_shows_the_marks_and_own_notes_saved_before(self):
        self.go("Rom/8")
        self.assertEqual(self.marked_verses(), [1, 28, 29, 30])
        self.assertIn("The chapter of the Spirit.", self.by_id("chapter-notes").text)
        self.assertIn("The letter to the Romans.", self.by_id("book-notes").text)
        self.verse(29).click()
        self.wait_notes_title("Romans 8:29")
        # vellix's one order: by first verse, the wider passage before the narrower.
        self.assertEqual(self.note_texts(), ["The letter to the Romans.",
                                             "The chapter of the Spirit.",
                                             "All things work together; see Jn 3:16."])
        link = self.browser.find_element(By.CSS_SELECTOR, "#note-list a.reference")
        self.assertEqual(link.text, "Jn 3:16")
        if os.environ.get("VELLIX_SCREENSHOT"):
            ActionChains(self.browser).move_to_element(
                self.verse(28).find_element(By.CLASS_NAME, "mark")).perform()
            self.wait(lambda: self.by_id("preview").is_displayed(), "the preview of a mark")
            self.browser.save_screenshot(os.environ["VELLIX_SCREENSHOT"])
        link.click()
        self.wait_place("Jn/3")
        self.assertEqual(self.by_id("title").text, "John 3")

    def test_each_set_marks_a_verse_in_a_colour_of_its_own(self):
        self.go("Rom/8")
        marks = self.browser.execute_script(
            "return [...document.querySelectorAll('#verses .verse .mark')].map((mark) => "
            "[mark.closest('.verse').dataset.verse, mark.dataset.code, mark.textContent, "
            "getComputedStyle(mark).backgroundColor])")
        # The chapter's and the book's own notes are shown apart and mark no verse.
        self.assertEqual([mark[:3] for mark in marks],
                         [["1", "MYN", "1"], ["28", "MYN", "1"], ["28", "FIL", "1"],
                          ["29", "MYN", "1"], ["30", "MYN", "1"]])
        self.assertNotEqual(marks[1][3], marks[2][3])
        self.assertEqual(marks[0][3], marks[1][3])

    def test_a_note_on_a_run_of_verses_marks_them_and_stays_after_a_reload(self):
        self.go("Rom/12")
        self.assertEqual(self.marked_verses(), [])
        self.verse(5).click()
        self.wait_notes_title("Romans 12:5")
        ActionChains(self.browser).key_down(Keys.SHIFT).click(self.verse(7)).key_up(
            Keys.SHIFT).perform()
        self.wait_notes_title("Romans 12:5-7")
        self.by_id("add-text").send_keys("One body, many members.")
        self.browser.find_element(By.CSS_SELECTOR, "#add-note button").click()
        self.wait(lambda: self.marked_verses() == [5, 6, 7], "the marks of the new note")
        self.assertEqual(self.note_texts(), ["The letter to the Romans.", "One body, many members."])
        self.browser.refresh()
        self.wait_notes_title("Romans 12:5-7")
        self.assertEqual(self.marked_verses(), [5, 6, 7])
        self.assertEqual(self.note_texts(), ["The letter to the Romans.", "One body, many members."])
        self.assertIn("One body", self.home.vellix("show", "MYN", "Rom 12:5-7"))
        # Deleted, the note and its marks go.
        self.note_with("One body, many members.").find_element(By.CLASS_NAME, "delete").click()
        self.wait(lambda: self.marked_verses() == [], "the marks to go with the note")

    def test_an_edit_of_a_note_changed_elsewhere_is_refused_with_both_texts(self):
        self.home.vellix("add", "MYN", "Rom 9:1", "first words")
        self.go("Rom/9/1")
        self.wait_notes_title("Romans 9:1")
        self.note_with("first words").find_element(By.CLASS_NAME, "edit").click()
        self.home.vellix("add", "--replace", "MYN", "Rom 9:1", "changed elsewhere")
        editor = self.browser.find_element(By.CSS_SELECTOR, "#note-list .editor textarea")
        editor.clear()
        editor.send_keys("my edit")
        self.browser.find_element(By.CSS_SELECTOR, "#note-list .editor .save").click()
        self.wait(lambda: self.by_id("conflict").is_displayed(), "the refusal of the edit")
        self.assertEqual(self.by_id("conflict-mine").text, "my edit")
        self.assertEqual(self.by_id("conflict-stored").text, "changed elsewhere")
        self.assertIn("changed elsewhere", self.home.vellix("show", "MYN", "Rom 9:1"))

    def test_a_delete_is_undone_a_version_restored_and_a_deleted_note_brought_back(self):
        self.home.vellix("add", "MYN", "Eph 2:8", "by grace")
        self.go("Eph/2/8")
        self.wait_notes_title("Ephesians 2:8")
        # Deleted, the note can be had back at once.
        self.note_with("by grace").find_element(By.CLASS_NAME, "delete").click()
        self.wait(lambda: self.by_id("undo").is_displayed(), "the offer to undo the delete")
        self.assertEqual(self.by_id("undo").text, "Deleted. Undo")
        self.assertEqual(self.note_texts(), [])
        self.by_id("undo-button").click()
        self.wait(lambda: self.note_texts() == ["by grace"], "the note brought back")
        self.assertFalse(self.by_id("undo").is_displayed())
        # Edited twice, the note's first text is taken again from its history.
        for old, new in (("by grace", "through faith"), ("through faith", "not of works")):
            self.note_with(old).find_element(By.CLASS_NAME, "edit").click()
            editor = self.browser.find_element(By.CSS_SELECTOR, "#note-list .editor textarea")
            editor.clear()
            editor.send_keys(new)
            self.browser.find_element(By.CSS_SELECTOR, "#note-list .editor .save").click()
            self.wait(lambda: self.note_texts() == [new], f"the note edited to {new!r}")
        self.note_with("not of works").find_element(By.CLASS_NAME, "history").click()
        self.wait(lambda: self.by_id("history").is_displayed(), "the note's history")
        self.assertEqual(self.by_id("history-title").text, "History of MYN Ephesians 2:8")
        versions = self.browser.execute_script(
            "return [...document.querySelectorAll('#history-list .version')]"
            ".map((v) => [v.dataset.kind, v.querySelector('.body').textContent])")
        self.assertEqual(versions, [["replaced", "not of works"], ["replaced", "through faith"],
                                    ["restored", "by grace"], ["deleted", "by grace"],
                                    ["made", "by grace"]])
        self.browser.find_elements(By.CSS_SELECTOR, "#history-list .version")[-1].find_element(
            By.CLASS_NAME, "restore").click()
        self.wait(lambda: self.note_texts() == ["by grace"], "the first version restored")
        self.assertIn("by grace", self.home.vellix("show", "MYN", "Eph 2:8"))
        # Deleted again, the note waits in its set's trash, newest first, and comes back from it.
        self.note_with("by grace").find_element(By.CLASS_NAME, "delete").click()
        self.wait(lambda: self.note_texts() == [], "the note to go")
        self.browser.find_element(
            By.XPATH, "//*[@id='set-list']//input[@data-code='MYN']/ancestor::li//button").click()
        self.wait(lambda: self.by_id("trash").is_displayed(), "the trash of MYN")
        self.assertFalse(self.by_id("history").is_displayed())
        first = self.browser.find_element(By.CSS_SELECTOR, "#trash-list .note")
        self.assertEqual((first.get_attribute("data-passage"), first.find_element(
            By.CLASS_NAME, "body").text), ("Ephesians 2:8", "by grace"))
        first.find_element(By.CLASS_NAME, "restore").click()
        self.wait(lambda: self.note_texts() == ["by grace"], "the note restored from the trash")
        self.assertEqual(self.browser.find_elements(
            By.CSS_SELECTOR, '#trash-list .note[data-passage="Ephesians 2:8"]'), [])
        self.assertIn("by grace", self.home.vellix("show", "MYN", "Eph 2:8"))

    def test_a_note_text_of_markup_is_shown_as_text(self):
        self.go("Rom/8/1")
        self.wait_notes_title("Romans 8:1")
        self.assertIn(HOSTILE, self.note_texts())
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "#note-list img"), [])
        ActionChains(self.browser).move_to_element(
            self.verse(1).find_element(By.CLASS_NAME, "mark")).perform()
        self.wait(lambda: HOSTILE in self.by_id("preview").text, "the preview of verse 1")
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "img"), [])
        self.assertIsNone(self.browser.execute_script("return window.vellixHacked"))

    def search_hits(self):
        return self.browser.execute_script(
            "return [...document.querySelectorAll('#search-results .hit')]"
            ".map((hit) => hit.innerText)")

    def search_ended(self):
        return self.by_id("search-progress").get_attribute("data-ended")

    def search_for(self, text, substring=False):
        """Starts a search of text, the substring search or the word search (its options off)."""
        self.browser.execute_script(
            "for (const [id, on] of arguments[0]) {"
            "  const box = document.getElementById(id);"
            "  if (box.checked !== on) box.click(); }",
            [["search-substring", substring], ["search-bible-order", False],
             ["search-any", False], ["search-fold", False]])
        self.by_id("search-text").clear()
        self.by_id("search-text").send_keys(text)
        self.by_id("search-start").click()

    def test_a_long_search_shows_progress_and_stops_keeping_what_was_found(self):
        # The first page reads every filler note, none of which holds the word: stopped amid
        # them, it keeps the two hits before the place the search had come to.
        self.search_for("needle", substring=True)
        self.wait(lambda: "at FIL:" in self.by_id("search-progress").text,
                  "the progress of the search")
        self.by_id("search-stop").click()
        self.wait(lambda: self.search_ended() == "stopped", "the search to stop")
        self.assertEqual(self.search_hits(), ["MYN Genesis 1:1\nneedle in the beginning",
                                              "MYN Genesis 1:2\nneedle again"])
        # A stopped search goes on only when asked, from where it stopped: nothing twice.
        self.assertTrue(self.by_id("search-more").is_displayed())
        self.by_id("search-more").click()
        self.wait(lambda: self.search_ended() == "done", "the rest of the search")
        self.assertEqual(len(self.search_hits()), 2)
        self.browser.find_element(By.CSS_SELECTOR, "#search-results a").click()
        self.wait_place("Gen/1")

    def test_a_search_of_more_hits_than_a_page_shows_page_after_page(self):
        # 126 hits, 50 a page: the first page, then "More", then scrolling to the end.
        self.search_for("straw", substring=True)
        self.wait(lambda: self.search_ended() == "more", "the first page")
        self.assertEqual(len(self.search_hits()), 50)
        # Pressed where it stands: a click through WebDriver would scroll to it first, and the
        # scrolling alone asks for the page.
        self.browser.execute_script("document.getElementById('search-more').click()")
        self.wait(lambda: len(self.search_hits()) == 100 and self.search_ended() == "more",
                  "the second page")
        self.assertEqual(self.search_ended(), "more")
        self.browser.execute_script("document.getElementById('search-more').scrollIntoView()")
        self.wait(lambda: self.search_ended() == "done", "the last page, on scrolling to it")
        # The hits of vellix search, each once and in its order, the references in full.
        expected = [line.replace(": ", "\n", 1)
                    for line in self.home.vellix("search", "--substring", "straw").splitlines()]
        self.assertEqual(self.search_hits(), expected)
        self.assertEqual(len(expected), 126)
        self.assertEqual(expected[-1],
                         "MYN 1 Thessalonians 1:1 - 2 Thessalonians 3:18\nstraw across two letters")

    def test_a_word_search_groups_its_hits_by_book_with_every_match_marked(self):
        self.search_for("ägypten")
        self.wait(lambda: self.search_ended() == "done", "the word search")
        groups = self.browser.execute_script(
            "return [...document.querySelectorAll('#search-results .book-group')].map((group) => ["
            "  group.querySelector('.book-name').textContent,"
            "  group.querySelector('.count').textContent,"
            "  [...group.querySelectorAll('.hit')].map((hit) => ["
            "    hit.querySelector('a').textContent, hit.querySelector('.body').textContent,"
            "    [...hit.querySelectorAll('mark')].map((mark) => mark.textContent)])])")
        # Ranked: the groups stand in the order of their best hits, which bm25 decides.
        self.assertEqual(sorted(groups), [
            ["Exodus", "(2)", sorted([
                ["MYN Exodus 12:41", "Μωϋσῆς führte sie aus Ägypten, ja aus ägypten",
                 ["Ägypten", "ägypten"]],
                ["MYN Exodus 13:3", "Gedenkt des Auszugs aus Ägypten", ["Ägypten"]]])],
            ["Hosea", "(1)", [["FIL Hosea 11:1", "Ὡς νήπιος: aus Ägypten rief ich meinen Sohn",
                               ["Ägypten"]]]]])
        self.assertEqual(self.by_id("search-progress").text, "Done: 3 found in 2 books.")
        # A note of markup found by a word of it is shown as text, its match marked.
        self.search_for("onerror")
        self.wait(lambda: self.search_ended() == "done", "the search of a word of markup")
        self.assertEqual(self.browser.execute_script(
            "return [...document.querySelectorAll('#search-results .hit .body')]"
            ".map((body) => [body.textContent, body.querySelector('mark').textContent])"),
            [[HOSTILE, "onerror"]])
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "#search-results img"), [])
        # A query the word search cannot read shows the library's reason.
        self.search_for('"in the')
        self.wait(lambda: self.search_ended() == "failed", "the refused search")
        self.assertEqual(self.by_id("message").text,
                         'The word search ""in the" has a quote that is not closed: a phrase is '
                         'written "like this".')

    def test_sets_are_listed_made_and_hidden(self):
        self.go("Rom/8")
        box = self.browser.find_element(By.CSS_SELECTOR, '#set-list input[data-code="MYN"]')
        box.click()
        self.wait(lambda: self.marked_verses() == [28], "the marks of a hidden set to go")
        self.assertFalse(self.by_id("chapter-notes").is_displayed())
        self.browser.find_element(By.CSS_SELECTOR, '#set-list input[data-code="MYN"]').click()
        self.wait(lambda: self.marked_verses() == [1, 28, 29, 30], "the marks of a shown set")
        self.by_id("set-name").send_keys("Sermons", Keys.ENTER)
        self.wait(lambda: self.browser.find_elements(
            By.CSS_SELECTOR, '#set-list input[data-code="SER"]'), "the new set SER")
        self.assertIn("SER", self.home.vellix("sets"))
        codes = self.browser.execute_script(
            "return [...document.querySelectorAll('#add-set option')].map((o) => o.value)")
        self.assertEqual(codes, ["MYN", "FIL", "SER"])
        # The page makes a set as vellix create does: an empty file a create killed before its
        # first commit left behind is made anew, and a refusal says the library's reason.
        left = os.path.join(self.home.path, ".local/share/vellix/notes/Leftover")
        open(left, "w").close()
        self.by_id("set-name").send_keys("Leftover", Keys.ENTER)
        self.wait(lambda: self.browser.find_elements(
            By.CSS_SELECTOR, '#set-list input[data-code="LEF"]'), "the set made over the empty file")
        self.by_id("set-name").send_keys("Sermons", Keys.ENTER)
        self.wait(lambda: "is listed in NotesToView already" in self.by_id("message").text,
                  "the library's refusal of a name listed already")

    def test_navigation_by_address_keys_buttons_back_and_forward(self):
        self.go("Ps/119")
        self.assertEqual(self.by_id("title").text, "Psalms 119")
        self.by_id("next").click()
        self.wait_place("Ps/120")
        self.browser.find_element(By.TAG_NAME, "body").send_keys(Keys.ARROW_LEFT)
        self.wait_place("Ps/119")
        self.browser.back()
        self.wait_place("Ps/120")
        self.browser.forward()
        self.wait_place("Ps/119")
        reference = self.by_id("reference")
        reference.send_keys("jn 3:16", Keys.ENTER)
        self.wait_notes_title("John 3:16")
        self.assertEqual(self.browser.execute_script("return location.hash"), "#/Jn/3/16")
        self.assertEqual(self.by_id("title").text, "John 3")



TEXT_MODULE = "engKJV2006eb"  # Debian's sword-text-kjv


def text_installed(module):
    folder = "/usr/share/sword/mods.d"
    return os.path.isdir(folder) and f"{module.lower()}.conf" in map(str.lower, os.listdir(folder))


@unittest.skipUnless(text_installed(TEXT_MODULE),
                     f"the Bible text {TEXT_MODULE} is not installed")
class BibleTextTest(unittest.TestCase):
    """With --text, the verses show their text, matched by book, chapter and verse: the library's
    Malachi 4 has a verse 7 that the text does not, which shows without text."""

    def test_verses_show_the_text_and_a_verse_the_text_lacks_shows_none(self):
        home = Home()
        server = None
        try:
            server = Server(home, args=["--text", TEXT_MODULE])
        except AssertionError as error:
            home.close()
            if "built without" in str(error):
                self.skipTest("this vellix was built without libsword")
            raise
        profile = tempfile.mkdtemp(prefix="vellix-chromium-")
        browser = None
        try:
            browser = start_browser(profile)
            browser.get(server.address)
            browser.execute_script("location.hash = '#/Mal/4'")
            WebDriverWait(browser, WAIT).until(lambda b: b.execute_script(
                "return document.body.dataset.place") == "Mal/4")
            texts = browser.execute_script(
                "return [...document.querySelectorAll('#verses .verse')]"
                ".map((verse) => verse.querySelector('.text')?.textContent)")
            self.assertEqual(len(texts), 7)
            self.assertTrue(texts[0].startswith("For, behold, the day cometh"), texts[0])
            self.assertTrue(texts[5].startswith("And he shall turn the heart"), texts[5])
            self.assertEqual(texts[6], "")
        finally:
            if browser:
                browser.quit()
            server.stop()
            shutil.rmtree(profile, ignore_errors=True)
            home.close()


@unittest.skipUnless(os.environ.get("VELLIX_WEB_TIMING"), "set VELLIX_WEB_TIMING to time it")
class ChapterTimingTest(unittest.TestCase):
    """Reports (never asserts) how long the page takes from the request of Psalm 119 to its
    rendered marks with 10 sets of 5,000 notes each, every verse of the Psalms and then runs of
    two verses."""

    def test_psalm_119_under_ten_sets_of_five_thousand_notes(self):
        home = Home()
        try:
            counts = [int(home.vellix("verses", "Ps", str(c)).split()[-2]) for c in range(1, 151)]
            places = [f"Ps {c}:{v}" for c, n in enumerate(counts, 1) for v in range(1, n + 1)]
            places += [f"Ps {c}:{v}-{v + 1}" for c, n in enumerate(counts, 1) for v in range(1, n)]
            for s in range(10):
                home.import_notes([(f"T0{s}", place, f"note {i} of set {s}")
                                   for i, place in enumerate(places[:5000])])
            server = Server(home)
            profile = tempfile.mkdtemp(prefix="vellix-chromium-")
            browser = None
            try:
                browser = start_browser(profile)
                browser.get(server.address)
                # The page shows its first place before it follows a new address.
                WebDriverWait(browser, 120).until(lambda b: b.execute_script(
                    "return document.body.dataset.place"))
                times = []
                for place in ("Ps/119", "Ps/118", "Ps/119"):
                    browser.execute_script(f"location.hash = '#/{place}'")
                    WebDriverWait(browser, 120).until(lambda b: b.execute_script(
                        "return document.body.dataset.place") == place)
                    times.append(browser.execute_script(
                        "return document.body.dataset.chapterMilliseconds"))
                marks = browser.execute_script(
                    "return document.querySelectorAll('#verses .verse.marked').length")
                print(f"\nPsalm 119, 10 sets x 5000 notes, {marks} verses marked: "
                      f"{times[0]} ms first view, {times[2]} ms again", file=sys.stderr)
            finally:
                if browser:
                    browser.quit()
                server.stop()
                shutil.rmtree(profile, ignore_errors=True)
        finally:
            home.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
