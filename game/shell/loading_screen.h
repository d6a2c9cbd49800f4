#pragma once
// The loading screen's own behaviour: shows what went wrong when a table, dictionary, font or scene
// fails to load (the start-up then waits), and goes away once the ready screen is reached.
#include <string>

#include "engine/core/component.h"

namespace Quellar {

class LoadingScreen : public engine::Component {
 public:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  const std::string& Problem() const { return m_Problem; }

 private:
  void ShowProblem(const std::string& message);
  int m_Sink = 0;
  std::string m_Problem;
  std::string m_Pending;
};

}  // namespace Quellar
