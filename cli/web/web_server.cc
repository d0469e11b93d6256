/*
 * Serves the notes page and its JSON API to a browser on the same computer. A request passes
 * Admit, then kRoutes picks a handler, which reads parameters or body on an HTTP thread and leaves
 * the library work to a job on the library thread. Plain answers wait for that job's Reply; a
 * search is posted instead and streams its lines through a shared RunningSearch while the job
 * runs. search_, guarded by searchMutex_, names the latest search, so that a stop request, a newer
 * search or a shutdown can reach it. Bind must come before Start, and Stop joins the threads Start
 * began.
 */
#include "web/web_server.h"

#include <httplib.h>

#include <chrono>

#include "web/page_files.h"
#include "web/web_json.h"

namespace vellix::cli {
namespace {

constexpr const char* kCookieName = "vellix_token";
// Inline scripts and styles do not run under this policy, so the page keeps them in files of its
// own. A kind of resource not named here, such as a font, falls to default-src 'none' and stays
// blocked until it gets an entry.
constexpr const char* kSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// JsonLine writes the body because it replaces bytes that are no UTF-8; nlohmann's plain dump()
// throws on them, and one damaged note would then cost the whole answer.
void SendJson(httplib::Response& response, const json& body, int status = 200) {
  response.status = status;
  response.set_content(JsonLine(body), "application/json");
}

void SendError(httplib::Response& response, int status, const std::string& message) {
  SendJson(response, ErrorJson(message), status);
}

// A request's JSON body, or nullopt after answering 400; read(body, &problem) reads what the
// route needs of it, or gives nullopt with the problem.
template <typename Read>
auto ReadBody(const httplib::Request& request, httplib::Response& response, Read read)
    -> decltype(read(std::declval<const json&>(), nullptr)) {
  std::string problem;
  const std::optional<json> body = BodyObject(request.body, &problem);
  if (body) {
    // read fills the same problem string as BodyObject, so whichever step fails leaves the message
    // the 400 below sends. A read that gives nullopt without setting it would answer with an empty
    // message.
    auto wanted = read(*body, &problem);
    if (wanted) return wanted;
  }
  SendError(response, 400, problem);
  return std::nullopt;
}

// The differences of all byte pairs are gathered before the answer, so the time taken does not
// tell how many leading bytes were right. The length test has to come first, since the loop
// indexes both strings by token's size.
bool SameToken(std::string_view given, std::string_view token) {
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < token.size(); ++i) difference |= given[i] ^ token[i];
  return difference == 0;
}

// For "a=1; vellix_token=xyz" the first turn compares at 0 and fails; the next skips "; " to 5,
// matches the 13 bytes of the key and returns "xyz". Comparing only where a pair starts keeps a
// cookie named "my_vellix_token" from matching. When the name comes twice the first one wins.
std::string CookieToken(const httplib::Request& request) {
  const std::string cookies = request.get_header_value("Cookie");
  const std::string key = std::string(kCookieName) + "=";
  for (std::size_t at = 0; at < cookies.size();) {
    while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';')) ++at;
    // The last pair has no ';' after it: find then gives npos, which min turns into the end of the
    // header.
    const std::size_t end = std::min(cookies.find(';', at), cookies.size());
    if (cookies.compare(at, key.size(), key) == 0) {
      return cookies.substr(at + key.size(), end - at - key.size());
    }
    at = end;
  }
  return "";
}

// Whether Host names the loopback: 127.0.0.1, [::1] or localhost, with this port or none.
bool LoopbackHost(const std::string& host, int port) {
  const std::string withPort = ":" + std::to_string(port);
  for (const char* name : {"127.0.0.1", "[::1]", "localhost"}) {
    if (host == name || host == name + withPort) return true;
  }
  return false;
}

const char* ContentType(std::string_view name) {
  if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  if (name.ends_with(".png")) return "image/png";
  if (name.ends_with(".svg")) return "image/svg+xml";
  // A new kind of page file needs a line above. It would otherwise go out as HTML, and under the
  // nosniff header a browser does not run or apply that as a script or style.
  return "text/html; charset=utf-8";
}

