"""The notes of a notes home: its configuration file, its note sets and their notes."""

from __future__ import annotations

import ctypes as C
import threading
from dataclasses import dataclass
from datetime import datetime, timezone
from pathlib import Path
from typing import Callable, Dict, Iterable, Iterator, List, Optional, Sequence, Tuple, Union

from . import _native as N


class VellixError(Exception):
    """A call of the library failed. ``messages`` holds the texts of the message boxes the library
    showed during the call (its own words of why), ``message`` the last of them."""

    def __init__(self, what: str, messages: Sequence[str] = ()) -> None:
        self.messages: List[str] = list(messages)
        self.message: str = self.messages[-1] if self.messages else what
        super().__init__(f"{what}: {'; '.join(self.messages)}" if self.messages else what)


class NoteChanged(VellixError):
    """A conditional save or delete found the note other than the caller read it: nothing was
    written. ``current`` is the note's text now (None when there is none)."""

    def __init__(self, request: str, current: Optional[str]) -> None:
        super().__init__(f"the note {request} is not what was read: nothing was written")
        self.current = current


def _encode(text: str) -> bytes:
    return text.encode("utf-8", errors="surrogateescape")


def _decode(data: bytes) -> str:
    # Any bytes a note holds come back as they were when the text is encoded again.
    return data.decode("utf-8", errors="surrogateescape")


def _time(seconds: int) -> Optional[datetime]:
    return datetime.fromtimestamp(seconds, timezone.utc) if seconds else None


@dataclass(frozen=True)
class Note:
    """One note as the passage calls give it.

    ``reference`` is its whole reference ("Romans 8:28-39"), never cut; ``first_verse`` and
    ``last_verse`` count verses through the canon (Genesis 1:1 is 1). ``text`` holds the bytes
    asked for (all by default) and ``length`` the whole text's length. ``match`` is, for a search
    hit, the byte offset of the first match. ``made`` and ``changed`` are the times of the note's
    making and last change when the library keeps them, else None."""

    code: str
    reference: str
    first_verse: int
    last_verse: int
    text: str
    length: int
    match: Optional[int] = None
    made: Optional[datetime] = None
    changed: Optional[datetime] = None


@dataclass(frozen=True)
class Marks:
    """The marks of one chapter: for each verse (1 on), the notes that cover it; and whether a
    note is on exactly the chapter, or on exactly its book."""

    verses: Dict[int, int]
    chapter_note: bool
    book_note: bool


@dataclass(frozen=True)
class NoteSet:
    """A note set as the library holds it. ``state`` is "open", "not opened" (listed since the
    sets were opened), "missing" (its file is not there) or "refused" (its name is refused)."""

    name: str
    code: str
    path: str
    state: str
    notes: int
    read_only: bool
    code_taken: bool
    has_code: bool
    own: bool

    @property
    def reachable(self) -> bool:
        """Whether requests with its code reach it."""
        return self.state == "open" and self.has_code and not self.code_taken


_STATES = {N.VX_SET_OPEN: "open", N.VX_SET_NOT_OPENED: "not opened",
           N.VX_SET_MISSING: "missing", N.VX_SET_REFUSED: "refused"}

_ANY = object()  # save and delete without a condition

Expected = Union[str, None, object]

# The library is one state per process and not re-entrant: one home at a time, one call at a time.
_lock = threading.RLock()
_open_home: Optional["Notes"] = None


