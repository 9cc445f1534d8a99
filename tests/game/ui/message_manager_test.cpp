/*
 * Pins down how the message bus keeps and calls its listeners: one list per event in subscription
 * order, identity by object plus handler, and changes made during a publish held back until the
 * next. Recorders append to one shared list, so a single comparison checks both who ran and in
 * what order. The bus is a shared instance, so the fixture resets it around each test. The
 * returned bool separates a rejected call from one that merely had nothing to do.
 */
#include "game/ui/message_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {

using E = MessageManager::Event;

// Both recorders write to the same vector, so their calls interleave into one sequence such as
// first.a, second.a.
struct Recorder {
  std::vector<std::string>* calls;
  std::string name;
  void onA() { calls->push_back(name + ".a"); }
  void onB() { calls->push_back(name + ".b"); }
};

// A fresh bus for each test, made before the fixture's members refer to it.
struct FreshBus {
  FreshBus() { MessageManager::resetForTests(); }
  ~FreshBus() { MessageManager::resetForTests(); }
};

class MessageManagerTest : public ::testing::Test {
 protected:
  // Keep this member first: it is constructed before the reference below is bound and destroyed
  // after the recorders are gone.
  FreshBus fresh_;
  MessageManager& bus = MessageManager::instance();
  std::vector<std::string> calls;
  Recorder first{&calls, "first"}, second{&calls, "second"};
};

TEST_F(MessageManagerTest, ListenersRunInSubscriptionOrderOnTheirOwnSlotOnly) {
  EXPECT_TRUE(bus.Publish(E::COIN_UPDATE)) << "no listeners: nothing happens";
  bus.Subscribe(E::COIN_UPDATE, &first, &Recorder::onA);
  bus.Subscribe(E::COIN_UPDATE, &second, &Recorder::onA);
  // The second recorder uses a different handler on this event, so a publish that reached the
  // wrong slot would show up as second.b.
  bus.Subscribe(E::BRUSH_CHANGE, &second, &Recorder::onB);
  bus.Publish(E::COIN_UPDATE);
  EXPECT_EQ(calls, (std::vector<std::string>{"first.a", "second.a"}));
  calls.clear();
  bus.Publish(E::BRUSH_CHANGE);
  EXPECT_EQ(calls, (std::vector<std::string>{"second.b"}));
}

TEST_F(MessageManagerTest, ATwiceSubscribedListenerRunsTwiceAndOneUnsubscribeRemovesBoth) {
  bus.Subscribe(E::COIN_UPDATE, &first, &Recorder::onA);
  bus.Subscribe(E::COIN_UPDATE, &first, &Recorder::onA);
  bus.Publish(E::COIN_UPDATE);
  EXPECT_EQ(calls.size(), 2u);
  // A freshly built listener for the same object and handler is the same listener.
  MessageManager::funsig fresh(&first, &Recorder::onA);
  EXPECT_TRUE(bus.Unsubscribe(E::COIN_UPDATE, fresh));
  calls.clear();
  bus.Publish(E::COIN_UPDATE);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(bus.listenerCount(E::COIN_UPDATE), 0u);
}

TEST_F(MessageManagerTest, EqualityNeedsBothObjectAndHandler) {
  bus.Subscribe(E::COIN_UPDATE, &first, &Recorder::onA);
  bus.Subscribe(E::COIN_UPDATE, &first, &Recorder::onB);
  bus.Subscribe(E::COIN_UPDATE, &second, &Recorder::onA);
  // The two listeners that must survive each share half of the removed one's identity: first.b has
  // its object and second.a has its handler.
  bus.Unsubscribe(E::COIN_UPDATE, &first, &Recorder::onA);
  bus.Unsubscribe(E::BRUSH_CHANGE, &second, &Recorder::onA);  // other slot: no effect here
  bus.Publish(E::COIN_UPDATE);
  EXPECT_EQ(calls, (std::vector<std::string>{"first.b", "second.a"}));
  EXPECT_TRUE(bus.Unsubscribe(E::COIN_UPDATE, &first, &Recorder::onA)) << "absent: nothing";
}

// A listener that changes the bus while it is being called.
struct Meddler {
  MessageManager* bus;
  std::vector<std::string>* calls;
  Recorder* late;
  // Removes itself and adds another listener on the event being published, so one call covers both
  // kinds of change.
  void leave() {
    calls->push_back("meddler");
    bus->Unsubscribe(E::SOUND_STATUS_CHANGE, this, &Meddler::leave);
    bus->Subscribe(E::SOUND_STATUS_CHANGE, late, &Recorder::onA);
  }
};

