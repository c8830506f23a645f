/*
 * Plays the part of an ad network inside the app: loads are answered after a delay, and shows open
 * a test advert view. Rewarded and Interstitial are thin shells over an AdCore, which moves from
 * idle through loading, loaded and showing back to idle. The state changes under the core's mutex,
 * while events are invoked with that mutex released, from jobs on the network's one DelayedWorker.
 * TestAdNetwork owns that worker, the settings and the shared rewarded advert.
 */
#include "engine/ads/TestAdNetwork.h"

#include <type_traits>

#include "engine/ads/TestAdvertView.h"
#include "engine/core/Log.h"

namespace engine::ads {

// What one advert object of the test network does, whatever its kind: the
// load, the show through a TestAdvertView, and raising the events on the
// network's thread. Jobs on that thread are tagged with the core, so a core
// that goes away first cancels (and waits for) its own.
template <class Ad>
class AdCore {
 public:
  static constexpr bool kRewarded = std::is_same_v<Ad, RewardedVideoAd>;

  AdCore(TestAdNetwork& network, Ad& ad) : network_(network), ad_(ad) {}
  ~AdCore() {
    // The view goes first so that its hooks post nothing more; Cancel then drops the queued jobs
    // and waits for a running one, which still uses this object.
    Forget();
    network_.Worker().Cancel(this);
  }
  AdCore(const AdCore&) = delete;
  AdCore& operator=(const AdCore&) = delete;

  void Load(const std::string& adUnitId) {
    const char* what = kRewarded ? "rewarded video" : "interstitial";
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (state_ != State::Idle) {
        log::Info(std::string("Test ad network: a ") + what + " is " + StateText() + "; the request is ignored");
        return;
      }
      // Claimed before the job is posted, so a second Load during the delay is turned away.
      state_ = State::Loading;
    }
    log::Info(std::string("Test ad network: ") + what + " requested for ad unit \"" + adUnitId + "\"");
    // Decided now and carried in the job: going offline during the delay does not change this
    // answer.
    const std::string problem = network_.LoadProblem(adUnitId);
    network_.Worker().Post(
        [this, problem] {
          {
            std::lock_guard<std::mutex> lock(mutex_);
            if (state_ != State::Loading) return;  // forgotten meanwhile
            // Set before the event is raised, and the lock is released in between, so an onLoaded
            // listener sees IsLoaded true and an onFailedToLoad listener finds the state idle,
            // ready for another Load.
            state_ = problem.empty() ? State::Loaded : State::Idle;
          }
          if (problem.empty()) {
            ad_.onLoaded.Invoke();
          } else {
            ad_.onFailedToLoad.Invoke(problem);
          }
        },
        network_.Settings().loadDelay, this);
  }

  bool IsLoaded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Loaded;
  }

  void Show() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (state_ != State::Loaded) {
        log::Warning(std::string("Test ad network: Show called while the ") +
                     (kRewarded ? "rewarded video" : "interstitial") + " is " + StateText());
        return;
      }
      state_ = State::Showing;
    }
    // One copy for the whole show; a Configure while the advert is up does not alter its countdown
    // or reward.
    const TestAdSettings settings = network_.Settings();
    TestAdvertView::Hooks hooks;
    hooks.closed = [this] {
      view_ = nullptr;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Idle is set before onClosed is posted, so a listener that asks for the next advert at
        // once is not refused as still showing.
        state_ = State::Idle;
      }
      Raise([](Ad& ad) { ad.onClosed.Invoke(); });
    };
    hooks.learnMore = [this] { Raise([](Ad& ad) { ad.onLeavingApplication.Invoke(); }); };
    if constexpr (kRewarded) {
      hooks.rewardEarned = [this, reward = Reward{settings.rewardType, settings.rewardAmount}] {
        Raise([reward](Ad& ad) { ad.onRewarded.Invoke(reward); });
      };
      view_ = &TestAdvertView::Open(TestAdvertView::Kind::Rewarded, settings.rewardedSeconds, std::move(hooks));
      // One job for both events keeps them in order with nothing raised between them.
      Raise([](Ad& ad) {
        ad.onOpening.Invoke();
        ad.onStarted.Invoke();
      });
    } else {
      view_ = &TestAdvertView::Open(TestAdvertView::Kind::Interstitial, settings.interstitialSeconds, std::move(hooks));
      Raise([](Ad& ad) { ad.onOpening.Invoke(); });
    }
  }

  // Back to nothing loaded, a showing advert removed without events.
  void Forget() {
    if (view_) view_->Abandon();
    view_ = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::Idle;
  }

 private:
  enum class State { Idle, Loading, Loaded, Showing };
  // Call with mutex_ held; it reads state_ without locking.
  const char* StateText() const {
    switch (state_) {
      case State::Idle: return "not loaded";
      case State::Loading: return "loading";
      case State::Loaded: return "loaded";
      case State::Showing: return "showing";
    }
    return "";
  }
  // With a delay of 0 the events leave in the order they were raised, and the owner tag lets the
  // destructor cancel them.
  template <class F>
  void Raise(F raise) {
    network_.Worker().Post([this, raise] { raise(ad_); }, 0, this);
  }

  TestAdNetwork& network_;
  Ad& ad_;
  mutable std::mutex mutex_;
  State state_ = State::Idle;
  TestAdvertView* view_ = nullptr;  // main thread only
};

