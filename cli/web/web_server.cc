#include "web/web_server.h"

#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "web/page_files.h"

namespace vellix::cli {
namespace {

using nlohmann::json;

constexpr const char* kCookieName = "vellix_token";
constexpr const char* kSecurityPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

void SendJson(httplib::Response& response, const json& body, int status = 200) {
  response.status = status;
  response.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace),
                       "application/json");
}

void SendError(httplib::Response& response, int status, const std::string& message) {
  SendJson(response, {{"error", message}}, status);
}

bool SameToken(std::string_view given, std::string_view token) {
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < token.size(); ++i) difference |= given[i] ^ token[i];
  return difference == 0;
}

std::string CookieToken(const httplib::Request& request) {
  const std::string cookies = request.get_header_value("Cookie");
  const std::string key = std::string(kCookieName) + "=";
  for (std::size_t at = 0; at < cookies.size();) {
    while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';')) ++at;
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
  return "text/html; charset=utf-8";
}

const PageFile* FindPageFile(std::string_view name) {
  for (std::size_t i = 0; i < PageFileCount(); ++i) {
    if (PageFiles()[i].name == name) return &PageFiles()[i];
  }
  return nullptr;
}

json PartJson(const TextPart& part) {
  return part.link.empty() ? json{{"text", part.text}}
                           : json{{"text", part.text}, {"link", part.link}};
}

json NoteJson(const WebNote& note) {
  json parts = json::array();
  for (const TextPart& part : note.parts) parts.push_back(PartJson(part));
  return {{"code", note.code}, {"passage", note.passage}, {"first", note.first},
          {"last", note.last}, {"text", note.text},       {"parts", parts}};
}

json NotesJson(const std::vector<WebNote>& notes) {
  json list = json::array();
  for (const WebNote& note : notes) list.push_back(NoteJson(note));
  return list;
}

json BookJson(const BookEntry& book) {
  return {{"book", book.book}, {"name", book.name}, {"key", book.key}, {"chapters", book.chapters}};
}

json SetsJson(const std::vector<WebSet>& sets) {
  json list = json::array();
  for (const WebSet& set : sets) {
    list.push_back({{"name", set.name}, {"code", set.code}, {"reachable", set.reachable}});
  }
  return list;
}

json OutcomeJson(const ChangeOutcome& outcome) {
  static constexpr const char* kNames[] = {"saved", "deleted", "changed", "failed"};
  json body{{"result", kNames[static_cast<int>(outcome.result)]}};
  if (outcome.result == ChangeResult::kChanged) {
    body["current"] = outcome.current ? json(*outcome.current) : json(nullptr);
  }
  if (outcome.result == ChangeResult::kFailed) body["error"] = outcome.problem;
  return body;
}

// The body as a JSON object; nullopt after answering 400.
std::optional<json> BodyObject(const httplib::Request& request, httplib::Response& response) {
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    SendError(response, 400, "the request body is no JSON object");
    return std::nullopt;
  }
  return body;
}

// A string member; nullopt after answering 400 when it is missing or no string.
std::optional<std::string> StringMember(const json& body, const char* name,
                                        httplib::Response& response) {
  const auto member = body.find(name);
  if (member == body.end() || !member->is_string()) {
    SendError(response, 400, std::string("the request needs the text \"") + name + "\"");
    return std::nullopt;
  }
  return member->get<std::string>();
}

// The optional member "after" of a search, the place the page goes on after: an object of the
// numbers first, last (verses, below 65536) and file; the start when it is missing. nullopt after
// answering 400 when it is of another form.
std::optional<SearchPlace> SearchPlaceMember(const json& body, httplib::Response& response) {
  const auto member = body.find("after");
  if (member == body.end() || member->is_null()) return SearchPlace{};
  const auto number = [&](const char* name, std::uint64_t most) -> std::optional<std::uint64_t> {
    if (!member->is_object()) return std::nullopt;
    const auto value = member->find(name);
    if (value == member->end() || !value->is_number_unsigned()) return std::nullopt;
    const auto read = value->get<std::uint64_t>();
    return read <= most ? std::optional(read) : std::nullopt;
  };
  const auto first = number("first", 0xFFFF);
  const auto last = number("last", 0xFFFF);
  const auto file = number("file", 0xFFFFFFFF);
  if (!first || !last || !file) {
    SendError(response, 400,
              "\"after\" is the place a search page ended: {\"first\", \"last\", \"file\"}");
    return std::nullopt;
  }
  return SearchPlace{static_cast<std::uint16_t>(*first), static_cast<std::uint16_t>(*last),
                     static_cast<std::uint32_t>(*file)};
}

