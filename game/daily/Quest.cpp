/*
 * Runs a quest from its start to its reward and keeps its state in the preference store. Begin
 * draws an objective and stores a fresh state, while Continue reads the stored one back; both then
 * hook the tracker up through Track. The tracker's eventRaised drives MakeProgress, which saves
 * the amount and calls Finish once the objective is reached. Finish unhooks the tracker before it
 * tells the listeners of the static Finished event, and the reward is paid there or by a later
 * ClaimReward.
 */
#include "game/daily/Quest.h"

#include <algorithm>
#include <cctype>

#include "game/core/Analytics.h"
#include "game/daily/BaseEventTracker.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"
#include "platform/core/StaticRegistry.h"
#include "platform/prefs/PreferenceStore.h"

namespace Gearmend {

gm::Event<Quest*> Quest::Finished;

namespace {
// The constant exists to run the registration during static initialization; the hook drops the
// listeners of the static event, which outlives the quests.
const bool registered = gm::StaticRegistry::Register([] { Quest::Finished.Clear(); });

gm::PreferenceStore& Store() {
  return gm::PreferenceStore::Instance();
}
}  // namespace

std::string StoredBool(bool value) {
  return value ? "True" : "False";
}

bool ParseStoredBool(const std::string& text, bool fallback) {
  std::string t;
  // Whitespace is dropped wherever it stands, so " TRUE " reads as true.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c)))
      t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "true") return true;
  if (t == "false") return false;
  return fallback;
}

std::string FormatOne(const std::string& format, const std::string& value) {
  std::string out;
  for (size_t i = 0; i < format.size();) {
    if (format.compare(i, 3, "{0}") == 0) {
      // The value goes straight to the output and is not scanned again, so a "{0}" inside it stays
      // as it is.
      out += value;
      i += 3;
    } else {
      out += format[i++];
    }
  }
  return out;
}

void Quest::OnCreate() {
  _eventTracker = sceneObject().GetComponent<BaseEventTracker>();
  if (!_eventTracker) gm::Console::Error("No progress tracker on quest " + sceneObject().Name());
}

void Quest::OnDestroy() {
  Untrack();
}

BaseEventTracker* Quest::tracker() {
  // Looks again when the reference is empty, so a tracker added after OnCreate is still found.
  if (!_eventTracker) _eventTracker = sceneObject().GetComponent<BaseEventTracker>();
  return _eventTracker.Get();
}

bool Quest::IsAvaible() {
  BaseEventTracker* t = tracker();
  return t && t->IsAvaible();
}

std::string Quest::TimesDescription() const {
  // An objective of 1 takes the fixed ending, which avoids "for 1 times".
  return _objective < 2 ? oneAmountDescription
                        : FormatOne(objectiveAmountDescription, std::to_string(_objective));
}

std::string Quest::Description() const {
  return FormatOne(description, std::to_string(_tresholdToDisplay)) + TimesDescription();
}

std::string Quest::Progress() const {
  return std::to_string(_progress) + " / " + std::to_string(_objective);
}

std::string Quest::ProgressShort() const {
  if (_objective < 1000) return Progress();
  // Integer division rounds down: 1999 of 2500 shows as "1K / 2K", so the short text can look less
  // advanced than the quest is.
  return std::to_string(_progress / 1000) + "K / " + std::to_string(_objective / 1000) + "K";
}

// Falls back to the first entry when the difficulty has none, and to default data when the list is
// empty.
const QuestData& Quest::GetQuestData(Difficulty difficulty) const {
  static const QuestData none;
  for (const QuestData& d : datas)
    if (d.difficulty == difficulty) return d;
  return datas.empty() ? none : datas.front();
}

void Quest::Begin(Difficulty difficulty) {
  gm::Console::Info("Quest " + sceneObject().Name() + " begins with difficulty " + ToString(difficulty));
  _data = GetQuestData(difficulty);
  // Fallback data may carry another difficulty; the requested one is kept so that it is the one
  // saved.
  _data.difficulty = difficulty;
  const int lo = std::min(_data.minObjective, _data.maxObjective),
            hi = std::max(_data.minObjective, _data.maxObjective);
  // The upper bound of Range is exclusive, hence hi + 1: limits 2 and 3 draw from Range(2, 4). The
  // outer max keeps the objective at 1 or more, as with 0 the quest would be complete at once.
  _objective = std::max(1, gm::Random::Range(lo, hi + 1) * std::max(1, _data.objectiveMultiplier));
  _reward = _data.reward;
  // Spans Save and Begin(): Save still writes the previous progress, and Begin() replaces it with
  // zero within the same change.
  gm::PreferenceStore::Transaction change;
  Save();
  Analytics::TrackQuestStarted(saveKey, objectiveToDisplay, _objective);
  Begin();
}