// Looks for the exact name in the table and gives a pointer into it, not a copy; nullptr when
// there is no such name.
const PageFile* FindPageFile(std::string_view name) {
  for (std::size_t i = 0; i < PageFileCount(); ++i) {
    if (PageFiles()[i].name == name) return &PageFiles()[i];
  }
  return nullptr;
}

// The HTTP status of a gateway's failure.
int StatusOf(WebFailure failure) {
  // Without a default case, a compiler can warn when a new WebFailure value is not handled here; a
  // value that leaves the switch becomes a 500.
  switch (failure) {
    case WebFailure::kUnread:
      return 400;
    case WebFailure::kNoSuchSet:
    case WebFailure::kNoSuchVersion:
      return 404;
    case WebFailure::kTaken:
      return 409;
    case WebFailure::kLocked:
      return 423;
    case WebFailure::kLibraryFailed:
      break;
  }
  return 500;
}

// An answer made on the library thread: its status and body.
struct Reply {
  int status = 200;
  json body;
};

Reply ProblemReply(const WebProblem& problem) {
  return {StatusOf(problem.failure), ErrorJson(problem.message)};
}

// The reply of a gateway's answer: shape(answer), or its problem.
template <typename Answer, typename Shape>
Reply ReplyOf(const WebAnswer<Answer>& answer, Shape shape) {
  // shape runs here, inside the caller's job, so the JSON is built on the library thread too.
  // ChapterJson counts on that, as it is handed the Bible text to read from.
  if (const WebProblem* problem = std::get_if<WebProblem>(&answer)) return ProblemReply(*problem);
  return {200, shape(std::get<Answer>(answer))};
}

// Runs job on the library thread and sends its reply; 503 when the server is stopping.
void OnLibrary(LibraryThread& library, httplib::Response& response, std::function<Reply()> job) {
  // The job only returns a Reply and never touches response, which the HTTP thread alone writes
  // once Call is back.
  const std::optional<Reply> reply = library.Call<Reply>(std::move(job));
  if (!reply) return SendError(response, 503, "vellix serve is stopping");
  SendJson(response, reply->body, reply->status);
}

// The member "text" of a search: 1 to kSearchTextLimit bytes.
std::optional<std::string> SearchTextMember(const json& body, std::string* problem) {
  std::optional<std::string> text = StringMember(body, "text", problem);
  // The size is in UTF-8 bytes, not characters: a five-letter Greek word already counts ten.
  if (text && (text->empty() || text->size() > kSearchTextLimit)) {
    *problem = "a search text has 1 to " + std::to_string(kSearchTextLimit) + " bytes";
    return std::nullopt;
  }
  return text;
}

// Only VX_CHANGE_FAILED takes its status from the problem. A change that met another text is
// answered with 200 as well, so the page has to read "result" and not the status alone.
Reply OutcomeReply(const ChangeOutcome& outcome) {
  return {outcome.result == VX_CHANGE_FAILED ? StatusOf(outcome.problem.failure) : 200,
          OutcomeJson(outcome)};
}

}  // namespace

// A page of a search in progress: the lines its job writes for the streaming answer to send, and
// the wish to stop it, which the library's quit poll reads.
struct WebServer::RunningSearch {
  // Guards lines and ended, and is what changed waits with. It is not recursive: Add must not be
  // called while holding it.
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;
  bool ended = false;
  // Atomic, since the search job polls it without taking the mutex while HTTP threads set it.
  std::atomic<bool> stop{false};

  void Add(const json& line) {
    {
      std::lock_guard lock(mutex);
      // The newline marks the end of a record; JsonLine gives a single line, so the reader can
      // split the stream at each newline.
      lines.push_back(JsonLine(line) + "\n");
    }
    changed.notify_all();
  }
  // The line is queued before ended is set. In the other order the sender could find ended with an
  // empty queue and close the stream before the last line came. If the sender takes the line
  // between the two steps, it is simply called again and waits for ended.
  void End(const json& line) {
    Add(line);
    {
      std::lock_guard lock(mutex);
      ended = true;
    }
    changed.notify_all();
  }
  // This is a wish, not an end: ended stays as it is, and the job, which sees stop at its next
  // poll, still has to call End. The notification cuts short the pause that Search makes after a
  // progress line.
  void RequestStop() {
    stop = true;
    changed.notify_all();
  }
};

