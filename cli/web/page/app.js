// The page of vellix serve: a chapter with marks on the verses that notes cover, the notes of a
// verse or a run of verses, and note sets; the search is search.js's. The place lives in the
// address (#/Rom/8, #/Rom/8/28-30), so reload, back and forward work.
import * as api from "./api.js";
import { offerUndo, showHistory, startHistory, trashButton } from "./history.js";
import { editInPlace, element, noteBody, noteItem } from "./notes.js";
import { wireSearch } from "./search.js";

const $ = (id) => document.getElementById(id);
const state = {
  books: [],
  chapter: null,      // the chapter's view as the server gave it
  selection: null,    // {first, last} verse numbers in the chapter
  sets: [],
  hidden: new Set(JSON.parse(localStorage.getItem("vellix.hiddenSets") || "[]")),
  previews: new Map(),
};

function say(text) {
  $("message").textContent = text || "";
}

function shown(code) {
  return !state.hidden.has(code);
}

// The colour of a set's marks: its place among the sets, one of eight (style.css, .set-colour-N).
function colourClass(code) {
  const place = state.sets.findIndex((set) => set.code === code);
  return `set-colour-${Math.max(place, 0) % 8}`;
}

function placeHash(key, chapter, first, last) {
  let hash = `#/${encodeURIComponent(key)}/${chapter}`;
  if (first) hash += `/${first}${last && last !== first ? `-${last}` : ""}`;
  return hash;
}

