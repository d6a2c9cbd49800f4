/*
 * Checks how AssetCache turns many requests for one asset into one read and one decode, and how
 * the result reaches those who asked. A test writes a content file, asks for it through Ask, steps
 * the world until the load lands, and compares the answers gathered in heard. Cached values answer
 * inside the request, while a load answers on a later frame. The remaining tests cover failures,
 * requesters or caches that disappear during a load, and a world without the resource service.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "framework/resource/asset_cache.h"
#include "tests/framework/resource/content_fixture.h"

using framework::Asset;
using framework::AssetCache;
using framework::AssetLoadError;

namespace {

// One answer as the callback received it. The value is copied out of the pointer, so an entry does
// not depend on the cache keeping it.
struct Heard {
  std::string who;
  std::string value;  // empty on failure
  AssetLoadError error = AssetLoadError::None;
  std::string message;
};

// The cached value is the file's text, upper-cased; a file that says "bad" can not be decoded.
class AssetCacheTest : public quellar_test::ContentFixture {
 protected:
  int decodes = 0;
  // The decoder counts its runs, which lets a test tell a shared decode from a repeated one.
  // Returning nullopt makes the request fail with DecodeFailed, and the text put in error reaches
  // the waiters.
  AssetCache<std::string> cache{[this](const Asset& asset, std::string& error) -> std::optional<std::string> {
    ++decodes;
    if (asset.Text() == "bad") {
      error = "'" + asset.Name() + "' is bad.";
      return std::nullopt;
    }
    std::string up = asset.Text();
    // Goes through unsigned char because std::toupper is undefined for negative values, which a
    // plain char can hold.
    for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return up;
  }};
  std::vector<Heard> heard;

  engine::Component* Requester(const std::string& name) {
    return world->CreateObject(name)->AddComponent<engine::Component>();
  }
  void Ask(const std::string& asset, engine::Component* requester) {
    // The name is taken now and captured by value, since the requester may be destroyed before the
    // answer comes.
    std::string who = requester->GetGameObject()->Name();
    cache.Request(asset, 0, requester, [this, who](const std::string* v, AssetLoadError e, const std::string& m) {
      heard.push_back({who, v ? *v : std::string(), e, m});
    });
  }
};

TEST_F(AssetCacheTest, RequestsWhileLoadingShareOneReadAndAllHearInOrder) {
  Write("Assets/a.txt", "abc");
  auto* first = Requester("first");
  auto* second = Requester("second");
  Ask("Assets/a.txt", first);
  Ask("Assets/a.txt", second);
  EXPECT_TRUE(cache.Loading("Assets/a.txt"));
  EXPECT_TRUE(heard.empty());  // never from inside the request
  Frames(2);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].who, "first");
  EXPECT_EQ(heard[1].who, "second");
  for (auto& h : heard) {
    EXPECT_EQ(h.value, "ABC");
    EXPECT_EQ(h.error, AssetLoadError::None);
  }
  EXPECT_EQ(resource->FileReadCount(), 1);
  // Two requests, one read and one decode: the second request joined the load already under way.
  EXPECT_EQ(decodes, 1);
  // Cached: answered at once, without a read.
  heard.clear();
  Ask("Assets/a.txt", first);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].value, "ABC");
  EXPECT_EQ(resource->FileReadCount(), 1);
}

TEST_F(AssetCacheTest, EveryWaiterHearsTheFailureAndItIsNotCached) {
  Write("Assets/bad.txt", "bad");
  Write("Assets/broken.object", "{ not json");
  struct Case {
    std::string asset;
    AssetLoadError error;
    std::string inMessage;
  } cases[] = {{"Assets/missing.txt", AssetLoadError::NotExist, "does not exist"},
               {"Assets/../escape.txt", AssetLoadError::NotExist, "invalid"},
               {"Assets/broken.object", AssetLoadError::AssetError, "broken.object"},
               {"Assets/bad.txt", AssetLoadError::DecodeFailed, "is bad"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asset);
    heard.clear();
    // Two waiters for each row, so the error has to reach both and not just the one that started
    // the load.
    Ask(c.asset, Requester("one"));
    Ask(c.asset, Requester("two"));
    Frames(2);
    ASSERT_EQ(heard.size(), 2u);
    for (auto& h : heard) {
      EXPECT_EQ(h.error, c.error) << framework::AssetLoadErrorName(h.error);
      EXPECT_TRUE(h.value.empty());
      EXPECT_NE(h.message.find(c.inMessage), std::string::npos) << h.message;
    }
    // Neither cached nor still loading, so the next request starts from the beginning. The mended
    // bad.txt below relies on this.
    EXPECT_FALSE(cache.Contains(c.asset));
    EXPECT_FALSE(cache.Loading(c.asset));
  }
  // Mended, the next request reads again and succeeds.
  Write("Assets/bad.txt", "good");
  heard.clear();
  Ask("Assets/bad.txt", Requester("three"));
  Frames(2);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].value, "GOOD");
}

TEST_F(AssetCacheTest, RequesterDestroyedBeforeTheLoadIsNotCalled) {
  Write("Assets/a.txt", "abc");
  auto* gone = Requester("gone");
  auto* stays = Requester("stays");
  Ask("Assets/a.txt", gone);
  Ask("Assets/a.txt", stays);
  // The flush completes the destruction before any frame runs, so the load finishes with one of
  // its two requesters already gone.
  world->Destroy(gone->GetGameObject());
  world->FlushDestroyed();
  Frames(2);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].who, "stays");
  EXPECT_TRUE(cache.Contains("Assets/a.txt"));  // the load itself still lands
}

TEST_F(AssetCacheTest, CacheGoneBeforeTheLoadCallsNobody) {
  Write("Assets/a.txt", "abc");
  int calls = 0;
  {
    // The inner scope destroys the cache while its request is still pending. The resource
    // component lives on and finishes the load with no cache left to receive it.
    AssetCache<std::string> shortLived{[](const Asset& a, std::string&) { return std::optional<std::string>(a.Text()); }};
    shortLived.Request("Assets/a.txt", 0, Requester("r"), [&](const std::string*, AssetLoadError, const std::string&) { ++calls; });
  }
  Frames(2);
  EXPECT_EQ(calls, 0);
}

TEST_F(AssetCacheTest, WithoutAResourceServiceTheRequestFailsAtOnce) {
  // root carries the resource component. From here on root, events and resource point to destroyed
  // objects and must not be used in this test.
  world->DestroyImmediate(root);
  Ask("Assets/a.txt", Requester("r"));
  // No frame has been stepped: without a service there is nothing to wait for, so this failure
  // arrives inside the request.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].error, AssetLoadError::NoResourceService);
}

}  // namespace
