/*
 * Resolves each layer name on first use and keeps the id in a function-local static, so later
 * calls repeat the first answer.
 */
#include "game/shell/constant.h"

#include "engine/core/layers.h"

namespace Quellar {

namespace {
// A negative lookup result becomes layer 0.
int LayerOrDefault(const char* name) {
  int id = engine::Layers::NameToLayer(name);
  return id < 0 ? 0 : id;
}
}  // namespace

namespace Constant {
int Layer::DefaultLayerId() {
  static const int id = LayerOrDefault(DefaultLayerName);
  return id;
}
int Layer::UILayerId() {
  static const int id = LayerOrDefault(UILayerName);
  return id;
}
int Layer::TargetableObjectLayerId() {
  static const int id = LayerOrDefault(TargetableObjectLayerName);
  return id;
}
}  // namespace Constant

}  // namespace Quellar
