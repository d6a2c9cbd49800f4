/*
 * Checks the quality table and the thinning of particles as plain values, with no window or world.
 * The settings of a level come from RenderQuality::ForLevel, while RenderQuality::Current reads
 * the level held by QualitySettings, which is shared by the whole process. Thinning depends only
 * on the share and the list it is given.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/device.h"
#include "engine/render/render_quality.h"

using engine::QualitySettings;
using engine::RenderQuality;

TEST(RenderQuality, EachLevelSpendsAtLeastAsMuchAsTheOneBelow) {
  const int levels = static_cast<int>(QualitySettings::Names().size());
  ASSERT_EQ(levels, 6);
  for (int level = 1; level < levels; ++level) {
    const RenderQuality lo = RenderQuality::ForLevel(level - 1), hi = RenderQuality::ForLevel(level);
    EXPECT_LE(lo.renderScale, hi.renderScale) << level;
    EXPECT_LE(lo.contactShadows, hi.contactShadows) << level;
    EXPECT_LE(lo.particleShare, hi.particleShare) << level;
    EXPECT_LE(lo.radialBlurSamples, hi.radialBlurSamples) << level;
    EXPECT_LE(lo.fogDistance, hi.fogDistance) << level;
    EXPECT_LE(lo.pointLights, hi.pointLights) << level;
    // The checks above also pass for two equal levels, so at least one setting has to change as
    // well.
    const bool differs = lo.renderScale != hi.renderScale || lo.contactShadows != hi.contactShadows ||
                         lo.particleShare != hi.particleShare || lo.radialBlurSamples != hi.radialBlurSamples ||
                         lo.fogDistance != hi.fogDistance || lo.pointLights != hi.pointLights;
    EXPECT_TRUE(differs) << QualitySettings::Names()[static_cast<size_t>(level)] << " looks like the level below";
  }
  // Good is the full picture at the window's own resolution; Fastest halves it and drops the extras.
  const RenderQuality good = RenderQuality::ForLevel(3), fastest = RenderQuality::ForLevel(0);
  EXPECT_EQ(good.renderScale, 1.0f);
  EXPECT_TRUE(good.contactShadows);
  EXPECT_EQ(good.particleShare, 1.0f);
  EXPECT_EQ(fastest.renderScale, 0.5f);
  EXPECT_FALSE(fastest.contactShadows);
  EXPECT_EQ(fastest.radialBlurSamples, 0);
  EXPECT_EQ(fastest.pointLights, 0);
}

TEST(RenderQuality, FollowsTheEngineLevelClampedIntoRange) {
  struct Case {
    int set;
    int expected;
  };
  const Case cases[] = {{0, 0}, {5, 5}, {-3, 0}, {99, 5}, {2, 2}};
  for (const auto& c : cases) {
    // Out of range values are clamped to the nearest end: -3 reads back as 0 and 99 as 5.
    QualitySettings::SetQualityLevel(c.set);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.expected) << c.set;
    const RenderQuality now = RenderQuality::Current(), want = RenderQuality::ForLevel(c.expected);
    EXPECT_EQ(now.renderScale, want.renderScale) << c.set;
    EXPECT_EQ(now.radialBlurSamples, want.radialBlurSamples) << c.set;
    // ForLevel gets the raw number here, so it has to clamp by itself.
    EXPECT_EQ(RenderQuality::ForLevel(c.set).fogDistance, want.fogDistance) << c.set;
  }
  // The level outlives this test, so it is put back to 3 for whatever runs next in the process.
  QualitySettings::SetQualityLevel(3);
}

TEST(RenderQuality, ThinningKeepsAnEvenShareOfTheParticles) {
  struct Case {
    float share;
    int count;
    std::vector<int> kept;
  };
  // The kept lists fit a running total: item i stays when (i + 1) x share reaches a new whole
  // number. At 0.4 the totals 1.2, 2.0, 3.2 and 4.0 do so at items 2, 4, 7 and 9.
  const Case cases[] = {
      {1.0f, 5, {0, 1, 2, 3, 4}},
      {0.25f, 8, {3, 7}},          // one in four, from young and old alike
      {0.4f, 10, {2, 4, 7, 9}},
      {0.6f, 5, {1, 3, 4}},
      {0.0f, 6, {}},
      {0.5f, 1, {}},               // one particle at half share: not drawn
      {0.5f, 0, {}},
  };
  for (const auto& c : cases) {
    RenderQuality q;
    q.particleShare = c.share;
    std::vector<int> items;
    // Each item equals its index, so the result shows which positions survived and that their
    // order held.
    for (int i = 0; i < c.count; ++i) items.push_back(i);
    q.ThinParticles(items);
    EXPECT_EQ(items, c.kept) << c.share << " of " << c.count;
  }
}
