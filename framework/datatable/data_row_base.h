#pragma once
// One row of a data table, and the registry that creates rows by type name ("Quellar.DRCar").
//
//   class DRCar : public framework::DataRowBase { ... };
//   rows.Register<DRCar>("Quellar.DRCar");     // in game/data/data_kinds.cpp
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/named_registry.h"

namespace framework {

class DataRowBase {
 public:
  DataRowBase() = default;
  DataRowBase(const DataRowBase&) = default;
  DataRowBase& operator=(const DataRowBase&) = default;
  virtual ~DataRowBase() = default;

  /// The row's id, unique within its table.
  virtual int Id() const = 0;
  /// Fills the row from one line of the table file. False (or an exception) rejects the table.
  /// userData points at the load's user data (a std::any), or is null.
  virtual bool ParseDataRow(const std::string& dataRowString, void* userData) = 0;
};

class DataRowRegistry : public engine::NamedRegistry<DataRowBase> {
 public:
  DataRowRegistry() : NamedRegistry("Data row type") {}
  static DataRowRegistry& Instance();
};

namespace detail {
struct DataRowRegistration {
  DataRowRegistration(const char* name, DataRowRegistry::Factory f) {
    DataRowRegistry::Instance().Register(name, std::move(f));
  }
};
}  // namespace detail

}  // namespace framework

/// Makes a row class creatable by `Name`.
/// Only in an executable's own files (tests, benchmarks); library code registers in its folder's *_kinds.cpp.
#ifdef QUELLAR_LIBRARY_CODE
#define QUELLAR_REGISTER_DATA_ROW(Type, Name) static_assert(false, "register library kinds in the folder's *_kinds.cpp")
#else
#define QUELLAR_REGISTER_DATA_ROW(Type, Name)                                                  \
  static const ::framework::detail::DataRowRegistration s_DataRowRegistration_##Type##_{        \
      Name, [] { return std::unique_ptr<::framework::DataRowBase>(std::make_unique<Type>()); }}
#endif
