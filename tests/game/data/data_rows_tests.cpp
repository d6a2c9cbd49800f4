/*
 * Checks how tab-separated table lines become typed rows and how a table name leads to its row
 * class. Most cases build a line with Line, pass it through Parses into a fresh row and read the
 * columns back through the getters; the splitter and the field parsers are also called directly.
 * The last test instead loads tables by name in a small world and judges the outcome by the
 * captured log lines.
 */
#include <gtest/gtest.h>

#include "engine/core/exceptions.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "framework/datatable/data_table_component.h"
#include "game/data/data_row_parse.h"
#include "game/data/data_rows.h"
#include "game/data/data_table_extension.h"
#include "game/game_kinds.h"

using namespace Quellar;

namespace {
// A flag decides on the tab, not a check for empty text: {"", "10"} has to become a tab followed
// by 10, and testing out.empty() would lose the separator after an empty first field.
std::string Line(std::initializer_list<const char*> fields) {
  std::string out;
  bool first = true;
  for (const char* f : fields) {
    if (!first) out += '\t';
    out += f;
    first = false;
  }
  return out;
}

// A row can refuse a line by returning false or by throwing a GameException; both come back as
// false here. Another exception type passes through and fails the test.
template <typename Row>
bool Parses(const std::string& line, Row& row) {
  try {
    return row.ParseDataRow(line, nullptr);
  } catch (const engine::GameException&) {
    return false;
  }
}
}  // namespace

TEST(DataRows, SplitKeepsEmptyFieldsAndHasNoLimit) {
  EXPECT_EQ(DataTableExtension::SplitDataRow("\t10\t\tx"), (std::vector<std::string>{"", "10", "", "x"}));
  // An empty line gives one empty field, not an empty list.
  EXPECT_EQ(DataTableExtension::SplitDataRow(""), (std::vector<std::string>{""}));
  EXPECT_EQ(DataTableExtension::SplitDataRow("a\t"), (std::vector<std::string>{"a", ""}));
}

TEST(DataRows, EntityLineWithCommentColumn) {
  DREntity row;
  // Index 1 is the id, index 2 is free text that is passed over, index 3 is the asset name.
  ASSERT_TRUE(Parses(Line({"", "10", "a comment", "Cars/Car_01_1"}), row));
  EXPECT_EQ(row.Id(), 10);
  EXPECT_EQ(row.AssetName(), "Cars/Car_01_1");
}

TEST(DataRows, CarNeedsFourteenFieldsAndReadsEveryColumn) {
  // The three levels have different values, 1, 2 and 3, so a mix-up of these columns would show.
  const std::string full =
      Line({"", "10001", "True", "0", "Tiny", "Rookie", "1", "2", "3", "", "1", "8", "FlyWave", "Perfect start"});
  DRCar car;
  ASSERT_TRUE(Parses(full, car));
  EXPECT_EQ(car.Id(), 10001);
  EXPECT_TRUE(car.CanGetMoneyCar());
  EXPECT_EQ(car.CarName(), "Tiny");
  EXPECT_EQ(car.LevelName(), "Rookie");
  EXPECT_EQ(car.StrLevel(), 1);
  EXPECT_EQ(car.SpeLevel(), 2);
  EXPECT_EQ(car.BouLevel(), 3);
  EXPECT_EQ(car.BuyType(), 1);
  EXPECT_EQ(car.Skill(), 8);
  EXPECT_EQ(car.Flyman(), "FlyWave");
  EXPECT_EQ(car.SkillTex(), "Perfect start");

  // The cut takes the last tab too; leaving it would give fourteen fields again, the last one
  // empty.
  std::string thirteen = full.substr(0, full.rfind('\t'));  // indices 0..12: SkillTex missing
  DRCar shortCar;
  EXPECT_FALSE(Parses(thirteen, shortCar));
}

