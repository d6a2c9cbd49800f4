#pragma once
// Plays the game headless the way a person does, through the input only: taps the start area while
// the indicator swings, holds a finger on the drag area and slides it to steer, taps the upgrade
// cards it can afford and the confirm buttons of the dialogs. It decides from what is on screen:
// the indicator's angle, the car and the props ahead of it on the road, the money and price texts.
// A profile sets how well it plays; its own random stream, seeded from the session seed, makes
// every session different and each seed repeat exactly.
//
//   AutoplayBot::Install(app, options);   // before the first frame: the bot acts before every frame
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace engine {
struct Rect;
class World;
}  // namespace engine

namespace Quellar {

class GameApp;
class Car;
class GameBase;
class Prop;
class UGuiForm;

class AutoplayBot {
 public:
  /// How a kind of player plays.
  struct Profile {
    std::string name;
    /// Taps only when the indicator is within this many degrees of the centre; below 0 taps at
    /// any point of the swing.
    float aimTolerance = 6.0f;
    /// After this many seconds of aiming it taps anyway.
    float aimPatience = 4.0f;
    /// Seconds on the ready screen before it starts to aim or tap (drawn between the two).
    float settleMin = 0.2f, settleMax = 0.6f;
    /// The steering acts on what the player saw this many seconds ago.
    float reactionSeconds = 0.0f;
    /// Seconds between two steering decisions (0: every frame).
    float decideEvery = 0.0f;
    /// Multiplier of the steering a precise player would give (above 1 oversteers).
    float steerGain = 1.0f;
    /// Largest random error added to each decision (steering units, -1..1).
    float steerNoise = 0.0f;
    /// Chance per decision to notice the props ahead (coins to take, wrecks to miss).
    float attention = 1.0f;
    /// Seconds a dialog stays up before its button is tapped (drawn between the two).
    float readMin = 0.8f, readMax = 0.8f;
    /// Buys the cheapest affordable upgrade first; otherwise any affordable card, offline included.
    bool cheapestFirst = true;
  };

  /// "new", "practised" or "perfect"; nullptr for an unknown name.
  static const Profile* FindProfile(const std::string& name);
  /// The names FindProfile knows, comma-separated (for help texts).
  static std::string ProfileNames();

  struct Options {
    /// Runs to play; -1 plays until the app stops.
    int maxRuns = -1;
    Profile profile = *FindProfile("perfect");
    /// Seed of the bot's own choices; 0 takes one draw from the game's random source.
    uint64_t seed = 0;
    bool buyUpgrades = true;
    /// False: it answers dialogs and buys upgrades but never presses start (a player looking on).
    bool startRuns = true;
    /// Print one line per finished run.
    bool report = true;
    /// When set, one JSON object per finished run is appended to this file.
    std::string runLog;
  };

  /// One run: from the tap that starts it to the ready screen after it. Money is split by where it
  /// came from; purchases are those of the break before the run.
  struct RunRecord {
    int run = 0;
    int distance = 0;
    int moneyBefore = 0;  ///< at the tap
    int moneyAfter = 0;   ///< back on the ready screen
    int diamondsAfter = 0;
    int coins = 0;   ///< picked up on the road
    int reward = 0;  ///< paid after the run (the reward dialog)
    int other = 0;   ///< anything else (offline earnings, tasks, login)
    int spent = 0;   ///< purchases in the break before the run
    int level = 1;   ///< player level after the run
    int force = 0, drag = 0, oil = 0, offline = 0;  ///< upgrade levels the run was driven with
    int cars = 1;    ///< cars owned after the run
    float seconds = 0.0f;  ///< game time from the tap to the ready screen
    /// Frames driven after the launch kick with a wheel on the ground, and of them those with most
    /// grounded wheels on the road's surface.
    int driveFrames = 0, roadFrames = 0;
    /// Frames after the launch kick with the car low over the road (y below 3), and of them those
    /// with the car on its side or roof (its up axis' y below 0.3); whether it ended the run so.
    int lowFrames = 0, tiltFrames = 0;
    bool endTilted = false;
    bool perfect = false;
    std::vector<std::string> bought;
  };

