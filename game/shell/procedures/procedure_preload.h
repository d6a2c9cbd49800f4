/*
 * Declares the loading step of the start-up, whose progress is a map of names to loaded flags. The
 * Load methods add names, the event handlers mark them, and OnUpdate leaves once none is pending,
 * so a new kind of asset needs both a request and a handler that marks the same name.
 */
#pragma once
#include <map>
#include <string>

#include "framework/event/event_component.h"
#include "game/shell/procedures/procedure_base.h"

namespace Quellar {

/// Loads the nine tables, the "Default" dictionary, the main font and the car asset.
class ProcedurePreload : public ProcedureBase {
 public:
  bool UseNativeDialog() const override { return true; }
  void OnEnter(ProcedureOwner& procedureOwner) override;
  void OnUpdate(ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
  void OnLeave(ProcedureOwner& procedureOwner, bool isShutdown) override;

  /// Names still waiting (for the loading screen and tests).
  std::vector<std::string> PendingFlags() const;

 private:
  void LoadDataTable(const std::string& dataTableName);
  void LoadDictionary(const std::string& dictionaryName);
  void LoadFont(const std::string& fontName);
  void OnLoadDataTableSuccess(engine::Component* sender, const framework::GameEventArgs& e);
  void OnLoadDataTableFailure(engine::Component* sender, const framework::GameEventArgs& e);
  void OnLoadDictionarySuccess(engine::Component* sender, const framework::GameEventArgs& e);
  void OnLoadDictionaryFailure(engine::Component* sender, const framework::GameEventArgs& e);
  void OnShowEntitySuccess(engine::Component* sender, const framework::GameEventArgs& e);
  void OnShowEntityFailure(engine::Component* sender, const framework::GameEventArgs& e);
  bool IsMine(const std::any& userData) const;

  // Keys have the form "DataTable.Entity", "Dictionary.Default" or "Font.MainFont", plus a bare
  // "Car" for the shown car. False means requested or still to be requested.
  std::map<std::string, bool> m_LoadedFlag;
};

}  // namespace Quellar
