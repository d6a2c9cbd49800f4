// The framework/datatable folder's kinds, registered under the names content files use.
#include "framework/framework_kinds.h"

#include "engine/scene/component_registry.h"
#include "framework/datatable/data_table_component.h"

namespace framework {

void RegisterFrameworkDatatableKinds() {
  static const bool registered = [] {
    auto& components = engine::ComponentRegistry::Instance();
    components.Register<DataTableComponent>("DataTableComponent");
    return true;
  }();
  (void)registered;
}

}  // namespace framework
