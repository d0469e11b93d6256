#!/usr/bin/env python3
# A complete minimal host of the notes database through ctypes, the same as ../c/minimal_host.c:
# opens the user's notes (making the configuration and a note set on the first run), saves two
# notes only where they are still as it read them, lists the notes of a verse and the marks of a
# chapter, searches all note sets a page at a time with a quit handler, lists the note sets, and
# closes; the described calls GETNOTELIST and GETUSERNOTESETS answer last. (The package of
# ../../python, vellixdb, does all of this for a Python program; this shows the C interface.)
# Usage: minimal_host.py LIBDIR HOME, LIBDIR the installed lib folder, HOME a folder it may write.
import ctypes as C
import os
import sys

lib_dir, home = sys.argv[1], sys.argv[2]
db = C.CDLL(os.path.join(lib_dir, "libvellixdb.so.0"))  # finds libvellixui.so.0 beside itself
ui = C.CDLL(os.path.join(lib_dir, "libvellixui.so.0"))

MSG_REGISTER_FILE, MSG_RELEASE_FILE, MSG_ACTIVATE_FILE, ST_Open, IDOK = 1397, 1398, 1399, 1, 1
VX_DONE, VX_SET_MADE, VX_CHANGE_SAVED, VX_CHANGE_CHANGED_MEANWHILE = 1, 1, 1, 3
VX_RESULT_CHAPTER_NOTE, VX_RESULT_STOPPED, VX_RESULT_MORE = 2, 8, 16
VX_SET_OWN, VX_SETS_COUNT_NOTES = 8, 1
STATES = {1: "open", 2: "not opened", 3: "missing", 4: "refused"}


class VxHostSlot(C.Structure):
    _fields_ = [("hostData", C.c_uint16), ("state", C.c_uint8), ("spare", C.c_uint8),
                ("file", C.c_void_p)]


class NoteQueryRecord(C.Structure):
    _fields_ = [(name, C.c_uint16) for name in ("lead", "book", "chapter", "verse")]


class VxResultHeader(C.Structure):
    _fields_ = [(name, C.c_uint32) for name in ("count", "bytesUsed", "flags", "recordSize")]


class VxNoteRecord(C.Structure):
    _fields_ = [("code", C.c_char * 8), ("firstVerse", C.c_uint16), ("lastVerse", C.c_uint16),
                ("referenceOffset", C.c_uint32), ("textOffset", C.c_uint32),
                ("textLength", C.c_uint32), ("noteLength", C.c_uint32), ("matchOffset", C.c_int32)]


class VxVerseMark(C.Structure):
    _fields_ = [("verse", C.c_uint16), ("notes", C.c_uint16)]


class VxNoteSetRecord(C.Structure):
    _fields_ = [("code", C.c_char * 8), ("nameOffset", C.c_uint32), ("pathOffset", C.c_uint32),
                ("noteCount", C.c_uint32), ("state", C.c_uint16), ("flags", C.c_uint16)]


class VxSearchPosition(C.Structure):
    _fields_ = [("size", C.c_uint32), ("firstVerse", C.c_uint16), ("lastVerse", C.c_uint16),
                ("file", C.c_uint32)]


WindowProc = C.CFUNCTYPE(C.c_ssize_t, C.c_void_p, C.c_uint16, C.c_uint16, C.c_uint16, C.c_ssize_t)
BoxHandler = C.CFUNCTYPE(C.c_int, C.c_void_p, C.c_uint16, C.c_char_p, C.c_char_p, C.c_uint)
QuitHandler = C.CFUNCTYPE(C.c_uint16, C.c_void_p, C.c_char_p)
u16, u32, handle, text = C.c_uint16, C.c_uint32, C.c_uint16, C.c_char_p
for name, result, args in [  # each export used, typed as the header declares it
        ("VxCreateWindow", u16, [WindowProc, C.c_void_p]), ("VxDestroyWindow", None, [u16]),
        ("VxGlobalLock", C.c_void_p, [handle]), ("VxGlobalUnlock", C.c_int, [handle]),
        ("VxGlobalFree", handle, [handle]), ("VxSetQuitHandler", None, [QuitHandler, C.c_void_p]),
        ("VxSetMessageBoxHandler", None, [BoxHandler, C.c_void_p]), ("VxVersion", text, []),
        ("INITDATABASE", u16, [text, u16]), ("OPENFILES", u16, [u16]), ("CLOSEFILES", u16, [u16]),
        ("CLOSE_FILE", u16, [C.c_void_p]), ("VxCreateNoteSet", u16, [text, text, C.c_char_p]),
        ("GETNOTE", handle, [text, C.c_void_p, C.c_void_p]),
        ("VxSaveNoteIf", u16, [text, text, text]), ("VxNotesOfPassage", handle, [text, text, u32]),
        ("VxMarksOfChapter", handle, [u16, u16, text]), ("VxNoteSets", handle, [u32]),
        ("VxSearchNotesPage", handle,
         [text, text, text, u16, u32, u32, C.POINTER(VxSearchPosition)]),
        ("GETNOTELIST", handle, [C.POINTER(NoteQueryRecord)]), ("GETUSERNOTESETS", handle, [])]:
    function = getattr(ui if name == "VxSetQuitHandler" else db, name)
    function.restype, function.argtypes = result, args

slots = {}  # address -> VxHostSlot, kept alive from MSG_REGISTER_FILE to MSG_RELEASE_FILE


@WindowProc
def host_proc(user, window, message, w_param, l_param):
    if message == MSG_REGISTER_FILE:
        slot = VxHostSlot(file=l_param)  # state 0: not open
        slots[C.addressof(slot)] = slot
        return C.addressof(slot)
    slot = slots.get(l_param)
    if slot is not None and message == MSG_ACTIVATE_FILE:
        slot.state = ST_Open  # the library opens the file after this if it was not open
    if slot is not None and message == MSG_RELEASE_FILE:
        if slot.state == ST_Open:
            db.CLOSE_FILE(slot.file)
        del slots[l_param]
    return 0


