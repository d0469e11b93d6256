"""The Python package against an installed copy of the library: each test opens a notes home of
its own in a fresh folder. VELLIXDB_TEST_PREFIX names the install prefix, for the tests of how the
library is found."""

from __future__ import annotations

import ctypes as C
import os
from pathlib import Path
from typing import Iterator

import pytest

import vellixdb
from vellixdb import _native as N


@pytest.fixture
def notes(tmp_path: Path) -> Iterator[vellixdb.Notes]:
    with vellixdb.open(tmp_path / "host.ini", create=True) as home:
        home.create_set("Study")
        home.create_set("Sermons")
        yield home


def test_notes_of_a_passage_come_in_bible_order_with_whole_references(notes):
    notes.save("STU", "Rom 8:28", "all things work together")
    notes.save("SER", "Rom 8", "the chapter")
    notes.save("STU", "Gen 50:1-Exod 1:5", "across two books")
    notes.save("STU", "Mt 1:1-Rev 22:21", "the New Testament whole")
    found = list(notes.notes("Rom 8"))
    assert [(n.code, n.reference, n.text) for n in found] == [
        ("STU", "Matthew 1:1 - Revelation 22:21", "the New Testament whole"),
        ("SER", "Romans 8", "the chapter"),
        ("STU", "Romans 8:28", "all things work together"),
    ]
    assert [n.reference for n in notes.notes("Exod 1")] == ["Genesis 50:1 - Exodus 1:5"]
    assert [n.text for n in notes.notes("Rom 8:28", code="SER")] == ["the chapter"]
    short = [n for n in notes.notes("Rom 8:28", code="STU", text_bytes=3)][-1]
    assert (short.text, short.length, short.match) == ("all", 24, None)
    assert short.last_verse >= short.first_verse > 0


def test_marks_count_the_notes_on_each_verse(notes):
    notes.save("STU", "Rom 8:28-29", "a")
    notes.save("SER", "Rom 8:29", "b")
    notes.save("SER", "Rom 8", "c")
    marks = notes.marks("Rom 8")
    assert marks.chapter_note and not marks.book_note
    assert (marks.verses[27], marks.verses[28], marks.verses[29]) == (1, 2, 3)
    assert notes.marks("Rom 8:1", code="STU").verses[28] == 1
    with pytest.raises(vellixdb.VellixError):
        notes.marks("no such book")


def test_search_pages_through_every_hit_once(notes):
    passages = ["Gen 1:1", "Ps 23", "Isa 53:5", "John 3:16", "Rom 8:28"]
    notes.save_many([("STU", passage, f"grace at {passage}") for passage in passages])
    notes.save("SER", "Jude 3", "no match here")
    hits = list(notes.search("GRACE", page_size=2))
    assert [hit.text for hit in hits] == [f"grace at {passage}" for passage in passages]
    assert all(hit.match == 0 for hit in hits)
    assert list(notes.search("GRACE", match_case=True)) == []
    assert [h.reference for h in notes.search("grace", passage="Ps")] == ["Psalms 23"]
    asked = []
    stopped = list(notes.search("grace", page_size=1, stop=lambda at: asked.append(at) or True))
    assert len(stopped) <= len(passages)


def test_conditional_changes_refuse_a_note_changed_meanwhile(notes):
    notes.save("STU", "Ps 23", "read", expected=None)
    with pytest.raises(vellixdb.NoteChanged) as changed:
        notes.save("STU", "Ps 23", "mine", expected=None)
    assert changed.value.current == "read"
    notes.save("STU", "Ps 23", "mine", expected="read")
    with pytest.raises(vellixdb.NoteChanged):
        notes.delete("STU", "Ps 23", expected="read")
    assert notes.delete("STU", "Ps 23", expected="mine")
    assert notes.note("STU", "Ps 23") is None
    assert notes.delete("STU", "Ps 23") is False
    # Any bytes come back as they were, and compare as the caller read them.
    odd = "caf\u00e9 \udcff"
    notes.save("STU", "Ps 1", odd)
    notes.save("STU", "Ps 1", "next", expected=odd)


