/*
 * Keeps one manager alive across scene loads, loads and shows rewarded videos and interstitials
 * through the ad network, and puts up the alert panel when no video can be offered. OnCreate reads
 * the settings that OnStart needs to initialize the network and request both adverts; the Show
 * methods then use what has loaded. Events come back through the queue in events_: a listener
 * posts, OnUpdate drains, a member handler runs. A close event requests the next advert of its
 * kind if the Show method set the flag for it.
 */
#include "ads/AdManager.h"

#include <charconv>
#include <exception>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneNode.h"
#include "engine/core/Time.h"
#include "engine/platform/NetworkStatus.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Text.h"
#include "util/CommonUtils.h"

namespace slimetoy {
namespace {

constexpr const char* kCloseAlertHandler = "AdManager.CloseAlert";

// The reward amount as the log shows it: "1", "2.5".
std::string AmountText(double amount) {
  // Without a precision, to_chars writes the shortest text that reads back as the same double, at
  // most 24 characters, so 32 bytes are enough. It adds no terminating zero, hence the string is
  // built from two pointers.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, amount);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

// A node of the alert, looked up each time (the canvas belongs to the current scene).
engine::SceneNode* AlertNode(const char* name) {
  try {
    if (engine::SceneNode* node = CommonUtils::FindInCanvas(name)) return node;
    engine::log::Error(std::string("AdManager: the canvas has no node \"") + name + "\"");
  } catch (const engine::InvalidOperationError& e) {
    engine::log::Error(std::string("AdManager: ") + e.what());
  }
  return nullptr;
}

}  // namespace

// --- lifecycle ---------------------------------------------------------------

void AdManager::OnCreate() {
  // A duplicate leaves before events_ is made and the handler registered. Its OnStart and
  // OnDestroy compare instance with this too, so it neither subscribes nor tears down what the
  // first manager set up.
  if (instance && instance != this) {
    // The first manager lives on across scene loads: a scene's own copy goes.
    GetScene().Destroy(&Node());
    return;
  }
  instance = this;
  Node().SetKeepAcrossLoads(true);
  if (Node().Parent())
    engine::log::Warning("AdManager: node \"" + Node().Name() + "\" is not a root node, so it goes with its scene");
  events_ = std::make_shared<engine::MainThreadQueue>();
  engine::ui::RegisterHandler(kCloseAlertHandler, [this](const engine::ui::HandlerCall&) { CloseAlert(); });
  ApplySettings();
}

void AdManager::ApplySettings() {
  AdSettings settings;
  if (!engine::Resources::IsSafePath(settingsPath)) {
    engine::log::Error("AdManager: refused settings path \"" + settingsPath + "\"");
  } else {
    const std::string file = engine::files::Join(engine::Paths::AssetDir(), settingsPath + ".json");
    try {
      // When Load throws, the assignment does not happen and settings keeps its defaults: the ids
      // are empty strings, and the steps below still run with them.
      settings = AdSettings::Load(file);
    } catch (const engine::Error& e) {
      engine::log::Error(std::string("AdManager: cannot use the ad settings, no adverts will load: ") + e.what());
    }
  }
  // Applied after the file so that the command line wins, even when the file could not be read.
  overrides.ApplyTo(settings);
  // The named references in ExternalSettings are bound to the slots of values_ by index, so the
  // order here must match: slot 1 is android_interstitial_id, slot 2 android_rewarded_id.
  ExternalSettings::values_ = {settings.android_app_id,      settings.android_interstitial_id,
                               settings.android_rewarded_id, settings.ios_app_id,
                               settings.ios_interstitial_id, settings.ios_rewarded_id};
  engine::ads::TestAdNetwork::Instance().Configure(settings.testNetwork);
  // No network for the test network is no network for the whole toy.
  if (settings.testNetwork.offline) engine::NetworkStatus::SetOverride(engine::Reachability::NotReachable);
}

template <class Event, class Handler>
void AdManager::Subscribe(Event& event, Handler handler) {
  // Raised on the network's thread: only the queue is touched there. The
  // handler runs when OnUpdate drains the queue, on the main thread.
  std::weak_ptr<engine::MainThreadQueue> queue = events_;
  // The arguments are captured by value, since the originals may be gone by the time the queue is
  // drained. Once OnDestroy has released events_, lock() gives null and a late event is dropped.
  const engine::ListenerId id = event.AddListener([queue, this, handler](const auto&... args) {
    if (auto q = queue.lock()) q->Post([this, handler, args...] { (this->*handler)(args...); });
  });
  unsubscribe_.push_back([&event, id] { event.RemoveListener(id); });
}

void AdManager::OnStart() {
  if (instance != this) return;
  // The first gap counts from here: started at 2 s, no interstitial is shown before 32 s.
  lastIntAdTime = engine::Time::Now() + INTERSTITIAL_GAP;
  engine::ads::AdNetwork& network = engine::ads::Network();
  network.Initialize(ExternalSettings::android_app_id);

  rewardBasedVideo = &network.RewardedVideo();
  // Listeners go in before the request below, so the outcome of the first load cannot be missed.
  Subscribe(rewardBasedVideo->onLoaded, &AdManager::OnRewardedLoaded);
  Subscribe(rewardBasedVideo->onFailedToLoad, &AdManager::OnRewardedFailedToLoad);
  Subscribe(rewardBasedVideo->onOpening, &AdManager::OnRewardedOpening);
  Subscribe(rewardBasedVideo->onStarted, &AdManager::OnRewardedStarted);
  Subscribe(rewardBasedVideo->onRewarded, &AdManager::OnRewarded);
  Subscribe(rewardBasedVideo->onClosed, &AdManager::OnRewardedClosed);
  Subscribe(rewardBasedVideo->onLeavingApplication, &AdManager::OnRewardedLeftApplication);
  RequestRewardBasedVideo();

  interstitial = network.CreateInterstitial(ExternalSettings::android_interstitial_id);
  Subscribe(interstitial->onFailedToLoad, &AdManager::OnInterstitialFailedToLoad);
  // Opening and leaving the application only matter to the network. Closing
  // brings the next request, once per shown advert.
  Subscribe(interstitial->onClosed, &AdManager::OnInterstitialClosed);
  RequestInterstitial();
}

void AdManager::OnUpdate() {
  if (events_) events_->Drain();
}

void AdManager::OnDestroy() {
  if (instance != this) return;
  // The order matters: each remover holds a reference to its event, and onClosed and
  // onFailedToLoad of the interstitial live in the object released next.
  for (auto& remove : unsubscribe_) remove();
  unsubscribe_.clear();
  interstitial.reset();
  events_.reset();
  engine::ui::UnregisterHandler(kCloseAlertHandler);
  instance = nullptr;
}

// --- requests ----------------------------------------------------------------

void AdManager::RequestRewardBasedVideo() {
  rewardBasedVideo->Load(engine::ads::AdRequest{}, ExternalSettings::android_rewarded_id);
}

void AdManager::RequestInterstitial() { interstitial->Load(engine::ads::AdRequest{}); }

// --- what callers use ----------------------------------------------------------

void AdManager::ShowInterstitial() {
  const float now = engine::Time::Now();
  // The bound itself passes: an attempt at 40 s sets 70 s, so a call at 69.9 s returns and one at
  // 70 s goes on.
  if (lastIntAdTime > now) return;
  lastIntAdTime = now + INTERSTITIAL_GAP;  // an attempt with nothing loaded also starts a new gap
  if (!interstitial || !interstitial->IsLoaded()) return;
  // Set before Show so that the close event finds it. The handler swaps it back to false, so a
  // second close event requests nothing.
  requestInterstitialOnClose_ = true;
  interstitial->Show();
}

void AdManager::ShowRewardVideo(std::function<void(bool)> callback) {
  if (!IsInternetConnection()) {
    ShowAlert(NO_CONNECTION_MESSAGE);
    return;
  }
  // Stored before the outcome is known, so it replaces an earlier callback even when only the
  // alert follows. The offline return above leaves _success as it was.
  _success = std::move(callback);
  const bool loaded = VideoAdLoaded();
  engine::log::Info(std::string("Trying to show video ad. Is ad loaded: ") + (loaded ? "True" : "False"));
  if (loaded) {
    requestRewardedOnClose_ = true;
    rewardBasedVideo->Show();
    return;
  }
  ShowAlert(NO_VIDEO_MESSAGE);
}

bool AdManager::VideoAdLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

bool AdManager::IsInternetConnection() {
  const engine::Reachability r = engine::NetworkStatus::Current();
  return r == engine::Reachability::ViaCarrierData || r == engine::Reachability::ViaLocalArea;
}

void AdManager::ShowAlert(const std::string& message) {
  engine::SceneNode* panel = AlertNode("AlertPanel");
  engine::SceneNode* text = AlertNode("AlertMessage");
  if (panel) panel->SetActive(true);
  // t is null both when the node is missing and when it has no Text. The second branch reports
  // only the latter, as AlertNode has already logged a missing node.
  if (auto* t = text ? text->GetComponent<engine::ui::Text>() : nullptr) {
    t->text = message;
  } else if (text) {
    engine::log::Error("AdManager: \"AlertMessage\" has no Text");
  }
}

void AdManager::CloseAlert() {
  if (engine::SceneNode* panel = AlertNode("AlertPanel")) panel->SetActive(false);
}

// --- event handlers (main thread) -----------------------------------------------

void AdManager::OnRewardedLoaded() { engine::log::Info("HandleRewardBasedVideoLoaded event received"); }

void AdManager::OnRewardedFailedToLoad(const std::string& message) {
  engine::log::Info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void AdManager::OnRewardedOpening() { engine::log::Info("HandleRewardBasedVideoOpened event received"); }

void AdManager::OnRewardedStarted() { engine::log::Info("HandleRewardBasedVideoStarted event received"); }

void AdManager::OnRewarded(const engine::ads::Reward& reward) {
  engine::log::Info("HandleRewardBasedVideoRewarded event received for " + AmountText(reward.amount) + " " +
                    reward.type);
  // Taken out first: the callback may offer the next video, which stores a new one.
  if (std::function<void(bool)> success = std::exchange(_success, nullptr)) success(true);
}

void AdManager::OnRewardedClosed() {
  engine::log::Info("HandleRewardBasedVideoClosed event received");
  // _success is left alone here, so a reward event that arrives after the close still reaches its
  // callback.
  if (std::exchange(requestRewardedOnClose_, false)) RequestRewardBasedVideo();
}

void AdManager::OnRewardedLeftApplication() {
  engine::log::Info("HandleRewardBasedVideoLeftApplication event received");
}

void AdManager::OnInterstitialFailedToLoad(const std::string& message) {
  engine::log::Info("Interstitial_OnAdFailedToLoad event received with message: " + message);
}

void AdManager::OnInterstitialClosed() {
  if (std::exchange(requestInterstitialOnClose_, false)) RequestInterstitial();
}

}  // namespace slimetoy