@BoxHandler
def show_box(user, owner, box_text, caption, box_type):
    print(f"box: {caption.decode(errors='replace')}: {box_text.decode(errors='replace')}",
          file=sys.stderr)
    return IDOK


@QuitHandler
def keep_searching(user, progress):  # asked while a search passes over notes
    return 0  # nonzero stops the search: a host answers so when its user cancels


def take_block(block, record_type):
    """The header, records and a text reader of a result block of the passage and set calls, read
    and then freed. The records are stepped by header.recordSize: a later library may append
    fields to a record."""
    address = db.VxGlobalLock(block)
    header = VxResultHeader.from_buffer_copy(C.string_at(address, C.sizeof(VxResultHeader)))
    records = [record_type.from_buffer_copy(C.string_at(
        address + C.sizeof(VxResultHeader) + i * header.recordSize, C.sizeof(record_type)))
        for i in range(header.count)]
    texts = {}
    for record in records:
        for field, _ in record_type._fields_:
            if field.endswith("Offset") and field != "matchOffset" and getattr(record, field):
                offset = getattr(record, field)
                texts[offset] = C.string_at(address + offset).decode(errors="replace")
    db.VxGlobalUnlock(block)
    db.VxGlobalFree(block)
    return header, records, texts


def block_text(block):  # a text block of the described calls, the block freed
    value = C.string_at(db.VxGlobalLock(block)).decode(errors="replace") if block else "(none)"
    db.VxGlobalUnlock(block)
    db.VxGlobalFree(block)
    return value


def save_if_unchanged(request, note_text):
    """Saves only if the note is still what this host read: test and write are one transaction."""
    read = db.GETNOTE(request, None, None)
    expected = C.string_at(db.VxGlobalLock(read)) if read else None  # None: no note there
    db.VxGlobalUnlock(read)
    db.VxGlobalFree(read)
    change = db.VxSaveNoteIf(request, expected, note_text)
    if change == VX_CHANGE_CHANGED_MEANWHILE:
        print(f"{request.decode()} changed meanwhile: not saved")
    if change == VX_CHANGE_SAVED:
        print(f"saved {request.decode()}")
    return change == VX_CHANGE_SAVED


config, notes = os.path.join(home, "host.ini"), os.path.join(home, "notes")
db.VxSetMessageBoxHandler(show_box, None)
ui.VxSetQuitHandler(keep_searching, None)
window = db.VxCreateWindow(host_proc, None)
print(f"library {db.VxVersion().decode()}")
if not os.path.exists(config):  # first run: a configuration, a notes folder, a note set
    os.makedirs(notes, exist_ok=True)
    with open(config, "w") as file:
        file.write(f"[Path]\nNotes={notes}\n\n[Annotation Files]\nNotesToView=\n")
    db.INITDATABASE(config.encode(), window)  # reads the folder
    # Made and listed in NotesToView under the configuration's lock; code STU, from the name.
    if db.VxCreateNoteSet(b"Study", None, None) != VX_SET_MADE:
        sys.exit(1)
db.INITDATABASE(config.encode(), window)
if (db.OPENFILES(window) != VX_DONE
        or not save_if_unchanged(b"STU Gen 1:1-5", b"In the beginning God created the heaven")
        or not save_if_unchanged(b"STU Gen 1", b"The days of creation")):
    sys.exit(1)

_, found, texts = take_block(db.VxNotesOfPassage(b"Gen 1:3", None, 0), VxNoteRecord)
print("notes of Gen 1:3: " + ", ".join(
    f"{note.code.decode()} {texts[note.referenceOffset]}" for note in found))

header, marks, _ = take_block(db.VxMarksOfChapter(1, 1, None), VxVerseMark)
runs, start = [], 1
for index, mark in enumerate(marks):  # runs of verses with the same count of notes
    if index + 1 == len(marks) or marks[index + 1].notes != mark.notes:
        runs.append(f"{start}-{mark.verse}: {mark.notes}")
        start = mark.verse + 1
chapter_note = "; a chapter note" if header.flags & VX_RESULT_CHAPTER_NOTE else ""
print("marks of Genesis 1: " + ", ".join(runs) + chapter_note)

position, more = VxSearchPosition(C.sizeof(VxSearchPosition), 0, 0, 0), True
while more:  # every hit, a page of at most two at a time
    header, hits, texts = take_block(
        db.VxSearchNotesPage(b"creat", None, None, 0, 0, 2, C.byref(position)), VxNoteRecord)
    for hit in hits:
        print(f"found at {hit.matchOffset} in {hit.code.decode()} {texts[hit.referenceOffset]}")
    more = bool(header.flags & VX_RESULT_MORE) and not header.flags & VX_RESULT_STOPPED
    if header.flags & VX_RESULT_STOPPED:
        print("search stopped")

_, sets, texts = take_block(db.VxNoteSets(VX_SETS_COUNT_NOTES), VxNoteSetRecord)
for note_set in sets:
    print(f"note set {texts[note_set.nameOffset]}: code {note_set.code.decode()}, "
          f"{STATES.get(note_set.state, '?')}, {note_set.noteCount} notes"
          + (", yours" if note_set.flags & VX_SET_OWN else ""))

verse = NoteQueryRecord(0, 1, 1, 3)
print(f"GETNOTELIST of Genesis 1:3: {block_text(db.GETNOTELIST(verse))}")
print(f"GETUSERNOTESETS: {block_text(db.GETUSERNOTESETS())}")

db.CLOSEFILES(0)
db.VxDestroyWindow(window)
