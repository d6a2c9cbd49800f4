// The main of every test program: GoogleTest with the game's date clock pinned before each test.
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/date_clock_pin.h"

namespace quellar_test {

engine::PinnedDateClock& PinDateClock(const engine::LocalDateTime& local) {
  auto clock = std::make_shared<engine::PinnedDateClock>(local);
  engine::PinnedDateClock& ref = *clock;
  engine::DateClock::SetCurrent(std::move(clock));
  return ref;
}

namespace {
class PinEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { PinDateClock(); }
  void OnTestEnd(const ::testing::TestInfo&) override { PinDateClock(); }
};
}  // namespace

}  // namespace quellar_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  quellar_test::PinDateClock();
  ::testing::UnitTest::GetInstance()->listeners().Append(new quellar_test::PinEachTest);
  return RUN_ALL_TESTS();
}