  /// Money flow seen so far, open break included.
  struct Ledger {
    int start = 0;
    long long income = 0;
    long long spent = 0;
    long long Balance() const { return start + income - spent; }
  };

  AutoplayBot();
  explicit AutoplayBot(Options options);

  /// Hooks a bot into the app's frame loop; the app keeps it alive. Returns it for its records.
  static std::shared_ptr<AutoplayBot> Install(GameApp& app);
  static std::shared_ptr<AutoplayBot> Install(GameApp& app, Options options);

  /// One step, before a frame.
  void Step(GameApp& app);

  const std::vector<RunRecord>& Runs() const { return m_Runs; }
  const Ledger& MoneyLedger() const { return m_Ledger; }
  bool Finished() const { return m_Options.maxRuns >= 0 && static_cast<int>(m_Runs.size()) >= m_Options.maxRuns; }
  /// The steering the bot's finger gives last (-1..1).
  float LastDir() const { return m_LastDir; }
  /// One line: runs, best distance, money.
  std::string Summary() const;
  /// One run as a JSON object on one line.
  static std::string ToJson(const RunRecord& r);

  /// The steering towards a target lateral position (pure, for tests). With the forward speed and
  /// the car's heading limit (degrees of heading at full steering) it asks for a sideways speed the
  /// car can hold at that speed, and keeps the target on the road; without them, a fixed gain.
  static float SteerTowards(float carX, float lateralSpeed, float targetX, float forwardSpeed = 0.0f,
                            float headingLimit = 0.0f);
  /// The largest steering, either way, that keeps the car's sideways speed within what a player can
  /// catch again before the road's edge at `forwardSpeed` (1 when the car steers its wheels directly).
  static float SteerLimit(float forwardSpeed, float headingLimit);

 private:
  enum class Phase { Break, Running, After };
  struct Seen {
    double time;
    float x;
    float vx;
  };

  void TrackMoney();
  void OnReady();
  /// A new run's record, and the start tap on `area` (the start button's screen rectangle).
  void StartRun(engine::World& w, const engine::Rect& area);
  void OnRun(GameBase& game);
  void CloseRun();
  bool TapDialogs();
  bool TapUpgrade();
  float ChooseTargetX(GameBase& game, float carX);
  void CollectProps();
  void CountRoad(GameBase& game, Car& car);
  void CountTilt(GameBase& game, Car& car);
  /// An open form by id, as UIExtension::GetUIForm finds it; the asset path of each id it asks for
  /// every frame is read from the data table once.
  UGuiForm* Form(int uiFormId);
  void Hold(engine::Vector2 point);
  void Release();
  void Steer(float dir);
  float Draw(float lo, float hi) { return m_Random.Range(lo, hi); }

  Options m_Options;
  engine::Random m_Random;
  bool m_Seeded = false;
  std::vector<RunRecord> m_Runs;
  RunRecord m_Current;
  RunRecord m_Break;  // what happens between runs, moved into the next run at its tap
  Ledger m_Ledger;
  bool m_LedgerStarted = false;
  uint64_t m_LedgerRevision = 0;  // the save's revision the money and levels were last read at
  int m_LastMoney = 0;
  int m_LastLevels[4] = {0, 0, 0, 0};
  Phase m_Phase = Phase::Break;
  bool m_SawRun = false;
  float m_TapWait = 0.0f;
  engine::Vector2 m_TapPoint{0.0f};

  float m_ReadyWait = 0.0f;
  float m_Settle = -1.0f;
  float m_BuyWait = 0.0f;
  bool m_BuyDone = false;
  float m_DialogWait = 0.0f;
  float m_DialogRead = 0.0f;
  int m_DialogSerial = 0;
  bool m_DialogTapped = false;

  bool m_Holding = false;
  engine::Vector2 m_HoldPoint{0.0f};
  float m_PixelsPerDir = 200.0f;
  float m_LastDir = 0.0f;
  float m_Decision = 0.0f;
  float m_SinceDecision = 1e9f;
  float m_Target = 0.0f;
  std::deque<Seen> m_Seen;

  std::map<int, std::string> m_FormAssets;

  double m_RunStart = 0.0;
  std::vector<Prop*> m_Props;
  bool m_PropsCollected = false;
};

}  // namespace Quellar
