// The platform's services on the headless console: work put off until the screen is presented,
// a key test that sleeps until a given second, and a console that uninstalls itself as it goes.
#include <gtest/gtest.h>

#include <csignal>

#include "platform/headless_console.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace {

using namespace platform;

int runs = 0;
void count_run() { ++runs; }

TEST(PlatformConsole, WorkAfterPresentingRunsOnceAtTheNextWaitOrAtExit) {
  HeadlessConsole console;
  runs = 0;
  console.key(kKeyEnter).wait(1).key(kKeyEnter);
  after_presenting(count_run);
  EXPECT_EQ(runs, 0) << "not while the program is still drawing";
  EXPECT_EQ(get_key(), kKeyEnter);
  EXPECT_EQ(runs, 0) << "not while a key is queued";
  EXPECT_EQ(get_key(), kKeyEnter);
  EXPECT_EQ(runs, 1);

  console.wait(3);
  after_presenting(count_run);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(runs, 2) << "once only";

  after_presenting(count_run);
  EXPECT_EQ(run_to_exit([] { exit_program(0); }), 0);
  EXPECT_EQ(runs, 3) << "a program that ends first still does it";
}

// Keys typed in a burst, each asking for the work again: it runs once, when the last has been
// read and the program waits; a stop in the burst runs it at once.
TEST(PlatformConsole, WorkPutOffWaitsForTheKeysQueued) {
  HeadlessConsole console;
  runs = 0;
  console.type("abc").wait(1);
  for (int i = 0; i < 3; ++i) {
    after_presenting(count_run);
    get_key();
    EXPECT_EQ(runs, 0) << "key " << i;
  }
  after_presenting(count_run);
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(runs, 1);

  console.type("ab").stop(SIGTERM);
  set_stop_handler([] {});
  after_presenting(count_run);
  get_key();
  EXPECT_EQ(runs, 1);
  get_key();
  EXPECT_EQ(run_to_exit([] { get_key(); }), 128 + SIGTERM);
  EXPECT_EQ(runs, 2);
}

TEST(PlatformConsole, AKeyTestSleepsUntilTheSecondAskedFor) {
  HeadlessConsole console;
  console.set_time(1000);
  console.wait(100).key(kKeyF7);
  EXPECT_FALSE(key_waiting());  // one second
  EXPECT_EQ(system_time(), 1001);
  EXPECT_FALSE(key_waiting_until(1050));
  EXPECT_EQ(system_time(), 1050);
  EXPECT_FALSE(key_waiting_until(2000));  // no further than the script waits
  EXPECT_EQ(system_time(), 1100);
  EXPECT_TRUE(key_waiting_until(3000));
  EXPECT_EQ(get_key(), kKeyF7);
}

TEST(PlatformConsoleDeathTest, AServiceAfterTheConsoleHasGoneStopsTheProgram) {
  { HeadlessConsole console; }
  EXPECT_DEATH(system_time(), "");
}

}  // namespace
