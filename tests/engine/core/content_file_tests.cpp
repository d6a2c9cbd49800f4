// The content file layer: every loader reads its bytes through it, and a path that can not be read
// gives one clear error naming the file and why.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include "engine/core/content_file.h"
#include "engine/render/gl/text_renderer.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "engine/scene/object_loader.h"

using namespace engine;

namespace {

const std::string kContent = QUELLAR_CONTENT_DIR;

std::string TempPath(const std::string& name) { return ::testing::TempDir() + "/content_file_" + name; }

TEST(ContentFile, ReadsTheExactBytes) {
  const std::string path = TempPath("bytes.bin");
  std::string written("line\r\n\0binary\xff end", 18);
  for (int i = 0; i < 20000; ++i) written += static_cast<char>(i * 7);  // past one read chunk
  std::ofstream(path, std::ios::binary) << written;
  std::string bytes = "stale";
  std::string error;
  ASSERT_TRUE(ContentFile::Read(path, bytes, &error)) << error;
  EXPECT_EQ(bytes, written);
  EXPECT_TRUE(ContentFile::Exists(path));

  std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
  ASSERT_TRUE(ContentFile::Read(path, bytes, &error)) << "an empty file is a file: " << error;
  EXPECT_EQ(bytes, "");
  std::filesystem::remove(path);
}

// Missing files, folders, FIFOs and devices (which would block or never end) and oversized files
// are refused before a byte is read, each with the file and the reason in the message.
TEST(ContentFile, BadPathsGiveAClearError) {
  const std::string fifo = TempPath("fifo");
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = TempPath("huge.bin");
  std::filesystem::remove(huge);
  std::ofstream(huge).flush();
  std::filesystem::resize_file(huge, ContentFile::kMaxBytes + 1);  // sparse: no disk used
  struct Case {
    std::string path, why;
  } cases[] = {
      {"", "no path given"},
      {kContent + "/Assets/GameMain/Scenes/NoSuch.scene", "it does not exist"},
      {kContent + "/Assets/GameMain/Scenes", "it is not a regular file"},
      {fifo, "it is not a regular file"},
      {"/dev/zero", "it is not a regular file"},
      {huge, "it is larger than 64 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes = "stale", error;
    EXPECT_FALSE(ContentFile::Read(c.path, bytes, &error));
    EXPECT_EQ(bytes, "") << "no partial content is handed on";
    EXPECT_EQ(error, "Can not open content file '" + c.path + "': " + c.why + ".");
    std::string openError;
    EXPECT_EQ(ContentFile::Open(c.path, &openError), nullptr);
    EXPECT_EQ(openError, error);
    if (c.path != huge) {
      EXPECT_FALSE(ContentFile::Exists(c.path));
    }
  }
  // The loaders above pass the same message on.
  std::string meshError;
  EXPECT_EQ(Mesh::LoadObj(fifo, &meshError), nullptr);
  EXPECT_EQ(meshError, "Can not open content file '" + fifo + "': it is not a regular file.");
  std::string textureError;
  EXPECT_EQ(Texture::LoadFile(kContent + "/NoSuch.png", &textureError), nullptr);
  EXPECT_NE(textureError.find("it does not exist"), std::string::npos) << textureError;
  ::unlink(fifo.c_str());
  std::filesystem::remove(huge);
}

// Scenes, templates, meshes, textures and fonts all come through the layer: on the phone it is the
// one that reads the APK's assets, so a loader that opened files itself would find nothing there.
TEST(ContentFile, EveryEngineLoaderReadsThroughIt) {
  std::mutex mutex;
  std::vector<std::string> opened;
  ContentFile::SetOpenObserver([&](const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex);
    opened.push_back(path);
  });
  struct Case {
    const char* what;
    std::string path;
    std::function<bool(const std::string&)> load;
  } cases[] = {
      {"scene", kContent + "/Assets/GameMain/Scenes/Demo.scene",
       [](const std::string& p) { return ObjectLoader::ReadJsonFile(p).is_object(); }},
      {"mesh", kContent + "/Assets/GameMain/Meshes/Demo/TrafficCone.obj",
       [](const std::string& p) { return Mesh::LoadObj(p, nullptr) != nullptr; }},
      {"texture", kContent + "/Assets/GameMain/Textures/Demo/Road.png",
       [](const std::string& p) { return Texture::LoadFile(p) != nullptr; }},
      {"font", kContent + "/Assets/GameMain/Localization/English/Fonts/MainFont.ttf",
       [](const std::string& p) {
         TextRenderer text;
         std::string error;
         return text.Init(p, &error);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened.clear();
    EXPECT_TRUE(c.load(c.path));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_NE(std::find(opened.begin(), opened.end(), c.path), opened.end()) << c.path << " was not read through it";
  }
  ContentFile::SetOpenObserver({});
}

// On the phone the content root is empty: paths must stay relative, which SDL reads from the APK's
// assets (a leading '/' would send it to the file system instead).
TEST(ContentFile, AnEmptyRootKeepsContentPathsRelative) {
  const std::string saved = ObjectLoader::ContentRoot();
  ObjectLoader::SetContentRoot("");
  EXPECT_EQ(ObjectLoader::ResolvePath("Assets/GameMain/Scenes/Main.scene"), "Assets/GameMain/Scenes/Main.scene");
  ObjectLoader::SetContentRoot("/opt/game");
  EXPECT_EQ(ObjectLoader::ResolvePath("Assets/GameMain/Scenes/Main.scene"), "/opt/game/Assets/GameMain/Scenes/Main.scene");
  ObjectLoader::SetContentRoot(saved);
}

}  // namespace