WebServer::WebServer(LibraryThread& library, NotesGateway& gateway, WebServerOptions options)
    : library_(library), gateway_(gateway), options_(std::move(options)) {}

// Destroying a std::thread that is still joinable terminates the program, so the threads are
// joined here even when nobody called Stop.
WebServer::~WebServer() { Stop(); }

bool WebServer::Bind(int port, std::string* problem) {
  for (const char* address : {"127.0.0.1", "::1"}) {
    auto server = std::make_unique<httplib::Server>();
    Route(*server);
    const bool first = servers_.empty();
    const bool bound = first && port == 0 ? (port_ = server->bind_to_any_port(address)) > 0
                                          : server->bind_to_port(address, first ? port : port_);
    if (!bound) {
      if (!first) continue;  // a system without IPv6 serves on 127.0.0.1 alone
      *problem = "cannot listen on 127.0.0.1 port " + std::to_string(port);
      return false;
    }
    if (first && port != 0) port_ = port;
    servers_.push_back(std::move(server));
  }
  return true;
}

void WebServer::Start() {
  for (const auto& server : servers_) {
    // listen_after_bind returns only when the server stops, so each server has its own thread. The
    // thread holds a bare pointer: servers_ must keep the server until Stop has joined.
    threads_.emplace_back([server = server.get()] { server->listen_after_bind(); });
  }
  // cpp-httplib's stop acts only on a server whose loop runs: a stop that came before (a SIGTERM
  // right after the address is printed) was lost, and Stop then waited for ever. So Start returns
  // once every loop runs (each sets that at its first step; a few seconds bound the wait).
  for (const auto& server : servers_) {
    for (int waited = 0; !server->is_running() && waited < 5000; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

void WebServer::Stop() {
  {
    // A stream in progress waits for its job's lines, and the joins below wait for the stream.
    // Asking the search to stop first keeps a long one from holding up the shutdown. The lock must
    // be gone before the joins: the callback that ends a stream takes searchMutex_ itself, and
    // each would wait for the other.
    std::lock_guard lock(searchMutex_);
    if (search_) search_->RequestStop();
  }
  for (const auto& server : servers_) server->stop();
  for (std::thread& thread : threads_) thread.join();
  // With the list empty, a second Stop, such as the destructor's after an explicit call, joins
  // nothing.
  threads_.clear();
}

// Every route the server answers, one named handler each. A route of another file is a handler
// declared in web_server.h and defined there, and one line here.
const WebServer::RouteEntry WebServer::kRoutes[] = {
    {"GET", "/", &WebServer::ServeIndex},
    {"GET", R"(/page/([a-z_]+\.[a-z]+))", &WebServer::ServePageFile},
    {"GET", "/api/books", &WebServer::GetBooks},
    {"GET", "/api/chapter", &WebServer::GetChapter},
    {"GET", "/api/notes", &WebServer::GetNotes},
    {"GET", "/api/references", &WebServer::GetReferences},
    {"GET", "/api/sets", &WebServer::GetSets},
    {"POST", "/api/sets/create", &WebServer::CreateSet},
    {"POST", "/api/note/save", &WebServer::SaveNote},
    {"POST", "/api/note/delete", &WebServer::DeleteNote},
    {"GET", "/api/note/history", &WebServer::GetNoteHistory},
    {"GET", "/api/trash", &WebServer::GetTrash},
    {"POST", "/api/note/restore", &WebServer::RestoreVersion},
    {"POST", "/api/search/stop", &WebServer::StopSearch},
    {"POST", "/api/search", &WebServer::Search},
    {"POST", "/api/search/words", &WebServer::SearchWords},
};

void WebServer::Route(httplib::Server& server) {
  server.set_payload_max_length(kBodyLimit);
  server.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        // Handled covers a refusal as well as the redirect that sets the cookie: in both Admit has
        // filled the response, and no route runs.
        return Admit(request, response) ? httplib::Server::HandlerResponse::Unhandled
                                        : httplib::Server::HandlerResponse::Handled;
      });
  server.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
    // Set once after routing, so no handler has to remember them. no-referrer keeps an address
    // that holds the token from being passed on, and no-store keeps notes out of the browser's
    // cache.
    response.set_header("Content-Security-Policy", kSecurityPolicy);
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Cache-Control", "no-store");
  });
  for (const RouteEntry& route : kRoutes) {
    const auto handle = [this, handler = route.handler](const httplib::Request& request,
                                                        httplib::Response& response) {
      (this->*handler)(request, response);
    };
    if (std::string_view(route.method) == "GET") {
      server.Get(route.pattern, handle);
    } else {
      server.Post(route.pattern, handle);
    }
  }
}

