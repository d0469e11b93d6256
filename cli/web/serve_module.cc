// The web-server module (web/serve_module.h): vellix serve from the request on, once vellix has
// loaded the module and opened the note session.
#include "web/serve_module.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "host/note_session.h"
#include "modules/module_entry.h"
#include "process/environment.h"
#include "web/library_thread.h"
#include "web/notes_gateway.h"
#include "web/web_server.h"

extern char** environ;

namespace vellix::cli {
namespace {

// The test hook of WebServerOptions::pollDelayMilliseconds.
constexpr const char* kPollDelayVariable = "VELLIX_TEST_POLL_DELAY_MS";

// 128 bits from the system's random source, in hex.
std::string NewToken() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    std::array<char, 9> word{};
    std::snprintf(word.data(), word.size(), "%08x", static_cast<unsigned>(random()));
    token += word.data();
  }
  return token;
}

// Starts the desktop's browser on address, without waiting for it.
void OpenBrowser(const std::string& address, std::ostream& err) {
  const char* argv[] = {"sh",   "-c", "xdg-open \"$1\" >/dev/null 2>&1 &", "sh", address.c_str(),
                        nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    err << "vellix serve: cannot start xdg-open; open the address yourself\n";
    return;
  }
  int status = 0;
  waitpid(child, &status, 0);
}

ExitStatus RunServe(const ServeRequest& request, NoteSession& session,
                    const CommandStreams& streams) {
  int pollDelay = 0;
  if (const std::optional<std::string> delay = ProcessEnvironment(kPollDelayVariable)) {
    pollDelay = std::atoi(delay->c_str());
  }
  NotesGateway gateway(session);
  LibraryThread library;
  const std::string token = NewToken();
  WebServer server(library, gateway, {token, request.text, request.textsPossible, pollDelay});
  // SIGINT and SIGTERM end the server; one thread of its own takes them, so the server's threads
  // (which inherit this mask) never run a handler.
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGTERM);
  sigset_t savedMask;
  pthread_sigmask(SIG_BLOCK, &endSignals, &savedMask);
  std::string problem;
  if (!server.Bind(request.port, &problem)) {
    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    streams.err << "vellix serve: " << problem << '\n';
    return ExitStatus::kFailure;
  }
  server.Start();
  std::thread signals([&] {
    int signal = 0;
    sigwait(&endSignals, &signal);
    server.Stop();
    library.Stop();
  });
  const std::string address =
      "http://127.0.0.1:" + std::to_string(server.Port()) + "/?token=" + token;
  streams.out << "vellix serve: open " << address << "\n(Ctrl-C ends it)" << std::endl;
  if (request.open) OpenBrowser(address, streams.err);
  library.Run();  // this thread opened the session: the library's calls stay on it
  signals.join();
  pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
  // SIGINT and SIGTERM are how a server is stopped: its status is that of the stop, whatever box
  // came meanwhile (each was said on standard error, and the server went on).
  session.ForgetBoxesShown();
  streams.out << "vellix serve: stopped" << std::endl;
  return ExitStatus::kSuccess;
}

constexpr ServeModule kModule{&RunServe};

}  // namespace
}  // namespace vellix::cli

VELLIX_MODULE_EXPORT const vellix::cli::ServeModule* VellixServeModule() {
  return &vellix::cli::kModule;
}
