// The default notification centre: observers register for a notification name,
// from one sender or any, and are called when the notification is posted.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pdeframework/host/value.h"

// Posted by the dialog host when the destination's paper changes.
inline constexpr const char* kPMPrintDestinationPaperDidChangeNotification =
    "PMPrintDestinationPaperDidChangeNotification";

namespace qv {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, or null
  DictionaryRef userInfo;        // may be null
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification& notification)>;

  // The process's default centre (PlatformProcess), which the host posts on.
  static NotificationCenter& defaultCenter();

  // Registers `handler` for `observer`: called for notifications named `name`
  // posted by `object`, or by any sender when `object` is null.
  void addObserver(const void* observer, Handler handler, std::string name, const void* object);

  // Removes the registrations of `observer`; an empty name or a null object
  // matches every name or sender.
  void removeObserver(const void* observer, std::string_view name = {},
                      const void* object = nullptr);

  // Calls every matching handler in registration order. A handler removed by an
  // earlier one during the post is not called.
  void postNotification(const Notification& notification);
  void postNotificationName(std::string name, const void* object, DictionaryRef userInfo = nullptr);

  // The number of registrations (for hosts and tests).
  std::size_t observerCount() const { return registrations_.size(); }

 private:
  struct Registration {
    std::size_t id;
    const void* observer;
    Handler handler;
    std::string name;
    const void* object;
  };
  std::size_t nextId_ = 1;
  std::vector<Registration> registrations_;
};

}  // namespace qv