TEST(DataRows, FieldParsingRules) {
  struct Case {
    const char* text;
    bool ok;
    bool value;
  };
  const Case bools[] = {{"true", true, true}, {"TRUE", true, true}, {"True", true, true}, {"fAlSe", true, false},
                        {"1", false, false},  {"", false, false},    {"yes", false, false}};
  for (const auto& c : bools) {
    bool v = false;
    EXPECT_EQ(TryParseBool(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  int i = 0;
  EXPECT_TRUE(TryParseInt("-42", i));
  EXPECT_EQ(i, -42);
  EXPECT_FALSE(TryParseInt("4.2", i));
  // Well formed, but above the int limit 2147483647.
  EXPECT_FALSE(TryParseInt("99999999999", i));
  EXPECT_FALSE(TryParseInt("", i));
  float f = 0;
  EXPECT_TRUE(TryParseFloat("0.25", f));
  EXPECT_FLOAT_EQ(f, 0.25f);
  // The C library's strtof takes both hexadecimal and nan; table fields refuse them.
  EXPECT_FALSE(TryParseFloat("0x10", f));
  EXPECT_FALSE(TryParseFloat("nan", f));
}

TEST(DataRows, SoundAndUIFormRowsReadTheirLayouts) {
  DRSound sound;
  ASSERT_TRUE(Parses(Line({"", "10010", "engine", "engine_loop", "64", "true", "0.8", "1", "100"}), sound));
  EXPECT_EQ(sound.AssetName(), "engine_loop");
  EXPECT_TRUE(sound.Loop());
  EXPECT_FLOAT_EQ(sound.Volume(), 0.8f);
  DRUIForm form;
  ASSERT_TRUE(Parses(Line({"", "100", "main", "MenuForm", "Default", "False", "TRUE"}), form));
  EXPECT_EQ(form.UIGroupName(), "Default");
  EXPECT_FALSE(form.AllowMultiInstance());
  EXPECT_TRUE(form.PauseCoveredUIForm());
}

TEST(DataRows, CloneIsAnIndependentCopy) {
  DRCar car;
  ASSERT_TRUE(Parses(Line({"", "10009", "False", "0", "Dice", "Pro", "2", "2", "2", "", "3", "9", "FlySpin", "x"}), car));
  DRCar copy = car.Clone();
  copy.SetStrLevel(5);
  EXPECT_EQ(car.StrLevel(), 2);
  EXPECT_EQ(copy.StrLevel(), 5);
}

TEST(DataTableExtension, TableNamesPickTheRowClass) {
  Quellar::RegisterGameDataKinds();
  engine::World world(std::make_unique<engine::TestClock>());
  auto* obj = world.CreateObject("Tables");
  auto* tables = obj->AddComponent<framework::DataTableComponent>();
  std::vector<std::string> lines;
  int sink = engine::Log::AddSink([&](engine::LogLevel, const std::string& l) { lines.push_back(l); });
  struct Case {
    const char* name;
    const char* warning;  // nullptr: accepted
  };
  // One suffix after an underscore is accepted, two are not. "Nothing" is a well-formed name, so
  // it gets as far as the class lookup and fails there.
  const Case cases[] = {
      {"", "Data table name is invalid."},
      {"Car_Hard_Extra", "Data table name is invalid."},
      {"Nothing", "Can not get data row type with class name 'Quellar.DRNothing'."},
      {"Car_Hard", nullptr},
  };
  for (const auto& c : cases) {
    lines.clear();
    DataTableExtension::LoadDataTable(tables, c.name, {});
    if (c.warning) {
      ASSERT_FALSE(lines.empty()) << c.name;
      EXPECT_EQ(lines.back(), c.warning) << c.name;
    } else {
      // An accepted name may still log other lines; just the two refusals must be missing.
      for (const auto& l : lines) {
        EXPECT_EQ(l.find("Data table name is invalid."), std::string::npos) << l;
        EXPECT_EQ(l.find("Can not get data row type"), std::string::npos) << l;
      }
    }
  }
  engine::Log::RemoveSink(sink);
}