// The reference the address names: #/Rom/8/28-30 reads as "Rom 8:28-30".
function hashReference() {
  const parts = location.hash.replace(/^#\/?/, "").split("/").map(decodeURIComponent);
  if (!parts[0]) return "Gen 1";
  return parts[0] + (parts[1] ? ` ${parts[1]}` : "") + (parts[2] ? `:${parts[2]}` : "");
}

async function loadBooks() {
  state.books = (await api.get("/api/books")).books;
  const select = $("book");
  for (const book of state.books) {
    const option = element("option", "", book.name);
    option.value = book.book;
    select.append(option);
  }
}

async function loadSets() {
  state.sets = (await api.get("/api/sets")).sets.filter((set) => set.reachable);
  const list = $("set-list");
  list.replaceChildren();
  const add = $("add-set");
  add.replaceChildren();
  for (const set of state.sets) {
    const item = element("li");
    const label = element("label");
    const box = element("input");
    box.type = "checkbox";
    box.checked = shown(set.code);
    box.dataset.code = set.code;
    box.addEventListener("change", () => {
      if (box.checked) state.hidden.delete(set.code);
      else state.hidden.add(set.code);
      localStorage.setItem("vellix.hiddenSets", JSON.stringify([...state.hidden]));
      renderChapter();
      if (state.selection) showNotes();
    });
    label.append(box, element("span", `swatch ${colourClass(set.code)}`), ` ${set.code} `,
      element("span", "hint", set.name));
    item.append(label, " ", trashButton(set.code));
    list.append(item);
    const option = element("option", "", `${set.code} (${set.name})`);
    option.value = set.code;
    add.append(option);
  }
}

// The latest place asked for; an answer to an earlier one that comes after it is dropped, so a
// slow answer never draws over the place the address now names.
let placeRequest = 0;

// Loads the chapter the address names: one request for its verses' marks and its own notes.
async function loadPlace() {
  const request = ++placeRequest;
  const started = performance.now();
  let view;
  try {
    view = await api.get("/api/chapter", { ref: hashReference() });
  } catch (error) {
    if (request === placeRequest) say(error.message);
    return;
  }
  if (request !== placeRequest) return;
  say("");
  state.chapter = view;
  state.previews.clear();
  state.selection = view.firstVerse ? { first: view.firstVerse, last: view.lastVerse } : null;
  renderChapter();
  document.body.dataset.chapterMilliseconds = String(Math.round(performance.now() - started));
  document.body.dataset.place = `${view.book.key}/${view.chapter}`;
  if (state.selection) await showNotes();
  else $("notes").hidden = true;
}

function renderOwnNotes(section, notes) {
  const visible = notes.filter((note) => shown(note.code));
  section.hidden = visible.length === 0;
  section.querySelector("ul").replaceChildren(...visible.map((note) => noteItem(note)));
}

function renderChapter() {
  const view = state.chapter;
  if (!view) return;
  $("title").textContent = `${view.book.name} ${view.chapter}`;
  document.title = `${view.book.name} ${view.chapter} - vellix`;
  $("book").value = view.book.book;
  const chapters = $("chapter");
  chapters.replaceChildren();
  for (let chapter = 1; chapter <= view.book.chapters; ++chapter) {
    const option = element("option", "", String(chapter));
    option.value = chapter;
    chapters.append(option);
  }
  chapters.value = view.chapter;
  $("text-note").textContent = view.textName
    ? `Text: ${view.textName}. A verse this text numbers otherwise shows without text.`
    : view.textsPossible
      ? "Verse numbers only: start vellix serve with --text MODULE for a Bible text (Debian: sword-text-kjv, module engKJV2006eb)."
      : "Verse numbers only: this vellix was built without libsword, which gives the Bible texts.";
  document.body.classList.toggle("with-text", Boolean(view.textName));
  renderOwnNotes($("chapter-notes"), view.chapterNotes);
  renderOwnNotes($("book-notes"), view.bookNotes);
  // Each verse carries one mark per shown set whose notes cover it, in the set's colour.
  const marks = new Map(
    view.marks.map((mark) => [mark.verse, mark.sets.filter((set) => shown(set.code) && set.notes)]),
  );
  const verses = [];
  for (let verse = 1; verse <= view.verses; ++verse) {
    const item = element("li", "verse");
    item.dataset.verse = verse;
    item.append(element("span", "number", String(verse)));
    if (view.texts.length) item.append(element("span", "text", view.texts[verse - 1] ?? ""));
    const sets = marks.get(verse) || [];
    for (const set of sets) {
      const mark = element("span", `mark ${colourClass(set.code)}`, String(set.notes));
      mark.dataset.code = set.code;
      mark.title = `${set.notes} note${set.notes === 1 ? "" : "s"} of ${set.code}`;
      mark.addEventListener("mouseenter", () => preview(mark, verse));
      mark.addEventListener("mouseleave", () => ($("preview").hidden = true));
      item.append(mark);
    }
    if (sets.length) item.classList.add("marked");
    if (state.selection && verse >= state.selection.first && verse <= state.selection.last) {
      item.classList.add("selected");
    }
    verses.push(item);
  }
  $("verses").replaceChildren(...verses);
}

function passageOf(first, last) {
  const view = state.chapter;
  return `${view.book.name} ${view.chapter}:${first}${last !== first ? `-${last}` : ""}`;
}

async function notesOf(first, last) {
  return api.get("/api/notes", { ref: passageOf(first, last) });
}

// The notes of a marked verse, shown beside its mark while the pointer rests on it.
async function preview(mark, verse) {
  const key = `${state.chapter.book.key}/${state.chapter.chapter}/${verse}`;
  if (!state.previews.has(key)) state.previews.set(key, notesOf(verse, verse));
  const answer = await state.previews.get(key);
  const box = $("preview");
  box.replaceChildren(
    ...answer.notes.filter((note) => shown(note.code)).map((note) => {
      const line = element("p");
      line.append(element("strong", "", `${note.code} ${note.passage}: `), noteBody(note));
      return line;
    }),
  );
  const place = mark.getBoundingClientRect();
  box.style.left = `${place.right + window.scrollX + 8}px`;
  box.style.top = `${place.top + window.scrollY}px`;
  box.hidden = false;
}

async function showNotes() {
  const { first, last } = state.selection;
  const answer = await notesOf(first, last);
  $("notes").hidden = false;
  $("conflict").hidden = true;
  $("notes-title").textContent = `Notes on ${answer.passage}`;
  $("add-passage").textContent = answer.passage;
  $("add-note").dataset.passage = answer.passage;
  $("note-list").replaceChildren(
    ...answer.notes.filter((note) => shown(note.code)).map((note) =>
      noteItem(note, {
        edit: (edited, item) => editInPlace(edited, item, (text) => change("/api/note/save", edited, text)),
        remove: (removed) => change("/api/note/delete", removed),
        history: showHistory,
      }),
    ),
  );
  if (!answer.notes.length) $("note-list").append(element("li", "hint", "No notes here yet."));
}

// Saves (text given) or deletes a note, only if it is still as the page showed it.
async function change(path, note, text) {
  const body = { code: note.code, passage: note.passage, expected: note.expected === undefined ? note.text : note.expected };
  if (text !== undefined) body.text = text;
  let outcome;
  try {
    outcome = await api.post(path, body);
  } catch (error) {
    say(error.message);
    return;
  }
  if (outcome.result === "changed") {
    $("conflict").hidden = false;
    $("conflict-mine").textContent = text === undefined ? "(you deleted the note)" : text;
    $("conflict-stored").textContent = outcome.current === null ? "(there is no note now)" : outcome.current;
    return;
  }
  if (outcome.result === "failed") {
    say(outcome.error);
    return;
  }
  if (outcome.result === "deleted" && outcome.version) {
    say("");
    offerUndo(note, outcome.version);
  } else {
    say(outcome.result === "saved" ? `Saved the note ${note.code} ${note.passage}.` : `Deleted the note ${note.code} ${note.passage}.`);
  }
  await refresh();
}

// The chapter's marks and the selection's notes, read again after a change.
async function refresh() {
  const selection = state.selection;
  const view = await api.get("/api/chapter", { ref: `${state.chapter.book.key} ${state.chapter.chapter}` });
  state.chapter = view;
  state.previews.clear();
  state.selection = selection;
  renderChapter();
  if (selection) await showNotes();
}

function select(verse, extend) {
  const view = state.chapter;
  let first = verse;
  let last = verse;
  if (extend && state.selection) {
    first = Math.min(state.selection.first, verse);
    last = Math.max(state.selection.last, verse);
  }
  location.hash = placeHash(view.book.key, view.chapter, first, last);
}

function goChapter(step) {
  const view = state.chapter;
  if (!view) return;
  let index = state.books.findIndex((book) => book.book === view.book.book);
  let chapter = view.chapter + step;
  if (chapter < 1) {
    if (index === 0) return;
    index -= 1;
    chapter = state.books[index].chapters;
  } else if (chapter > view.book.chapters) {
    if (index === state.books.length - 1) return;
    index += 1;
    chapter = 1;
  }
  location.hash = placeHash(state.books[index].key, chapter);
}

function wire() {
  $("book").addEventListener("change", () => {
    const book = state.books.find((each) => String(each.book) === $("book").value);
    location.hash = placeHash(book.key, 1);
  });
  $("chapter").addEventListener("change", () => {
    location.hash = placeHash(state.chapter.book.key, $("chapter").value);
  });
  $("previous").addEventListener("click", () => goChapter(-1));
  $("next").addEventListener("click", () => goChapter(1));
  $("goto").addEventListener("submit", async (event) => {
    event.preventDefault();
    try {
      const view = await api.get("/api/chapter", { ref: $("reference").value });
      location.hash = placeHash(view.book.key, view.chapter, view.firstVerse, view.lastVerse);
    } catch (error) {
      say(error.message);
    }
  });
  $("verses").addEventListener("click", (event) => {
    const verse = event.target.closest(".verse");
    if (verse) select(Number(verse.dataset.verse), event.shiftKey);
  });
  document.addEventListener("keydown", (event) => {
    if (event.target.closest("input, textarea, select")) return;
    if (event.key === "ArrowLeft") goChapter(-1);
    if (event.key === "ArrowRight") goChapter(1);
  });
  $("add-note").addEventListener("submit", (event) => {
    event.preventDefault();
    const note = { code: $("add-set").value, passage: $("add-note").dataset.passage, expected: null };
    change("/api/note/save", note, $("add-text").value).then(() => {
      if ($("conflict").hidden) $("add-text").value = "";
    });
  });
  $("conflict-close").addEventListener("click", () => showNotes());
  wireSearch(say);
  $("create-set").addEventListener("submit", async (event) => {
    event.preventDefault();
    try {
      await api.post("/api/sets/create", { name: $("set-name").value });
      $("set-name").value = "";
      await loadSets();
    } catch (error) {
      say(error.message);
    }
  });
  window.addEventListener("hashchange", loadPlace);
}

async function start() {
  wire();
  startHistory({ say, refresh });
  await Promise.all([loadBooks(), loadSets()]);
  await loadPlace();
  document.body.dataset.ready = "1";
}

start().catch((error) => say(error.message));
