#pragma once
// Plays the game headless like a steady player: presses start when the ready screen can start
// (waiting for the swinging indicator to come near the centre), steers towards money and away from
// obstacles by raising the same steering events as the drag area, takes each reward, confirms the
// dialogs that hold the ready screen, and spends its money on the cheapest upgrade between runs.
//
//   AutoplayBot::Install(app);   // before app.Run(): the bot acts before every frame
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace Quellar {

class GameApp;
class GameBase;
class Prop;

class AutoplayBot {
 public:
  struct Options {
    /// Runs to play; -1 plays until the app stops.
    int maxRuns = -1;
    /// Press start only when the indicator is within this many degrees of the centre (3 is a
    /// perfect start); after `aimPatience` seconds of waiting it presses anyway.
    float aimTolerance = 6.0f;
    float aimPatience = 4.0f;
    /// Seconds a dialog stays up before the bot presses its confirm button, as a player reads it.
    float readSeconds = 0.8f;
    bool buyUpgrades = true;
    /// Print one line per finished run.
    bool report = true;
  };

  struct RunRecord {
    int run = 0;
    int distance = 0;
    int moneyBefore = 0;
    int moneyAfter = 0;
    int diamondsAfter = 0;
    float seconds = 0.0f;  ///< game time from the press to the reward taken
    bool perfect = false;
    std::vector<std::string> bought;
  };

  AutoplayBot();
  explicit AutoplayBot(Options options);

  /// Hooks a bot into the app's frame loop; the app keeps it alive. Returns it for its records.
  static std::shared_ptr<AutoplayBot> Install(GameApp& app);
  static std::shared_ptr<AutoplayBot> Install(GameApp& app, Options options);

  /// One step, before a frame.
  void Step(GameApp& app);

  const std::vector<RunRecord>& Runs() const { return m_Runs; }
  bool Finished() const { return m_Options.maxRuns >= 0 && static_cast<int>(m_Runs.size()) >= m_Options.maxRuns; }
  /// The steering the bot asked for last (-1..1).
  float LastDir() const { return m_LastDir; }
  /// One line: runs, best distance, money.
  std::string Summary() const;

  /// The steering towards a target lateral position (pure, for tests).
  static float SteerTowards(float carX, float lateralSpeed, float targetX);

 private:
  void OnReady();
  void OnRun(GameBase& game);
  void ConfirmDialogs();
  bool BuyCheapestUpgrade();
  float ChooseTargetX(GameBase& game);
  void CollectProps();
  void Steer(float dir);

  Options m_Options;
  std::vector<RunRecord> m_Runs;
  RunRecord m_Current;
  bool m_InRun = false;
  bool m_Pressed = false;
  float m_ReadyWait = 0.0f;
  float m_BuyWait = 0.0f;
  int m_BoughtThisBreak = 0;
  float m_DialogWait = 0.0f;
  int m_DialogSerial = 0;
  float m_LastDir = 0.0f;
  double m_RunStart = 0.0;
  std::vector<Prop*> m_Props;
  bool m_PropsCollected = false;
  int m_LastRunSerial = -1;
};

}  // namespace Quellar