// Restarts with the current objective and data; nothing is drawn anew.
void Quest::Begin() {
  gm::PreferenceStore::Transaction change;
  ResetProgress();
  _isClaimed = false;
  Store().SetString(ClaimedKey(), StoredBool(false));
  Track();
}

void Quest::Continue() {
  Load();
  gm::Console::Info("Quest " + sceneObject().Name() + " continues with difficulty " +
                    ToString(_data.difficulty) + ", and its Completed: " + StoredBool(IsCompleted()) +
                    " with progress " + std::to_string(_progress) +
                    ", reward was claimed: " + StoredBool(_isClaimed));
  // A completed quest is not tracked again and Finish is not repeated, but an unclaimed reward can
  // still be taken through ClaimReward.
  if (!IsCompleted()) {
    Track();
  } else if (BaseEventTracker* t = tracker()) {
    // Untracked, but its description still shows the day's threshold (not the placeholder's default).
    _tresholdToDisplay = t->SetTresholds(this, _data.tresholdsMultiplier);
  }
}

// Thresholds from the data, tracking on, progress from the tracker (subscribed once).
void Quest::Track() {
  BaseEventTracker* t = tracker();
  if (!t) return;
  _tresholdToDisplay = t->SetTresholds(this, _data.tresholdsMultiplier);
  t->StartTracking();
  // Removing first keeps a repeated Track from adding each amount twice.
  t->eventRaised.Remove(this, &Quest::MakeProgress);
  t->eventRaised.Add(this, &Quest::MakeProgress);
}

void Quest::Untrack() {
  // Uses the reference as it is instead of tracker(), so no component lookup happens during
  // destruction.
  if (BaseEventTracker* t = _eventTracker.Get()) {
    t->StopTracking();
    t->eventRaised.Remove(this, &Quest::MakeProgress);
  }
}

void Quest::MakeProgress(int amount) {
  // Progress is not capped: 850 of 900 plus 200 gives 1050, which IsCompleted accepts.
  _progress += amount;
  SaveProgress();
  gm::Console::Info("Quest " + sceneObject().Name() + " progress : " + Progress());
  if (IsCompleted()) Finish();
}

void Quest::Finish() {
  // Comes first so that events raised while the reward is paid or listeners run add no more
  // progress.
  Untrack();
  if (_isClaimed) return;
  if (autoClaimReward) ClaimReward();
  Analytics::TrackQuestCompleted(saveKey, objectiveToDisplay, _objective);
  Finished.Raise(this);
}

bool Quest::ClaimReward() {
  if (_isClaimed) return false;
  // The coins and the mark are one change: a quit right after the tap neither loses nor repeats the pay.
  gm::PreferenceStore::Transaction claim;
  _isClaimed = true;
  Store().SetString(ClaimedKey(), StoredBool(true));
  _reward.Claim();
  return true;
}

void Quest::Discard() {
  Untrack();
}

void Quest::ResetProgress() {
  _progress = 0;
  SaveProgress();
}

void Quest::Save() {
  gm::PreferenceStore::Transaction change;
  Store().SetInt(DifficultyKey(), static_cast<int>(_data.difficulty));
  Store().SetInt(ObjectiveKey(), _objective);
  SaveProgress();
}

void Quest::Load() {
  int d = Store().GetInt(DifficultyKey(), 0);
  // A stored number outside the enum falls back to 0 before it is cast.
  if (d < 0 || d >= static_cast<int>(Difficulty::count)) d = 0;
  _data = GetQuestData(static_cast<Difficulty>(d));
  _data.difficulty = static_cast<Difficulty>(d);
  // The objective drawn at Begin is restored, not drawn again; with nothing stored the upper limit
  // serves.
  _objective = std::max(1, Store().GetInt(ObjectiveKey(), _data.maxObjective));
  _reward = _data.reward;
  _isClaimed = ParseStoredBool(Store().GetString(ClaimedKey(), "FALSE"), false);
  LoadProgress();
}

void Quest::SaveProgress() {
  Store().SetInt(ProgressKey(), _progress);
}

void Quest::LoadProgress() {
  _progress = std::max(0, Store().GetInt(ProgressKey(), 0));
}

}  // namespace Gearmend
