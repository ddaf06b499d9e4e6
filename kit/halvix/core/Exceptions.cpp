/*
 * Decides through one process-wide atomic flag whether an error is thrown or goes to WouldThrow
 * and the console. Start sets the flag from the tree and subscribes to the property, so later
 * changes arrive without another call. The registered reset turns the flag off and drops the
 * subscription and all handlers.
 */
#include "kit/halvix/core/Exceptions.h"

#include <atomic>
#include <string>

#include "kit/halvix/core/JsonTraits.h"
#include "kit/halvix/core/PropertyTree.h"
#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"

namespace Halvix {

gm::Event<std::exception_ptr> Exceptions::WouldThrow;

namespace {
std::atomic<bool> throwing{false};
std::shared_ptr<PropertyTree::Property> watched;
uint64_t watchId = 0;

bool IsTrue(const std::string& text) {
  return detail::EqualsIgnoreCase(text, "true");
}

void StopWatching() {
  if (watched) watched->ValueChanged.Unsubscribe(watchId);
  watched.reset();
  watchId = 0;
}

const bool registered = gm::StaticRegistry::Register([] {
  StopWatching();
  throwing.store(false);
  Exceptions::WouldThrow.Clear();
});
}  // namespace

void Exceptions::Start(const std::shared_ptr<PropertyTree>& diagnostics) {
  // Dropping the old subscription first leaves a single property steering the flag after a second
  // Start.
  StopWatching();
  auto property = diagnostics ? diagnostics->GetProperty(std::string_view("throwExceptions")) : nullptr;
  throwing.store(property && IsTrue(property->Value()));
  if (!property) return;
  watched = property;
  watchId = property->ValueChanged.Subscribe([](const std::string& value) { throwing.store(IsTrue(value)); });
}

bool Exceptions::ThrowExceptions() {
  return throwing.load();
}

void Exceptions::Throw(std::exception_ptr error) {
  if (error && ThrowExceptions()) std::rethrow_exception(error);
  std::string text;
  if (error) {
    try {
      // An exception_ptr gives no direct access to its object, so it is rethrown and caught at
      // once to read the text.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      text = e.what();
    } catch (...) {
      text = "unknown exception";
    }
  }
  if (!error) {
    WouldThrow.Raise(error);
    return;
  }
  Report(error, text);
}

void Exceptions::Report(std::exception_ptr error, std::string_view text) {
  WouldThrow.Raise(error);
  gm::Console::Error("Exception has not been thrown! " + std::string(text));
}

}  // namespace Halvix
