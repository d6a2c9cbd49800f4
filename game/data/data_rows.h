/*
 * Defines the row types as read-only views of parsed lines, with DRCar alone offering setters.
 * Each derives from the shared base, which holds the id and runs the parse, and adds its own
 * fields and a Fill override. The field defaults hold only until a line is parsed, since Fill then
 * sets all of them.
 */
#pragma once
// Rows of the nine content tables. Each parses one tab-separated line; column 0 is never read.
#include <string>

#include "framework/datatable/data_row_base.h"

namespace Quellar {

/// Base of the game's rows: the id and the common parse entry.
class DataRowBase : public framework::DataRowBase {
 public:
  // Is 0 until a line has been parsed; the id comes from column 1 in all the tables.
  int Id() const override { return m_Id; }
  /// Fills every field from the line. A missing column or a field that does not parse throws a
  /// FormatException / IndexOutOfRangeException naming the column, which rejects the table.
  bool ParseDataRow(const std::string& dataRowString, void* userData) override;

 protected:
  // Called by ParseDataRow with a reader that lives only for that call, so an override must copy
  // what it needs. Writing "class" in the parameter also declares DataRowReader, which spares this
  // header an include.
  virtual void Fill(const class DataRowReader& r) = 0;
  int m_Id = 0;
};

class DREntity : public DataRowBase {
 public:
  // The reference points into the row, so copy the string if it must outlive the row or a new
  // parse.
  const std::string& AssetName() const { return m_AssetName; }

 protected:
  void Fill(const DataRowReader& r) override;
  std::string m_AssetName;
};

// Has the same layout as DREntity but stays a separate type, so it can be registered under its own
// name.
class DRMusic : public DataRowBase {
 public:
  const std::string& AssetName() const { return m_AssetName; }

 protected:
  void Fill(const DataRowReader& r) override;
  std::string m_AssetName;
};

class DRScene : public DataRowBase {
 public:
  const std::string& AssetName() const { return m_AssetName; }
  // Taken from column 4 as a plain integer; whether a row with that id exists is not checked here.
  int BackgroundMusicId() const { return m_BackgroundMusicId; }

 protected:
  void Fill(const DataRowReader& r) override;
  std::string m_AssetName;
  int m_BackgroundMusicId = 0;
};

// Sound settings from columns 4 to 8. Values are checked for being numbers but not for their
// range, so a volume of 5 or -1 is stored as given.
class DRSound : public DataRowBase {
 public:
  const std::string& AssetName() const { return m_AssetName; }
  int Priority() const { return m_Priority; }
  bool Loop() const { return m_Loop; }
  float Volume() const { return m_Volume; }
  float SpatialBlend() const { return m_SpatialBlend; }
  float MaxDistance() const { return m_MaxDistance; }

 protected:
  void Fill(const DataRowReader& r) override;
  std::string m_AssetName;
  int m_Priority = 0;
  bool m_Loop = false;
  float m_Volume = 1;
  float m_SpatialBlend = 0;
  float m_MaxDistance = 0;
};

class DRUIForm : public DataRowBase {
 public:
  const std::string& AssetName() const { return m_AssetName; }
  const std::string& UIGroupName() const { return m_UIGroupName; }
  // The cell must read true or false in some letter case; 0 or 1 throws and fails the row.
  bool AllowMultiInstance() const { return m_AllowMultiInstance; }
  bool PauseCoveredUIForm() const { return m_PauseCoveredUIForm; }

 protected:
  void Fill(const DataRowReader& r) override;
  std::string m_AssetName;
  std::string m_UIGroupName;
  bool m_AllowMultiInstance = false;
  bool m_PauseCoveredUIForm = false;
};

// Has no loop column as DRSound does, so its volume sits at index 5 instead of 6.
class DRUISound : public DataRowBase {
 public:
  const std::string& AssetName() const { return m_AssetName; }
  int Priority() const { return m_Priority; }
  float Volume() const { return m_Volume; }

 protected:
  void Fill(const DataRowReader& r) override;
  std::string m_AssetName;
  int m_Priority = 0;
  float m_Volume = 1;
};

// The one row type that can be altered after parsing. Call the setters on a Clone, because
// changing the table's own row would change it for whoever reads it next.
class DRCar : public DataRowBase {
 public:
  bool CanGetMoneyCar() const { return m_CanGetMoneyCar; }
  int Diamond() const { return m_Diamond; }
  const std::string& CarName() const { return m_CarName; }
  const std::string& LevelName() const { return m_LevelName; }
  int StrLevel() const { return m_StrLevel; }
  int SpeLevel() const { return m_SpeLevel; }
  int BouLevel() const { return m_BouLevel; }
  int BuyType() const { return m_BuyType; }
  int Skill() const { return m_Skill; }
  const std::string& Flyman() const { return m_Flyman; }
  const std::string& SkillTex() const { return m_SkillTex; }
  // The ratings of a copy may change (a skill-9 car re-rolls them each time it is placed).
  void SetStrLevel(int v) { m_StrLevel = v; }
  // Stores the value as given, with no limit applied.
  void SetSpeLevel(int v) { m_SpeLevel = v; }
  void SetBouLevel(int v) { m_BouLevel = v; }
  /// A copy the caller may change.
  DRCar Clone() const { return *this; }

 protected:
  void Fill(const DataRowReader& r) override;
  bool m_CanGetMoneyCar = false;
  int m_Diamond = 0;
  std::string m_CarName;
  std::string m_LevelName;
  int m_StrLevel = 0;
  int m_SpeLevel = 0;
  int m_BouLevel = 0;
  int m_BuyType = 0;
  int m_Skill = 0;
  std::string m_Flyman;
  std::string m_SkillTex;
};

// The numbers must parse as integers, so an empty cell fails the row; the description alone may be
// empty.
class DRChallenge : public DataRowBase {
 public:
  int ChallengeType() const { return m_ChallengeType; }
  int Count() const { return m_Count; }
  int Diamond() const { return m_Diamond; }
  int Money() const { return m_Money; }
  const std::string& Desc() const { return m_Desc; }
  int Level() const { return m_Level; }

 protected:
  void Fill(const DataRowReader& r) override;
  int m_ChallengeType = 0;
  int m_Count = 0;
  int m_Diamond = 0;
  int m_Money = 0;
  std::string m_Desc;
  int m_Level = 0;
};

// The smallest row, needing only columns 1 and 2; further columns are ignored.
class DRLevel : public DataRowBase {
 public:
  int Exp() const { return m_Exp; }

 protected:
  void Fill(const DataRowReader& r) override;
  int m_Exp = 0;
};

}  // namespace Quellar
