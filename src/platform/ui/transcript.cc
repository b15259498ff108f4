// Transcript lines.
#include "platform/ui/transcript.h"

#include <cstdio>
#include <vector>

#include "platform/faults.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/ui/qtext.h"

namespace kolva::ui::transcript {
namespace {

// Null until Open succeeds; until then WriteLine drops its lines, so callers need not ask whether
// a transcript is wanted.
std::FILE* g_file = nullptr;

void WriteLine(const std::string& json) {
  if (!g_file) return;
  std::fputs(json.c_str(), g_file);
  // One JSON object per line, flushed at once, so what was written survives if the run ends
  // abruptly.
  std::fputc('\n', g_file);
  std::fflush(g_file);
}

const char* Bool(bool b) {
  return b ? "true" : "false";
}

// The first five members are written for every control; the rest appear only when the matching
// flag in the state is set, so a reader must treat them as optional.
std::string ControlJson(const ControlState& s) {
  std::string j = "{\"name\":" + Quote(s.name) + ",\"kind\":" + Quote(s.kind) +
                  ",\"text\":" + Quote(s.text) + ",\"visible\":" + Bool(s.visible) +
                  ",\"enabled\":" + Bool(s.enabled);
  if (s.hasFocus) j += std::string(",\"focused\":") + Bool(s.focused);
  if (s.isButton) j += std::string(",\"default\":") + Bool(s.isDefault);
  if (s.hasItems) {
    j += ",\"items\":[";
    // The comma goes before each element but the first: items A and B give "A","B", and an empty
    // list gives [].
    for (std::size_t i = 0; i < s.items.size(); ++i) j += (i ? "," : "") + Quote(s.items[i]);
    j += "],\"checked\":" + std::to_string(s.checked);
  }
  if (s.hasPosition) j += ",\"position\":" + std::to_string(s.position);
  // Rows become an array of arrays, one string per cell, and each row may have its own length.
  if (s.isGrid) {
    j += ",\"rows\":[";
    for (std::size_t r = 0; r < s.rows.size(); ++r) {
      j += r ? ",[" : "[";
      for (std::size_t c = 0; c < s.rows[r].size(); ++c) j += (c ? "," : "") + Quote(s.rows[r][c]);
      j += "]";
    }
    j += "],\"current\":" + std::to_string(s.current) + ",\"top\":" + std::to_string(s.top) +
         ",\"left\":" + std::to_string(s.left);
  }
  return j + "}";
}

}  // namespace

std::string Quote(std::string_view utf8) {
  std::string out = "\"";
  for (char ch : utf8) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test for
    // control characters below. As unsigned they are copied through unchanged.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

bool Open(const std::string& path, std::string* error) {
  // Mode "w" empties an existing file. g_file is set only on success, so a failed call leaves the
  // current transcript in use.
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    if (error) *error = "cannot write the transcript " + path;
    return false;
  }
  g_file = f;
  return true;
}

bool IsOpen() {
  return g_file != nullptr;
}

// Controls are listed in the order of Controls(), with their state at the time of the call.
std::string WindowJson(const Form& form, std::string_view event) {
  std::string j = "{\"event\":" + Quote(event) + ",\"class\":" + Quote(form.ClassName()) +
                  ",\"caption\":" + Quote(ToUtf8(form.windowTitle())) +
                  ",\"width\":" + std::to_string(form.width()) +
                  ",\"height\":" + std::to_string(form.height()) + ",\"controls\":[";
  bool first = true;
  for (const Control* c : form.Controls()) {
    if (!first) j += ",";
    first = false;
    j += ControlJson(c->State());
  }
  return j + "]}";
}

void WindowShown(const Form& form) {
  WriteLine(WindowJson(form, "window"));
}
// This reads the caption and every control again, so it must be called while the form and its
// controls still exist.
void WindowClosed(const Form& form) {
  WriteLine(WindowJson(form, "closed"));
}

// Both texts must be UTF-8 already; code page 1252 texts have to be converted by the caller.
void Message(std::string_view captionUtf8, std::string_view textUtf8) {
  WriteLine("{\"event\":\"message\",\"caption\":" + Quote(captionUtf8) +
            ",\"text\":" + Quote(textUtf8) + "}");
}

void Step(int line, std::string_view window, std::string_view action) {
  WriteLine("{\"event\":\"step\",\"line\":" + std::to_string(line) +
            ",\"window\":" + Quote(window) + ",\"action\":" + Quote(action) + "}");
}

void Tone(unsigned hz, unsigned ms) {
  WriteLine("{\"event\":\"tone\",\"hz\":" + std::to_string(hz) + ",\"ms\":" + std::to_string(ms) +
            "}");
}

void ScriptError(int line, std::string_view reason) {
  WriteLine("{\"event\":\"script-error\",\"line\":" + std::to_string(line) +
            ",\"reason\":" + Quote(reason) + "}");
}

void Exit(int status) {
  std::string line = "{\"event\":\"exit\",\"status\":" + std::to_string(status);
  // The "faults" member is left out when there are no counts; otherwise they keep their order, so
  // 2 and 0 give "faults":[2,0].
  std::vector<long long> counts = FaultMatchCounts();
  if (!counts.empty()) {
    line += ",\"faults\":[";
    for (std::size_t i = 0; i < counts.size(); ++i)
      line += (i ? "," : "") + std::to_string(counts[i]);
    line += "]";
  }
  WriteLine(line + "}");
}

}  // namespace kolva::ui::transcript
