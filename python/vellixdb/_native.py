"""The C interface of libvellixdb.so as ctypes sees it: the library found and loaded, each export
used typed as include/vellixdb/vellixdb.h declares it, and its structures and constants.

Where the library is looked for, in order:

1. ``VELLIXDB_LIB``: the library file itself, or the folder that holds it.
2. The install prefix this package lies in (``PREFIX/lib/python3/dist-packages/vellixdb`` looks in
   ``PREFIX/lib``, ``PREFIX/lib64`` and ``PREFIX/lib/<multiarch>``).
3. The run path of the ``vellix`` command found on ``PATH``: the folder it loads the library from.
4. ``pkg-config --variable=libdir vellixdb``.
5. The system's loader (``ld.so.conf``, ``LD_LIBRARY_PATH``).
"""

from __future__ import annotations

import ctypes as C
import os
import shutil
import struct
import subprocess
import sysconfig
from pathlib import Path
from typing import Iterator, List, Optional

LIBRARY_NAME = "libvellixdb.so.0"
UI_LIBRARY_NAME = "libvellixui.so.0"

MSG_REGISTER_FILE, MSG_RELEASE_FILE, MSG_ACTIVATE_FILE, ST_Open = 1397, 1398, 1399, 1
IDOK = 1
VX_FAILED, VX_DONE = 0, 1
VX_NOTE_MAX_LENGTH = 29999
VX_REQUEST_MAX = 149
VX_CODE_FIELD_SIZE = 8
VX_RESULT_CUT, VX_RESULT_CHAPTER_NOTE, VX_RESULT_BOOK_NOTE = 1, 2, 4
VX_RESULT_STOPPED, VX_RESULT_MORE = 8, 16
VX_SEARCH_MATCH_CASE, VX_SEARCH_ALL_WORDS = 1, 2
VX_CHANGE_FAILED, VX_CHANGE_SAVED, VX_CHANGE_DELETED, VX_CHANGE_CHANGED_MEANWHILE = 0, 1, 2, 3
VX_SET_OPEN, VX_SET_NOT_OPENED, VX_SET_MISSING, VX_SET_REFUSED = 1, 2, 3, 4
VX_SET_READ_ONLY, VX_SET_CODE_TAKEN, VX_SET_NO_CODE, VX_SET_OWN, VX_SET_NOT_COUNTED = 1, 2, 4, 8, 16
VX_SETS_COUNT_NOTES = 1
VX_SET_NOT_MADE, VX_SET_MADE, VX_SET_LISTED = 0, 1, 2


class VxHostSlot(C.Structure):
    _fields_ = [("hostData", C.c_uint16), ("state", C.c_uint8), ("spare", C.c_uint8),
                ("file", C.c_void_p)]


class VxResultHeader(C.Structure):
    _fields_ = [(name, C.c_uint32) for name in ("count", "bytesUsed", "flags", "recordSize")]


class VxNoteRecord(C.Structure):
    """The fields every release gives; later ones append more (read when recordSize covers them)."""
    _fields_ = [("code", C.c_char * VX_CODE_FIELD_SIZE), ("firstVerse", C.c_uint16),
                ("lastVerse", C.c_uint16), ("referenceOffset", C.c_uint32),
                ("textOffset", C.c_uint32), ("textLength", C.c_uint32),
                ("noteLength", C.c_uint32), ("matchOffset", C.c_int32)]


class VxNoteRecordTimes(C.Structure):
    """The fields a release that keeps a note's history appends to VxNoteRecord."""
    _fields_ = [("madeTime", C.c_int64), ("changedTime", C.c_int64)]


class VxVerseMark(C.Structure):
    _fields_ = [("verse", C.c_uint16), ("notes", C.c_uint16)]


class VxSearchPosition(C.Structure):
    _fields_ = [("size", C.c_uint32), ("firstVerse", C.c_uint16), ("lastVerse", C.c_uint16),
                ("file", C.c_uint32)]


class VxNoteSetRecord(C.Structure):
    _fields_ = [("code", C.c_char * VX_CODE_FIELD_SIZE), ("nameOffset", C.c_uint32),
                ("pathOffset", C.c_uint32), ("noteCount", C.c_uint32), ("state", C.c_uint16),
                ("flags", C.c_uint16)]


class VxNoteToSave(C.Structure):
    _fields_ = [("request", C.c_char_p), ("text", C.c_char_p)]


WindowProc = C.CFUNCTYPE(C.c_ssize_t, C.c_void_p, C.c_uint16, C.c_uint16, C.c_uint16,
                         C.c_ssize_t)
BoxHandler = C.CFUNCTYPE(C.c_int, C.c_void_p, C.c_uint16, C.c_char_p, C.c_char_p, C.c_uint)
QuitHandler = C.CFUNCTYPE(C.c_uint16, C.c_void_p, C.c_char_p)

