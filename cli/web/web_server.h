// WebServer: the HTTP side of `vellix serve`, on 127.0.0.1 and ::1 only. Its threads never call
// the library: each request that needs it becomes a job of the LibraryThread, which runs it
// through the NotesGateway.
//
// Every request must carry the run's token (in the address printed at the start, then in an
// HttpOnly, SameSite=Strict cookie) and a Host that names the loopback (a page of another site
// reaching this port through a name of its own, DNS rebinding, is refused). Requests that change
// anything are POSTs with a JSON body and the header kChangeHeader, which no cross-site form can
// send. Every answer carries a Content-Security-Policy that allows only this server's own files
// and no inline script.
#ifndef VELLIX_CLI_WEB_WEB_SERVER_H
#define VELLIX_CLI_WEB_WEB_SERVER_H

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bibletext/bible_text.h"
#include "web/library_thread.h"
#include "web/notes_gateway.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace vellix::cli {

inline constexpr const char* kChangeHeader = "X-Vellix-Request";
// The largest request body taken, and the longest search text.
inline constexpr std::size_t kBodyLimit = 128 * 1024;
inline constexpr std::size_t kSearchTextLimit = 200;
inline constexpr std::size_t kReferenceTextLimit = 30000;  // GET /api/references?text=

struct WebServerOptions {
  std::string token;
  BibleText* text = nullptr;   // the verse texts, if any; used on the library thread only
  bool textsPossible = false;  // whether this vellix could show a Bible text at all
  // Test hook: each poll of a search waits this long (or until Stop), so a search lasts.
  int pollDelayMilliseconds = 0;
};

class WebServer {
 public:
  WebServer(LibraryThread& library, NotesGateway& gateway, WebServerOptions options);
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds 127.0.0.1 to port (0: any free one) and ::1 to the same port when the system has it;
  // false with *problem when 127.0.0.1 cannot be bound.
  bool Bind(int port, std::string* problem);
  int Port() const { return port_; }
  // Serves on threads of its own until Stop.
  void Start();
  void Stop();

 private:
  struct RunningSearch;
  using Handler = void (WebServer::*)(const httplib::Request&, httplib::Response&);
  struct RouteEntry {
    const char* method;  // "GET" or "POST"
    const char* pattern;
    Handler handler;
  };
  static const RouteEntry kRoutes[];

  void Route(httplib::Server& server);
  // The checks every request passes before its route: loopback Host, the run's token, a change's
  // header and type. false after answering one that fails them.
  bool Admit(const httplib::Request& request, httplib::Response& response);

  void ServeIndex(const httplib::Request& request, httplib::Response& response);
  void ServePageFile(const httplib::Request& request, httplib::Response& response);
  void GetBooks(const httplib::Request& request, httplib::Response& response);
  void GetChapter(const httplib::Request& request, httplib::Response& response);
  void GetNotes(const httplib::Request& request, httplib::Response& response);
  void GetReferences(const httplib::Request& request, httplib::Response& response);
  void GetSets(const httplib::Request& request, httplib::Response& response);
  void CreateSet(const httplib::Request& request, httplib::Response& response);
  void SaveNote(const httplib::Request& request, httplib::Response& response);
  void DeleteNote(const httplib::Request& request, httplib::Response& response);
  void GetNoteHistory(const httplib::Request& request, httplib::Response& response);
  void GetTrash(const httplib::Request& request, httplib::Response& response);
  // A version of a note's history saved again: an undo of a delete, a restore from the history
  // or the trash.
  void RestoreVersion(const httplib::Request& request, httplib::Response& response);
  void StopSearch(const httplib::Request& request, httplib::Response& response);
  // A page of a search, streamed as lines of JSON while the library thread searches.
  void Search(const httplib::Request& request, httplib::Response& response);
  // A page of the word search, streamed the same way: its hits, then how it ended.
  void SearchWords(const httplib::Request& request, httplib::Response& response);
  // Makes page the running search (a search running before is asked to stop), runs it on the
  // library thread and streams the lines it adds as they come; the page that goes away stops it.
  void StreamSearchPage(httplib::Response& response, std::function<void(RunningSearch&)> page);

  LibraryThread& library_;
  NotesGateway& gateway_;
  WebServerOptions options_;
  std::vector<std::unique_ptr<httplib::Server>> servers_;
  std::vector<std::thread> threads_;
  std::shared_ptr<RunningSearch> search_;  // the running search, if any
  std::mutex searchMutex_;
  int port_ = 0;
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_WEB_WEB_SERVER_H
