/*
 * Tests tables parsed from tab-separated text, first directly on a DataTableBase and then through
 * DataTableComponent, which loads the text from an asset and reports the result as an event some
 * frames later. TestRow supplies the parsing of a single line; the table around it handles line
 * breaks, comment lines, line numbers and repeated ids. A text is accepted whole or not at all.
 * The component tests write their files first, request a load, step frames, and then read the
 * watched events and the table.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "framework/datatable/data_table_component.h"
#include "tests/framework/resource/content_fixture.h"

namespace {

// Keeps empty fields, since columns are found by position: "\t7\t\ttrue" gives "", "7", "" and
// "true". The result has at least one field, even for an empty line.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// Columns: 0 unused, 1 id, 2 name, 3 bool in any letter case.
class TestRow : public framework::DataRowBase {
 public:
  int Id() const override { return m_Id; }
  // A line is rejected either by returning false or by the exception stoi throws, and the table
  // tests expect both to fail the whole text. Fields are stored as they are read, so a rejected
  // row may already hold an id and a name.
  bool ParseDataRow(const std::string& line, void* userData) override {
    // The pointer is taken to be a std::any, the form in which the component hands over a load's
    // user data. With null, the value from an earlier parse stays.
    if (userData) lastUserData = *static_cast<std::any*>(userData);
    auto f = SplitTabs(line);
    if (f.size() < 4) return false;
    size_t used = 0;
    m_Id = std::stoi(f[1], &used);  // throws on text that is not a number
    // stoi stops at the first character it can't use, so "12x" would pass as 12 with used at 2;
    // comparing with the length of 3 refuses it.
    if (used != f[1].size()) return false;
    m_Name = f[2];
    std::string b = f[3];
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (auto& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (b != "true" && b != "false") return false;
    m_Flag = b == "true";
    return true;
  }
  const std::string& Name() const { return m_Name; }
  bool Flag() const { return m_Flag; }
  // Shared by all rows, so a test can read what was passed without reaching the row that received
  // it.
  static inline std::any lastUserData;

 private:
  int m_Id = 0;
  std::string m_Name;
  bool m_Flag = false;
};

// Parses exactly like TestRow but is a distinct type, which lets the tests show that lookups go by
// the exact row class and not by what it derives from.
class OtherRow : public TestRow {};

// Ties the class to the text name used in load requests, so a table requested as "Test.DRThing" is
// found again as GetDataTable<TestRow>.
QUELLAR_REGISTER_DATA_ROW(TestRow, "Test.DRThing");
QUELLAR_REGISTER_DATA_ROW(OtherRow, "Test.DROther");

framework::DataTableBase MakeTable() {
  return framework::DataTableBase("Test.DRThing", "Thing", "", std::make_unique<TestRow>());
}

// Returns ids in the order the table lists its rows, so comparisons check order as well as
// content.
std::vector<int> Ids(const framework::DataTableBase& t) {
  std::vector<int> ids;
  for (auto* r : t.AllDataRows()) ids.push_back(r->Id());
  return ids;
}

TEST(DataTableParse, LineBreaksCommentsAndEmptyFields) {
  // Each text goes into a fresh table. The '#' case shows that the mark in column 0 drops a line
  // even when the rest would parse, which is why data lines start with a tab.
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> ids;
  } cases[] = {
      {"LF", "\t1\ta\tTrue\n\t2\tb\tfalse\n", {1, 2}},
      {"CRLF", "\t1\ta\tTrue\r\n\t2\tb\tfalse\r\n", {1, 2}},
      {"CR alone", "\t1\ta\tTrue\r\t2\tb\tfalse", {1, 2}},
      {"mixed, no final break", "\t1\ta\tTRUE\r\n\t2\tb\tfalse\n\t3\tc\ttrue\r\t4\td\tFalse", {1, 2, 3, 4}},
      {"empty lines anywhere", "\n\r\n\t1\ta\tTrue\n\n\n\t2\tb\tfalse\r\r", {1, 2}},
      {"comment and header lines", "#\tId\tName\tFlag\n#\tbad\tline\tanything\n\t5\te\ttrue\n", {5}},
      {"'#' in column 0 comments a data line out", "#\t1\ta\tTrue\n\t2\tb\tfalse\n", {2}},
      {"empty field between tabs", "\t7\t\ttrue\n", {7}},
      {"columns past the last read are ignored", "\t8\th\ttrue\textra\tmore\n", {8}},
      {"byte-order mark", "\xEF\xBB\xBF\t9\ti\ttrue\n", {9}},
      {"only comments", "#\tnothing\n", {}},
      {"file order kept", "\t30\ta\ttrue\n\t10\tb\ttrue\n\t20\tc\ttrue\n", {30, 10, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = MakeTable();
    std::string error;
    ASSERT_TRUE(table.ParseData(c.text, "Thing.txt", nullptr, &error)) << error;
    EXPECT_EQ(Ids(table), c.ids);
  }
  auto table = MakeTable();
  ASSERT_TRUE(table.ParseData("\t7\t\ttrue\n", "Thing.txt", nullptr, nullptr));
  const auto* view = table.As<TestRow>();
  ASSERT_NE(view, nullptr);
  // An empty field in the middle is a value, not an error, and does not shift the flag behind it.
  EXPECT_EQ(view->GetDataRow(7)->Name(), "");
}

TEST(DataTableParse, ABadRowRejectsTheWholeTextNamingFileAndLine) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> messageParts;
  } cases[] = {
      {"too few fields", "#\thead\n\t1\ta\ttrue\n\t2\tb\n", {"'Thing.txt' line 3", "\t2\tb"}},
      {"number that does not parse", "\t1\ta\ttrue\n\tx1\tb\ttrue\n", {"'Thing.txt' line 2", "stoi"}},
      {"bool written as 1", "\t1\ta\t1\n", {"'Thing.txt' line 1"}},
      {"CRLF lines count once", "#\r\n\t1\ta\ttrue\r\n\t2\tb\r\n", {"'Thing.txt' line 3"}},
      {"empty lines still count", "\n\n\t1\ta\tmaybe\n", {"'Thing.txt' line 3"}},
      {"repeated id", "\t1\ta\ttrue\n\t2\tb\ttrue\n#\n\t1\tc\ttrue\n", {"'Thing.txt' line 4", "id 1", "line 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto table = MakeTable();
    // A row from an earlier text is put in first, so that a rejected text can be seen to neither
    // add its good lines nor remove what was there.
    ASSERT_TRUE(table.ParseData("\t99\tkept\ttrue\n", "Earlier.txt", nullptr, nullptr));
    std::string error;
    EXPECT_FALSE(table.ParseData(c.text, "Thing.txt", nullptr, &error));
    for (const auto& part : c.messageParts) EXPECT_NE(error.find(part), std::string::npos) << error;
    EXPECT_EQ(Ids(table), (std::vector<int>{99})) << "a rejected text leaves the table as it was";
  }
}

TEST(DataTableParse, TypedViewsOnlyForTheRowsClass) {
  auto table = MakeTable();
  EXPECT_NE(table.As<TestRow>(), nullptr);
  // Viewing the rows through their base class is allowed; viewing them as a class derived from
  // theirs, as below, gives null.
  EXPECT_NE(table.As<framework::DataRowBase>(), nullptr);
  EXPECT_EQ(table.As<OtherRow>(), nullptr);
}

class DataTableComponentTest : public quellar_test::ContentFixture {
 protected:
  // The base SetUp has to run first, because root comes from that fixture.
  void SetUp() override {
    ContentFixture::SetUp();
    tables = root->AddComponent<framework::DataTableComponent>();
  }
  framework::DataTableComponent* tables = nullptr;
};

TEST_F(DataTableComponentTest, LoadedTableArrivesLaterAndAnswersQueries) {
  Write("Assets/GameMain/DataTables/Thing.txt",
        "#\tId\tName\tFlag\n\t1\tone\ttrue\n\t2\ttwo\tfalse\n\t3\tthree\tTrue\n");
  auto ok = Watch<framework::LoadDataTableSuccessEventArgs>();
  // Steps one frame before the request, so that its frame number can be compared with that of the
  // event.
  Frames(1);
  const int64_t requested = Frame();
  tables->LoadDataTable("Test.DRThing", "Thing", "Assets/GameMain/DataTables/Thing.txt", 100, std::any(42));
  EXPECT_TRUE(tables->IsLoadingDataTable("Assets/GameMain/DataTables/Thing.txt"));
  // Right after the request the asset counts as loading, but no table can be seen yet, not even an
  // empty one.
  EXPECT_EQ(tables->GetDataTable<TestRow>(), nullptr);
  Frames(3);
  ASSERT_EQ(ok->size(), 1u);
  const auto& e = ok->front();
  // Strictly later: the event must not be raised from inside the LoadDataTable call or in the same
  // frame.
  EXPECT_GT(e.frame, requested);
  EXPECT_EQ(e.event.DataTableName(), "Thing");
  EXPECT_EQ(e.event.DataRowType(), "Test.DRThing");
  EXPECT_EQ(e.event.DataTableAssetName(), "Assets/GameMain/DataTables/Thing.txt");
  EXPECT_EQ(std::any_cast<int>(e.event.UserData()), 42);
  EXPECT_EQ(std::any_cast<int>(TestRow::lastUserData), 42) << "rows see the load's user data";

  const auto* t = tables->GetDataTable<TestRow>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Count(), 3);
  EXPECT_EQ(t->Name(), "Thing");
  EXPECT_EQ(t->GetDataRow(2)->Name(), "two");
  EXPECT_EQ(t->GetDataRow(4), nullptr);
  // Rows 1 and 3 carry the flag, leaving row 2 as the sole match for the opposite filter below.
  EXPECT_EQ(t->GetDataRows([](const TestRow& r) { return r.Flag(); }).size(), 2u);
  EXPECT_EQ(t->GetDataRow([](const TestRow& r) { return !r.Flag(); })->Id(), 2);
  EXPECT_EQ(t->GetAllDataRows().front()->Id(), 1);
  EXPECT_EQ(t->MaxIdDataRow()->Id(), 3);
  EXPECT_TRUE(tables->HasDataTable("Test.DRThing"));
  EXPECT_TRUE(tables->HasDataTable<TestRow>());
  EXPECT_FALSE(tables->HasDataTable<OtherRow>()) << "a derived row class is another table";
  EXPECT_FALSE(tables->IsLoadingDataTable("Assets/GameMain/DataTables/Thing.txt"));
}

TEST_F(DataTableComponentTest, FailuresAreEventsAndLeaveNoTable) {
  Write("Assets/GameMain/DataTables/Bad.txt", "\t1\tone\ttrue\n\t1\tagain\ttrue\n");
  struct Case {
    const char* what;
    std::string rowType;
    std::string asset;
    std::string messagePart;
  } cases[] = {
      {"repeated id", "Test.DRThing", "Assets/GameMain/DataTables/Bad.txt", "'Assets/GameMain/DataTables/Bad.txt' line 2"},
      {"missing file", "Test.DRThing", "Assets/GameMain/DataTables/None.txt", "Assets/GameMain/DataTables/None.txt"},
      {"unknown row type", "Test.DRNothing", "Assets/GameMain/DataTables/Bad.txt", "Test.DRNothing"},
      {"no asset name", "Test.DRThing", "", "invalid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new watch for each case, so the count of one covers this load alone.
    auto failed = Watch<framework::LoadDataTableFailureEventArgs>();
    // Passed as a std::string and not a literal, because any_cast below needs the exact stored
    // type.
    tables->LoadDataTable(c.rowType, "Thing", c.asset, 0, std::string("mine"));
    Frames(3);
    ASSERT_EQ(failed->size(), 1u);
    const auto& e = failed->front().event;
    EXPECT_NE(e.ErrorMessage().find(c.messagePart), std::string::npos) << e.ErrorMessage();
    EXPECT_EQ(e.DataTableAssetName(), c.asset);
    EXPECT_EQ(std::any_cast<std::string>(e.UserData()), "mine");
    EXPECT_FALSE(tables->HasDataTable(c.rowType));
  }
}

TEST_F(DataTableComponentTest, TablesAreKeyedByRowTypeAndNameInType) {
  Write("a.txt", "\t1\ta\ttrue\n");
  Write("b.txt", "\t1\tb\ttrue\n\t2\tb\ttrue\n");
  auto ok = Watch<framework::LoadDataTableSuccessEventArgs>();
  auto failed = Watch<framework::LoadDataTableFailureEventArgs>();
  tables->LoadDataTable("Test.DRThing", "Thing", "a.txt", 0);
  // The extra argument "Hard" is the name within the type and forms part of the key; "Thing_Hard"
  // is just the table's own name. Both loads can therefore run side by side for one row type.
  tables->LoadDataTable("Test.DRThing", "Thing_Hard", "Hard", "b.txt", 0);
  Frames(3);
  EXPECT_EQ(ok->size(), 2u);
  EXPECT_EQ(tables->GetDataTable<TestRow>()->Count(), 1);
  EXPECT_EQ(tables->GetDataTable<TestRow>("Hard")->Count(), 2);
  EXPECT_EQ(tables->GetDataTable<TestRow>("Hard")->Name(), "Thing_Hard");

  // Loading into a table that holds rows is refused; the rows stay.
  tables->LoadDataTable("Test.DRThing", "Thing", "b.txt", 0);
  Frames(3);
  ASSERT_EQ(failed->size(), 1u);
  // Still 1 and not 2: b.txt has two rows, so this shows the refused load neither replaced nor
  // extended the table.
  EXPECT_EQ(tables->GetDataTable<TestRow>()->Count(), 1);
}

TEST_F(DataTableComponentTest, ATableCreatedEmptyIsFilledInPlace) {
  Write("a.txt", "\t1\ta\ttrue\n\t2\tb\tfalse\n");
  framework::DataTableBase* created = tables->CreateDataTable("Test.DRThing");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(tables->CreateDataTable("Test.DRThing"), nullptr) << "one table per type and name";
  EXPECT_EQ(tables->CreateDataTable("Test.DRNothing"), nullptr);
  // The view is taken while the table is empty and compared after the load, so filling must reuse
  // the same object instead of putting a new one in its place.
  const auto* view = tables->GetDataTable<TestRow>();
  tables->LoadDataTable("Test.DRThing", "Thing", "a.txt", 0);
  Frames(3);
  EXPECT_EQ(tables->GetDataTable<TestRow>(), view) << "holders of the empty table see the rows";
  EXPECT_EQ(created->Count(), 2);
}

}  // namespace
