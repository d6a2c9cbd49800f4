// The garage's rules without a running game: ids, pages and positions, what the action area offers,
// the locked notice and the attention marks.
#include <gtest/gtest.h>

#include "game/ui/buy_form.h"

using namespace Quellar;
using Action = BuyForm::CarAction;

// Checks BuyForm's static rules with plain values, so no form, settings or world is opened. The
// rules fall into three groups: arithmetic between car ids, pages and positions, the choice of
// action or notice for a car, and the marks that draw attention to one. What would come from saved
// state in a game is passed in as arguments, which leaves the tests independent of each other.
TEST(GarageRules, CarIdsPagesAndPositions) {
  struct Case {
    int id, page, position;
  } cases[] = {{10001, 1, 1}, {10005, 1, 5}, {10006, 2, 1}, {10013, 3, 3}, {10015, 3, 5},
               {10086, 18, 1}, {10096, 20, 1}, {10100, 20, 5}};
  // Cars are numbered from 10001 with five to a page. For 10013 the offset is 12, which gives page
  // 12 / 5 + 1 = 3 and position 12 % 5 + 1 = 3. The last line turns page and position back into
  // the id, so the three functions must change together.
  for (const auto& c : cases) {
    EXPECT_EQ(BuyForm::PageOf(c.id), c.page) << c.id;
    EXPECT_EQ(BuyForm::PositionOf(c.id), c.position) << c.id;
    EXPECT_EQ(BuyForm::CarIdOf(c.page, c.position), c.id) << c.id;
  }
  EXPECT_EQ(BuyForm::FirstCarOfPage(3), 10011);
}

// There are 20 pages. Stepping below the first or above the last goes round, and -1 shows that the
// rule also holds for more than one step below.
TEST(GarageRules, PagesWrapAround) {
  EXPECT_EQ(BuyForm::WrapPage(0), 20);
  EXPECT_EQ(BuyForm::WrapPage(21), 1);
  EXPECT_EQ(BuyForm::WrapPage(1), 1);
  EXPECT_EQ(BuyForm::WrapPage(20), 20);
  EXPECT_EQ(BuyForm::WrapPage(-1), 19);
}

TEST(GarageRules, ActionAreaInOrderOfTests) {
  struct Case {
    bool inUse, owned, open;
    int buyType;
    Action action;
  } cases[] = {
      {true, true, true, 1, Action::InUse},  {false, true, true, 1, Action::Use},
      {false, true, false, 3, Action::Use},  // owned wins over a closed page
      {false, false, true, 1, Action::Buy},  {false, false, true, 3, Action::Video},
      {false, false, false, 1, Action::Locked}, {false, false, false, 3, Action::Locked},
      {false, false, true, 0, Action::Locked}, {false, false, true, 2, Action::Locked},
  };
  // The first rule that fits wins: in use, then owned, then a closed page. Only an open page with
  // an unowned car looks at the buy type, where 1 offers a purchase, 3 a video, and 0 and 2 stay
  // locked.
  for (const auto& c : cases)
    EXPECT_EQ(BuyForm::ActionOf(c.inUse, c.owned, c.open, c.buyType), c.action)
        << c.inUse << c.owned << c.open << " type " << c.buyType;
}

// The first argument selects the kind of condition and the second is its number. Kind 0 words it
// as a day with its ordinal ending, kind 2 as a distance in metres, and kinds 1 and 3 ignore the
// number.
TEST(GarageRules, LockedNoticeArgument) {
  EXPECT_EQ(BuyForm::LockedNotice(0, 2).value(), "2nd DAY UNLOCK");
  EXPECT_EQ(BuyForm::LockedNotice(0, 4).value(), "4th DAY UNLOCK");
  EXPECT_EQ(BuyForm::LockedNotice(0, 5).value(), "5th DAY UNLOCK");
  EXPECT_FALSE(BuyForm::LockedNotice(0, 3).has_value());  // the text stays as it was
  EXPECT_EQ(BuyForm::LockedNotice(2, 3000).value(), "3000M UNLOCK");
  EXPECT_EQ(BuyForm::LockedNotice(1, 45).value(), "LOCKED");
  EXPECT_EQ(BuyForm::LockedNotice(3, 0).value(), "LOCKED");
}

TEST(GarageRules, AttentionMarks) {
  struct Case {
    bool owned, open;
    int buyType, price, diamonds;
    bool video, big, small;
  } cases[] = {
      {false, true, 1, 50, 50, false, true, false},  // affordable, but the toggle's mark wants more
      {false, true, 1, 50, 51, false, true, true},
      {false, true, 1, 50, 49, false, false, false},
      {false, true, 3, 0, 0, true, true, true},
      {false, true, 3, 0, 999, false, false, false},
      {true, true, 1, 50, 999, true, false, false},
      {false, false, 1, 50, 999, true, false, false},  // the page is not open yet
      {false, true, 2, 100, 999, true, false, false},
      {false, true, 0, 2, 999, true, false, false},
  };
  for (const auto& c : cases) {
    // The last argument selects the stricter mark. For a price of 50, 50 diamonds light the
    // ordinary mark but the strict one needs 51. Type 3 depends on the video flag and not on
    // diamonds, and types 0 and 2 stay dark however many there are.
    EXPECT_EQ(BuyForm::AttentionMark(c.owned, c.open, c.buyType, c.price, c.diamonds, c.video, false), c.big)
        << "type " << c.buyType << " price " << c.price << " diamonds " << c.diamonds;
    EXPECT_EQ(BuyForm::AttentionMark(c.owned, c.open, c.buyType, c.price, c.diamonds, c.video, true), c.small)
        << "type " << c.buyType << " price " << c.price << " diamonds " << c.diamonds;
  }
}
