/*
 * Draws the day's quests, restores them when the day is unchanged, and pays their rewards. Start,
 * a new day, regained focus and opening the window can all lead to Initialize, which draws or
 * loads, saves the day and then listens for finished quests. The selected quests and their indexes
 * are parallel lists; the indexes are positions in the collected quest list, and only they are
 * stored. A finished quest updates the button's notification and an open window.
 */
#include "game/daily/DailyQuests.h"

#include <algorithm>
#include <charconv>

#include "game/core/Analytics.h"
#include "game/daily/DailyQuestsButton.h"
#include "game/daily/DailyQuestsWindow.h"
#include "game/daily/Quest.h"
#include "kit/plinth/FirebaseConfigHelper.h"
#include "platform/core/Console.h"
#include "platform/core/Random.h"
#include "platform/core/StaticRegistry.h"
#include "platform/prefs/PreferenceStore.h"

namespace Gearmend {

gm::Event<> DailyQuests::NewQuestsSelected;

namespace {
gm::Ref<DailyQuests> instance;
const bool registered = gm::StaticRegistry::Register([] {
  instance.Reset();
  DailyQuests::NewQuestsSelected.Clear();
});

gm::PreferenceStore& Store() {
  return gm::PreferenceStore::Instance();
}
}  // namespace

DailyQuests* DailyQuests::Instance() {
  return instance.Get();
}

// The first object created stays the instance. A later one marks itself as a duplicate and leaves
// before it touches the tick or the events, and OnStart and OnDestroy respect that mark.
void DailyQuests::OnCreate() {
  if (instance && instance.Get() != this) {
    _duplicate = true;
    gm::SceneObject::Destroy(this);
    return;
  }
  instance = this;
  if (saveKey.empty()) saveKey = "daily_quests";
  StartCounting();
  // Removed before it is added, so a handler already present is not subscribed twice.
  DayPassed.Remove(this, &DailyQuests::DayChanged);
  DayPassed.Add(this, &DailyQuests::DayChanged);
}

void DailyQuests::OnStart() {
  // ShowWindow or a day change may have initialised already; a second pass here would be needless.
  if (!_duplicate && !_initialized) Initialize();
}

void DailyQuests::OnDestroy() {
  // A duplicate never subscribed and selected nothing, so it has nothing to undo.
  if (_duplicate) return;
  DayPassed.Remove(this, &DailyQuests::DayChanged);
  Quest::Finished.Remove(this, &DailyQuests::OnQuestFinished);
  for (Quest* q : _selectedQuests) q->Discard();
  if (instance.Get() == this) instance.Reset();
}

void DailyQuests::DayChanged() {
  Initialize();
}

void DailyQuests::OnApplicationFocus(bool focused) {
  OnFocusChanged(focused);
}

// Regaining focus draws again only on another day; the same day's quests and their running counts stay.
void DailyQuests::OnFocusChanged(bool focus) {
  if (!focus || !_initialized) return;
  // Read before IsOtherDay, whose answer depends on it: with testing on, regaining focus draws new
  // quests even on the same day.
  CheckTesting();
  if (IsOtherDay()) Initialize();
}

// The order of this list gives each quest its stored index. Reordering the quests, or inserting
// one before others, changes which quests an already stored selection names.
void DailyQuests::CollectQuests() {
  _allQuests = sceneObject().GetComponentsInChildren<Quest>(true);
}

// The text is compared in lower case; anything other than true or false leaves testing as it was.
void DailyQuests::CheckTesting() {
  std::string value = "FALSE";
  Tarnwick::FirebaseConfigHelper::TryGetValueForKey(TestingKey, value);
  std::string lower;
  for (char c : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true")
    testing = true;
  else if (lower == "false")
    testing = false;
}

void DailyQuests::Initialize() {
  CheckTesting();
  CollectQuests();
  // Returns before Save and before the initialised flag is set, so the day is not used up and a
  // later call can try again.
  if (static_cast<int>(_allQuests.size()) < _questsPerDay) {
    gm::Console::Error("Not enough quests!");
    return;
  }
  // Read before the draw, which uses it to decide whether the first quest is still due.
  _firstQuestUsed = Store().GetInt(FirstQuestUsedKey, 0) != 0;
  if (IsOtherDay()) {
    SelectNewQuests();
    DailyQuestsButton::ShowNotification(true);
    // On the first run Finished is not subscribed until further down, so a draw that is complete
    // at once has to be noticed here.
    if (AllCompleted()) Analytics::TrackAllQuestsCompleted();
  } else {
    LoadQuestsProgress();
  }
  // Must follow the IsOtherDay test above: saved earlier, today would already be the stored day
  // and no new quests would be drawn.
  Save();
  Quest::Finished.Remove(this, &DailyQuests::OnQuestFinished);
  Quest::Finished.Add(this, &DailyQuests::OnQuestFinished);
  // Set before the window is refreshed: ShowWindow initialises whenever this flag is false, so an
  // open window would otherwise lead straight back here.
  _initialized = true;
  UpdateVisibleWindow();
}

// Quests are discarded before the list lets go of them, and both lists are emptied together to
// stay parallel.
void DailyQuests::ClearSelection() {
  for (Quest* q : _selectedQuests) q->Discard();
  _selectedQuests.clear();
  _selectedQuestsIndexes.clear();
}

// Indexes 4, 0 and 7 become "4;0;7;". The closing separator yields an empty last part, which
// ParseIndexes skips.
void DailyQuests::StoreSelection() {
  std::string text;
  for (int i : _selectedQuestsIndexes) text += std::to_string(i) + _separators;
  Store().SetString(SelectedQuestIndexesKey, text);
}

void DailyQuests::SelectNewQuests() {
  // The bonus flag, the first-quest mark and the indexes belong to one draw, so they are stored as
  // one change.
  gm::PreferenceStore::Transaction draw;
  ClearSelection();
  _allCompletedRewardsWasClaimed = false;
  Store().SetString(AllCompletedKey, StoredBool(false));

  // Gives the list's size when the quest is not in it, which the caller checks before using the
  // index.
  auto indexOf = [this](Quest* q) {
    return static_cast<int>(std::find(_allQuests.begin(), _allQuests.end(), q) - _allQuests.begin());
  };
  // The first quest takes the leading place once, ahead of the random ones and without the
  // availability test. The mark is stored in either case, so this is tried in one draw only.
  if (!_firstQuestUsed && firstQuest) {
    const int i = indexOf(firstQuest.Get());
    if (i < static_cast<int>(_allQuests.size())) {
      _selectedQuests.push_back(firstQuest.Get());
      _selectedQuestsIndexes.push_back(i);
    }
    _firstQuestUsed = true;
    Store().SetInt(FirstQuestUsedKey, 1);
  }
  // Holds positions in _allQuests, leaving out the first quest if it was just placed, so that no
  // quest is selected twice.
  std::vector<int> candidates;
  for (int i = 0; i < static_cast<int>(_allQuests.size()); ++i)
    if (_allQuests[i]->IsAvaible() && std::find(_selectedQuestsIndexes.begin(), _selectedQuestsIndexes.end(),
                                                i) == _selectedQuestsIndexes.end())
      candidates.push_back(i);
  // Uniform draws among the candidates, a taken one drawn again; never more than there are.
  const int want = std::min<int>(_questsPerDay - static_cast<int>(_selectedQuests.size()),
                                 static_cast<int>(candidates.size()));
  // With three quests a day, the first quest placed and one candidate left, want is min(2, 1) = 1;
  // 1 + 1 is below 3, so the shortage is logged and the day has two quests.
  if (static_cast<int>(_selectedQuests.size()) + want < _questsPerDay)
    gm::Console::Warning("Daily quests: only " + std::to_string(_selectedQuests.size() + want) +
                         " quests are available today");
  std::vector<bool> taken(candidates.size(), false);
  // The count advances only when a free candidate is hit. The loop ends because want does not
  // exceed the candidates, and with no candidates it is not entered.
  for (int n = 0; n < want;) {
    const int p = gm::Random::Range(0, static_cast<int>(candidates.size()));
    if (taken[p]) continue;
    taken[p] = true;
    _selectedQuests.push_back(_allQuests[candidates[p]]);
    _selectedQuestsIndexes.push_back(candidates[p]);
    ++n;
  }
  StoreSelection();
  // Difficulty follows the position and wraps around: with three levels, a fourth quest would get
  // the first level again. The event comes after this loop, so its listeners find every quest
  // begun.
  for (size_t i = 0; i < _selectedQuests.size(); ++i)
    _selectedQuests[i]->Begin(static_cast<Difficulty>(i % static_cast<size_t>(Difficulty::count)));
  NewQuestsSelected.Raise();
}

// Keeps the usable indexes in stored order. With a catalogue of 5 and a limit of 3, "2;x;2;9;0"
// gives 2 and 0: x is no number, the second 2 is a repeat and 9 is out of range.
std::vector<int> DailyQuests::ParseIndexes(const std::string& text, int catalogueSize, int limit) {
  std::vector<int> out;
  size_t start = 0;
  // The bound includes the text's end, so an empty text yields one empty part and an empty result.
  // After the last part, start lies past the end and the loop stops.
  while (start <= text.size()) {
    size_t end = text.find(_separators, start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    int v = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
    // Log lines quote at most 32 characters, so a damaged long value does not fill the log.
    const std::string shown = part.substr(0, 32);
    // The pointer test rejects text such as "3a", where from_chars reads 3 and stops without an
    // error. A number too large for int fails through ec.
    if (ec != std::errc() || ptr != part.data() + part.size()) {
      gm::Console::Warning(std::string(SelectedQuestIndexesKey) + ": '" + shown +
                           "' is not an index, skipped");
    } else if (v < 0 || v >= catalogueSize) {
      gm::Console::Warning(std::string(SelectedQuestIndexesKey) + ": " + shown +
                           " is outside the catalogue, skipped");
    } else if (std::find(out.begin(), out.end(), v) != out.end()) {
      gm::Console::Warning(std::string(SelectedQuestIndexesKey) + ": " + shown + " repeated, skipped");
    } else if (static_cast<int>(out.size()) >= limit) {
      gm::Console::Warning(std::string(SelectedQuestIndexesKey) + ": more than " + std::to_string(limit) +
                           " quests, the rest skipped");
      break;
    } else {
      out.push_back(v);
    }
  }
  return out;
}

void DailyQuests::LoadQuestsProgress() {
  ClearSelection();
  _allCompletedRewardsWasClaimed = ParseStoredBool(Store().GetString(AllCompletedKey, "FALSE"), false);
  // The parser has already checked each index against the collected list, so the lookups further
  // down stay in range.
  _selectedQuestsIndexes = ParseIndexes(Store().GetString(SelectedQuestIndexesKey, "0;1;2"),
                                        static_cast<int>(_allQuests.size()), _questsPerDay);
  if (_selectedQuestsIndexes.empty()) {
    // Nothing usable stored for today: a fresh draw rather than a day without quests.
    gm::Console::Warning("Daily quests: no stored quest is usable, new ones are drawn");
    // The draw has already filled the lists and begun its quests; returning keeps them from being
    // added and continued a second time.
    SelectNewQuests();
    return;
  }
  for (int i : _selectedQuestsIndexes) _selectedQuests.push_back(_allQuests[i]);
  for (Quest* q : _selectedQuests) q->Continue();
}

bool DailyQuests::AllCompleted() const {
  // all_of is true for an empty list, which would grant the bonus without any quest.
  if (_selectedQuests.empty()) return false;
  return std::all_of(_selectedQuests.begin(), _selectedQuests.end(),
                     [](Quest* q) { return q->IsCompleted(); });
}

bool DailyQuests::AnyToClaim() const {
  return std::any_of(_selectedQuests.begin(), _selectedQuests.end(),
                     [](Quest* q) { return q->IsCompleted() && !q->isClaimed(); });
}

void DailyQuests::OnQuestFinished(Quest*) {
  DailyQuestsButton::ShowNotification(true);
  if (AllCompleted()) Analytics::TrackAllQuestsCompleted();
  UpdateVisibleWindow();
}

void DailyQuests::ShowWindow() {
  if (!_initialized) Initialize();
  if (questsWindow) questsWindow->Show(_selectedQuests, allCompletedReward, _allCompletedRewardsWasClaimed);
}

void DailyQuests::UpdateVisibleWindow() {
  if (questsWindow && questsWindow->Active()) ShowWindow();
}

// Pays every completed, unclaimed quest and, when all are completed, the bonus. With three
// completed and two already claimed, it pays the third and then the bonus if that is still due.
// The result is true when anything was paid.
bool DailyQuests::Claim() {
  bool paid = false;
  // Every quest's pay with its mark, and the bonus with its flag, in one change.
  gm::PreferenceStore::Transaction claim;
  // ClaimReward stands before the || so that it runs for every quest; the other way round, the
  // first payment would skip the rest.
  for (Quest* q : _selectedQuests)
    if (q->IsCompleted() && !q->isClaimed()) paid = q->ClaimReward() || paid;
  const bool all = AllCompleted();
  gm::Console::Info("All comleted: " + StoredBool(all) +
                    " and all Completed Rewards Was Claimed: " + StoredBool(_allCompletedRewardsWasClaimed));
  // The flag limits the bonus to one payment per selection; SelectNewQuests clears it with the
  // next draw.
  if (all && !_allCompletedRewardsWasClaimed) {
    _allCompletedRewardsWasClaimed = true;
    Store().SetString(AllCompletedKey, StoredBool(true));
    allCompletedReward.Claim();
    paid = true;
  }
  return paid;
}

gm::Json DailyQuests::Report() const {
  gm::Json out = gm::Json::array();
  for (Quest* q : _selectedQuests)
    out.push_back({{"name", q->saveKey},
                   {"title", q->objectiveToDisplay},
                   {"difficulty", ToString(q->difficulty())},
                   {"progress", q->progress()},
                   {"objective", q->objective()},
                   {"completed", q->IsCompleted()},
                   {"claimed", q->isClaimed()},
                   {"reward", q->reward().coinsAmount}});
  return out;
}

}  // namespace Gearmend
