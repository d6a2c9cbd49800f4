/*
 * Maps the columns of each table line onto the fields of its row type. ParseDataRow splits the
 * line and calls the virtual Fill, where each type reads its columns by fixed index. Moving a
 * column in a table means changing the indices here.
 */
#include "game/data/data_rows.h"

#include "game/data/data_row_parse.h"
#include "game/data/data_table_extension.h"

namespace Quellar {

// Returns true or throws, never false. Fields read before the bad column keep their new values, so
// a row whose parse threw should not be used.
bool DataRowBase::ParseDataRow(const std::string& dataRowString, void* /*userData*/) {
  DataRowReader reader(DataTableExtension::SplitDataRow(dataRowString));
  Fill(reader);
  return true;
}

// Tables with a free comment column at index 2.
void DREntity::Fill(const DataRowReader& r) {
  m_Id = r.Int(1);
  m_AssetName = r.String(3);
}
void DRMusic::Fill(const DataRowReader& r) {
  m_Id = r.Int(1);
  m_AssetName = r.String(3);
}
void DRScene::Fill(const DataRowReader& r) {
  m_Id = r.Int(1);
  // Index 2 is skipped: fields "", "7", "note", "Menu" give id 7 and asset name "Menu".
  m_AssetName = r.String(3);
  m_BackgroundMusicId = r.Int(4);
}
void DRSound::Fill(const DataRowReader& r) {
  m_Id = r.Int(1);
  m_AssetName = r.String(3);
  m_Priority = r.Int(4);
  m_Loop = r.Bool(5);
  m_Volume = r.Float(6);
  m_SpatialBlend = r.Float(7);
  m_MaxDistance = r.Float(8);
}
void DRUIForm::Fill(const DataRowReader& r) {
  m_Id = r.Int(1);
  m_AssetName = r.String(3);
  m_UIGroupName = r.String(4);
  m_AllowMultiInstance = r.Bool(5);
  m_PauseCoveredUIForm = r.Bool(6);
}
void DRUISound::Fill(const DataRowReader& r) {
  m_Id = r.Int(1);
  m_AssetName = r.String(3);
  m_Priority = r.Int(4);
  m_Volume = r.Float(5);
}

// Tables whose data start at index 2.
void DRCar::Fill(const DataRowReader& r) {
  m_Id = r.Int(1);
  m_CanGetMoneyCar = r.Bool(2);
  m_Diamond = r.Int(3);
  m_CarName = r.String(4);
  m_LevelName = r.String(5);
  m_StrLevel = r.Int(6);
  m_SpeLevel = r.Int(7);
  m_BouLevel = r.Int(8);
  // Column 9 is not read, so the indices jump from 8 to 10.
  m_BuyType = r.Int(10);
  m_Skill = r.Int(11);
  m_Flyman = r.String(12);
  m_SkillTex = r.String(13);
}
void DRChallenge::Fill(const DataRowReader& r) {
  m_Id = r.Int(1);
  m_ChallengeType = r.Int(2);
  m_Count = r.Int(3);
  m_Diamond = r.Int(4);
  m_Money = r.Int(5);
  m_Desc = r.String(6);
  m_Level = r.Int(7);
}
void DRLevel::Fill(const DataRowReader& r) {
  m_Id = r.Int(1);
  m_Exp = r.Int(2);
}

}  // namespace Quellar
