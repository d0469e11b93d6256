// The web-server module of vellix serve, libvellix_serve.so: its entry point and its table
// (modules/module_entry.h). It holds the server, its gateway to the library and the page, with
// cpp-httplib and what that links (OpenSSL among them), so only vellix serve loads them; vellix
// itself keeps the command's options (web/serve_command.cc) and loads the module when it runs.
#ifndef VELLIX_CLI_WEB_SERVE_MODULE_H
#define VELLIX_CLI_WEB_SERVE_MODULE_H

#include "process/command_choice.h"
#include "process/exit_status.h"

namespace vellix::cli {

class BibleText;
class NoteSession;

inline constexpr const char* kServeModuleFile = "libvellix_serve.so";
inline constexpr const char* kServeModuleEntry = "VellixServeModule";

// What vellix serve was asked for.
struct ServeRequest {
  int port = 0;  // 0: any free one
  bool open = false;
  BibleText* text = nullptr;   // the verse texts, if any (--text)
  bool textsPossible = false;  // whether this vellix could show a Bible text at all
};

struct ServeModule {
  // Serves the notes of session until SIGINT or SIGTERM; what it prints goes to streams.
  ExitStatus (*run)(const ServeRequest& request, NoteSession& session,
                    const CommandStreams& streams);
};

}  // namespace vellix::cli

#endif  // VELLIX_CLI_WEB_SERVE_MODULE_H
