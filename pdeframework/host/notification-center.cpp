// The default notification centre.

#include "pdeframework/host/notification-center.h"

#include <algorithm>

namespace qv {

// Registers a handler.
void NotificationCenter::addObserver(const void* observer, Handler handler, std::string name,
                                     const void* object) {
  if (!handler) {
    return;
  }
  registrations_.push_back({nextId_++, observer, std::move(handler), std::move(name), object});
}

// Removes matching registrations of an observer.
void NotificationCenter::removeObserver(const void* observer, std::string_view name,
                                        const void* object) {
  std::erase_if(registrations_, [&](const Registration& registration) {
    return registration.observer == observer && (name.empty() || registration.name == name) &&
           (object == nullptr || registration.object == object);
  });
}

// Calls the matching handlers.
void NotificationCenter::postNotification(const Notification& notification) {
  // 1. Pick the registrations that match now.
  std::vector<std::size_t> ids;
  for (const Registration& registration : registrations_) {
    if (registration.name == notification.name &&
        (registration.object == nullptr || registration.object == notification.object)) {
      ids.push_back(registration.id);
    }
  }

  // 2. Call each that is still registered when its turn comes.
  for (const std::size_t id : ids) {
    const auto found = std::find_if(registrations_.begin(), registrations_.end(),
                                    [id](const Registration& r) { return r.id == id; });
    if (found != registrations_.end()) {
      const Handler handler = found->handler;
      handler(notification);
    }
  }
}

// Posts a notification built from its parts.
void NotificationCenter::postNotificationName(std::string name, const void* object,
                                              DictionaryRef userInfo) {
  postNotification(Notification{std::move(name), object, std::move(userInfo)});
}

}  // namespace qv
