// What the note history makes possible on the page: "Deleted. Undo" after a delete, a note's
// versions with any one restored, and a set's trash. Every restore saves a version of the
// history again only if the note is still what the page read (for a deleted note: that the
// passage still has none), so a note another program saved meanwhile is never written over.
import * as api from "./api.js";
import { element, noteBody } from "./notes.js";

const $ = (id) => document.getElementById(id);
// How long the offer to undo a delete stays.
const undoMilliseconds = 10000;

// What the page around gives: say(text) for the message line, refresh() to read the chapter and
// the selection's notes again after a change.
let page = { say: () => {}, refresh: async () => {} };
let undoTimer = 0;
let undoable = null; // {note, version}: the delete the offer takes back

// Saves version again as the note on note.passage in set note.code if the note is still expected
// (null: none); true when it was stored. A refusal says why and changes nothing.
async function restore(note, version, expected, refused) {
  let outcome;
  try {
    outcome = await api.post("/api/note/restore", {
      code: note.code, passage: note.passage, version, expected,
    });
  } catch (error) {
    page.say(error.message);
    return false;
  }
  if (outcome.result === "changed") {
    const name = `${note.code} ${note.passage}`;
    page.say(outcome.current === null
      ? `${refused}: the note ${name} was deleted meanwhile.`
      : expected === null
        ? `${refused}: ${name} got a note meanwhile, which was left as it is: ${outcome.current}`
        : `${refused}: the note ${name} was changed meanwhile and now reads: ${outcome.current}`);
    return false;
  }
  if (outcome.result === "failed") {
    page.say(outcome.error);
    return false;
  }
  await page.refresh();
  return true;
}

function hideUndo() {
  clearTimeout(undoTimer);
  undoable = null;
  $("undo").hidden = true;
}

// After a delete: "Deleted. Undo" for a while; Undo brings the note back unless the passage got
// a note meanwhile. A delete whose text the history lacks (version 0) cannot be taken back.
export function offerUndo(note, version) {
  hideUndo();
  if (!version) return;
  undoable = { note, version };
  $("undo-button").title = `Bring back the note ${note.code} ${note.passage}`;
  $("undo").hidden = false;
  undoTimer = setTimeout(hideUndo, undoMilliseconds);
}

async function undo() {
  if (!undoable) return;
  const { note, version } = undoable;
  hideUndo();
  if (await restore(note, version, null, "Not undone")) {
    page.say(`Brought back the note ${note.code} ${note.passage}.`);
  }
}

function restoreButton(onClick) {
  const button = element("button", "restore", "Restore");
  button.type = "button";
  button.addEventListener("click", onClick);
  return button;
}

// Reads path and shows the panel, the other one hidden; null after saying why it was not read.
async function openPanel(id, path, params) {
  let answer;
  try {
    answer = await api.get(path, params);
  } catch (error) {
    page.say(error.message);
    return null;
  }
  for (const panel of ["history", "trash"]) $(panel).hidden = panel !== id;
  return answer;
}

// Fills the panel's title and list; a list of nothing says so.
function fill(id, title, items, empty) {
  $(`${id}-title`).textContent = title;
  $(`${id}-list`).replaceChildren(...items);
  if (!items.length) $(`${id}-list`).append(element("li", "hint", empty));
}

// The versions of a note, newest first: when, what kind of change made it, its text; each but the
// text it holds now can be restored.
export async function showHistory(note) {
  const history = await openPanel("history", "/api/note/history", { code: note.code, ref: note.passage });
  if (!history) return;
  fill("history", `History of ${history.code} ${history.passage}`, history.versions.map((version) => {
    const item = element("li", "version");
    item.dataset.version = version.version;
    item.dataset.kind = version.kind;
    const meta = element("div", "meta");
    meta.append(element("span", "when", version.when), element("span", "kind", version.kind),
      element("span", "hint", version.version === 0 ? "the text now" : ""));
    item.append(meta, element("div", "body", version.text));
    if (version.version !== 0) {
      item.append(restoreButton(async () => {
        if (await restore(history, version.version, history.current, "Not restored")) {
          page.say(`Restored the note ${history.code} ${history.passage} to the text of ${version.when}.`);
          await showHistory(history);
        }
      }));
    }
    return item;
  }), "No history.");
}

// The deleted notes of a set, newest delete first, each one restorable.
export async function showTrash(code) {
  const trash = await openPanel("trash", "/api/trash", { code });
  if (!trash) return;
  fill("trash", `Trash of ${code}`, trash.notes.map((note) => {
    const item = element("li", "note");
    item.dataset.code = note.code;
    item.dataset.passage = note.passage;
    const meta = element("div", "meta");
    meta.append(element("span", "code", note.code), element("span", "passage", note.passage),
      element("span", "when", ` deleted ${note.when}`));
    item.append(meta, noteBody(note), restoreButton(async () => {
      if (await restore(note, note.version, null, "Not restored")) {
        page.say(`Restored the note ${note.code} ${note.passage}.`);
        await showTrash(code);
      }
    }));
    return item;
  }), "The trash is empty.");
}

// A set's button that opens its trash.
export function trashButton(code) {
  const button = element("button", "trash", "Trash");
  button.type = "button";
  button.title = `The deleted notes of ${code}`;
  button.addEventListener("click", () => showTrash(code));
  return button;
}

export function startHistory(around) {
  page = around;
  $("undo-button").addEventListener("click", undo);
  for (const panel of ["history", "trash"]) {
    $(`${panel}-close`).addEventListener("click", () => ($(panel).hidden = true));
  }
}