bool WebServer::Admit(const httplib::Request& request, httplib::Response& response) {
  // cpp-httplib compresses every text and JSON answer that a client accepts compressed, with
  // brotli at its slowest setting when the client offers it, as browsers do: the chapter of
  // Psalm 119 under ten sets of notes then took 0.4 to 0.8 s to send instead of 18 ms. No byte
  // of this server crosses a network, so every answer goes out as it is: the request's
  // Accept-Encoding is dropped before anything reads it. (The request is cpp-httplib's own
  // object, made without const; the handler only receives it as const.)
  const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
  // Host and token are tested before method and path, so a client without the token gets 403 for
  // an unknown path too and learns nothing of the routes.
  if (!LoopbackHost(request.get_header_value("Host"), port_)) {
    SendError(response, 403, "the Host of the request is not this computer's loopback address");
    return false;
  }
  // A token in the address admits a request to any path, but only a GET of "/" turns it into a
  // cookie.
  const bool tokenInAddress =
      request.has_param("token") && SameToken(request.get_param_value("token"), options_.token);
  if (!tokenInAddress && !SameToken(CookieToken(request), options_.token)) {
    SendError(response, 403,
              "the request lacks this run's token: open the address vellix serve printed");
    return false;
  }
  if (tokenInAddress && request.method == "GET" && request.path == "/") {
    // The token moves into the cookie and out of the address bar and the history.
    response.set_header("Set-Cookie", std::string(kCookieName) + "=" + options_.token +
                                          "; HttpOnly; SameSite=Strict; Path=/");
    // The false below means answered, not refused: the browser follows the 303 to "/" and is
    // admitted by the cookie it was just given.
    response.set_redirect("/", 303);
    return false;
  }
  if (request.method == "POST") {
    // A page of another origin can send this header only after a preflight, an OPTIONS request,
    // which Admit never lets through.
    if (request.get_header_value(kChangeHeader) != "1") {
      SendError(response, 403, std::string("a change needs the header ") + kChangeHeader);
      return false;
    }
    // rfind from position 0 can match only at the start, so this is a prefix test:
    // "application/json; charset=utf-8" passes.
    if (request.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
      SendError(response, 415, "a change is sent as application/json");
      return false;
    }
  } else if (request.method != "GET") {
    // HEAD and OPTIONS end here as well.
    SendError(response, 405, "only GET and POST are served");
    return false;
  }
  return true;
}

void WebServer::ServeIndex(const httplib::Request&, httplib::Response& response) {
  // Relies on index.html being in the page table; the pointer is used without a test.
  const PageFile* index = FindPageFile("index.html");
  response.set_content(std::string(index->content), ContentType(index->name));
}

void WebServer::ServePageFile(const httplib::Request& request, httplib::Response& response) {
  // The route's pattern allows lowercase letters and underscores around a single dot, so a file
  // named "page2.js" would never get here, even if it were in the table.
  const PageFile* file = FindPageFile(request.matches[1].str());
  if (file == nullptr) return SendError(response, 404, "no such file");
  response.set_content(std::string(file->content), ContentType(file->name));
}

void WebServer::GetBooks(const httplib::Request&, httplib::Response& response) {
  OnLibrary(library_, response, [this] { return Reply{200, BooksJson(gateway_.Books())}; });
}

