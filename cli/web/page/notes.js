// How notes are drawn. A note's text is always set as text (textContent), never as markup; the
// references the server found in it become links to their passage.

export function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

// The note's text, its references as links (#/Rom/8/28).
export function noteBody(note) {
  const body = element("div", "body");
  for (const part of note.parts) {
    if (part.link) {
      const link = element("a", "reference", part.text);
      link.href = `#/${part.link.split("/").map(encodeURIComponent).join("/")}`;
      body.append(link);
    } else {
      body.append(document.createTextNode(part.text));
    }
  }
  return body;
}

// One note with its set, its full reference and its text; actions: {edit, remove, history} or
// none.
export function noteItem(note, actions) {
  const item = element("li", "note");
  item.dataset.code = note.code;
  item.dataset.passage = note.passage;
  const meta = element("div", "meta");
  meta.append(element("span", "code", note.code), element("span", "passage", note.passage));
  item.append(meta, noteBody(note));
  if (actions) {
    const edit = element("button", "edit", "Edit");
    edit.type = "button";
    edit.addEventListener("click", () => actions.edit(note, item));
    const remove = element("button", "delete", "Delete");
    remove.type = "button";
    remove.addEventListener("click", () => actions.remove(note));
    const history = element("button", "history", "History");
    history.type = "button";
    history.addEventListener("click", () => actions.history(note));
    item.append(edit, remove, history);
  }
  return item;
}

// Turns a note item into an editor; onSave gets the new text.
export function editInPlace(note, item, onSave) {
  const form = element("form", "editor");
  const text = element("textarea");
  text.rows = 4;
  text.value = note.text;
  const save = element("button", "save", "Save");
  const cancel = element("button", "cancel", "Cancel");
  cancel.type = "button";
  form.append(text, save, cancel);
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    onSave(text.value);
  });
  const body = item.querySelector(".body");
  cancel.addEventListener("click", () => form.replaceWith(body));
  body.replaceWith(form);
  text.focus();
}
