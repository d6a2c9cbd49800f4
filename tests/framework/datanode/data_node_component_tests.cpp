/*
 * Exercises a store of bool and int values addressed by path. Reads come in two forms: without a
 * default, a missing node or a value of the other type throws, each with its own exception; with a
 * default, the same situations return the default. Writes create a node or replace what it holds,
 * including its type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/exceptions.h"
#include "framework/datanode/data_node_component.h"

using framework::DataNodeComponent;

TEST(DataNodeStore, MissingNodeThrowsWithPathAndNodeName) {
  struct Case {
    std::string path;
    std::string message;
  };
  // The node name in the message is what follows the last separator, and both '.' and '/'
  // separate: 'Run.Stats/Hits' gives 'Hits'. A path ending in a separator gives an empty name, as
  // does an empty path.
  const std::vector<Case> cases = {
      {"CanShowBuy", "Data node is not exist, path 'CanShowBuy', node 'CanShowBuy'."},
      {"Run.Stats/Hits", "Data node is not exist, path 'Run.Stats/Hits', node 'Hits'."},
      {"Run.", "Data node is not exist, path 'Run.', node ''."},
      {"", "Data node is not exist, path '', node ''."},
  };
  DataNodeComponent nodes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    for (bool asInt : {false, true}) {
      try {
        if (asInt) nodes.GetInt(c.path);
        else nodes.GetBool(c.path);
        // Reached only if the getter returned; it records the failure and lets the remaining cases
        // run.
        ADD_FAILURE() << "no exception";
      } catch (const engine::KeyNotFoundException& e) {
        EXPECT_EQ(e.what(), c.message);
      }
    }
    // A failed read must not create the node it asked for.
    EXPECT_FALSE(nodes.HasNode(c.path));
  }
}

TEST(DataNodeStore, SetGetOverwriteAndRemove) {
  DataNodeComponent nodes;
  nodes.SetBool("CanShowCarUnlock", false);
  nodes.SetInt("GuideDialogId", -100);
  EXPECT_TRUE(nodes.HasNode("CanShowCarUnlock"));
  EXPECT_FALSE(nodes.GetBool("CanShowCarUnlock"));
  EXPECT_EQ(nodes.GetInt("GuideDialogId"), -100);

  nodes.SetBool("CanShowCarUnlock", true);
  nodes.SetInt("GuideDialogId", 7);
  EXPECT_TRUE(nodes.GetBool("CanShowCarUnlock"));
  EXPECT_EQ(nodes.GetInt("GuideDialogId"), 7);
  // Four writes to two paths leave two nodes, so overwriting adds none.
  EXPECT_EQ(nodes.Count(), 2);

  // A node may change its type on a later write.
  nodes.SetInt("CanShowCarUnlock", 3);
  EXPECT_EQ(nodes.GetInt("CanShowCarUnlock"), 3);

  EXPECT_TRUE(nodes.RemoveNode("GuideDialogId"));
  EXPECT_FALSE(nodes.RemoveNode("GuideDialogId"));
  EXPECT_THROW(nodes.GetInt("GuideDialogId"), engine::KeyNotFoundException);
  nodes.Clear();
  EXPECT_EQ(nodes.Count(), 0);
}

TEST(DataNodeStore, WrongTypeThrowsOrGivesTheDefault) {
  DataNodeComponent nodes;
  nodes.SetBool("Flag", true);
  nodes.SetInt("Number", 0);
  EXPECT_THROW(nodes.GetInt("Flag"), engine::InvalidCastException);
  // A stored 0 is not converted to false; the types must match exactly.
  EXPECT_THROW(nodes.GetBool("Number"), engine::InvalidCastException);
  EXPECT_EQ(nodes.GetInt("Flag", 42), 42);
  EXPECT_TRUE(nodes.GetBool("Number", true));
  EXPECT_EQ(nodes.GetInt("Missing", -1), -1);
  // The stored true wins over the default, which differs here so that a wrongly used default would
  // show.
  EXPECT_TRUE(nodes.GetBool("Flag", false));
}