void WebServer::GetChapter(const httplib::Request& request, httplib::Response& response) {
  // A missing "ref" reads as an empty string in cpp-httplib and goes to the gateway like any
  // other; its problem, if any, becomes the reply.
  OnLibrary(library_, response, [this, ref = request.get_param_value("ref")] {
    return ReplyOf(gateway_.Chapter(ref), [this](const ChapterView& view) {
      return ChapterJson(view, {options_.text, options_.textsPossible});
    });
  });
}

void WebServer::GetNotes(const httplib::Request& request, httplib::Response& response) {
  OnLibrary(library_, response, [this, ref = request.get_param_value("ref")] {
    return ReplyOf(gateway_.NotesOf(ref), PassageNotesJson);
  });
}

void WebServer::GetReferences(const httplib::Request& request, httplib::Response& response) {
  std::string text = request.get_param_value("text");
  // Tested here so that an overlong text is refused without taking up the library thread.
  if (text.size() > kReferenceTextLimit) {
    return SendError(response, 400,
                     "a text to read for references has at most " +
                         std::to_string(kReferenceTextLimit) + " bytes");
  }
  OnLibrary(library_, response, [this, text = std::move(text)] {
    return Reply{200, {{"parts", PartsJson(gateway_.Parts(text))}}};
  });
}

void WebServer::GetSets(const httplib::Request&, httplib::Response& response) {
  OnLibrary(library_, response, [this] {
    return Reply{200, {{"sets", SetsJson(gateway_.Sets())}}};
  });
}

void WebServer::CreateSet(const httplib::Request& request, httplib::Response& response) {
  const std::optional<std::string> name = ReadBody(
      request, response,
      [](const json& body, std::string* problem) { return StringMember(body, "name", problem); });
  if (!name) return;
  OnLibrary(library_, response, [this, name = *name] {
    // The set is made and the list read in one job, so the answer already shows the new set and
    // the page needs no second request.
    if (const std::optional<WebProblem> problem = gateway_.CreateSet(name)) {
      return ProblemReply(*problem);
    }
    return Reply{200, {{"sets", SetsJson(gateway_.Sets())}}};
  });
}

void WebServer::SaveNote(const httplib::Request& request, httplib::Response& response) {
  struct Save {
    NoteNamed note;
    std::string text;
    std::optional<std::string> expected;
  };
  const std::optional<Save> save = ReadBody(
      request, response, [](const json& body, std::string* problem) -> std::optional<Save> {
        std::optional<NoteNamed> note = NoteNamedBy(body, problem);
        if (!note) return std::nullopt;
        std::optional<std::string> text = StringMember(body, "text", problem);
        if (!text) return std::nullopt;
        // The outer optional tells whether the member could be read, the inner one whether it was
        // given. {"expected": null} or no member at all passes on an empty inner value;
        // {"expected": 5} leaves the outer one empty and ends in a 400.
        std::optional<std::optional<std::string>> expected =
            OptionalStringMember(body, "expected", problem);
        if (!expected) return std::nullopt;
        return Save{std::move(*note), std::move(*text), std::move(*expected)};
      });
  if (!save) return;
  OnLibrary(library_, response, [this, save = *save] {
    return OutcomeReply(gateway_.Save(save.note.code, save.note.passage, save.expected, save.text));
  });
}

void WebServer::DeleteNote(const httplib::Request& request, httplib::Response& response) {
  struct Delete {
    NoteNamed note;
    std::string expected;
  };
  const std::optional<Delete> remove = ReadBody(
      request, response, [](const json& body, std::string* problem) -> std::optional<Delete> {
        std::optional<NoteNamed> note = NoteNamedBy(body, problem);
        if (!note) return std::nullopt;
        // Unlike a save or a restore, a delete must name the text it expects: a missing or null
        // "expected" is a 400.
        std::optional<std::string> expected = StringMember(body, "expected", problem);
        if (!expected) return std::nullopt;
        return Delete{std::move(*note), std::move(*expected)};
      });
  if (!remove) return;
  OnLibrary(library_, response, [this, remove = *remove] {
    return OutcomeReply(gateway_.Delete(remove.note.code, remove.note.passage, remove.expected));
  });
}

