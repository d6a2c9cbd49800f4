#pragma once
// One row of a data table, and the registry that creates rows by type name ("Quellar.DRCar").
//
//   class DRCar : public framework::DataRowBase { ... };
//   QUELLAR_REGISTER_DATA_ROW(DRCar, "Quellar.DRCar");     // in the row's .cpp file
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

class DataRowRegistry {
 public:
  using Factory = std::function<std::unique_ptr<DataRowBase>()>;
  static DataRowRegistry& Instance();

  void Register(const std::string& typeName, Factory factory);
  template <typename T>
  void Register(const std::string& typeName) {
    Register(typeName, [] { return std::unique_ptr<DataRowBase>(std::make_unique<T>()); });
  }
  bool Has(const std::string& typeName) const { return m_Factories.count(typeName) > 0; }
  /// A new empty row; nullptr when the name is unknown.
  std::unique_ptr<DataRowBase> Create(const std::string& typeName) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, Factory> m_Factories;
};

namespace detail {
struct DataRowRegistration {
  DataRowRegistration(const char* name, DataRowRegistry::Factory f) {
    DataRowRegistry::Instance().Register(name, std::move(f));
  }
};
}  // namespace detail

}  // namespace framework

/// Makes a row class creatable by `Name` (put in the row's .cpp file).
#define QUELLAR_REGISTER_DATA_ROW(Type, Name)                                                  \
  static const ::framework::detail::DataRowRegistration s_DataRowRegistration_##Type##_{        \
      Name, [] { return std::unique_ptr<::framework::DataRowBase>(std::make_unique<Type>()); }}