_u16, _u32, _text, _handle = C.c_uint16, C.c_uint32, C.c_char_p, C.c_uint16
_PROTOTYPES = [
    ("VxCreateWindow", _u16, [WindowProc, C.c_void_p]), ("VxDestroyWindow", None, [_u16]),
    ("VxGlobalLock", C.c_void_p, [_handle]), ("VxGlobalUnlock", C.c_int, [_handle]),
    ("VxGlobalFree", _handle, [_handle]), ("VxGlobalSize", _u32, [_handle]),
    ("VxSetMessageBoxHandler", None, [BoxHandler, C.c_void_p]), ("VxVersion", _text, []),
    ("INITDATABASE", _u16, [_text, _u16]), ("OPENFILES", _u16, [_u16]),
    ("CLOSEFILES", _u16, [_u16]), ("CLOSE_FILE", _u16, [C.c_void_p]),
    ("GETNOTE", _handle, [_text, C.c_void_p, C.c_void_p]), ("SAVENOTE", _u16, [_text, _text]),
    ("DELETENOTE", _u16, [_text]), ("VxSaveNoteIf", _u16, [_text, _text, _text]),
    ("VxDeleteNoteIf", _u16, [_text, _text]),
    ("VxSaveNotes", _u32, [C.POINTER(VxNoteToSave), _u32]),
    ("VxNotesOfPassage", _handle, [_text, _text, _u32]),
    ("VxMarksOfChapter", _handle, [_u16, _u16, _text]),
    ("VxSearchNotesPage", _handle,
     [_text, _text, _text, _u16, _u32, _u32, C.POINTER(VxSearchPosition)]),
    ("VxNoteSets", _handle, [_u32]), ("VxCreateNoteSet", _u16, [_text, _text, C.c_char_p]),
    ("GET_RANGE_VALUES", _u16, [_text] + [C.POINTER(C.c_uint16)] * 5),
    ("GET_RANGE_ABBREV", None, [C.c_char_p, _u16, _text]),
]


class LibraryNotFound(OSError):
    """No copy of libvellixdb.so could be found or loaded."""


def _lib_folders(prefix: Path) -> Iterator[Path]:
    multiarch = sysconfig.get_config_var("MULTIARCH")
    yield prefix / "lib"
    yield prefix / "lib64"
    if multiarch:
        yield prefix / "lib" / multiarch


def _beside_package() -> Iterator[Path]:
    here = Path(__file__).resolve().parent
    for ancestor in list(here.parents)[:6]:
        yield from _lib_folders(ancestor)


def _run_path(binary: Path) -> List[str]:
    """The DT_RUNPATH (or DT_RPATH) folders of a 64-bit little-endian ELF file, $ORIGIN replaced."""
    data = binary.read_bytes()
    if data[:4] != b"\x7fELF" or data[4] != 2 or data[5] != 1:
        return []
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shentsize, shnum = struct.unpack_from("<HH", data, 0x3A)
    sections = [struct.unpack_from("<IIQQQQIIQQ", data, shoff + i * shentsize)
                for i in range(shnum)]
    for section in sections:
        if section[1] != 6:  # SHT_DYNAMIC
            continue
        strings = sections[section[6]][4]  # the sh_offset of the section sh_link names
        for at in range(section[4], section[4] + section[5], 16):
            tag, value = struct.unpack_from("<qQ", data, at)
            if tag in (29, 15):  # DT_RUNPATH, DT_RPATH
                end = data.index(b"\0", strings + value)
                text = data[strings + value:end].decode(errors="surrogateescape")
                origin = str(binary.resolve().parent)
                return [part.replace("$ORIGIN", origin).replace("${ORIGIN}", origin)
                        for part in text.split(":") if part]
    return []


def _beside_vellix() -> Iterator[Path]:
    vellix = shutil.which("vellix")
    if vellix is None:
        return
    try:
        yield from (Path(folder) for folder in _run_path(Path(vellix)))
    except (OSError, ValueError, struct.error):
        return


def _from_pkg_config() -> Iterator[Path]:
    if shutil.which("pkg-config") is None:
        return
    try:
        found = subprocess.run(["pkg-config", "--variable=libdir", "vellixdb"], check=True,
                               capture_output=True, text=True, timeout=10)
    except (OSError, subprocess.SubprocessError):
        return
    if found.stdout.strip():
        yield Path(found.stdout.strip())


def library_path() -> Optional[str]:
    """The path of the libvellixdb.so.0 to load, or None to leave it to the system's loader."""
    named = os.environ.get("VELLIXDB_LIB")
    if named:
        path = Path(named)
        return str(path / LIBRARY_NAME if path.is_dir() else path)
    for folders in (_beside_package(), _beside_vellix(), _from_pkg_config()):
        for folder in folders:
            if (folder / LIBRARY_NAME).is_file():
                return str(folder / LIBRARY_NAME)
    return None


class Library:
    """libvellixdb.so.0 and libvellixui.so.0, loaded once, with their exports typed."""

    def __init__(self) -> None:
        path = library_path()
        try:
            self.db = C.CDLL(path or LIBRARY_NAME)
            # The companion library lies beside it; the library itself loaded it already.
            ui = str(Path(path).with_name(UI_LIBRARY_NAME)) if path else UI_LIBRARY_NAME
            self.ui = C.CDLL(ui)
        except OSError as error:
            raise LibraryNotFound(
                f"cannot load {path or LIBRARY_NAME}: {error}; install vellixdb (cmake --install) "
                "or set VELLIXDB_LIB to the library or its folder") from error
        self.path = path or LIBRARY_NAME
        for name, result, arguments in _PROTOTYPES:
            function = getattr(self.db, name)
            function.restype, function.argtypes = result, arguments
        self.ui.VxSetQuitHandler.restype = None
        self.ui.VxSetQuitHandler.argtypes = [QuitHandler, C.c_void_p]


_library: Optional[Library] = None


def library() -> Library:
    """The library, loaded at the first use."""
    global _library
    if _library is None:
        _library = Library()
    return _library