void WebServer::GetNoteHistory(const httplib::Request& request, httplib::Response& response) {
  OnLibrary(library_, response,
            [this, code = request.get_param_value("code"), ref = request.get_param_value("ref")] {
              return ReplyOf(gateway_.History(code, ref), HistoryJson);
            });
}

void WebServer::GetTrash(const httplib::Request& request, httplib::Response& response) {
  OnLibrary(library_, response, [this, code = request.get_param_value("code")] {
    return ReplyOf(gateway_.Trash(code), TrashJson);
  });
}

void WebServer::RestoreVersion(const httplib::Request& request, httplib::Response& response) {
  struct Restore {
    NoteNamed note;
    std::int64_t version = 0;
    std::optional<std::string> expected;
  };
  const std::optional<Restore> restore = ReadBody(
      request, response, [](const json& body, std::string* problem) -> std::optional<Restore> {
        std::optional<NoteNamed> note = NoteNamedBy(body, problem);
        if (!note) return std::nullopt;
        // VersionMember refuses 0 and below, so the version 0 that an outcome uses for "none"
        // cannot be sent back as a restore.
        const std::optional<std::int64_t> version = VersionMember(body, problem);
        if (!version) return std::nullopt;
        std::optional<std::optional<std::string>> expected =
            OptionalStringMember(body, "expected", problem);
        if (!expected) return std::nullopt;
        return Restore{std::move(*note), *version, std::move(*expected)};
      });
  if (!restore) return;
  OnLibrary(library_, response, [this, restore = *restore] {
    return OutcomeReply(gateway_.Restore(restore.note.code, restore.note.passage, restore.version,
                                         restore.expected));
  });
}

void WebServer::StopSearch(const httplib::Request&, httplib::Response& response) {
  // The lock keeps search_ from being replaced or released between the test and the answer.
  // "stopping" says only that there was a search to ask; its stream still closes with its own end
  // line.
  std::lock_guard lock(searchMutex_);
  if (search_) search_->RequestStop();
  SendJson(response, {{"stopping", search_ != nullptr}});
}

void WebServer::Search(const httplib::Request& request, httplib::Response& response) {
  struct Asked {
    std::string text;
    SearchPlace after;
  };
  const std::optional<Asked> asked = ReadBody(
      request, response, [](const json& body, std::string* problem) -> std::optional<Asked> {
        std::optional<std::string> text = SearchTextMember(body, problem);
        if (!text) return std::nullopt;
        const std::optional<SearchPlace> after = SearchPlaceMember(body, problem);
        if (!after) return std::nullopt;
        return Asked{std::move(*text), *after};
      });
  if (!asked) return;
  const int delay = options_.pollDelayMilliseconds;
  StreamSearchPage(response, [this, asked = *asked, delay](RunningSearch& search) {
    SearchListener listener{[&](const SearchFound& hit) { search.Add(SearchHitJson(hit)); },
                            [&](std::string_view progress) {
                              search.Add(SearchProgressJson(progress));
                              // The pause holds the library thread for up to delay milliseconds
                              // after each progress line, or until a stop is asked for. Waiting
                              // gives up the mutex, so the lines queued so far can be sent
                              // meanwhile.
                              if (delay > 0) {
                                std::unique_lock lock(search.mutex);
                                search.changed.wait_for(lock, std::chrono::milliseconds(delay),
                                                        [&] { return search.stop.load(); });
                              }
                            },
                            [&] { return search.stop.load(); }};
    const WebAnswer<SearchPageEnd> end = gateway_.SearchPage(asked.text, asked.after, listener);
    // The answer is already being streamed, so a failure can no longer choose a status and travels
    // as the last line. Each path through a page must call End, or the sender waits for ever.
    if (const WebProblem* problem = std::get_if<WebProblem>(&end)) {
      search.End({{"type", "end"}, {"error", problem->message}});
      return;
    }
    search.End(SearchEndJson(std::get<SearchPageEnd>(end)));
  });
}

