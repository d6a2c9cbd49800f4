/*
 * Holds the single registry of row types, built on first use.
 */
#include "framework/datatable/data_row_base.h"

#include "engine/core/log.h"

namespace framework {

DataRowRegistry& DataRowRegistry::Instance() {
  static DataRowRegistry registry;
  return registry;
}

}  // namespace framework
