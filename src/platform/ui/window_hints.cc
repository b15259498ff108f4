// The window manager hints of a form's window on X, written with the connection Qt holds.
#include "platform/ui/window_hints.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstring>

#include "platform/ui/form.h"

namespace kolva::ui {
namespace {

// The Motif window manager hints: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kHintsFunctions = 1;
constexpr std::uint32_t kHintsDecorations = 2;
// In both the functions and decorations words, bit 1 would turn the list into exclusions, so it
// stays unset and the listed bits are the ones granted.
constexpr std::uint32_t kFuncMove = 4;
constexpr std::uint32_t kFuncMinimize = 8;
constexpr std::uint32_t kFuncMaximize = 16;
constexpr std::uint32_t kFuncClose = 32;
constexpr std::uint32_t kDecorBorder = 2;
constexpr std::uint32_t kDecorTitle = 8;
constexpr std::uint32_t kDecorMenu = 16;
constexpr std::uint32_t kDecorMinimize = 32;
constexpr std::uint32_t kDecorMaximize = 64;

// Waits for the server's answer. The 0 argument creates a name not yet known, and a failed request
// gives XCB_ATOM_NONE. The reply is allocated by xcb and the caller must free it; freeing null is
// harmless.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

void ApplyWindowHints(QWidget& window, unsigned borderIcons) {
  if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  // Tested before winId(), which would otherwise force the native window into existence.
  if (!c || !window.testAttribute(Qt::WA_WState_Created)) return;
  auto id = static_cast<xcb_window_t>(window.winId());

  // Zero-length values replace the title Qt has set; a non-empty caption is left to Qt.
  if (window.windowTitle().isEmpty()) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, Atom(c, "_NET_WM_NAME"),
                        Atom(c, "UTF8_STRING"), 8, 0, "");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
  }

  // With kSystemMenu and kMinimize set, functions becomes 4+32+8 = 44 and decorations 2+8+16+32 =
  // 58.
  std::uint32_t functions = kFuncMove;
  std::uint32_t decorations = kDecorBorder | kDecorTitle;
  if (borderIcons & kSystemMenu) {
    functions |= kFuncClose;
    decorations |= kDecorMenu;
  }
  if (borderIcons & kMinimize) {
    functions |= kFuncMinimize;
    decorations |= kDecorMinimize;
  }
  if (borderIcons & kMaximize) {
    functions |= kFuncMaximize;
    decorations |= kDecorMaximize;
  }
  // The first word, 3, marks only functions and decorations as valid, so the last two zeros are
  // ignored.
  const std::uint32_t hints[5] = {kHintsFunctions | kHintsDecorations, functions, decorations, 0,
                                  0};
  xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
  // xcb buffers requests, so without the flush the changes could wait unsent.
  xcb_flush(c);
}

}  // namespace kolva::ui
