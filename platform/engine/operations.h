// Operations by name: components publish the public operations that buttons call, as
// "Class.Operation", optionally taking one integer. Scene files, tests and scripts all call them
// through the same table, the way a scene editor stores a button's target method.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Operation {
  std::function<void(int)> fn;
  bool takes_int = false;
};

// What a component fills in DescribeOperations(); names are prefixed with the class name.
class OperationTable {
 public:
  OperationTable(std::string prefix, std::map<std::string, Operation, std::less<>>& out)
      : prefix_(std::move(prefix)), out_(out) {}
  void Add(std::string_view name, std::function<void()> fn);
  void Add(std::string_view name, std::function<void(int)> fn);

 private:
  std::string prefix_;
  std::map<std::string, Operation, std::less<>>& out_;
};

}  // namespace platform