void WebServer::SearchWords(const httplib::Request& request, httplib::Response& response) {
  struct Asked {
    std::string text;
    std::uint16_t flags = 0;
    VxWordPosition after{};
  };
  const std::optional<Asked> asked = ReadBody(
      request, response, [](const json& body, std::string* problem) -> std::optional<Asked> {
        Asked wanted;
        std::optional<std::string> text = SearchTextMember(body, problem);
        if (!text) return std::nullopt;
        wanted.text = std::move(*text);
        const std::optional<bool> any = OptionalBoolMember(body, "any", false, problem);
        const std::optional<bool> fold = OptionalBoolMember(body, "foldDiacritics", false, problem);
        // Ranked unless Bible order is asked for.
        const std::optional<bool> ranked = OptionalBoolMember(body, "ranked", true, problem);
        // The flags start from the defaults: a body with only "text" gives VX_WORDS_RANKED alone,
        // and adding "any": true sets VX_WORDS_ANY beside it.
        if (!any || !fold || !ranked) return std::nullopt;
        wanted.flags = static_cast<std::uint16_t>((*any ? VX_WORDS_ANY : 0) |
                                                  (*fold ? VX_WORDS_FOLD_DIACRITICS : 0) |
                                                  (*ranked ? VX_WORDS_RANKED : 0));
        const std::optional<VxWordPosition> after = WordPlaceMember(body, problem);
        if (!after) return std::nullopt;
        wanted.after = *after;
        return wanted;
      });
  if (!asked) return;
  // StreamSearchPage returns before the page has run, so the request's values are captured as
  // copies; references to this handler's locals would dangle.
  StreamSearchPage(response, [this, asked = *asked](RunningSearch& search) {
    const WebAnswer<WordPageEnd> end = gateway_.WordSearchPage(
        asked.text, asked.flags, asked.after,
        [&](const WordFound& hit) { search.Add(WordHitJson(hit)); },
        [&] { return search.stop.load(); });
    if (const WebProblem* problem = std::get_if<WebProblem>(&end)) {
      json line = {{"type", "end"}, {"error", problem->message}};
      // A query the library cannot read is the user's to mend, not a failure of the server.
      if (problem->failure == WebFailure::kUnread) line["unread"] = true;
      search.End(line);
      return;
    }
    search.End(WordEndJson(std::get<WordPageEnd>(end)));
  });
}

void WebServer::StreamSearchPage(httplib::Response& response,
                                 std::function<void(RunningSearch&)> page) {
  auto search = std::make_shared<RunningSearch>();
  {
    std::lock_guard lock(searchMutex_);
    // The older search is asked to stop before the new one is posted, so that its job gives up the
    // library thread soon.
    if (search_) search_->RequestStop();
    search_ = search;
  }
  // The job and both callbacks below each hold a reference to search, so it outlives whichever
  // ends first, be it the job, the connection or its place in search_.
  const bool posted = library_.Post([search, page = std::move(page)] { page(*search); });
  if (!posted) return SendError(response, 503, "vellix serve is stopping");
  response.set_chunked_content_provider(
      "application/x-ndjson",
      [search](std::size_t, httplib::DataSink& sink) {
        std::unique_lock lock(search->mutex);
        // ended belongs to the condition: without it, a sender that has emptied the queue would
        // sleep on after the job's end.
        search->changed.wait(lock, [&] { return !search->lines.empty() || search->ended; });
        while (!search->lines.empty()) {
          const std::string line = std::move(search->lines.front());
          search->lines.pop_front();
          if (!sink.write(line.data(), line.size())) {
            search->stop = true;  // the page went away: the search ends
            return false;
          }
        }
        // The mutex has been held since the queue ran empty, so ended here means that no line is
        // left. Otherwise returning true makes cpp-httplib call again for the next lines.
        if (search->ended) sink.done();
        return true;
      },
      [this, search](bool) {
        // Runs when the answer is over, whether sent in full or broken off, so a search whose
        // reader has left does not run to its end.
        search->RequestStop();
        std::lock_guard lock(searchMutex_);
        // A newer search may have taken search_ by now. Clearing it without the comparison would
        // put that one out of reach of StopSearch and Stop.
        if (search_ == search) search_.reset();
      });
}

}  // namespace vellix::cli