json SearchPlaceJson(const SearchPlace& place) {
  return {{"first", place.first}, {"last", place.last}, {"file", place.file}};
}

// The note a change names: its set's code and its passage.
struct NoteNamed {
  std::string code, passage;
};

// The "code" and "passage" members of a change; nullopt after answering 400 when one is missing.
std::optional<NoteNamed> NoteNamedBy(const json& body, httplib::Response& response) {
  std::optional<std::string> code = StringMember(body, "code", response);
  if (!code) return std::nullopt;
  std::optional<std::string> passage = StringMember(body, "passage", response);
  if (!passage) return std::nullopt;
  return NoteNamed{std::move(*code), std::move(*passage)};
}

}  // namespace

// A page of a search in progress: the lines its job writes for the streaming answer to send, and
// the wish to stop it, which the library's quit poll reads.
struct WebServer::Search {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;
  bool ended = false;
  std::atomic<bool> stop{false};

  void Add(const json& line) {
    {
      std::lock_guard lock(mutex);
      lines.push_back(line.dump(-1, ' ', false, json::error_handler_t::replace) + "\n");
    }
    changed.notify_all();
  }
  void End(const json& line) {
    Add(line);
    {
      std::lock_guard lock(mutex);
      ended = true;
    }
    changed.notify_all();
  }
  void RequestStop() {
    stop = true;
    changed.notify_all();
  }
};

WebServer::WebServer(LibraryThread& library, NotesGateway& gateway, WebServerOptions options)
    : library_(library), gateway_(gateway), options_(std::move(options)) {}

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
    std::lock_guard lock(searchMutex_);
    if (search_) search_->RequestStop();
  }
  for (const auto& server : servers_) server->stop();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

