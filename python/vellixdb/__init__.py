"""vellixdb: notes on Bible verses and passages, from Python.

Open a notes home (its configuration file) as a context manager and read and write its notes::

    import vellixdb

    with vellixdb.open("notes/host.ini", create=True) as notes:
        notes.create_set("Study")
        notes.save("STU", "Rom 8:28", "all things work together")
        for note in notes.notes("Rom 8"):
            print(note.code, note.reference, note.text)

The library (libvellixdb.so) is loaded through ctypes from an installed copy; see
vellixdb._native for where it is looked for.
"""

from ._native import LibraryNotFound, library_path
from ._notes import Marks, Note, NoteChanged, Notes, NoteSet, VellixError, open

__all__ = ["LibraryNotFound", "Marks", "Note", "NoteChanged", "NoteSet", "Notes", "VellixError",
           "library_path", "open", "version"]


def version() -> str:
    """The version of the loaded library ("0.1.0")."""
    from ._native import library
    return library().db.VxVersion().decode()