class Notes:
    """A notes home: the configuration file that names the notes folder and the note sets to open
    (``[Path] Notes=`` and ``[Annotation Files] NotesToView=``), open as one host of the library.

    Use it as a context manager; it is closed at the end. The library holds one home per process,
    so a second one cannot be opened while one is. Every method may be called from any thread, one
    call at a time. Failures raise VellixError with the library's own messages."""

    def __init__(self, config: Union[str, Path], create: bool = False) -> None:
        """Opens the home whose configuration file is config. With create, a missing one is made
        first, with a notes folder "notes" beside it and no note set."""
        global _open_home
        self.config = Path(config).expanduser().absolute()
        self._lib = N.library()
        self._db = self._lib.db
        self._boxes: List[str] = []
        self._slots: Dict[int, N.VxHostSlot] = {}
        self._window = 0
        with _lock:
            if _open_home is not None:
                raise VellixError("a notes home is open already in this process: close it first")
            if create and not self.config.exists():
                folder = self.config.parent / "notes"
                folder.mkdir(parents=True, exist_ok=True)
                self.config.parent.mkdir(parents=True, exist_ok=True)
                self.config.write_text(f"[Path]\nNotes={folder}\n\n[Annotation Files]\n"
                                       "NotesToView=\n")
            # Kept alive as long as the library may call them.
            self._proc = N.WindowProc(self._window_proc)
            self._box = N.BoxHandler(self._show_box)
            self._db.VxSetMessageBoxHandler(self._box, None)
            self._window = self._db.VxCreateWindow(self._proc, None)
            if self._window == 0:
                raise VellixError("the library has no window left")
            _open_home = self
            try:
                self._open_files()
            except BaseException:
                self.close()
                raise

    # The host's side of the library: the window that hears of every note file, and the boxes.

    def _window_proc(self, user, window, message, w_param, l_param):  # type: ignore[no-untyped-def]
        if message == N.MSG_REGISTER_FILE:
            slot = N.VxHostSlot(file=l_param)  # state 0: not open
            self._slots[C.addressof(slot)] = slot
            return C.addressof(slot)
        slot = self._slots.get(l_param)
        if slot is not None and message == N.MSG_ACTIVATE_FILE:
            slot.state = N.ST_Open  # the library opens the file after this when it was not open
        elif slot is not None and message == N.MSG_RELEASE_FILE:
            if slot.state == N.ST_Open:
                self._db.CLOSE_FILE(slot.file)
            del self._slots[l_param]
        return 0

    def _show_box(self, user, owner, text, caption, box_type):  # type: ignore[no-untyped-def]
        self._boxes.append(_decode(text or b""))
        return N.IDOK

    def _call(self, function: Callable[..., int], *arguments: object) -> Tuple[int, List[str]]:
        """The result of a call and the texts of the boxes it showed."""
        if self._window == 0:
            raise VellixError("the notes home is closed")
        start = len(self._boxes)
        result = function(*arguments)
        return result, self._boxes[start:]

    def _open_files(self) -> None:
        # INITDATABASE reads the configuration and drops the sets whose files are gone; OPENFILES
        # opens the rest. A list without sets is no failure.
        _, boxes = self._call(self._db.INITDATABASE, _encode(str(self.config)), self._window)
        if boxes:
            raise VellixError(f"cannot open the notes home {self.config}", boxes)
        self._call(self._db.OPENFILES, self._window)

    @property
    def messages(self) -> List[str]:
        """Every message box the library showed since the home was opened, failed calls' included
        (a note set that could not be opened, say)."""
        return list(self._boxes)

    def close(self) -> None:
        """Closes the note files and lets go of the library; closing twice does nothing."""
        global _open_home
        with _lock:
            if self._window == 0 and _open_home is not self:
                return
            if self._window != 0:
                self._db.CLOSEFILES(0)
                self._db.VxDestroyWindow(self._window)
                self._window = 0
            self._db.VxSetMessageBoxHandler(N.BoxHandler(), None)
            if _open_home is self:
                _open_home = None

    def __enter__(self) -> "Notes":
        return self

    def __exit__(self, *exception: object) -> None:
        self.close()

    # Result blocks.

    def _take_block(self, handle: int, read: Callable[[int, N.VxResultHeader], object]) -> object:
        """read(address, header) on a locked result block, which is freed after."""
        address = self._db.VxGlobalLock(handle)
        try:
            if not address:
                raise VellixError("the library's result block cannot be read")
            header = N.VxResultHeader.from_buffer_copy(C.string_at(address, C.sizeof(N.VxResultHeader)))
            return read(address, header)
        finally:
            self._db.VxGlobalUnlock(handle)
            self._db.VxGlobalFree(handle)

    @staticmethod
    def _records(address: int, header: N.VxResultHeader, kind: type) -> Iterator[Tuple[int, object]]:
        """(offset, record) for each record, stepped by recordSize: a later library may append
        fields to a record, and they are read where the step covers them."""
        size = C.sizeof(kind)
        if header.count and header.recordSize < size:
            raise VellixError(f"the library's records of {header.recordSize} bytes are too short")
        for index in range(header.count):
            at = address + C.sizeof(N.VxResultHeader) + index * header.recordSize
            yield at, kind.from_buffer_copy(C.string_at(at, size))

    @staticmethod
    def _text(address: int, offset: int) -> str:
        return _decode(C.string_at(address + offset)) if offset else ""

    def _notes_of_block(self, handle: int) -> Tuple[List[Note], int]:
        def read(address: int, header: N.VxResultHeader) -> Tuple[List[Note], int]:
            notes = []
            times = C.sizeof(N.VxNoteRecord) + C.sizeof(N.VxNoteRecordTimes)
            for at, record in self._records(address, header, N.VxNoteRecord):
                made = changed = None
                if header.recordSize >= times:
                    stamp = N.VxNoteRecordTimes.from_buffer_copy(
                        C.string_at(at + C.sizeof(N.VxNoteRecord), C.sizeof(N.VxNoteRecordTimes)))
                    made, changed = _time(stamp.madeTime), _time(stamp.changedTime)
                notes.append(Note(_decode(record.code), self._text(address, record.referenceOffset),
                                  record.firstVerse, record.lastVerse,
                                  self._text(address, record.textOffset), record.noteLength,
                                  record.matchOffset if record.matchOffset >= 0 else None,
                                  made, changed))
            return notes, header.flags
        return self._take_block(handle, read)  # type: ignore[return-value]

    # Reading.

    def notes(self, passage: str, code: Optional[str] = None,
              text_bytes: int = N.VX_NOTE_MAX_LENGTH) -> Iterator[Note]:
        """Every note that overlaps the passage ("Rom 8", "Gen 1:29-3:2", "John"), of every open
        set or of the set with that code, in Bible order, with the first text_bytes bytes of each
        text (0: none). Read in one transaction per note file when the iteration starts."""
        with _lock:
            handle, boxes = self._call(self._db.VxNotesOfPassage, _encode(passage),
                                       _encode(code or ""), text_bytes)
            if handle == 0:
                raise VellixError(f"cannot read the notes of {passage!r}", boxes)
            found, _ = self._notes_of_block(handle)
        return iter(found)

    def note(self, code: str, passage: str) -> Optional[str]:
        """The text of the note of the set on exactly the passage; None when there is none."""
        with _lock:
            handle, boxes = self._call(self._db.GETNOTE, _encode(self._request(code, passage)),
                                       None, None)
            if handle == 0:
                if boxes:
                    raise VellixError(f"cannot read the note {code} {passage}", boxes)
                return None
            return self._take_block(handle, lambda address, _: _decode(C.string_at(address)))  # type: ignore[return-value]

    def marks(self, chapter: str, code: Optional[str] = None) -> Marks:
        """The marks of the chapter a reference names ("Rom 8"; a verse names its chapter): how
        many notes of every open set, or of the set with that code, cover each verse."""
        values = [C.c_uint16() for _ in range(5)]
        self._db.GET_RANGE_VALUES(_encode(chapter), *[C.byref(value) for value in values])
        book, first_chapter = values[0].value, values[1].value or 1
        if book == 0:
            raise VellixError(f"{chapter!r} names no chapter")
        with _lock:
            handle, boxes = self._call(self._db.VxMarksOfChapter, book, first_chapter,
                                       _encode(code or ""))
            if handle == 0:
                raise VellixError(f"cannot read the marks of {chapter!r}", boxes)

            def read(address: int, header: N.VxResultHeader) -> Marks:
                verses = {record.verse: record.notes
                          for _, record in self._records(address, header, N.VxVerseMark)}
                return Marks(verses, bool(header.flags & N.VX_RESULT_CHAPTER_NOTE),
                             bool(header.flags & N.VX_RESULT_BOOK_NOTE))
            return self._take_block(handle, read)  # type: ignore[return-value]

    def search(self, text: str, passage: Optional[str] = None, code: Optional[str] = None, *,
               match_case: bool = False, all_words: bool = False, page_size: int = 50,
               stop: Optional[Callable[[str], bool]] = None) -> Iterator[Note]:
        """The notes that hold text (or, with all_words, each of its words), in the passage (None:
        the whole Bible), of every open set or of the set with that code, in Bible order; each
        with the offset of its first match. Read a page of page_size hits at a time, as the
        iteration goes on; stop, when given, is asked with the note reached while the library
        reads, and true ends the search there."""
        flags = (N.VX_SEARCH_MATCH_CASE if match_case else 0) | (
            N.VX_SEARCH_ALL_WORDS if all_words else 0)
        position = N.VxSearchPosition(C.sizeof(N.VxSearchPosition), 0, 0, 0)
        quit_handler = N.QuitHandler(
            lambda user, progress: 1 if stop is not None and stop(_decode(progress or b"")) else 0)
        while True:
            with _lock:
                self._lib.ui.VxSetQuitHandler(quit_handler, None)
                try:
                    handle, boxes = self._call(
                        self._db.VxSearchNotesPage, _encode(text), _encode(passage or ""),
                        _encode(code or ""), flags, N.VX_NOTE_MAX_LENGTH, page_size,
                        C.byref(position))
                finally:
                    self._lib.ui.VxSetQuitHandler(N.QuitHandler(), None)
                if handle == 0:
                    raise VellixError(f"cannot search for {text!r}", boxes)
                page, page_flags = self._notes_of_block(handle)
            yield from page
            if page_flags & N.VX_RESULT_STOPPED or not page_flags & N.VX_RESULT_MORE:
                return

    def sets(self, count_notes: bool = True) -> List[NoteSet]:
        """The note sets: the open ones in their order, then those listed but not open. With
        count_notes each open set's notes are counted (its file is read)."""
        with _lock:
            handle, boxes = self._call(self._db.VxNoteSets,
                                       N.VX_SETS_COUNT_NOTES if count_notes else 0)
            if handle == 0:
                raise VellixError("cannot list the note sets", boxes)

            def read(address: int, header: N.VxResultHeader) -> List[NoteSet]:
                return [NoteSet(self._text(address, record.nameOffset), _decode(record.code),
                                self._text(address, record.pathOffset),
                                _STATES.get(record.state, str(record.state)), record.noteCount,
                                bool(record.flags & N.VX_SET_READ_ONLY),
                                bool(record.flags & N.VX_SET_CODE_TAKEN),
                                record.state == N.VX_SET_OPEN
                                and not record.flags & N.VX_SET_NO_CODE,
                                bool(record.flags & N.VX_SET_OWN))
                        for _, record in self._records(address, header, N.VxNoteSetRecord)]
            return self._take_block(handle, read)  # type: ignore[return-value]

    # Writing.

    @staticmethod
    def _request(code: str, passage: str) -> str:
        return f"{code} {passage}"

    def create_set(self, name: str, code: Optional[str] = None) -> NoteSet:
        """Makes the note set name (its file in the notes folder, listed in the configuration
        under its lock) with code, or one the library gives from the name, and opens it with the
        others. A set of that name left in the folder by a create that was stopped is listed as
        it is. Returns the set."""
        with _lock:
            made = C.create_string_buffer(N.VX_CODE_FIELD_SIZE)
            result, boxes = self._call(self._db.VxCreateNoteSet, _encode(name),
                                       _encode(code) if code else None, made)
            if result == N.VX_SET_NOT_MADE:
                raise VellixError(f"cannot make the note set {name!r}", boxes)
            self._call(self._db.CLOSEFILES, 0)
            self._open_files()
            for note_set in self.sets(count_notes=False):
                if note_set.name == name and note_set.state == "open":
                    return note_set
            raise VellixError(f"the note set {name!r} was made but is not open", self._boxes[-1:])

    def save(self, code: str, passage: str, text: str, *, expected: Expected = _ANY) -> None:
        """Saves text as the note of the set with code on the passage, replacing one there. With
        expected, only when the note is still what the caller read: its text, or None when there
        was none; else NoteChanged, and nothing is written."""
        request = self._request(code, passage)
        with _lock:
            if expected is _ANY:
                result, boxes = self._call(self._db.SAVENOTE, _encode(request), _encode(text))
                if result != N.VX_DONE:
                    raise VellixError(f"cannot save the note {request}", boxes)
                return
            result, boxes = self._call(
                self._db.VxSaveNoteIf, _encode(request),
                None if expected is None else _encode(str(expected)), _encode(text))
            if result == N.VX_CHANGE_CHANGED_MEANWHILE:
                raise NoteChanged(request, self.note(code, passage))
            if result != N.VX_CHANGE_SAVED:
                raise VellixError(f"cannot save the note {request}", boxes)

    def delete(self, code: str, passage: str, *, expected: Expected = _ANY) -> bool:
        """Deletes the note of the set with code on the passage; False when there was none. With
        expected, only when the note is still what the caller read (NoteChanged otherwise)."""
        request = self._request(code, passage)
        with _lock:
            if expected is _ANY:
                result, boxes = self._call(self._db.DELETENOTE, _encode(request))
                if result != N.VX_DONE and boxes:
                    raise VellixError(f"cannot delete the note {request}", boxes)
                return result == N.VX_DONE
            result, boxes = self._call(
                self._db.VxDeleteNoteIf, _encode(request),
                None if expected is None else _encode(str(expected)))
            if result == N.VX_CHANGE_CHANGED_MEANWHILE:
                raise NoteChanged(request, self.note(code, passage))
            if result != N.VX_CHANGE_DELETED:
                raise VellixError(f"cannot delete the note {request}", boxes)
            return expected is not None

    def save_many(self, notes: Iterable[Tuple[str, str, str]]) -> int:
        """Saves (code, passage, text) notes with one write transaction per note file. A batch
        with a note the library refuses saves nothing; a file whose write fails keeps nothing of
        the batch, the others keep theirs (VellixError then). Returns the notes saved."""
        texts = [(_encode(self._request(code, passage)), _encode(text))
                 for code, passage, text in notes]
        batch = (N.VxNoteToSave * len(texts))(*[N.VxNoteToSave(r, t) for r, t in texts])
        with _lock:
            saved, boxes = self._call(self._db.VxSaveNotes, batch, len(texts))
        if saved != len(texts):
            raise VellixError(f"{saved} of {len(texts)} notes were saved", boxes)
        return saved


def open(config: Union[str, Path], create: bool = False) -> Notes:  # noqa: A001
    """Opens the notes home whose configuration file is config (see Notes)."""
    return Notes(config, create=create)