TEST_F(MessageManagerTest, ChangesDuringAPublishApplyFromTheNextOne) {
  Meddler meddler{&bus, &calls, &second};
  // The meddler goes ahead of first so that it leaves while first is still waiting its turn;
  // removing it from the list in place could make the publish skip first.
  bus.Subscribe(E::SOUND_STATUS_CHANGE, &meddler, &Meddler::leave);
  bus.Subscribe(E::SOUND_STATUS_CHANGE, &first, &Recorder::onA);
  bus.Publish(E::SOUND_STATUS_CHANGE);
  EXPECT_EQ(calls, (std::vector<std::string>{"meddler", "first.a"}))
      << "the rest of the publish ran; the newcomer waits for the next";
  calls.clear();
  bus.Publish(E::SOUND_STATUS_CHANGE);
  EXPECT_EQ(calls, (std::vector<std::string>{"first.a", "second.a"}));
}

TEST_F(MessageManagerTest, SignalsOutOfRangeAreRejectedAndChangeNothing) {
  bus.Subscribe(E::COIN_UPDATE, &first, &Recorder::onA);
  const E bad[] = {E::MAX, static_cast<E>(-1), static_cast<E>(7), static_cast<E>(1000)};
  eng::LogCapture log;
  for (E signal : bad) {
    SCOPED_TRACE(static_cast<int>(signal));
    EXPECT_FALSE(bus.Subscribe(signal, &second, &Recorder::onA));
    EXPECT_FALSE(bus.Unsubscribe(signal, &first, &Recorder::onA));
    EXPECT_FALSE(bus.Publish(signal));
  }
  // Four bad signals times three operations, with one log line for each rejection.
  EXPECT_EQ(log.lines(), 12);
  EXPECT_TRUE(calls.empty());
  // COIN_UPDATE is event 2 and still has its one listener, so neither the rejected subscribes nor
  // the rejected unsubscribes touched a valid slot.
  for (int i = 0; i < static_cast<int>(E::MAX); ++i)
    EXPECT_EQ(bus.listenerCount(static_cast<E>(i)), i == 2 ? 1u : 0u);
}

TEST_F(MessageManagerTest, AfterDisposeEveryOperationFails) {
  bus.Subscribe(E::COIN_UPDATE, &first, &Recorder::onA);
  bus.Dispose();
  eng::LogCapture log;
  // On a live bus a publish with no listeners returns true, so false here means the bus itself
  // refused.
  EXPECT_FALSE(bus.Publish(E::COIN_UPDATE));
  EXPECT_FALSE(bus.Subscribe(E::MUSIC_STATUS_CHANGE, &first, &Recorder::onA));
  EXPECT_TRUE(calls.empty());
}

TEST_F(MessageManagerTest, EmptyListenersAreIgnored) {
  EXPECT_TRUE(bus.Subscribe(E::COIN_UPDATE, MessageManager::funsig()));
  // The cast gives the null pointer a type, since the object's class cannot be deduced from a bare
  // nullptr.
  EXPECT_TRUE(bus.Subscribe(E::COIN_UPDATE, static_cast<Recorder*>(nullptr), &Recorder::onA));
  EXPECT_EQ(bus.listenerCount(E::COIN_UPDATE), 0u);
  EXPECT_TRUE(bus.Unsubscribe(E::COIN_UPDATE, MessageManager::funsig()));
}

TEST_F(MessageManagerTest, KeyedHandlersAreFoundByTheirKey) {
  int key = 0, count = 0;
  bus.Subscribe(E::PURCHASE_SUCCESS, MessageManager::funsig(&key, [&] { ++count; }));
  bus.Publish(E::PURCHASE_SUCCESS);
  // This lambda is a different one from the subscribed one, yet it matches because the key's
  // address is the same. The second publish therefore leaves the count at 1.
  bus.Unsubscribe(E::PURCHASE_SUCCESS, MessageManager::funsig(&key, [] {}));
  bus.Publish(E::PURCHASE_SUCCESS);
  EXPECT_EQ(count, 1);
}

struct Counter : eng::Component {
  Counter() { setHooks(0); }
  int calls = 0;
  void onCoin() { ++calls; }
};

TEST_F(MessageManagerTest, AComponentDestroyedWithoutUnsubscribingIsNotCalled) {
  eng::Engine engine;
  auto* go = engine.createObject("listener");
  auto* c = go->addComponent<Counter>();
  bus.Subscribe(E::COIN_UPDATE, c, &Counter::onCoin);
  bus.Publish(E::COIN_UPDATE);
  EXPECT_EQ(c->calls, 1);
  go->destroy();
  bus.Publish(E::COIN_UPDATE);  // memory still held until the frame ends
  EXPECT_EQ(c->calls, 1);
  // The component's memory may be gone after this step, so the later checks read the listener
  // count and no longer touch c.
  engine.step(50);
  bus.Publish(E::COIN_UPDATE);
  // Publishing passes over the dead entry without removing it, so it still counts.
  EXPECT_EQ(bus.listenerCount(E::COIN_UPDATE), 1u);
  // The dead entry is swept the next time someone subscribes.
  bus.Subscribe(E::COIN_UPDATE, &first, &Recorder::onA);
  // The count is again 1 but for another listener: without the sweep, the dead entry and the new
  // one would make 2.
  EXPECT_EQ(bus.listenerCount(E::COIN_UPDATE), 1u);
}

}  // namespace
