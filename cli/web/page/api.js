// The server's API. Reads are GETs; every change is a POST of JSON with the header the server
// asks of changes, which no form of another site can send.
const changeHeader = "X-Vellix-Request";

// How many requests are on their way, in the body's data-pending (tests wait for "0").
let pending = 0;
function track(change) {
  pending += change;
  document.body.dataset.pending = String(pending);
}

async function tracked(request) {
  track(1);
  try {
    return await request();
  } finally {
    track(-1);
  }
}

async function answer(response) {
  const body = await response.json().catch(() => ({ error: `the server answered ${response.status}` }));
  if (!response.ok) throw new Error(body.error || `the server answered ${response.status}`);
  return body;
}

export async function get(path, params = {}) {
  const query = new URLSearchParams(params).toString();
  return tracked(async () => answer(await fetch(query ? `${path}?${query}` : path)));
}

export function send(path, body) {
  return fetch(path, {
    method: "POST",
    headers: { "Content-Type": "application/json", [changeHeader]: "1" },
    body: JSON.stringify(body),
  });
}

export async function post(path, body) {
  return tracked(async () => answer(await send(path, body)));
}

// Calls onLine with each JSON line of a streamed answer, as it arrives.
export async function stream(path, body, onLine) {
  const response = await send(path, body);
  if (!response.ok) return answer(response);
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let pending = "";
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    pending += decoder.decode(value, { stream: true });
    let end;
    while ((end = pending.indexOf("\n")) >= 0) {
      const line = pending.slice(0, end);
      pending = pending.slice(end + 1);
      if (line) onLine(JSON.parse(line));
    }
  }
}
