#pragma once
// The tutorial overlay (form id 106): plays guide 1, 2 or 3 and offers actions that close it and press
// the control it points at. The steering step (2) goes by itself once the player steers.
#include <any>
#include <string>

#include "framework/event/game_event_args.h"
#include "game/ui/ugui_form.h"

namespace Quellar {

class GuideDialogFrom : public UGuiForm {
 public:
  static constexpr int FormId = 106;  // no name in UIFormId

  int GuideIndex() const { return guideIndex; }

  /// Closes the overlay and presses the Force upgrade.
  void OnUpGuide();
  /// Closes the overlay and presses the reward dialog's video button.
  void OnDoubleAdGuide();
  void OnSuerButtonClick() {}

  void OnOpen(const std::any& userData) override;
  void OnClose(bool isShutdown, const std::any& userData) override;
  void OnDestroy() override;
  void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
  bool ReceiveMessage(const std::string& method, const std::string& argument) override;

 private:
  void OnUserUpSpeed(engine::Component* sender, const framework::GameEventArgs& e);
  void Unsubscribe();
  /// Moves the first step's bubble below the evening banner while the banner shows.
  void PlaceFirstBubble();
  /// Hides the step (and lets taps through) while what it points at is covered or not in place yet.
  void StepAsideWhileCovered();

  int guideIndex = 0;
  bool m_Hidden = false;
  bool m_Subscribed = false;
  int m_BubbleBelowBanner = -1;  // -1 not placed yet
  bool m_BubbleAuthoredKnown = false;
  engine::Vector2 m_AuthoredBubblePosition{0.0f};
  engine::Vector2 m_AuthoredBubbleSize{0.0f};
};

}  // namespace Quellar
