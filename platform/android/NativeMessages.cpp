/*
 * Carries a message from any thread to the main thread's queue, where Deliver finds the object by
 * name and offers the message to its receivers. The object is looked up at delivery, so it need
 * not exist yet when Send is called.
 */
#include "platform/android/NativeMessages.h"

#include "platform/core/Console.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace gm::android {

void NativeMessages::Send(std::string objectName, std::string method, std::string argument) {
  MainThreadQueue::Engine().Post([objectName = std::move(objectName), method = std::move(method),
                                  argument = std::move(argument)] { Deliver(objectName, method, argument); });
}

bool NativeMessages::Deliver(const std::string& objectName, const std::string& method,
                             const std::string& argument) {
  SceneObject* o = SceneObject::Find(objectName);
  if (!o) {
    Console::Warning("Native message " + method + ": no object named '" + objectName + "'");
    return false;
  }
  // Handles, so a receiver that destroys its object meanwhile is not called again.
  std::vector<Ref<Component>> receivers;
  // Collected before the first call, so a receiver that adds or removes components does not
  // disturb this loop.
  for (const auto& c : o->Components())
    if (dynamic_cast<NativeMessageReceiver*>(c.get())) receivers.emplace_back(c.get());
  bool taken = false;
  for (auto& r : receivers) {
    Component* c = r.Get();
    if (!c) continue;
    // The call stands before "|| taken" so that later receivers are still asked after one has
    // accepted.
    taken = dynamic_cast<NativeMessageReceiver*>(c)->OnNativeMessage(method, argument) || taken;
  }
  if (!taken) Console::Warning("Native message " + method + ": '" + objectName + "' has no receiver for it");
  return taken;
}

}  // namespace gm::android
