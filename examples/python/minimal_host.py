#!/usr/bin/env python3
# A complete minimal host of the notes database through ctypes, the same as ../c/minimal_host.c:
# opens the user's notes (making them on the first run), saves two notes, lists the notes of a
# verse and of a chapter, reads one, searches all note sets with a quit handler, closes.
# Usage: minimal_host.py LIBDIR HOME, LIBDIR the installed lib folder, HOME a folder it may write.
import ctypes as C
import os
import sys

lib_dir, home = sys.argv[1], sys.argv[2]
db = C.CDLL(os.path.join(lib_dir, "libvellixdb.so.0"))  # finds libvellixui.so.0 beside itself
ui = C.CDLL(os.path.join(lib_dir, "libvellixui.so.0"))

MSG_REGISTER_FILE, MSG_RELEASE_FILE, MSG_ACTIVATE_FILE, ST_Open = 1397, 1398, 1399, 1
VX_DONE, VX_FIND_IN_ALL_FILES, VX_FIND_NEXT_IN_ALL_FILES = 1, 5, 6
VX_FIND_STOPPED, VX_REQUEST_MAX, IDOK = -2, 149, 1


class VxHostSlot(C.Structure):
    _fields_ = [("hostData", C.c_uint16), ("state", C.c_uint8), ("spare", C.c_uint8),
                ("file", C.c_void_p)]


class NoteQueryRecord(C.Structure):
    _fields_ = [(name, C.c_uint16) for name in ("lead", "book", "chapter", "verse")]


WindowProc = C.CFUNCTYPE(C.c_ssize_t, C.c_void_p, C.c_uint16, C.c_uint16, C.c_uint16, C.c_ssize_t)
BoxHandler = C.CFUNCTYPE(C.c_int, C.c_void_p, C.c_uint16, C.c_char_p, C.c_char_p, C.c_uint)
QuitHandler = C.CFUNCTYPE(C.c_uint16, C.c_void_p, C.c_char_p)
u16, handle, text, query = C.c_uint16, C.c_uint16, C.c_char_p, C.POINTER(NoteQueryRecord)
for name, result, args in [  # each export used, typed as the header declares it
        ("VxCreateWindow", u16, [WindowProc, C.c_void_p]), ("VxDestroyWindow", None, [u16]),
        ("VxGlobalLock", C.c_void_p, [handle]), ("VxGlobalUnlock", C.c_int, [handle]),
        ("VxGlobalFree", handle, [handle]), ("VxSetQuitHandler", None, [QuitHandler, C.c_void_p]),
        ("VxSetMessageBoxHandler", None, [BoxHandler, C.c_void_p]), ("VxVersion", text, []),
        ("INITDATABASE", u16, [text, u16]), ("OPENFILES", u16, [u16]), ("CLOSEFILES", u16, [u16]),
        ("CLOSE_FILE", u16, [C.c_void_p]), ("CREATNOTEFILE", u16, [C.c_char_p]),
        ("SAVENOTE", u16, [text, text]), ("GETNOTE", handle, [text, C.c_void_p, C.c_void_p]),
        ("GETNOTELIST", handle, [query]), ("GETUSERNOTESETS", handle, []),
        ("NUMOFVERSES", u16, [u16, u16]), ("FINDTEXT", C.c_int16, [text, C.c_char_p, u16, u16])]:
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


def block_text(block):  # a result block's text, the block freed; None for no block
    if block == 0:
        return None
    value = C.string_at(db.VxGlobalLock(block))
    db.VxGlobalUnlock(block)
    db.VxGlobalFree(block)
    return value.decode(errors="replace")


def note_list(book, chapter, verse):
    entries = block_text(db.GETNOTELIST(NoteQueryRecord(0, book, chapter, verse))) or ""
    return [entry for entry in entries.split("*") if entry]


config, notes = os.path.join(home, "host.ini"), os.path.join(home, "notes")
db.VxSetMessageBoxHandler(show_box, None)
ui.VxSetQuitHandler(keep_searching, None)
window = db.VxCreateWindow(host_proc, None)
print(f"library {db.VxVersion().decode()}")
if db.INITDATABASE(config.encode(), window) == 0:  # first run: a notes folder and one note set
    os.makedirs(notes, exist_ok=True)
    with open(config, "w") as file:
        file.write(f"[Path]\nNotes={notes}\n")
    db.INITDATABASE(config.encode(), window)  # reads the folder
    if db.CREATNOTEFILE(C.create_string_buffer(b"Study")) != VX_DONE:  # file Study, code STU
        sys.exit(1)
    with open(config, "a") as file:
        file.write("[Annotation Files]\nNotesToView=Study\n")
    db.INITDATABASE(config.encode(), window)
if (db.OPENFILES(window) != VX_DONE
        or db.SAVENOTE(b"STU Gen 1:1-5", b"In the beginning God created the heaven") != VX_DONE
        or db.SAVENOTE(b"STU Gen 1", b"The days of creation") != VX_DONE):
    sys.exit(1)
print("notes of Genesis 1:3: " + "".join(entry + "*" for entry in note_list(1, 1, 3)))
chapter = []
for verse in range(1, db.NUMOFVERSES(1, 1) + 1):
    chapter += [entry for entry in note_list(1, 1, verse) if entry not in chapter]
print("notes of Genesis 1:" + "".join(" " + entry for entry in chapter))
print(f"STU Gen 1:1-5: {block_text(db.GETNOTE(b'STU Gen 1:1-5', None, None))}")  # NULL outputs
print(f"own note sets: {block_text(db.GETUSERNOTESETS())}")

found = C.create_string_buffer(b"STU Gen 1:1", VX_REQUEST_MAX + 1)
at = db.FINDTEXT(b"creat", found, VX_FIND_IN_ALL_FILES, 0)
while at >= 0:
    print(f"found at {at} in {found.value.decode()}")
    at = db.FINDTEXT(b"creat", found, VX_FIND_NEXT_IN_ALL_FILES, 0)
if at == VX_FIND_STOPPED:
    print("search stopped")

db.CLOSEFILES(0)
db.VxDestroyWindow(window)
