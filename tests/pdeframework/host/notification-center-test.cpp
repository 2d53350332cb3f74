// The notification centre: name and sender matching, removal during a post.

#include "pdeframework/host/notification-center.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(NotificationCenterTest, MatchesNameAndSender) {
  NotificationCenter center;
  int anySender = 0;
  int oneSender = 0;
  int observerA = 0;
  int observerB = 0;
  int sender = 0;
  // An observer is known by its address alone, so plain ints serve here and their values do not
  // matter. The null sender asks for posts from any sender.
  center.addObserver(
      &observerA, [&](const Notification&) { ++anySender; },
      kPMPrintDestinationPaperDidChangeNotification, nullptr);
  center.addObserver(
      &observerB, [&](const Notification&) { ++oneSender; },
      kPMPrintDestinationPaperDidChangeNotification, &sender);

  // The post without a sender reaches only the first observer, the next one reaches both, and the
  // other name reaches neither, which gives 2 and 1.
  center.postNotificationName(kPMPrintDestinationPaperDidChangeNotification, nullptr);
  center.postNotificationName(kPMPrintDestinationPaperDidChangeNotification, &sender);
  center.postNotificationName("OtherNotification", &sender);
  EXPECT_EQ(anySender, 2);
  EXPECT_EQ(oneSender, 1);

  center.removeObserver(&observerA, kPMPrintDestinationPaperDidChangeNotification, nullptr);
  center.postNotificationName(kPMPrintDestinationPaperDidChangeNotification, &sender);
  EXPECT_EQ(anySender, 2);
  EXPECT_EQ(oneSender, 2);
  EXPECT_EQ(center.observerCount(), 1u);
}

TEST(NotificationCenterTest, HandlerMayRemoveOthersAndItself) {
  NotificationCenter center;
  int first = 0;
  int second = 0;
  int observerA = 0;
  int observerB = 0;
  // Observers are called in the order they were added, so this one removes the second before its
  // turn. A post must therefore not call a handler that was removed while it runs.
  center.addObserver(
      &observerA,
      [&](const Notification&) {
        ++first;
        // The handler removes itself and then still uses what it captured, so it must stay alive
        // until it returns.
        center.removeObserver(&observerA);
        center.removeObserver(&observerB);
      },
      "N", nullptr);
  center.addObserver(
      &observerB, [&](const Notification&) { ++second; }, "N", nullptr);

  center.postNotificationName("N", nullptr);
  center.postNotificationName("N", nullptr);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(center.observerCount(), 0u);
}

}  // namespace
}  // namespace qv