void WebServer::Route(httplib::Server& server) {
  server.set_payload_max_length(kBodyLimit);
  server.set_pre_routing_handler([this](const httplib::Request& request,
                                        httplib::Response& response) {
    using Handled = httplib::Server::HandlerResponse;
    // cpp-httplib compresses every text and JSON answer that a client accepts compressed, with
    // brotli at its slowest setting when the client offers it, as browsers do: the chapter of
    // Psalm 119 under ten sets of notes then took 0.4 to 0.8 s to send instead of 18 ms. No byte
    // of this server crosses a network, so every answer goes out as it is: the request's
    // Accept-Encoding is dropped before anything reads it. (The request is cpp-httplib's own
    // object, made without const; the handler only receives it as const.)
    const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
    if (!LoopbackHost(request.get_header_value("Host"), port_)) {
      SendError(response, 403, "the Host of the request is not this computer's loopback address");
      return Handled::Handled;
    }
    const bool tokenInAddress =
        request.has_param("token") && SameToken(request.get_param_value("token"), options_.token);
    if (!tokenInAddress && !SameToken(CookieToken(request), options_.token)) {
      SendError(response, 403,
                "the request lacks this run's token: open the address vellix serve printed");
      return Handled::Handled;
    }
    if (tokenInAddress && request.method == "GET" && request.path == "/") {
      // The token moves into the cookie and out of the address bar and the history.
      response.set_header("Set-Cookie", std::string(kCookieName) + "=" + options_.token +
                                            "; HttpOnly; SameSite=Strict; Path=/");
      response.set_redirect("/", 303);
      return Handled::Handled;
    }
    if (request.method == "POST") {
      if (request.get_header_value(kChangeHeader) != "1") {
        SendError(response, 403, std::string("a change needs the header ") + kChangeHeader);
        return Handled::Handled;
      }
      if (request.get_header_value("Content-Type").rfind("application/json", 0) != 0) {
        SendError(response, 415, "a change is sent as application/json");
        return Handled::Handled;
      }
    } else if (request.method != "GET") {
      SendError(response, 405, "only GET and POST are served");
      return Handled::Handled;
    }
    return Handled::Unhandled;
  });
  server.set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
    response.set_header("Content-Security-Policy", kSecurityPolicy);
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("Referrer-Policy", "no-referrer");
    response.set_header("Cache-Control", "no-store");
  });

  server.Get("/", [](const httplib::Request&, httplib::Response& response) {
    const PageFile* index = FindPageFile("index.html");
    response.set_content(std::string(index->content), ContentType(index->name));
  });
  server.Get(R"(/page/([a-z_]+\.[a-z]+))",
             [](const httplib::Request& request, httplib::Response& response) {
               const PageFile* file = FindPageFile(request.matches[1].str());
               if (file == nullptr) return SendError(response, 404, "no such file");
               response.set_content(std::string(file->content), ContentType(file->name));
             });

  // Runs job on the library thread and sends what it gives; 503 when the server is stopping.
  const auto call = [this](httplib::Response& response, std::function<json()> job) {
    const std::optional<json> body = library_.Call<json>(std::move(job));
    if (!body) return SendError(response, 503, "vellix serve is stopping");
    if (body->contains("error") && !body->contains("result"))
      return SendError(response, 400, (*body)["error"]);
    SendJson(response, *body);
  };

  server.Get("/api/books", [this, call](const httplib::Request&, httplib::Response& response) {
    call(response, [this] {
      json books = json::array();
      for (const BookEntry& book : gateway_.Books()) books.push_back(BookJson(book));
      return json{{"books", books}};
    });
  });
  server.Get("/api/chapter",
             [this, call](const httplib::Request& request, httplib::Response& response) {
               const std::string ref = request.get_param_value("ref");
               call(response, [this, ref] {
                 const std::optional<ChapterView> view = gateway_.Chapter(ref);
                 if (!view) return json{{"error", "\"" + ref + "\" names no passage"}};
                 json marks = json::array();
                 for (const VerseMark& mark : view->marks) {
                   json sets = json::array();
                   for (const auto& [code, count] : mark.notesPerSet) {
                     sets.push_back({{"code", code}, {"notes", count}});
                   }
                   marks.push_back({{"verse", mark.verse}, {"sets", sets}});
                 }
                 json texts = json::array();
                 if (options_.text != nullptr) {
                   for (std::uint16_t verse = 1; verse <= view->verses; ++verse) {
                     const std::optional<std::string> text =
                         options_.text->Verse(view->book.book, view->chapter, verse);
                     texts.push_back(text ? json(*text) : json(nullptr));
                   }
                 }
                 return json{{"book", BookJson(view->book)},
                             {"chapter", view->chapter},
                             {"texts", texts},
                             {"textName", options_.text ? options_.text->Name() : ""},
                             {"textsPossible", options_.textsPossible},
                             {"verses", view->verses},
                             {"firstVerse", view->firstVerse},
                             {"lastVerse", view->lastVerse},
                             {"marks", marks},
                             {"chapterNotes", NotesJson(view->chapterNotes)},
                             {"bookNotes", NotesJson(view->bookNotes)}};
               });
             });
  server.Get("/api/notes",
             [this, call](const httplib::Request& request, httplib::Response& response) {
               const std::string ref = request.get_param_value("ref");
               call(response, [this, ref] {
                 const std::optional<WebPassageNotes> notes = gateway_.NotesOf(ref);
                 if (!notes)
                   return json{{"error", "\"" + ref + "\" names no verse or run of verses"}};
                 return json{{"passage", notes->passage},
                             {"first", notes->first},
                             {"last", notes->last},
                             {"notes", NotesJson(notes->notes)}};
               });
             });
  server.Get("/api/references",
             [this, call](const httplib::Request& request, httplib::Response& response) {
               std::string text = request.get_param_value("text");
               if (text.size() > kReferenceTextLimit) {
                 return SendError(response, 400,
                                  "a text to read for references has at most " +
                                      std::to_string(kReferenceTextLimit) + " bytes");
               }
               call(response, [this, text = std::move(text)] {
                 json parts = json::array();
                 for (const TextPart& part : gateway_.Parts(text)) parts.push_back(PartJson(part));
                 return json{{"parts", parts}};
               });
             });
  server.Get("/api/sets", [this, call](const httplib::Request&, httplib::Response& response) {
    call(response, [this] { return json{{"sets", SetsJson(gateway_.Sets())}}; });
  });
  server.Post("/api/sets/create",
              [this, call](const httplib::Request& request, httplib::Response& response) {
                const std::optional<json> body = BodyObject(request, response);
                if (!body) return;
                const std::optional<std::string> name = StringMember(*body, "name", response);
                if (!name) return;
                call(response, [this, name = *name] {
                  std::string problem;
                  if (!gateway_.CreateSet(name, &problem)) return json{{"error", problem}};
                  return json{{"sets", SetsJson(gateway_.Sets())}};
                });
              });
  server.Post("/api/note/save",
              [this, call](const httplib::Request& request, httplib::Response& response) {
                const std::optional<json> body = BodyObject(request, response);
                if (!body) return;
                const std::optional<NoteNamed> note = NoteNamedBy(*body, response);
                if (!note) return;
                const std::optional<std::string> text = StringMember(*body, "text", response);
                if (!text) return;
                std::optional<std::string> expected;
                if (body->contains("expected") && !(*body)["expected"].is_null()) {
                  expected = StringMember(*body, "expected", response);
                  if (!expected) return;
                }
                call(response, [this, note = *note, text = *text, expected] {
                  return OutcomeJson(gateway_.Save(note.code, note.passage, expected, text));
                });
              });
  server.Post("/api/note/delete", [this, call](const httplib::Request& request,
                                               httplib::Response& response) {
    const std::optional<json> body = BodyObject(request, response);
    if (!body) return;
    const std::optional<NoteNamed> note = NoteNamedBy(*body, response);
    if (!note) return;
    const std::optional<std::string> expected = StringMember(*body, "expected", response);
    if (!expected) return;
    call(response, [this, note = *note, expected = *expected] {
      return OutcomeJson(gateway_.Delete(note.code, note.passage, expected));
    });
  });
  server.Post("/api/search/stop", [this](const httplib::Request&, httplib::Response& response) {
    std::lock_guard lock(searchMutex_);
    if (search_) search_->RequestStop();
    SendJson(response, {{"stopping", search_ != nullptr}});
  });
  server.Post("/api/search", [this](const httplib::Request& request, httplib::Response& response) {
    const std::optional<json> body = BodyObject(request, response);
    if (!body) return;
    const std::optional<std::string> text = StringMember(*body, "text", response);
    if (!text) return;
    if (text->empty() || text->size() > kSearchTextLimit) {
      return SendError(response, 400,
                       "a search text has 1 to " + std::to_string(kSearchTextLimit) + " bytes");
    }
    const std::optional<SearchPlace> after = SearchPlaceMember(*body, response);
    if (!after) return;
    auto search = std::make_shared<Search>();
    {
      std::lock_guard lock(searchMutex_);
      if (search_) search_->RequestStop();
      search_ = search;
    }
    const int delay = options_.pollDelayMilliseconds;
    const bool posted = library_.Post([this, search, text = *text, after = *after, delay] {
      SearchListener listener{[&](const SearchFound& hit) {
                                search->Add({{"type", "hit"},
                                             {"code", hit.code},
                                             {"passage", hit.passage},
                                             {"line", hit.line},
                                             {"link", hit.link}});
                              },
                              [&](std::string_view progress) {
                                search->Add({{"type", "progress"}, {"at", std::string(progress)}});
                                if (delay > 0) {
                                  std::unique_lock lock(search->mutex);
                                  search->changed.wait_for(lock, std::chrono::milliseconds(delay),
                                                           [&] { return search->stop.load(); });
                                }
                              },
                              [&] { return search->stop.load(); }};
      const std::optional<SearchPageEnd> end = gateway_.SearchPage(text, after, listener);
      if (!end) {
        search->End({{"type", "end"}, {"error", "the library could not search the notes"}});
        return;
      }
      search->End({{"type", "end"},
                   {"stopped", end->stopped},
                   {"found", end->found},
                   {"more", end->more},
                   {"after", SearchPlaceJson(end->after)}});
    });
    if (!posted) return SendError(response, 503, "vellix serve is stopping");
    response.set_chunked_content_provider(
        "application/x-ndjson",
        [search](std::size_t, httplib::DataSink& sink) {
          std::unique_lock lock(search->mutex);
          search->changed.wait(lock, [&] { return !search->lines.empty() || search->ended; });
          while (!search->lines.empty()) {
            const std::string line = std::move(search->lines.front());
            search->lines.pop_front();
            if (!sink.write(line.data(), line.size())) {
              search->stop = true;  // the page went away: the search ends
              return false;
            }
          }
          if (search->ended) sink.done();
          return true;
        },
        [this, search](bool) {
          search->RequestStop();
          std::lock_guard lock(searchMutex_);
          if (search_ == search) search_.reset();
        });
  });
}

}  // namespace vellix::cli
