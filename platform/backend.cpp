// Which back end the layer talks to. The headless back end is the default, so tests and
// batch runs need no set-up.
#include "platform/backend.h"
#include "platform/headless.h"

namespace platform {

namespace {
Backend*& Installed() {
  static Backend* b = nullptr;
  return b;
}
}  // namespace

Backend& CurrentBackend() {
  Backend* b = Installed();
  return b ? *b : headless::HeadlessBackend();
}

void SetBackend(Backend* backend) { Installed() = backend; }

bool HeadlessBackendActive() { return &CurrentBackend() == &headless::HeadlessBackend(); }

namespace {
std::function<bool()>& Source() {
  static std::function<bool()> source;
  return source;
}
std::function<std::string()>& Peek() {
  static std::function<std::string()> peek;
  return peek;
}
}  // namespace

void SetScriptPeek(std::function<std::string()> peek) { Peek() = std::move(peek); }
const std::function<std::string()>& ScriptPeek() { return Peek(); }
std::string PeekScript() {
  std::function<std::string()> peek = Peek();
  return Source() && peek ? peek() : std::string();
}

void SetScriptSource(std::function<bool()> source) { Source() = std::move(source); }
const std::function<bool()>& ScriptSource() { return Source(); }
bool RunScriptSource() {
  // A copy: the command it runs may install another source (a nested script).
  std::function<bool()> source = Source();
  return source && source();
}

}  // namespace platform
