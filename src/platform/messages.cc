// The installed processor of pending window messages.
#include "platform/messages.h"

namespace kolva {
namespace {

void (*g_processor)() = nullptr;

}  // namespace

void ProcessMessages() {
  if (g_processor) g_processor();
}

void SetMessageProcessor(void (*processor)()) {
  g_processor = processor;
}

}  // namespace kolva
