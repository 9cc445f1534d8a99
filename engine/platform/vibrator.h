#pragma once
// The device's vibrator. Every buzz goes through Vibrator::current(), so the Android port
// installs its own implementation and tests install a recorder.
#include <memory>
#include <vector>

namespace eng {

class Vibrator {
 public:
  virtual ~Vibrator() = default;
  virtual void vibrate(int ms) = 0;

  // The process-wide vibrator; the desktop one unless replaced. Main thread.
  static Vibrator& current();
  // Installs a vibrator (nullptr: the desktop one) and returns the one it replaces.
  static std::shared_ptr<Vibrator> setCurrent(std::shared_ptr<Vibrator> vibrator);
};

// Desktops have no vibrator: the request is logged at debug level only.
class DesktopVibrator : public Vibrator {
 public:
  void vibrate(int ms) override;
};

class RecordingVibrator : public Vibrator {
 public:
  void vibrate(int ms) override { durations_.push_back(ms); }
  const std::vector<int>& durations() const { return durations_; }
  void clear() { durations_.clear(); }

 private:
  std::vector<int> durations_;
};

// Installs a recorder for the life of the object and restores the previous vibrator.
class ScopedRecordingVibrator {
 public:
  ScopedRecordingVibrator() : recorder_(std::make_shared<RecordingVibrator>()) {
    previous_ = Vibrator::setCurrent(recorder_);
  }
  ~ScopedRecordingVibrator() { Vibrator::setCurrent(std::move(previous_)); }
  ScopedRecordingVibrator(const ScopedRecordingVibrator&) = delete;
  ScopedRecordingVibrator& operator=(const ScopedRecordingVibrator&) = delete;
  RecordingVibrator& recorder() { return *recorder_; }
  const std::vector<int>& durations() const { return recorder_->durations(); }

 private:
  std::shared_ptr<RecordingVibrator> recorder_;
  std::shared_ptr<Vibrator> previous_;
};

}  // namespace eng
