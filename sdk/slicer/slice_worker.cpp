#include "sdk/slicer/slice_worker.h"

#include <chrono>

#include "engine/core/time.h"

namespace slicer {

// thread_ is declared last, so the mutex, conditions and queues exist before run() uses them.
SliceWorker::SliceWorker(eng::Engine& engine) : engine_(engine), thread_([this] { run(); }) {}

SliceWorker::~SliceWorker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex; otherwise it could slip between the worker's check and its sleep, and
    // join would hang.
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

SliceWorker& SliceWorker::of(eng::Engine& engine) {
  if (SliceWorker* w = engine.module<SliceWorker>()) return *w;
  return *engine.addModule(std::make_unique<SliceWorker>(engine));
}

void SliceWorker::submit(std::vector<CutInput> inputs, const eng::Object* owner, Done done) {
  auto job = std::make_shared<Job>();
  job->inputs = std::move(inputs);
  job->owner.reset(const_cast<eng::Object*>(owner));
  job->done = std::move(done);
  job->frame = engine_.time().frameCount();
  flight_.push_back(job);
  {
    std::lock_guard lock(mutex_);
    todo_.push_back(std::move(job));
  }
  wake_.notify_one();
}

size_t SliceWorker::pending() const {
  return flight_.size();
}

double SliceWorker::lastWorkSeconds() const {
  std::lock_guard lock(mutex_);
  return lastSeconds_;
}

void SliceWorker::run() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !todo_.empty(); });
      // Stopping wins over queued jobs, but a cut already under way finishes first.
      if (stop_) return;
      job = std::move(todo_.front());
      todo_.pop_front();
    }
    auto t0 = std::chrono::steady_clock::now();
    std::vector<MeshCut> cuts;
    cuts.reserve(job->inputs.size());
    for (const CutInput& in : job->inputs)
      cuts.push_back(cutMesh(in.mesh, in.planePoint, in.planeNormal));
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    {
      std::lock_guard lock(mutex_);
      job->cuts = std::move(cuts);
      job->seconds = secs;
      job->finished = true;
      lastSeconds_ = secs;
    }
    finished_.notify_all();
  }
}

void SliceWorker::pump(eng::Engine& engine) {
  const int64_t frame = engine.time().frameCount();
  // A job submitted in frame 10 comes back from frame 11 on. Later jobs never carry an earlier
  // frame, so checking the front is enough, and one submitted by a callback waits for a later
  // frame.
  while (!flight_.empty() && flight_.front()->frame < frame) {
    std::shared_ptr<Job> job = flight_.front();
    flight_.pop_front();
    {
      std::unique_lock lock(mutex_);
      finished_.wait(lock, [&] { return job->finished; });
    }
    // The owner's Ref reads empty once it is destroyed, scene unloads included.
    auto t0 = std::chrono::steady_clock::now();
    if (job->owner && job->done) job->done(job->cuts);
    lastApply_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
}

}  // namespace slicer
