#pragma once
// The background half of the slicer: an engine module with one worker thread. The main
// thread hands over CPU copies of meshes; the worker cuts them; the module's pump, on the
// main thread, hands each finished job back in the frame after it was submitted (waiting for
// it if need be), so a replay cuts in the same frame on every machine.
//
// Threads: the worker touches only the job's own arrays. Jobs whose owner is gone by the time
// they come back are dropped without a call. Destroying the module stops and joins the thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "sdk/slicer/mesh_cut.h"

namespace slicer {

struct CutInput {
  CpuMesh mesh;
  eng::Vec3 planePoint, planeNormal;  // in the mesh's own space
};

class SliceWorker : public eng::EngineModule {
 public:
  // Called on the main thread with the cuts, in the order of the inputs.
  using Done = std::function<void(std::vector<MeshCut>&)>;

  explicit SliceWorker(eng::Engine& engine);
  ~SliceWorker() override;
  SliceWorker(const SliceWorker&) = delete;
  SliceWorker& operator=(const SliceWorker&) = delete;

  // The engine's worker, installed on first use.
  static SliceWorker& of(eng::Engine& engine);

  // `owner` going away before the job comes back drops it.
  void submit(std::vector<CutInput> inputs, const eng::Object* owner, Done done);
  size_t pending() const;

  void pump(eng::Engine& engine) override;

  // Worker seconds spent on the last finished job, and main-thread seconds spent handing the
  // last one back (for the benchmark).
  double lastWorkSeconds() const;
  double lastApplySeconds() const { return lastApply_; }

 private:
  struct Job {
    std::vector<CutInput> inputs;
    std::vector<MeshCut> cuts;
    eng::Ref<eng::Object> owner;
    Done done;
    int64_t frame = 0;
    bool finished = false;
    double seconds = 0;
  };
  void run();

  eng::Engine& engine_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::shared_ptr<Job>> todo_;    // waiting for the worker
  std::deque<std::shared_ptr<Job>> flight_;  // submitted, not yet handed back (main thread)
  bool stop_ = false;
  double lastSeconds_ = 0;
  double lastApply_ = 0;
  std::thread thread_;
};

}  // namespace slicer
