/*
 * Gives calls a readable form for logs and moves messages from any thread to the main loop. Post
 * only appends under the queue's lock. DeliverMessages empties the queue in one step and calls the
 * receiver with the lock released.
 */
#include "game/native/native_bridge.h"

#include <sstream>

#include "engine/core/log.h"

namespace Quellar {

// Strings are quoted but not escaped; a call without arguments reads "rate()".
std::string DescribeNativeCall(const std::string& method, const NativeArgs& args) {
  std::ostringstream os;
  os << method << '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) os << ", ";
    if (const int* n = std::get_if<int>(&args[i])) os << *n;
    else os << '"' << std::get<std::string>(args[i]) << '"';
  }
  os << ')';
  return os.str();
}

void NativeMessageQueue::Post(NativeMessage message) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Messages.push_back(std::move(message));
}

std::vector<NativeMessage> NativeMessageQueue::TakeAll() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  std::vector<NativeMessage> out(std::make_move_iterator(m_Messages.begin()), std::make_move_iterator(m_Messages.end()));
  m_Messages.clear();
  return out;
}

std::size_t NativeMessageQueue::Size() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Messages.size();
}

void NativeBridge::Post(std::string method, std::string message) {
  m_Queue.Post(NativeMessage{std::move(method), std::move(message)});
}

int NativeBridge::DeliverMessages(const Receiver& receiver) {
  // Taken in one go, outside the lock: a receiver may post again (or the native side may, from
  // another thread) without blocking or looping forever.
  auto messages = m_Queue.TakeAll();
  // The queue is already emptied here, so without a receiver the messages are lost, not kept for
  // later.
  if (!receiver) {
    if (!messages.empty()) engine::Log::Warning("{0} native messages dropped: nobody receives them.", messages.size());
    return 0;
  }
  for (const auto& m : messages) receiver(m);
  // With 3 messages queued and a receiver that posts 1 more, this returns 3 and 1 stays pending.
  return static_cast<int>(messages.size());
}

}  // namespace Quellar