class TestAdNetwork::Rewarded : public RewardedVideoAd {
 public:
  explicit Rewarded(TestAdNetwork& network) : core_(network, *this) {}
  void Load(const AdRequest&, const std::string& adUnitId) override { core_.Load(adUnitId); }
  bool IsLoaded() const override { return core_.IsLoaded(); }
  void Show() override { core_.Show(); }
  void Forget() { core_.Forget(); }

 private:
  // As a member of the derived class the core is destroyed before the base's events, so its jobs
  // are cancelled while those events still exist.
  AdCore<RewardedVideoAd> core_;
};

class TestAdNetwork::Interstitial : public InterstitialAd {
 public:
  Interstitial(TestAdNetwork& network, std::string adUnitId) : adUnitId_(std::move(adUnitId)), core_(network, *this) {}
  const std::string& AdUnitId() const override { return adUnitId_; }
  void Load(const AdRequest&) override { core_.Load(adUnitId_); }
  bool IsLoaded() const override { return core_.IsLoaded(); }
  void Show() override { core_.Show(); }

 private:
  std::string adUnitId_;
  AdCore<InterstitialAd> core_;
};

AdNetwork& Network() { return TestAdNetwork::Instance(); }

TestAdNetwork& TestAdNetwork::Instance() {
  static TestAdNetwork network;
  return network;
}

TestAdNetwork::TestAdNetwork() : rewarded_(std::make_unique<Rewarded>(*this)) {}

// Ends the thread while the adverts still exist; rewarded_ then goes before worker_, which its
// core still calls in Cancel.
TestAdNetwork::~TestAdNetwork() { worker_.Stop(); }

void TestAdNetwork::Configure(const TestAdSettings& settings) {
  std::lock_guard<std::mutex> lock(mutex_);
  settings_ = settings;
}

TestAdSettings TestAdNetwork::Settings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

void TestAdNetwork::Initialize(const std::string& appId) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    appId_ = appId;
    initialized_ = true;
  }
  log::Info("Test ad network: initialised for application \"" + appId + "\"");
}

std::string TestAdNetwork::AppId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return appId_;
}

RewardedVideoAd& TestAdNetwork::RewardedVideo() { return *rewarded_; }

std::unique_ptr<InterstitialAd> TestAdNetwork::CreateInterstitial(const std::string& adUnitId) {
  return std::make_unique<Interstitial>(*this, adUnitId);
}

// Returns the first problem found: an empty ad unit id while offline gives the invalid request
// message, not the network one.
std::string TestAdNetwork::LoadProblem(const std::string& adUnitId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!initialized_) return "Not initialised: initialise the network with the application id first";
  if (appId_.empty()) return "Not initialised: the application id is empty";
  if (adUnitId.empty()) return "Invalid request: the ad unit id is empty";
  if (settings_.offline) return "Network error: no internet connection (the test network is set offline)";
  if (settings_.failLoads) return "No fill: the test network is set to fail every load";
  return {};
}

void TestAdNetwork::WaitIdle() { worker_.WaitIdle(); }

void TestAdNetwork::Shutdown() {
  // Stopping first means no pending load can finish after Forget. Forget is then needed because a
  // load whose answer was dropped would leave the state at loading, and later loads would be
  // ignored.
  worker_.Stop();
  rewarded_->Forget();
  std::lock_guard<std::mutex> lock(mutex_);
  appId_.clear();
  initialized_ = false;
}

}  // namespace engine::ads