def test_failures_carry_the_librarys_message(notes):
    with pytest.raises(vellixdb.VellixError) as failed:
        notes.save("XYZ", "Gen 1:1", "lost without a word before")
    assert failed.value.message.startswith('No open note file has the code "XYZ"')
    with pytest.raises(vellixdb.VellixError) as refused:
        notes.save("STU", "nonsense", "x")
    assert "names no passage" in refused.value.message
    with pytest.raises(vellixdb.VellixError) as batch:
        notes.save_many([("STU", "Gen 1:1", "a"), ("STU", "nowhere", "b")])
    assert batch.value.message.startswith("Note 2 of the batch")
    assert notes.note("STU", "Gen 1:1") is None, "a refused batch saves nothing"
    with pytest.raises(vellixdb.VellixError) as taken:
        notes.create_set("Other", code="stu")
    assert "is the code of an open note set already" in taken.value.message
    with pytest.raises(vellixdb.VellixError):
        vellixdb.open(notes.config)  # one home per process


def test_sets_give_codes_states_and_counts(notes, tmp_path):
    notes.save("STU", "Gen 1:1", "a")
    notes.save("STU", "Gen 1:2", "b")
    made = notes.create_set("Series")
    assert (made.code, made.state, made.own) == ("SEI", "open", True)
    config = notes.config.read_text().replace("NotesToView=", "NotesToView=Gone,")
    notes.config.write_text(config)
    sets = notes.sets()
    assert [(s.name, s.code, s.state, s.notes) for s in sets] == [
        ("Study", "STU", "open", 2), ("Sermons", "SER", "open", 0), ("Series", "SEI", "open", 0),
        ("Gone", "", "missing", 0)]
    assert all(s.reachable for s in sets[:3]) and not sets[3].reachable
    assert sets[0].path == str(tmp_path / "notes" / "Study")


def test_a_missing_configuration_is_an_error(tmp_path):
    with pytest.raises(vellixdb.VellixError) as failed:
        vellixdb.open(tmp_path / "nothing.ini")
    assert "is not there" in failed.value.message


def test_records_are_stepped_by_their_size(tmp_path):
    """A later library may append fields to a record: they are skipped, or read when known."""
    db = N.library().db
    db.VxGlobalAlloc.restype, db.VxGlobalAlloc.argtypes = C.c_uint16, [C.c_uint16, C.c_uint32]
    with vellixdb.open(tmp_path / "host.ini", create=True) as home:
        for record_size, times in ((C.sizeof(N.VxNoteRecord) + 4, False),
                                   (C.sizeof(N.VxNoteRecord) + 16, True)):
            texts = b"Genesis 1:1\0text\0"
            count = 2
            start = C.sizeof(N.VxResultHeader) + count * record_size
            handle = db.VxGlobalAlloc(0x0042, start + len(texts))
            address = db.VxGlobalLock(handle)
            C.memmove(address, bytes(N.VxResultHeader(count, start + len(texts), 0, record_size)),
                      C.sizeof(N.VxResultHeader))
            for index in range(count):
                at = address + C.sizeof(N.VxResultHeader) + index * record_size
                record = N.VxNoteRecord(b"STU", 1, 1 + index, start, start + 12, 4, 4, -1)
                C.memmove(at, bytes(record), C.sizeof(record))
                extra = bytes(N.VxNoteRecordTimes(86400, 86400 * 2)) if times else b"\xff" * 4
                C.memmove(at + C.sizeof(record), extra, len(extra))
            C.memmove(address + start, texts, len(texts))
            db.VxGlobalUnlock(handle)
            found, _ = home._notes_of_block(handle)
            assert [(n.reference, n.last_verse, n.text) for n in found] == [
                ("Genesis 1:1", 1, "text"), ("Genesis 1:1", 2, "text")]
            assert (found[1].made is not None) == times
            if times:
                assert found[1].changed.isoformat() == "1970-01-03T00:00:00+00:00"


def test_the_library_is_found_beside_an_installed_copy(tmp_path, monkeypatch):
    prefix = os.environ.get("VELLIXDB_TEST_PREFIX")
    if not prefix:
        pytest.skip("VELLIXDB_TEST_PREFIX names no install prefix")
    found = Path(vellixdb.library_path() or "")
    assert found.name == "libvellixdb.so.0" and found.is_file()
    libdir = found.parent
    assert libdir.resolve().is_relative_to(Path(prefix).resolve())
    monkeypatch.setenv("VELLIXDB_LIB", str(libdir))
    assert vellixdb.library_path() == str(libdir / "libvellixdb.so.0")
    monkeypatch.delenv("VELLIXDB_LIB")
    assert [Path(p).resolve() for p in N._run_path(Path(prefix) / "bin" / "vellix")] == [
        libdir.resolve()]
    monkeypatch.setenv("PKG_CONFIG_PATH", str(libdir / "pkgconfig"))
    assert [p.resolve() for p in N._from_pkg_config()] == [libdir.resolve()]
    assert vellixdb.version() == "0.1.0"
