// The search of the notes. By default the word search (/api/search/words): best matches first,
// or in Bible order, each hit with every match highlighted and grouped by the book it begins in,
// with a count per book. With "Substring", the search of the text as typed (/api/search), each hit
// with the line around its match. Both come page by page: the next when the user presses "More"
// or scrolls down to it, and after a stop only when "More" is pressed.
import * as api from "./api.js";
import { element } from "./notes.js";

const $ = (id) => document.getElementById(id);

// The search shown: its request without the place, how many hits are shown, where its next page
// goes on after, whether one follows, and the group of each book shown (word search).
const found = { path: "", request: {}, count: 0, after: null, more: false, stopped: false, groups: new Map() };
let searching = false;

function passageLink(text, link) {
  const anchor = element("a", "reference", text);
  anchor.href = `#/${link.split("/").map(encodeURIComponent).join("/")}`;
  return anchor;
}

// The UTF-8 byte offset of the start of each character of text, mapped to its index in the
// string (which counts UTF-16 units), the text's end included: the library gives a match in
// bytes, and a JavaScript string is sliced in UTF-16 units.
function characterStarts(text) {
  const starts = new Map();
  let bytes = 0;
  for (let index = 0; index < text.length;) {
    starts.set(bytes, index);
    const code = text.codePointAt(index);
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    index += code > 0xffff ? 2 : 1;
  }
  starts.set(bytes, text.length);
  return starts;
}

// The text with each match (byte offset and length, by offset, disjoint) in a <mark>, built of
// text nodes: a note's text is never markup. A match whose ends fall inside a character is left
// unmarked rather than cut through one.
export function highlightedText(text, matches) {
  const body = element("div", "body");
  const starts = characterStarts(text);
  let at = 0;
  for (const match of matches) {
    const begin = starts.get(match.offset);
    const end = starts.get(match.offset + match.length);
    if (begin === undefined || end === undefined || begin < at) continue;
    if (begin > at) body.append(document.createTextNode(text.slice(at, begin)));
    body.append(element("mark", "", text.slice(begin, end)));
    at = end;
  }
  if (at < text.length) body.append(document.createTextNode(text.slice(at)));
  return body;
}

// The group of a book's hits, made when its first hit comes: groups stand in the order of their
// first hits, so in ranked order the book of the best hit comes first.
function groupOf(hit) {
  let group = found.groups.get(hit.book);
  if (!group) {
    const section = element("li", "book-group");
    section.dataset.book = hit.book;
    const title = element("h3");
    const count = element("span", "count");
    title.append(element("span", "book-name", hit.bookName || "(no book)"), " ", count);
    const list = element("ul");
    section.append(title, list);
    $("search-results").append(section);
    group = { count, list, hits: 0 };
    found.groups.set(hit.book, group);
  }
  return group;
}

function showWordHit(hit) {
  const group = groupOf(hit);
  group.hits += 1;
  group.count.textContent = `(${group.hits})`;
  const item = element("li", "hit");
  item.append(passageLink(`${hit.code} ${hit.passage}`, hit.link), highlightedText(hit.text, hit.matches));
  group.list.append(item);
}

function showSubstringHit(hit) {
  const item = element("li", "hit");
  item.append(passageLink(`${hit.code} ${hit.passage}`, hit.link), element("div", "line", hit.line));
  $("search-results").append(item);
}

// The request of a new search from the form: the text and its options.
function asked() {
  const text = $("search-text").value;
  if ($("search-substring").checked) return { path: "/api/search", request: { text } };
  return {
    path: "/api/search/words",
    request: {
      text,
      ranked: !$("search-bible-order").checked,
      any: $("search-any").checked,
      foldDiacritics: $("search-fold").checked,
    },
  };
}

function search() {
  Object.assign(found, asked(), { count: 0, after: null, more: false, stopped: false, groups: new Map() });
  $("search-results").replaceChildren();
  $("search-panel").hidden = false;
}

function books() {
  return found.groups.size ? ` in ${found.groups.size} book${found.groups.size === 1 ? "" : "s"}` : "";
}

async function searchPage(say) {
  if (searching) return;
  searching = true;
  const progress = $("search-progress");
  progress.textContent = `Searching… ${found.count} found`;
  delete progress.dataset.ended;
  $("search-more").hidden = true;
  $("search-stop").disabled = false;
  let ended = null;
  const words = found.path === "/api/search/words";
  try {
    await api.stream(found.path, { ...found.request, after: found.after }, (line) => {
      if (line.type === "hit") {
        found.count += 1;
        if (words) showWordHit(line);
        else showSubstringHit(line);
        progress.textContent = `Searching… ${found.count} found`;
      } else if (line.type === "progress") {
        progress.textContent = `Searching… ${found.count} found, at ${line.at}`;
      } else if (line.type === "end") {
        if (line.error) {
          progress.textContent = line.unread ? "The search was not read." : "The search failed.";
          throw new Error(line.error);
        }
        Object.assign(found, { after: line.after, more: line.more, stopped: line.stopped });
        ended = line.stopped ? "stopped" : line.more ? "more" : "done";
        progress.textContent = line.stopped
          ? `Stopped: ${found.count} found before the stop.`
          : line.more
            ? `${found.count} found so far${books()}.`
            : `Done: ${found.count} found${books()}.`;
      }
    });
  } catch (error) {
    ended = "failed";
    say(error.message);
  } finally {
    searching = false;
    $("search-stop").disabled = true;
    $("search-more").hidden = !found.more;
    // Said last, when the page is ready for the next step (tests wait for it).
    if (ended) progress.dataset.ended = ended;
  }
}

// Wires the search form, its options, "Stop", "More" and the scrolling; say shows a message.
export function wireSearch(say) {
  const next = () => searchPage(say);
  const substring = $("search-substring");
  // The options of the word search do not apply to the substring search.
  const showOptions = () => {
    for (const id of ["search-bible-order", "search-any", "search-fold"]) $(id).disabled = substring.checked;
  };
  substring.addEventListener("change", showOptions);
  showOptions();
  $("search").addEventListener("submit", (event) => {
    event.preventDefault();
    if (searching || !$("search-text").value) return;
    say("");
    search();
    next();
  });
  $("search-stop").addEventListener("click", () => api.post("/api/search/stop", {}));
  $("search-more").addEventListener("click", next);
  // Scrolling down to "More" asks for the next page, as pressing it does.
  window.addEventListener(
    "scroll",
    () => {
      const more = $("search-more");
      if (!more.hidden && !found.stopped && more.getBoundingClientRect().top < window.innerHeight) {
        next();
      }
    },
    { passive: true },
  );
}
