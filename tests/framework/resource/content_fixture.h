/*
 * Gives each test its own content folder and world, and puts the process-wide state back
 * afterwards. The service registry, the content root and the log sinks outlive a test, so SetUp
 * replaces them and TearDown undoes that in an order that matters. Tests write files, step frames,
 * and read what arrived from Watch lists and captured warnings.
 */
#pragma once
// A headless world with the event pool and the resource component, a scratch content folder, an
// event watcher and a log capture: the base of the content-service tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/object_loader.h"
#include "framework/base/service_registry.h"
#include "framework/event/event_component.h"
#include "framework/resource/resource_component.h"

namespace quellar_test {

template <typename T>
struct Seen {
  // The world's frame count at delivery, which lets tests compare when events arrived as well as
  // what they held.
  int64_t frame;
  T event;
};

class ContentFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    framework::ServiceRegistry::Instance().Clear();
    static int s_Run = 0;
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for tests within one process.
    m_Dir = std::filesystem::temp_directory_path() /
            ("quellar_content_" + std::to_string(::getpid()) + "_" + std::to_string(++s_Run));
    std::filesystem::remove_all(m_Dir);
    std::filesystem::create_directories(m_Dir);
    // Kept so that TearDown can restore it; the content root is shared by the whole process.
    m_PreviousRoot = engine::ObjectLoader::ContentRoot();
    engine::ObjectLoader::SetContentRoot(m_Dir.string());
    world = std::make_unique<engine::World>(std::make_unique<engine::TestClock>());
    root = world->CreateObject("Framework");
    events = root->AddComponent<framework::EventComponent>();
    resource = root->AddComponent<framework::ResourceComponent>();
    m_Sink = engine::Log::AddSink([this](engine::LogLevel level, const std::string& line) {
      if (level >= engine::LogLevel::Warning) warnings.push_back(line);
    });
  }

  void TearDown() override {
    // The sink captures this, so it must go before the fixture does. The world is destroyed next,
    // while the registry and the content folder its components were set up with are still in
    // place.
    engine::Log::RemoveSink(m_Sink);
    world.reset();
    framework::ServiceRegistry::Instance().Clear();
    engine::ObjectLoader::SetContentRoot(m_PreviousRoot);
    // With an error code, a folder that can not be removed does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(m_Dir, ec);
  }

  /// Writes a content file (folders made as needed).
  void Write(const std::string& assetName, const std::string& content) {
    auto path = m_Dir / assetName;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }
  void Remove(const std::string& assetName) { std::filesystem::remove(m_Dir / assetName); }

  /// Every event of class T delivered from now on, with the frame it arrived in.
  template <typename T>
  std::shared_ptr<std::vector<Seen<T>>> Watch() {
    auto list = std::make_shared<std::vector<Seen<T>>>();
    // The handler shares ownership of the list, so it stays valid even if the test drops its own
    // pointer first.
    events->Subscribe(T::EventId, [this, list](engine::Component*, const framework::GameEventArgs& e) {
      // The cast relies on the subscription: events arriving under T::EventId are taken to be of
      // class T. The event is copied, because the handler is only lent a reference.
      list->push_back({world->GetTime().frameCount, static_cast<const T&>(e)});
    });
    return list;
  }

  void Frames(int n) { world->StepFrames(n, 1.0 / 60.0); }
  int64_t Frame() const { return world->GetTime().frameCount; }
  bool Warned(const std::string& part) const {
    for (auto& w : warnings)
      if (w.find(part) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<engine::World> world;
  engine::GameObject* root = nullptr;
  framework::EventComponent* events = nullptr;
  framework::ResourceComponent* resource = nullptr;
  std::vector<std::string> warnings;

 private:
  std::filesystem::path m_Dir;
  std::string m_PreviousRoot;
  int m_Sink = 0;
};

}  // namespace quellar_test
